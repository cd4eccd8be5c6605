// The whole view state through a saved state and a preset file, set as the user sets it, and
// restored states and presets that hold junk.
#include "editor/DisplayStateBinder.h"

#include "core/SharedStrings.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "services/PresetManager.h"
#include "support/AudioFiles.h"
#include "support/DisplayTrees.h"
#include "support/EditorFixture.h"
#include "support/OscilloscopeAccess.h"
#include "support/PillMenus.h"
#include "support/UiTestHelpers.h"
#include "support/WaterfallAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    namespace Ids = DisplayIds;
    using Editor = ZandrelAudioProcessorEditor;
    using Mods = juce::ModifierKeys;

    // Upper limit in milliseconds for the waits that include loading and analysing the reference
    // file. The other waits in these tests use pumpUntil's own default.
    constexpr int loadTimeoutMs = 20000;

    // Snapshot of what the editor shows now. The view mode is passed in by the caller, so it has
    // to be read from the same editor in the same call.
    juce::ValueTree capture (Editor& editor)
    {
        return EditorAccess::displayStateBinder (editor).captureDisplayState (static_cast<int> (editor.getViewMode()));
    }

    using PillMenus::choose;

    /** A click on a split toggle's main area, right of its zone. */
    void clickMainArea (ToggleButton& toggle)
    {
        // The click lands three pixels in from the right edge. A toggle so narrow that this point
        // falls inside its zone would give a different action, so the geometry is checked first.
        ASSERT_GT ((float) toggle.getWidth() - 3.0f, toggle.getZoneWidth());
        UiTest::click (toggle, toggle.getWidth() - 3, toggle.getHeight() / 2);
    }

    // Press, one move and release, sent straight to the component's handlers in its own
    // coordinates. The whole distance arrives in a single mouseDrag, and the release carries no
    // button modifier.
    void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
    {
        const auto pressed = Mods (Mods::leftButtonModifier);
        c.mouseDown (UiTest::mouseEvent (c, (float) from.x, (float) from.y, pressed));
        c.mouseDrag (UiTest::mouseEvent (c, (float) to.x, (float) to.y, pressed));
        c.mouseUp (UiTest::mouseEvent (c, (float) to.x, (float) to.y));
    }

    /** The analyser's block in the settings file would bring its choices back by itself. */
    void forgetAnalyserSettings()
    {
        namespace Keys = AppSettings::AnalyzerKeys;
        // When the settings can't be opened, nothing is removed. A fresh editor that then starts
        // with the session's choices is caught by expectAllDiffer in openFreshEditor.
        if (auto settings = AppSettings::open())
            for (const auto* key : { Keys::fftOrder, Keys::overlapFactor, Keys::curveDecay, Keys::slopeDb, Keys::smoothingMode })
                settings->removeValue (key);
    }

    //==============================================================================
    /** One thing on the screen, read from the editor and its processor. */
    struct Probe
    {
        // Printed in a failure message, so it has to tell the widget's side of a setting from the
        // view's or processor's side.
        const char* name;
        // Returns a var so that flags, indices, decibels and captions fit in one list and can be
        // compared by one function.
        std::function<juce::var (Editor&, ZandrelAudioProcessor&)> read;
    };

    // The table is built once and keeps its order. expectSameScreen relies on that, because it
    // matches the values of two editors by position alone.
    const std::vector<Probe>& probes()
    {
        using P = ZandrelAudioProcessor;
        // These helpers are static so that the table's lambdas can use them without capturing
        // anything. As plain locals they would need a capture, and the table would hold references
        // that die with the first call.
        static const auto footer = [] (Editor& e) -> FooterBar& { return EditorAccess::footerBar (e); };
        static const auto hints = [] (Editor& e) -> HintBar& { return EditorAccess::hintBar (e); };
        static const auto panel = [] (Editor& e) -> ReferencePanel& { return EditorAccess::reference (e).panel(); };
        static const auto scope = [] (Editor& e) -> const OscilloscopeSettings& { return TestAccess<OscilloscopeView>::settings (EditorAccess::oscilloscope (e)); };
        static const auto spectrum = [] (Editor& e) -> SpectrumAnalyzer& { return EditorAccess::spectrum (e); };
        static const auto waterfall = [] (Editor& e) -> WaterfallView& { return EditorAccess::waterfall (e); };
        using W = TestAccess<WaterfallView>;

        // Many settings appear twice, once as the pill or toggle and once as the value in the
        // view, panel or processor behind it. A restore that moves only the widget, or only the
        // value, therefore shows up as a difference.
        static const std::vector<Probe> all {
            { "view", [] (Editor& e, P&) { return juce::var (static_cast<int> (e.getViewMode())); } },
            { "view pill", [] (Editor& e, P&) { return juce::var (footer (e).viewPill.getSelectedIndex()); } },
            { "footer view", [] (Editor& e, P&) { return juce::var (footer (e).getViewMode()); } },
            { "spectrum shown", [] (Editor& e, P&) { return juce::var (spectrum (e).isVisible()); } },
            { "scope shown", [] (Editor& e, P&) { return juce::var (EditorAccess::oscilloscope (e).isVisible()); } },
            { "waterfall shown", [] (Editor& e, P&) { return juce::var (waterfall (e).isVisible()); } },
            { "hint pills shown", [] (Editor& e, P&) { return juce::var (hints (e).areControlsVisible()); } },
            { "channel pill", [] (Editor& e, P&) { return juce::var (footer (e).channelModePill.getSelectedIndex()); } },
            { "primary label", [] (Editor& e, P&) { return juce::var (footer (e).primaryToggle.getButtonText()); } },
            { "scope channel mode", [] (Editor& e, P&) { return juce::var (TestAccess<OscilloscopeView>::channelMode (EditorAccess::oscilloscope (e))); } },
            { "primary toggle", [] (Editor& e, P&) { return juce::var (footer (e).primaryToggle.getToggleState()); } },
            { "secondary toggle", [] (Editor& e, P&) { return juce::var (footer (e).secondaryToggle.getToggleState()); } },
            { "processor primary", [] (Editor&, P& p) { return juce::var (p.isPrimaryVisible()); } },
            { "processor secondary", [] (Editor&, P& p) { return juce::var (p.isSecondaryVisible()); } },
            { "scope primary", [] (Editor& e, P&) { return juce::var (scope (e).primaryVisible); } },
            { "scope secondary", [] (Editor& e, P&) { return juce::var (scope (e).secondaryVisible); } },
            { "ghost toggle", [] (Editor& e, P&) { return juce::var (footer (e).ghostToggle.getToggleState()); } },
            { "scope ghost", [] (Editor& e, P&) { return juce::var (scope (e).ghostVisible); } },
            { "hold toggle", [] (Editor& e, P&) { return juce::var (footer (e).holdToggle.getToggleState()); } },
            { "infinite hold", [] (Editor& e, P&) { return juce::var (spectrum (e).isInfinitePeakHold()); } },
            { "scale pill", [] (Editor& e, P&) { return juce::var (footer (e).scopeScalePill.getSelectedIndex()); } },
            { "scale", [] (Editor& e, P&) { return juce::var ((double) scope (e).verticalScale); } },
            { "division pill", [] (Editor& e, P&) { return juce::var (footer (e).timeDivisionPill.getSelectedIndex()); } },
            { "division", [] (Editor& e, P&) { return juce::var (scope (e).timeDivisionIndex); } },
            { "time offset", [] (Editor& e, P&) { return juce::var (scope (e).timeOffsetBeats); } },
            { "spectral toggle", [] (Editor& e, P&) { return juce::var (footer (e).spectralToggle.getToggleState()); } },
            { "spectral colouring", [] (Editor& e, P&) { return juce::var (scope (e).spectralColouring); } },
            { "waterfall FFT pill", [] (Editor& e, P&) { return juce::var (footer (e).waterfallFftSizePill.getSelectedIndex()); } },
            { "waterfall FFT order", [] (Editor& e, P&) { return juce::var (W::fftOrder (waterfall (e))); } },
            { "waterfall speed pill", [] (Editor& e, P&) { return juce::var (footer (e).waterfallSpeedPill.getSelectedIndex()); } },
            { "waterfall speed", [] (Editor& e, P&) { return juce::var (W::scrollSpeed (waterfall (e))); } },
            { "sharp toggle", [] (Editor& e, P&) { return juce::var (footer (e).sharpToggle.getToggleState()); } },
            { "reassignment", [] (Editor& e, P&) { return juce::var (waterfall (e).isReassignmentEnabled()); } },
            { "colour pill", [] (Editor& e, P&) { return juce::var (footer (e).waterfallColourPill.getSelectedIndex()); } },
            { "colour scheme", [] (Editor& e, P&) { return juce::var (W::colourScheme (waterfall (e))); } },
            { "FFT pill", [] (Editor& e, P&) { return juce::var (hints (e).fftPill.getSelectedIndex()); } },
            { "FFT order", [] (Editor& e, P&) { return juce::var (spectrum (e).getFftOrder()); } },
            { "overlap pill", [] (Editor& e, P&) { return juce::var (hints (e).overlapPill.getSelectedIndex()); } },
            { "overlap", [] (Editor& e, P&) { return juce::var (spectrum (e).getOverlapFactor()); } },
            { "decay pill", [] (Editor& e, P&) { return juce::var (hints (e).decayPill.getSelectedIndex()); } },
            { "decay", [] (Editor& e, P&) { return juce::var ((double) spectrum (e).getCurveDecay()); } },
            { "slope pill", [] (Editor& e, P&) { return juce::var (hints (e).slopePill.getSelectedIndex()); } },
            { "slope", [] (Editor& e, P&) { return juce::var ((double) spectrum (e).getSlopeDb()); } },
            { "smoothing pill", [] (Editor& e, P&) { return juce::var (hints (e).smoothingPill.getSelectedIndex()); } },
            { "smoothing", [] (Editor& e, P&) { return juce::var (spectrum (e).getSmoothingMode()); } },
            { "reference toggle", [] (Editor& e, P&) { return juce::var (footer (e).referenceToggle.getToggleState()); } },
            { "footer panel flag", [] (Editor& e, P&) { return juce::var (footer (e).isReferencePanelVisible()); } },
            { "editor panel flag", [] (Editor& e, P&) { return juce::var (EditorAccess::reference (e).isPanelVisible()); } },
            { "panel shown", [] (Editor& e, P&) { return juce::var (panel (e).isVisible()); } },
            { "file", [] (Editor& e, P&) { return juce::var (panel (e).filePath); } },
            { "file loaded", [] (Editor& e, P&) { return juce::var (panel (e).analysis.ok); } },
            { "file pill", [] (Editor& e, P&) { return juce::var (panel (e).fileButton.getButtonText()); } },
            { "waveform length", [] (Editor& e, P&) { return juce::var (panel (e).waveform.durationSeconds); } },
            { "reference caption", [] (Editor& e, P&) { return juce::var (footer (e).referenceToggle.getButtonText()); } },
            { "waveform message", [] (Editor& e, P&) { return juce::var (panel (e).waveform.message); } },
            { "loop start", [] (Editor& e, P&) { return juce::var (panel (e).waveform.loopStart); } },
            { "loop end", [] (Editor& e, P&) { return juce::var (panel (e).waveform.loopEnd); } },
            { "match", [] (Editor& e, P&) { return juce::var (panel (e).matchButton.getToggleState()); } },
            { "trim", [] (Editor& e, P&) { return juce::var ((double) panel (e).trimDb); } },
            { "play button", [] (Editor& e, P&) { return juce::var (panel (e).playButton.getToggleState()); } },
            { "player playing", [] (Editor&, P& p) { return juce::var (p.referencePlayer.playing.load()); } },
            { "source", [] (Editor&, P& p) { return juce::var (p.referenceSource.load()); } },
            { "file source lit", [] (Editor& e, P&) { return juce::var (panel (e).fileSourceButton.getToggleState()); } },
        };
        return all;
    }

    // The value at index i belongs to probes()[i]. Nothing is pumped or ticked here, so the caller
    // must bring the editor up to date first.
    std::vector<juce::var> readProbes (Editor& editor, ZandrelAudioProcessor& processor)
    {
        std::vector<juce::var> values;
        for (const auto& p : probes())
            values.push_back (p.read (editor, processor));
        return values;
    }

    //==============================================================================
    /** A session in which the user sets every view property away from its default with the
        editor's own controls, a real reference file included. */
    class DisplayStateRestore : public ::testing::Test
    {
    protected:
        // The pointer doesn't own the editor. Once a test has called closeEditor, it works only
        // from the saved data, session and sessionProbes.
        void SetUp() override { editor = &fixture.openEditor(); }

        // Writes a mono 16-bit sine of amplitude 0.1 into the home directory: 8 * 48000 = 384000
        // frames at 48 kHz, at 0.05 radians per frame, about 382 Hz. A failed write is reported,
        // but the path is returned all the same.
        juce::File writeReference()
        {
            // Eight seconds, so that the loop can be moved inside the file.
            const auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("reference.wav");
            EXPECT_TRUE (AudioFiles::write (f, AudioFiles::Format::wav, 48000.0, 1, 8 * 48000, [] (int, juce::int64 i)
                                            { return 0.1f * (float) std::sin (0.05 * (double) i); }, 16));
            return f;
        }

        // The panel's analysis and the player's buffer are separate results, and both are needed:
        // the first for the waveform and its loop, the second for playback.
        static bool referenceReady (Editor& e, ZandrelAudioProcessor& p)
        {
            return EditorAccess::reference (e).panel().analysis.ok && p.referencePlayer.hasBuffer.load();
        }

        // The order matters: a file must be loaded before the loop, trim and play controls are
        // used, and the ghost can be hidden only with a reference in effect. The ASSERTs leave
        // only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        void setEverythingThroughTheControls()
        {
            auto& footer = EditorAccess::footerBar (*editor);
            auto& hints = EditorAccess::hintBar (*editor);
            auto& panel = EditorAccess::reference (*editor).panel();
            auto& processor = *fixture.processor;

            // The spectrum's controls.
            choose (hints.fftPill, 3);       // 2048: order 11
            // The second argument of choose is the zero-based position in the menu. Position 3 in
            // the factors 2, 4, 8, 16 is 16x.
            choose (hints.overlapPill, 3);   // 16x
            choose (hints.decayPill, 1);     // 0.85
            choose (hints.slopePill, 3);     // 4.5 dB/oct
            choose (hints.smoothingPill, 2);
            UiTest::click (footer.holdToggle, 10, 10);

            choose (footer.channelModePill, 2);
            // The click has to miss the toggle's zone, since it is the main area that switches the
            // trace itself.
            clickMainArea (footer.primaryToggle);
            clickMainArea (footer.secondaryToggle);

            // The reference: the panel opened from the footer, a file dropped on the editor.
            UiTest::click (footer.referenceToggle, 5, 10);
            // The panel has to be open before the drags further down, which take their coordinates
            // from its waveform and trim area.
            ASSERT_TRUE (panel.isVisible());
            reference = writeReference();
            // Calls the editor's drop handler directly, as a file drag from the desktop would. No
            // file chooser is involved.
            editor->filesDropped ({ reference.getFullPathName() }, 10, 10);
            // The file is not ready when the drop handler returns, so messages are pumped until it
            // is. Reading the loop points or the play button earlier would race with the loader.
            ASSERT_TRUE (pumpUntil ([&] { return referenceReady (*editor, processor); }, loadTimeoutMs));
            // The drop alone must have selected the file as source. No source button is clicked in
            // this session.
            ASSERT_EQ (processor.referenceSource.load(), static_cast<int> (ReferenceSource::File));

            auto& waveform = panel.waveform;
            // The drags end on whole pixels, so a waveform that has no size or is very narrow
            // could not meet the 0.1 s tolerance checked below.
            ASSERT_GT (waveform.getWidth(), 100);
            const auto y = waveform.getHeight() / 2;
            // Presses on the loop's current start and releases at two seconds. The start is moved
            // first, while the end still lies well to its right.
            drag (waveform, { juce::roundToInt (waveform.timeToX (waveform.loopStart)), y }, { juce::roundToInt (waveform.timeToX (2.0)), y });
            // The press is one pixel left of the loop's end. With the loop ending where the file
            // does, the exact position could equal the component's width, which is already outside
            // it.
            drag (waveform, { juce::roundToInt (waveform.timeToX (waveform.loopEnd)) - 1, y }, { juce::roundToInt (waveform.timeToX (6.0)), y });
            // Confirms that the drags caught the two loop ends. A missed handle would otherwise
            // surface much later as a property left at its default.
            ASSERT_NEAR (waveform.loopStart, 2.0, 0.1);
            ASSERT_NEAR (waveform.loopEnd, 6.0, 0.1);

            UiTest::click (panel.matchButton, 5, 5);
            // The trim area is given in the panel's coordinates, so the drag goes to the panel
            // itself. Y grows downwards, so subtracting 35 pixels moves up and raises the trim, by
            // 0.1 dB for each pixel.
            const auto trim = panel.getTrimArea();
            drag (panel, { trim.getCentreX(), trim.getCentreY() }, { trim.getCentreX(), trim.getCentreY() - 35 }); // +3.5 dB
            // Checked before the click so that a button still disabled fails here, with a clear
            // cause, and not as a wrong playing state at the end.
            ASSERT_TRUE (panel.playButton.isEnabled());
            UiTest::click (panel.playButton, 5, 5);

            // The audio thread renders the playing file; with a reference in effect the ghost can be hidden.
            processor.referenceActive.store (true);
            // The toggle doesn't follow the flag at once, so messages are pumped until it has
            // become enabled. A click before that would not hide the ghost.
            ASSERT_TRUE (pumpUntil ([&] { return footer.ghostToggle.isEnabled(); }));
            clickMainArea (footer.ghostToggle);

            // The oscilloscope's controls.
            choose (footer.viewPill, 1);
            // From here the oscilloscope is the shown view, as a user would have it when reaching
            // for these controls.
            choose (footer.scopeScalePill, 3);
            choose (footer.timeDivisionPill, 5);
            UiTest::click (footer.spectralToggle, 10, 10);
            auto& scope = EditorAccess::oscilloscope (*editor);
            // The plot is smaller than the component, so the click is placed relative to the plot.
            // An empty plot would put it at a meaningless point.
            const auto plot = TestAccess<OscilloscopeView>::plotBounds (scope);
            ASSERT_FALSE (plot.isEmpty());
            // A point 30 percent into the plot lies away from its left edge, so making it the
            // start really moves the time offset away from its default.
            UiTest::click (scope, juce::roundToInt (plot.getX() + plot.getWidth() * 0.3f), juce::roundToInt (plot.getCentreY()),
                           Mods (Mods::altModifier)); // the clicked point becomes the start

            // The waterfall's, and the waterfall stays shown.
            choose (footer.viewPill, 2);
            // The remaining choices are made with the waterfall shown. The view isn't changed
            // again, so view mode 2 is what the session stores.
            choose (footer.waterfallFftSizePill, 2);
            choose (footer.waterfallSpeedPill, 0);
            UiTest::click (footer.sharpToggle, 10, 10);
            // Index 3 is the highest colour scheme that expectSane accepts, so the session also
            // covers the upper end of that range.
            choose (footer.waterfallColourPill, 3);
        }

        /** Every one of the view properties differs between the two trees. */
        static void expectAllDiffer (const juce::ValueTree& a, const juce::ValueTree& b, const char* what)
        {
            // Uses EXPECT, so one run names each property that is equal in the two trees instead
            // of stopping at the first.
            for (const auto& id : DisplayIds::viewProperties())
                EXPECT_FALSE (DisplayTrees::sameValue (a.getProperty (id), b.getProperty (id)))
                    << what << ": " << id.toString() << " is " << a.getProperty (id).toString();
        }

        /** Runs the session, checks that it left nothing at its default, and keeps what it shows. */
        void runSession()
        {
            // A fatal failure inside the called function returns only from that function. Without
            // this wrapper the session would go on and store a half-set editor as the reference.
            ASSERT_NO_FATAL_FAILURE (setEverythingThroughTheControls());
            editor->timerCallback(); // its next tick: captions and source lights follow the loaded file
            session = capture (*editor);
            // A property still at its default would seem to come back even if the restore ignored
            // it. This check makes sure that the later comparison can fail for each view property,
            // and it also covers new ones added to the list.
            expectAllDiffer (session, PresetManager::createDefaultDisplayState(), "left at its default");
            // Read after the tick, just as expectSameScreen does, so that both lists describe an
            // editor in the same phase.
            sessionProbes = readProbes (*editor, *fixture.processor);
        }

        /** A new processor and editor, as a host makes them for a saved project. */
        Editor& openFreshEditor (EditorFixture& other)
        {
            // Has to come before the editor is opened. Otherwise the new editor could start with
            // the session's analyser choices, and the restore would have nothing to prove.
            forgetAnalyserSettings();
            auto& fresh = other.openEditor();
            // Shows that the new editor differs from the session in each view property before the
            // restore, so whatever matches afterwards was brought by the restored data.
            expectAllDiffer (capture (fresh), session, "already shown before the restore");
            return fresh;
        }

        // Compares the captured tree and the probes with the session. The flag set first is true
        // only if both playback and the buffer came back, so a restore that loses either also
        // changes what depends on a reference in effect. Call it only after a session has run to
        // its end, because sessionProbes must be filled.
        void expectSameScreen (Editor& restored, ZandrelAudioProcessor& processor)
        {
            // As in the session, the audio thread renders the playing file and reports it in effect.
            processor.referenceActive.store (processor.referencePlayer.playing.load() && processor.referencePlayer.hasBuffer.load());
            // Ticked after the flag is set and before anything is read. In another order the
            // captions and lights would still show the state before the file was loaded.
            restored.timerCallback(); // as above
            const auto back = capture (restored);
            EXPECT_TRUE (DisplayTrees::differences (back, session).isEmpty()) << DisplayTrees::differences (back, session).joinIntoString ("; ");

            // Both lists come from the same table, so they have the same length and the index is
            // valid in each.
            const auto shown = readProbes (restored, processor);
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_TRUE (DisplayTrees::sameValue (shown[i], sessionProbes[i]))
                    << probes()[i].name << ": " << shown[i].toString() << ", the session showed " << sessionProbes[i].toString();
        }

        // Owns the processor and editor of the session. The restore tests create a second fixture,
        // so no object is carried over from here.
        EditorFixture fixture;
        Editor* editor = nullptr;
        juce::File reference;
        // The tree that the restored editor has to reproduce, captured after the session's last
        // tick.
        juce::ValueTree session;
        std::vector<juce::var> sessionProbes;
    };
}

// The route a host uses for a project: the state goes into a memory block, the first editor
// closes, and a second processor with its own open editor receives the block.
TEST_F (DisplayStateRestore, EverythingSetWithTheControlsComesBackFromTheSavedState)
{
    ASSERT_NO_FATAL_FAILURE (runSession());
    juce::MemoryBlock blob;
    // Must run while the editor is still open, because what is on the screen is part of the state
    // to be saved.
    fixture.processor->getStateInformation (blob); // the open editor stores what it shows first
    fixture.closeEditor();

    EditorFixture other;
    auto& restored = openFreshEditor (other);
    // The state arrives with the editor already open, so the editor has to notice the change and
    // apply it itself.
    other.restore (blob);
    ASSERT_TRUE (pumpUntil ([&]
    {
        // Equal generations show that the editor has taken up the processor's latest state. That
        // alone isn't enough: the reference named in the state loads afterwards and needs its own
        // condition.
        return EditorAccess::lastStateGeneration (restored) == other.processor->stateGeneration.load()
            && referenceReady (restored, *other.processor);
    }, loadTimeoutMs));

    expectSameScreen (restored, *other.processor);
}

// The same session, but carried by a preset file in the preset folder. No processor state passes
// between the two fixtures, so the file has to hold the whole view.
TEST_F (DisplayStateRestore, EverythingSetWithTheControlsComesBackFromAPresetFile)
{
    ASSERT_NO_FATAL_FAILURE (runSession());
    // Replaces the name dialog with nothing, so the test doesn't wait for input. The dialog's
    // result is delivered by hand below.
    editor->showSaveDialog = [] (const juce::String&, const juce::String&) {};
    auto* header = EditorAccess::headerBar (*editor);
    ASSERT_NE (header, nullptr);
    // Takes the same entry point as the finished menu, so the header and editor do the rest of the
    // work as they would for a user.
    header->presetMenuFinished (HeaderBar::saveItem, {});
    // Stands for a dialog closed with result 1 and this name typed in.
    editor->savePresetDialogFinished (1, "Everything");
    // Checked before the editor closes, so that a failed save is told apart from a failed load.
    ASSERT_TRUE (EditorAccess::presetManager (*editor).getPresetFolder().getChildFile ("Everything.xml").existsAsFile());
    fixture.closeEditor();

    EditorFixture other;
    auto& restored = openFreshEditor (other);
    // The second editor's preset manager finds the preset on disk, which is all that the two
    // editors share for it.
    auto& presets = EditorAccess::presetManager (restored);
    const auto shown = presets.getPresets();
    // With exactly one preset in the list, the menu's first preset item can only be the one just
    // saved.
    ASSERT_EQ (shown.size(), 1);
    EditorAccess::headerBar (restored)->presetMenuFinished (HeaderBar::firstPresetItem, shown);
    // No state generation is awaited here, since the preset is applied through the editor. Only
    // the reference file still arrives later.
    ASSERT_TRUE (pumpUntil ([&] { return referenceReady (restored, *other.processor); }, loadTimeoutMs));

    expectSameScreen (restored, *other.processor);
    EXPECT_EQ (presets.getCurrentPresetName(), "Everything");
    // Applying the preset and finishing the file load must not count as an edit by the user, or a
    // preset would look changed right after loading.
    EXPECT_FALSE (presets.isDirty());
}

//==============================================================================
namespace
{
    // The ways a Display tree can reach the editor. They differ in what happens to the values: the
    // live tree keeps their types, while a file turns them into text.
    enum class Route
    {
        liveTree,   // applied as the preset manager's callback hands it over
        savedState, // through getStateInformation and setStateInformation
        presetFile  // written into a preset file and loaded from the header's menu
    };

    // Names the route in a failure trace. Anything that is not one of the first two is called a
    // preset file, so a new route needs its own name here.
    const char* nameOf (Route r)
    {
        return r == Route::liveTree ? "live tree" : r == Route::savedState ? "saved state" : "preset file";
    }

    // The tests loop over this list. A route added to the enum is only exercised once it is listed
    // here and handled in restore.
    constexpr Route allRoutes[] = { Route::liveTree, Route::savedState, Route::presetFile };

    /** A restored Display tree reaching an open editor by one of the routes. */
    class RestoredJunk : public ::testing::Test
    {
    protected:
        // The editor is a reference and must be bound here. This works because fixture is declared
        // before it and is therefore constructed first.
        RestoredJunk() : editor (fixture.openEditor()) {}

        /** Restores a tree with these properties and waits until it is applied. */
        void restore (Route route, const std::function<void (juce::ValueTree&)>& fill)
        {
            // The ASSERTs inside the cases return from restore only, so the tests call it through
            // ASSERT_NO_FATAL_FAILURE. Otherwise they would check an editor that never received
            // the tree.
            switch (route)
            {
                case Route::liveTree:
                {
                    juce::ValueTree tree (Ids::Display);
                    fill (tree);
                    // Applied directly, with no conversion to text, so a var keeps its type. This
                    // is the only route on which an array reaches the editor as an array.
                    editor.applyDisplayState (tree);
                    break;
                }
                case Route::savedState:
                {
                    fixture.restore (fixture.stateWithDisplay (fill));
                    // The processor takes the state at once and the editor follows later. Checking
                    // before the generations agree would look at the previous state.
                    ASSERT_TRUE (pumpUntil ([this] { return EditorAccess::lastStateGeneration (editor) == fixture.processor->stateGeneration.load(); }));
                    break;
                }
                case Route::presetFile:
                {
                    auto& presets = EditorAccess::presetManager (editor);
                    // A valid preset is saved first, so that everything outside the Display
                    // element is well formed and only the junk is under test.
                    ASSERT_TRUE (presets.savePreset ("Junk"));
                    const auto file = presets.getPresetFolder().getChildFile ("Junk.xml");
                    auto xml = juce::parseXML (file);
                    ASSERT_NE (xml, nullptr);
                    juce::ValueTree tree (Ids::Display);
                    fill (tree);
                    // The element from the valid save has to go first, or the file would hold two
                    // Display elements and the good one might be read.
                    xml->deleteAllChildElementsWithTagName (Ids::Display.toString());
                    // addChildElement takes ownership of the raw pointer, hence release. If the
                    // unique_ptr kept it, the element would be deleted twice.
                    xml->addChildElement (tree.createXml().release());
                    ASSERT_TRUE (xml->writeTo (file));
                    // Junk is the only preset that this fixture saves, and later cases save under
                    // the same name, so it stays the first item in the menu.
                    EditorAccess::headerBar (editor)->presetMenuFinished (HeaderBar::firstPresetItem, presets.getPresets());
                    break;
                }
            }
            // Lets work that was posted while applying the tree run before the caller captures the
            // editor.
            ASSERT_TRUE (pumpPendingMessages());
        }

        /** Every property is in its range and finite, the widgets agree, and the editor paints. */
        void expectSane()
        {
            const auto t = capture (editor);
            // Reads the captured property as a number and reports it with its id. Both ends of the
            // range are allowed, and a value that is not finite fails even where the limits are
            // wide.
            const auto in = [&t] (const juce::Identifier& id, double lowest, double highest)
            {
                const auto v = (double) t.getProperty (id);
                EXPECT_TRUE (std::isfinite (v) && v >= lowest && v <= highest) << id.toString() << " is " << t.getProperty (id).toString();
            };
            in (Ids::channelMode, 0, 3);
            in (Ids::viewMode, 0, 2);
            in (Ids::vScale, 0, 4);
            in (Ids::timeDivision, 0, 7);
            in (Ids::timeOffset, -1.0e6, 1.0e6);
            in (Ids::wtfFftIndex, 0, 2);
            in (Ids::wtfScrollSpeed, 0, 3);
            in (Ids::wtfColorScheme, 0, 3);
            in (Ids::fftOrder, 8, 16);
            in (Ids::curveDecay, 0, 1);
            in (Ids::slope, -9, 9);
            in (Ids::smoothing, 0, 3);
            in (Ids::refLoopStart, 0, DisplayStateBinder::maxLoopStartSeconds);
            in (Ids::refLoopEnd, (double) t.getProperty (Ids::refLoopStart), (double) t.getProperty (Ids::refLoopStart) + 60.0);
            in (Ids::refTrimDb, -12, 12);
            in (Ids::refSource, 0, 1);
            // A range isn't enough here: 3 lies between 2 and 64 but is no overlap factor, so the
            // value has to be one of the list.
            EXPECT_TRUE (juce::Array<int> ({ 2, 4, 8, 16, 32, 64 }).contains ((int) t.getProperty (Ids::overlapFactor)));

            auto& hints = EditorAccess::hintBar (editor);
            // The menu starts at order 8, so the index is the order less 8. Order 11, a size of
            // 2048, is index 3, and the range 8 to 16 gives indices 0 to 8.
            EXPECT_EQ (hints.fftPill.getSelectedIndex(), (int) t.getProperty (Ids::fftOrder) - 8);
            EXPECT_EQ (hints.overlapPill.getSelectedIndex(), HintBar::overlapFactorToIndex (t.getProperty (Ids::overlapFactor)));
            // Only asks that one of the four entries is selected; an index of -1, meaning none,
            // fails. Which entry belongs to the decay value isn't checked here.
            EXPECT_TRUE (juce::isPositiveAndBelow (hints.decayPill.getSelectedIndex(), 4));
            EXPECT_TRUE (juce::isPositiveAndBelow (hints.slopePill.getSelectedIndex(), 5));
            // The scale is also read from the view itself, because a captured property in range
            // doesn't prove that the number used for drawing is finite.
            EXPECT_TRUE (std::isfinite (TestAccess<OscilloscopeView>::verticalScale (EditorAccess::oscilloscope (editor))));

            // Painting runs the drawing code with the restored values, so a value that upsets only
            // the drawing has a chance to show.
            const auto image = fixture.render();
            EXPECT_TRUE (image.isValid());
        }

        // Must stay declared before editor, since members are initialised in declaration order and
        // the editor comes from it.
        EditorFixture fixture;
        Editor& editor;
    };
}

// Each value here is something that can't be taken as a finite number. The property has to be
// skipped as if it were missing, so the widget keeps what it showed and doesn't fall back to a
// default.
TEST_F (RestoredJunk, NumbersThatAreNoNumbersReachNoSetter)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    juce::Array<juce::var> list { 1, 2 };

    struct Case
    {
        const char* name;
        juce::var value;
    };

    // The same kind of junk appears as a real double and as text, because files deliver text and a
    // plain conversion would read the leading 12 of "12abc" as a number.
    const Case cases[] = {
        { "word", "abc" },
        { "NaN", nan },
        { "NaN as text", "nan" },
        { "negative NaN as text", "-nan" },
        { "infinity", infinity },
        { "minus infinity as text", "-inf" },
        { "overflowing text", "1e999" },
        { "empty", "" },
        { "blank", "   " },
        { "number and word", "12abc" },
        { "hexadecimal", "0x10" },
        { "decimal comma", "1,5" },
        { "a list", juce::var (list) }, // live trees only: a file holds text
    };

    for (const auto route : allRoutes)
        for (const auto& c : cases)
        {
            // The other two routes write the tree out, so an array would not arrive there as an
            // array and the case would test something else.
            if (c.value.isArray() && route != Route::liveTree)
                continue;
            SCOPED_TRACE (juce::String (nameOf (route)) + ", " + c.name);
            editor.applyDisplayState (DisplayTrees::nonDefault()); // away from the defaults, so a reset shows
            // Captured from the editor rather than taken from the tree just applied, so that the
            // comparison is between two captures of the same kind.
            const auto before = capture (editor);

            // The junk goes into each view property except the file path, which is text by nature,
            // so these words would be legitimate values for it.
            ASSERT_NO_FATAL_FAILURE (restore (route, [&c] (juce::ValueTree& t)
            {
                for (const auto& id : DisplayIds::viewProperties())
                    if (id != Ids::refFilePath)
                        t.setProperty (id, c.value, nullptr);
            }));

            // Every widget kept its state; a stored source that is no 0 or 1 is the side-chain.
            auto expected = before.createCopy();
            // Changed on a deep copy. A ValueTree is a shared handle, so after a plain assignment
            // this line would alter before as well.
            expected.setProperty (Ids::refSource, 0, nullptr);
            const auto after = capture (editor);
            // Compares the whole tree, so a junk value that disturbs a neighbouring property is
            // found too.
            EXPECT_TRUE (DisplayTrees::differences (after, expected).isEmpty()) << DisplayTrees::differences (after, expected).joinIntoString ("; ");
            expectSane();
        }
}

// These values can be read as a number or a flag, but are too large or of the wrong type. Which
// value results is left open; the test asks only that it lies in range and that the widgets agree.
TEST_F (RestoredJunk, HugeAndWronglyTypedValuesComeBackInRange)
{
    struct Case
    {
        const char* name;
        juce::var value;
    };

    // The two limits are chosen around a 32-bit int: 2147483648 is one more than its maximum, and
    // -3.0e9 lies below its minimum of -2147483648. Converting such a double to int without a
    // check is undefined behaviour in C++.
    const Case cases[] = {
        { "huge", 1.0e300 },
        { "huge negative as text", "-1e300" },
        { "beyond int", "2147483648" },
        { "below int", -3.0e9 },
        { "a word for true", "true" },
        { "a fraction for an int", "2.5" },
        { "a bool", true },
    };

    for (const auto route : allRoutes)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (nameOf (route)) + ", " + c.name);
            // Gives each case the same starting point, so a value left by the previous case can't
            // influence this one.
            editor.applyDisplayState (DisplayTrees::nonDefault());
            ASSERT_NO_FATAL_FAILURE (restore (route, [&c] (juce::ValueTree& t)
            {
                for (const auto& id : DisplayIds::viewProperties())
                    if (id != Ids::refFilePath)
                        t.setProperty (id, c.value, nullptr);
            }));
            expectSane();
        }
}

// A path that can't be loaded must end in a message at once, while the path itself and the rest of
// the tree are still applied.
TEST_F (RestoredJunk, AReferencePathThatNamesNoRegularFileShowsFileNotFound)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The names end in .wav so that the extension gives no reason to turn them down. What decides
    // is what the path leads to.
    const auto folder = home.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto fifo = home.getChildFile ("pipe.wav");
    // mkfifo returns 0 on success and fails if the name already exists, so this also needs a home
    // directory without an earlier pipe.wav. Mode 0600 lets the owner read and write, so
    // permissions are not what stops the load.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto missing = home.getChildFile ("gone.wav");

    struct Case
    {
        const char* name;
        juce::File path;
    };

    const Case cases[] = {
        { "a folder", folder },
        { "a FIFO", fifo }, // opening it would block the loader until a writer came
        { "a missing file", missing },
    };

    auto& panel = EditorAccess::reference (editor).panel();
    for (const auto route : allRoutes)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (nameOf (route)) + ", " + c.name);
            // Returns to the defaults between cases. The path, channel mode and open panel checked
            // below must then come from this restore and not from the one before.
            editor.applyDisplayState (PresetManager::createDefaultDisplayState());

            ASSERT_NO_FATAL_FAILURE (restore (route, [&c] (juce::ValueTree& t)
            {
                t.setProperty (Ids::refFilePath, c.path.getFullPathName(), nullptr);
                // These two properties differ from their defaults, so they show whether applying
                // the tree went on after the path had failed.
                t.setProperty (Ids::channelMode, 2, nullptr);
                t.setProperty (Ids::refPanelVisible, true, nullptr);
            }));
            // Ticks the panel by hand, so that a result still waiting from the loader would
            // replace the message before it is checked.
            for (int i = 0; i < 3; ++i)
                panel.timerCallback(); // a result the loader had would be taken now

            EXPECT_EQ (panel.waveform.message, ReferencePanel::notFoundMessage);
            EXPECT_FALSE (panel.analysis.ok);
            // The player must hold no audio either. A buffer here would mean that something was
            // loaded in spite of the message.
            EXPECT_FALSE (fixture.processor->referencePlayer.hasBuffer.load());
            EXPECT_EQ (panel.filePath, c.path.getFullPathName()); // kept, so that a later save keeps it
            // The rest of the tree is applied all the same.
            EXPECT_EQ (EditorAccess::footerBar (editor).channelModePill.getSelectedIndex(), 2);
            // The panel opens even though there is no file to show, which is also where the user
            // gets to see the message.
            EXPECT_TRUE (panel.isVisible());
            // Only the failed paths were offered in this test, so the list of recent files has to
            // stay empty.
            EXPECT_TRUE (AppSettings::getRecentReferenceFiles().isEmpty());
            expectSane();
        }
}
