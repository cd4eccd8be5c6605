// The reference wiring on members of its own, without an editor: which source a load leaves,
// when the timer refreshes the caption, what a drop loads and opens, and what a change of
// availability ends.
#include "core/ZandrelAudioProcessor.h"
#include "editor/DropOverlay.h"
#include "editor/EditorReference.h"
#include "editor/FooterBar.h"
#include "panels/ReferencePanel.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

namespace
{
    // Declaration order matters here. The panel is built on the processor's player, the footer
    // takes pointers to both views, and reference comes last because it is built from everything
    // above it. Destruction runs the other way round, so the wiring goes before anything it was
    // given.
    struct Wiring
    {
        ZandrelAudioProcessor processor;
        SpectrumAnalyzer spectrum;
        OscilloscopeView oscilloscope;
        ReferencePanel panel { processor.referencePlayer, processor };
        bool panelVisible = false;
        FooterBar footer { processor, processor.parameters, &spectrum, &oscilloscope };
        DropOverlay dropOverlay { "Drop to load as reference" };
        juce::Component contentRoot;
        bool lastFileReferenceAudible = false, lastSidechainActive = false;
        double lastSampleRate = 0.0;
        // These count the calls of the two callbacks given to reference, so a test can tell how
        // often saving and laying out were asked for.
        int stores = 0, layouts = 0;
        EditorReference reference { { processor, panel, panelVisible, footer, spectrum, oscilloscope, dropOverlay, contentRoot,
                                      lastFileReferenceAudible, lastSidechainActive, lastSampleRate },
                                    [this] { ++stores; }, [this] { ++layouts; } };

        // The root gets a real size because the drop test compares the overlay's bounds with it;
        // two empty rectangles would match without proving anything.
        Wiring()
        {
            contentRoot.setBounds (0, 0, 1100, 600);
            reference.connectPanel();
            reference.connectFooter();
        }

        // Disconnecting comes first, while panel and footer still exist. The buffer flag is
        // cleared because the timer test sets it by hand with no load behind it.
        ~Wiring()
        {
            reference.disconnect();
            processor.referencePlayer.hasBuffer.store (false);
        }
    };

    // The content is one letter whatever the extension, so only the name can decide whether a drop
    // picks the file.
    juce::File touch (const juce::String& name)
    {
        auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
        f.replaceWithText ("x");
        return f;
    }
}

// Calls the panel's callback directly instead of running a load, so each row covers just the
// decision made when a load reports back.
TEST (EditorReferenceWiring, ALoadedFileBecomesTheSourceUnlessARestoreStartedIt)
{
    struct Row { bool restoring, loaded; ReferenceSource before, after; };
    const Row rows[] = {
        { false, true, ReferenceSource::Sidechain, ReferenceSource::File },
        { true, true, ReferenceSource::Sidechain, ReferenceSource::Sidechain },
        { false, false, ReferenceSource::Sidechain, ReferenceSource::Sidechain }, // a load that starts or fails
        { true, true, ReferenceSource::File, ReferenceSource::File },
    };

    for (const auto& r : rows)
    {
        Wiring w;
        w.processor.referenceSource.store (static_cast<int> (r.before));
        // Has to be set before the callback runs: the first two rows differ only in this flag and
        // end on File and on Sidechain.
        w.panel.restoring = r.restoring;
        w.panel.onReferenceLoaded (r.loaded);
        EXPECT_EQ (w.processor.referenceSource.load(), static_cast<int> (r.after)) << r.restoring << r.loaded;
        EXPECT_EQ (w.panel.fileSourceButton.getToggleState(), false) << "the caption follows what is heard: no buffer yet";
    }
}

// Each step first puts the File button in the wrong state and then ticks. If the tick rewrote the
// caption, the button agrees with what is heard; if not, the wrong state is still there. In the
// second step the buffer makes the file audible, the mark is off, and the refresh turns it on. The
// third step changes nothing, so the mark stays.
TEST (EditorReferenceWiring, TheTimerRefreshesTheCaptionOnlyWhenWhatIsHeardChanges)
{
    Wiring w;
    auto& p = w.processor;
    auto& fileButton = w.panel.fileSourceButton;
    w.reference.refreshCaption();
    ASSERT_FALSE (fileButton.getToggleState());

    // In the last step the file is inaudible before and after, yet a refresh is due because the
    // side chain went away: a change of either remembered flag counts.
    struct Step { bool buffer, sidechain; bool refreshed; };
    const Step steps[] = {
        { false, false, false },
        { true, false, true },   // the file's buffer arrived: it is heard
        { true, false, false },
        { true, true, true },    // a side chain appears and wins
        { true, true, false },
        { false, false, true },  // both gone
    };

    int n = 0;
    for (const auto& s : steps)
    {
        p.referencePlayer.hasBuffer.store (s.buffer);
        p.sidechainActive.store (s.sidechain);
        fileButton.setToggleState (! w.reference.isFileReferenceAudible(), juce::dontSendNotification); // a mark
        w.reference.followProcessor();
        EXPECT_EQ (fileButton.getToggleState() == w.reference.isFileReferenceAudible(), s.refreshed) << "step " << n++;
    }
}

// In the first row the text file is passed over, first.wav is taken and second.flac is ignored.
// Rows without a supported file must leave panel, path and layout count alone.
TEST (EditorReferenceWiring, ADropLoadsTheFirstSupportedFileAsTheUsersLoadAndOpensAHiddenPanel)
{
    const auto text = touch ("notes.txt").getFullPathName();
    const auto first = touch ("first.wav").getFullPathName();
    const auto second = touch ("second.flac").getFullPathName();

    struct Row { juce::StringArray files; bool panelShownBefore; juce::String loaded; int layouts; };
    const Row rows[] = {
        { { text, first, second }, false, first, 1 },
        { { second }, true, second, 0 },
        { { text }, false, {}, 0 },
        { {}, false, {}, 0 },
    };

    for (const auto& r : rows)
    {
        Wiring w;
        // The visibility flag and the footer's own state are separate, so both are set; the check
        // after the drop expects them to agree.
        w.panelVisible = r.panelShownBefore;
        w.footer.setReferencePanelVisible (r.panelShownBefore);
        w.panel.restoring = true; // as a restore left it
        w.reference.dragEnter();
        ASSERT_TRUE (w.dropOverlay.isVisible());
        EXPECT_EQ (w.dropOverlay.getBounds(), w.contentRoot.getLocalBounds());

        w.reference.drop (r.files);
        SCOPED_TRACE (r.files.joinIntoString (","));
        // The overlay goes even when nothing in the drop could be loaded.
        EXPECT_FALSE (w.dropOverlay.isVisible());
        EXPECT_EQ (w.panel.filePath, r.loaded);
        EXPECT_EQ (w.panelVisible, r.panelShownBefore || r.loaded.isNotEmpty());
        EXPECT_EQ (w.footer.isReferencePanelVisible(), w.panelVisible);
        // A layout is due only when the drop opened the panel, so the row with the panel already
        // shown expects 0.
        EXPECT_EQ (w.layouts, r.layouts);
        // If the flag stayed set, the finished load would count as a restore and leave the old
        // source in place, as the first test shows.
        EXPECT_EQ (w.panel.restoring, r.loaded.isEmpty()) << "a drop is the user's load";
    }
}

// Listening ends on either change of availability, not only when the reference disappears. The
// second half opens the panel from the footer and closes it from the panel; each of the two asks
// for one store and one layout, hence 2 and 2.
TEST (EditorReferenceWiring, AReferenceThatComesOrGoesEndsListeningAndTheFootersPanelToggleIsStored)
{
    for (const bool available : { true, false })
    {
        Wiring w;
        w.footer.onListenToggle (true);
        ASSERT_TRUE (w.processor.monitorReference.load());
        w.reference.setAvailable (available);
        EXPECT_FALSE (w.processor.monitorReference.load()) << available;
        EXPECT_EQ (w.footer.isReferenceAvailable(), available);
    }

    Wiring w;
    w.footer.toggleReferencePanel();
    EXPECT_TRUE (w.panelVisible);
    w.panel.onClose(); // as a click on REF
    EXPECT_FALSE (w.panelVisible);
    EXPECT_FALSE (w.footer.isReferencePanelVisible());
    EXPECT_EQ (w.layouts, 2);
    EXPECT_EQ (w.stores, 2);
}
