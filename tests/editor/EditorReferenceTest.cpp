/*
 * Drives an editor and its processor through the fixture and checks that reference listening,
 * source choice, panel visibility and file drops stay in step. Tests act through editor calls or
 * the callbacks of the footer and panel, then read the outcome from the processor's atomics, the
 * player, component state or painted pixels. File loads finish asynchronously, so tests that need
 * the loaded audio pump until it is ready. Changes of availability are picked up in the editor's
 * timer callback, which the tests call by hand after changing the processor's flags.
 */
#include "support/AudioFiles.h"
#include "support/EditorFixture.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    // GoogleTest builds a new instance for each test, so flags, loaded files and panel state don't
    // carry over from one test to the next. Files written to the home directory are outside that
    // reset.
    class EditorReference : public ::testing::Test
    {
    protected:
        void SetUp() override { editor = &fixture.openEditor(); }

        auto& panel() { return EditorAccess::reference (*editor).panel(); }
        auto& footer() { return EditorAccess::footerBar (*editor); }
        auto& player() { return fixture.processor->referencePlayer; }
        int source() const { return fixture.processor->referenceSource.load(); }

        /** Shows a flat reference curve in the spectrum and returns its picture. */
        juce::Image showReferenceCurve()
        {
            SpectrumAnalyzerAccess::showFlatReference (EditorAccess::spectrum (*editor), -30.0f);
            return spectrumPicture();
        }

        // Paints the spectrum as it stands, without setting the curve again. A difference from an
        // earlier picture therefore comes from the editor's state and not from new curve data.
        juce::Image spectrumPicture() { return UiTest::paint (EditorAccess::spectrum (*editor)); }

        // Writes a sine of amplitude 0.1 that advances 0.13 radians per sample index, a period of
        // about 48 samples. The check is an EXPECT because ASSERT macros need a function returning
        // void. Calls with the same name use the same path.
        juce::File wav (const juce::String& name = "reference.wav")
        {
            const auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
            EXPECT_TRUE (AudioFiles::write (f, AudioFiles::Format::wav, 48000.0, 2, 96000, [] (int, juce::int64 i)
                                            { return 0.1f * (float) std::sin (0.13 * (double) i); }));
            return f;
        }

        /** Loads as the user does and waits until the loop has reached the player. */
        void loadAndWait (const juce::File& f)
        {
            panel().openReferenceFile (f.getFullPathName());
            // Both conditions are needed: the analysis result and the player's buffer are separate
            // states, and listening tests need the buffer. A failed ASSERT only leaves this
            // helper; the calling test goes on.
            ASSERT_TRUE (pumpUntil ([this] { return panel().analysis.ok && player().hasBuffer.load(); }, 20000));
        }

        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
    };

    //==============================================================================
    TEST_F (EditorReference, ListeningOnStartsAStoppedFileAndOffKeepsItPlaying)
    {
        loadAndWait (wav());
        // Starting audible but stopped makes sure that the playback seen below was started by
        // switching listening on.
        ASSERT_TRUE (editor->isFileReferenceAudible());
        ASSERT_FALSE (panel().playButton.getToggleState());
        const auto mixPicture = showReferenceCurve();

        editor->setListeningToReference (true);
        EXPECT_TRUE (panel().playButton.getToggleState());
        EXPECT_TRUE (player().playing.load());
        EXPECT_TRUE (fixture.processor->monitorReference.load());
        EXPECT_GT (UiTest::countDifferingPixels (spectrumPicture(), mixPicture), 0) << "the reference trace is drawn more strongly";

        editor->setListeningToReference (false);
        EXPECT_FALSE (fixture.processor->monitorReference.load());
        // Zero differing pixels means the stronger trace is fully undone. Switching off changes
        // what is monitored, while the player and its button stay on.
        EXPECT_EQ (UiTest::countDifferingPixels (spectrumPicture(), mixPicture), 0);
        EXPECT_TRUE (player().playing.load());
        EXPECT_TRUE (panel().playButton.getToggleState());
    }

    TEST_F (EditorReference, TheFootersListenZoneIsTheSameSwitch)
    {
        loadAndWait (wav());
        // Stops the test here if the editor has not connected the callback, since the next line
        // calls it directly.
        ASSERT_TRUE (footer().onListenToggle != nullptr);
        footer().onListenToggle (true);
        EXPECT_TRUE (fixture.processor->monitorReference.load());
        EXPECT_TRUE (player().playing.load());
    }

    TEST_F (EditorReference, SidechainSourceWithAnActiveSidechainStartsNothing)
    {
        loadAndWait (wav());
        // Must follow the load, because a user load makes the file the source and would undo this
        // choice.
        editor->setReferenceSource (static_cast<int> (ReferenceSource::Sidechain));
        fixture.processor->sidechainActive.store (true);

        editor->setListeningToReference (true);
        // Listening itself still switches on; only the file playback is held back, although a
        // loaded file is ready.
        EXPECT_TRUE (fixture.processor->monitorReference.load());
        EXPECT_FALSE (player().playing.load());
        EXPECT_FALSE (panel().playButton.getToggleState());
    }

    TEST_F (EditorReference, OfflineRenderingStartsNothing)
    {
        loadAndWait (wav());
        fixture.processor->setNonRealtime (true);
        editor->setListeningToReference (true);
        // The same loaded file starts in the first test, so the non-realtime flag is what holds it
        // back here. An EXPECT lets the test go on to reset that flag even on failure.
        EXPECT_FALSE (player().playing.load());
        fixture.processor->setNonRealtime (false);
    }

    TEST_F (EditorReference, AChangeOfAvailabilityEndsListeningWithinOneTick)
    {
        // The first pass goes from unavailable to available, the second from available to
        // unavailable. Listening must end in both directions.
        for (const bool becomesAvailable : { true, false })
        {
            fixture.processor->referenceActive.store (! becomesAvailable);
            // Lets the editor take in the starting availability, so that the next tick sees no
            // change and the one after the flip sees exactly one.
            editor->timerCallback();
            editor->setListeningToReference (true);
            // Without this the later check that listening has ended could pass because it never
            // began.
            ASSERT_TRUE (fixture.processor->monitorReference.load());

            editor->timerCallback(); // nothing changed: listening stays
            EXPECT_TRUE (fixture.processor->monitorReference.load());

            fixture.processor->referenceActive.store (becomesAvailable);
            editor->timerCallback();
            EXPECT_FALSE (fixture.processor->monitorReference.load()) << becomesAvailable;

            auto& footer = EditorAccess::footerBar (*editor);
            EXPECT_EQ (footer.ghostToggle.isEnabled(), becomesAvailable);
            EXPECT_FALSE (footer.ghostToggle.displayOn) << "the listen indicator stays lit";
        }
    }

    // The footer hides the reference trace while no reference is available: listening switched on
    // then ends when the reference comes back, whose trace is drawn as for the mix.
    TEST_F (EditorReference, AReferenceThatComesBackIsDrawnAsForTheMix)
    {
        footer().setGhostPill (true);
        fixture.processor->referenceActive.store (true);
        editor->timerCallback();
        const auto mixPicture = showReferenceCurve();
        editor->setListeningToReference (true);
        // Proves that listening changes the picture; otherwise the comparison at the end would
        // pass without showing anything.
        ASSERT_GT (UiTest::countDifferingPixels (spectrumPicture(), mixPicture), 0) << "the reference trace is drawn more strongly";

        fixture.processor->referenceActive.store (false);
        editor->timerCallback();
        // Losing the reference has just ended listening, so it is switched on again to give the
        // return of the reference something to end.
        editor->setListeningToReference (true); // the Reference key needs no reference

        fixture.processor->referenceActive.store (true);
        editor->timerCallback();
        // The curve is not set again, so this also needs the trace from before the loss to be
        // drawn once more, at its normal strength.
        EXPECT_EQ (UiTest::countDifferingPixels (spectrumPicture(), mixPicture), 0);
    }

    TEST_F (EditorReference, ThePanelsCloseActsAsAClickOnRef)
    {
        auto& footer = EditorAccess::footerBar (*editor);
        footer.toggleReferencePanel();
        ASSERT_TRUE (EditorAccess::reference (*editor).isPanelVisible());
        ASSERT_TRUE (EditorAccess::reference (*editor).panel().isVisible());

        // Closing has to bring four states into line: the reference part's flag, the panel
        // component, the footer button and the footer's own flag.
        EditorAccess::reference (*editor).panel().onClose();
        EXPECT_FALSE (EditorAccess::reference (*editor).isPanelVisible());
        EXPECT_FALSE (EditorAccess::reference (*editor).panel().isVisible());
        EXPECT_FALSE (footer.referenceToggle.getToggleState());
        EXPECT_FALSE (footer.isReferencePanelVisible());
    }

    TEST_F (EditorReference, AUserLoadMakesTheFileTheSourceARestoreKeepsIt)
    {
        const auto f = wav();
        // Starting from Sidechain makes the switch to File visible as an effect of the load.
        editor->setReferenceSource (static_cast<int> (ReferenceSource::Sidechain));
        loadAndWait (f);
        EXPECT_EQ (source(), static_cast<int> (ReferenceSource::File));

        // Set back to Sidechain so that a restore which changed the source would show up.
        editor->setReferenceSource (static_cast<int> (ReferenceSource::Sidechain));
        panel().restoreReferenceFile (f.getFullPathName());
        ASSERT_TRUE (pumpUntil ([this] { return panel().analysis.ok; }, 20000));
        EXPECT_EQ (source(), static_cast<int> (ReferenceSource::Sidechain));

        // A failed load leaves the source as it was.
        panel().openReferenceFile ("/nowhere/at/all.wav");
        EXPECT_EQ (source(), static_cast<int> (ReferenceSource::Sidechain));
    }

    TEST_F (EditorReference, PanelCallbacksReachTheEditor)
    {
        panel().onSourceChange (ReferenceSource::File);
        EXPECT_EQ (source(), static_cast<int> (ReferenceSource::File));
        EXPECT_EQ (panel().isListeningToReference(), false);
        // Written straight to the processor, past the editor, to show that the panel's answer
        // follows the processor's flag and is not a copy kept in the panel.
        fixture.processor->monitorReference.store (true);
        EXPECT_EQ (panel().isListeningToReference(), true);
        fixture.processor->monitorReference.store (false);

        // Close acts as the footer's REF toggle: the panel hides and the state is stored.
        footer().setReferencePanelVisible (true);
        // Setting the footer's state and raising its callback are two steps here; in the earlier
        // close test toggleReferencePanel alone shows the panel.
        footer().onReferencePanelToggle (true);
        ASSERT_TRUE (panel().isVisible());
        panel().onClose();
        EXPECT_FALSE (footer().isReferencePanelVisible());
        EXPECT_FALSE (EditorAccess::reference (*editor).isPanelVisible());
        EXPECT_FALSE (panel().isVisible());
    }

    //==============================================================================
    TEST_F (EditorReference, DroppingTextAndAWavLoadsTheWav)
    {
        const auto text = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("notes.txt");
        ASSERT_TRUE (text.replaceWithText ("hello"));
        const auto audio = wav ("dropped.wav");
        // The text file comes first, so the drop has to skip it and go on to the WAV instead of
        // taking the first entry.
        const juce::StringArray files { text.getFullPathName(), audio.getFullPathName() };

        EXPECT_TRUE (editor->isInterestedInFileDrag (files));
        editor->filesDropped (files, 10, 10);
        // Checked before pumping: the path is set during the drop itself, while the analysis
        // arrives later.
        EXPECT_EQ (panel().filePath, audio.getFullPathName());
        ASSERT_TRUE (pumpUntil ([this] { return panel().analysis.ok; }, 20000));
        EXPECT_EQ (source(), static_cast<int> (ReferenceSource::File));
    }

    TEST_F (EditorReference, OnlyUnsupportedFilesDoNothing)
    {
        const auto text = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("notes.txt");
        ASSERT_TRUE (text.replaceWithText ("hello"));
        // Covers two reasons for refusal: an existing file of an unsupported type, and a WAV name
        // with no file behind it.
        const juce::StringArray files { text.getFullPathName(), "/missing/file.wav" };

        EXPECT_FALSE (editor->isInterestedInFileDrag (files)); // so JUCE never shows the overlay
        // Shown all the same, the overlay goes with a drop that loads nothing.
        editor->fileDragEnter (files, 10, 10);
        ASSERT_TRUE (EditorAccess::reference (*editor).dropOverlay().isVisible());
        editor->filesDropped (files, 10, 10);
        EXPECT_TRUE (panel().filePath.isEmpty());
        EXPECT_FALSE (EditorAccess::reference (*editor).isPanelVisible());
        EXPECT_FALSE (EditorAccess::reference (*editor).dropOverlay().isVisible());
    }

    TEST_F (EditorReference, DropOnAHiddenPanelOpensItWithRefLit)
    {
        ASSERT_FALSE (EditorAccess::reference (*editor).isPanelVisible());
        editor->filesDropped ({ wav().getFullPathName() }, 5, 5);
        EXPECT_TRUE (EditorAccess::reference (*editor).isPanelVisible());
        EXPECT_TRUE (footer().isReferencePanelVisible());
        EXPECT_TRUE (panel().isVisible());
        // A visible panel could still have no area, so the height shows that it was laid out as
        // well.
        EXPECT_GT (panel().getHeight(), 0);
        // A drop counts as a user load and not as a restore, which would keep the previous source.
        EXPECT_FALSE (panel().restoring);
    }

    TEST_F (EditorReference, DragShowsTheOverlayOverEverythingUntilItLeavesOrDrops)
    {
        auto& overlay = EditorAccess::reference (*editor).dropOverlay();
        auto& root = EditorAccess::contentRoot (*editor);
        const juce::StringArray files { wav().getFullPathName() };
        EXPECT_FALSE (overlay.isVisible());

        editor->fileDragEnter (files, 1, 1);
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_EQ (overlay.getBounds(), root.getLocalBounds());
        // JUCE draws children in index order, so the last index is the front: with five children
        // the overlay must be at index 4.
        EXPECT_EQ (root.getIndexOfChildComponent (&overlay), root.getNumChildComponents() - 1);
        // Both start as true, so the false values below can only have been written by the call.
        bool self = true, children = true;
        overlay.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);

        editor->fileDragExit (files);
        EXPECT_FALSE (overlay.isVisible());

        // Leaving has already hidden the overlay, so it is shown again to test hiding by a drop on
        // its own.
        editor->fileDragEnter (files, 1, 1);
        editor->filesDropped (files, 1, 1);
        EXPECT_FALSE (overlay.isVisible());
    }

    TEST_F (EditorReference, OverlayPaintsItsFrameAndMessage)
    {
        auto& overlay = EditorAccess::reference (*editor).dropOverlay();
        EXPECT_EQ (overlay.getMessage(), "Drop to load as reference");
        // The pixel positions below depend on this size and on the snapshot scale of 1.0, where
        // one image pixel is one component unit.
        overlay.setBounds (0, 0, 400, 200);
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);

        // At x = 2 the point lies outside the frame line and shows the backdrop alone, with alpha
        // 0x99, or 153 of 255.
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (2, 100), ThemePalette::background.withAlpha ((juce::uint8) 0x99), 3));
        // The 2 px frame line runs along x = 6 (centred on the rectangle's edge).
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (6, 100).withAlpha ((juce::uint8) 255), ThemePalette::accentBlueDeep, 40));
        // The search area spans x 100 to 300 and y 85 to 115, centred on the overlay's middle at
        // (200, 100). The backdrop alone would give alpha 153, so a higher value shows that the
        // message was drawn over it.
        const auto text = UiTest::mostOpaquePixel (image, { 100, 85, 200, 30 });
        EXPECT_GT (text.getAlpha(), 0x99);
    }
}
