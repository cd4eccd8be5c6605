/*
 * The footer bar is driven here through its pills' callbacks and through synthetic mouse events,
 * on a real processor. Most tests use spy views that log each call, and compare three sides after
 * an action: the controls themselves, what the views were told, and the processor's display state
 * or parameters. A changed output parameter lights its toggle only after the message thread has
 * run, so those tests pump messages before they look, unless they call syncToggles(). The last
 * tests feed the bar bad indices, odd stored values and widths too small for its controls.
 */
#include "editor/FooterBar.h"

#include "core/SharedStrings.h"
#include "editor/HintBar.h"
#include "support/OscilloscopeAccess.h"
#include "support/ParameterValues.h"
#include "support/ProcessorFixture.h"
#include "support/PumpUntil.h"
#include "support/RepaintCounter.h"
#include "support/ScopedPalette.h"
#include "support/SpyViewControls.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // The editor's footer strip: 1076 x 52 at an 1100-px wide content area.
    constexpr int footerWidth = 1076, footerHeight = 52;

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    // A real processor (display state and parameters) with spy views, the bar laid out and a
    // hint manager whose reported hint is kept.
    struct FooterFixture
    {
        FooterFixture()
        {
            footer.setBounds (0, 0, footerWidth, footerHeight);
            footer.setVisible (true);
            hints.setDefaultContent ("HOVER", "To see tooltips");
            hints.setOnChange ([this] (const HintManager::HintContent& h) { shown = h; ++hintChanges; });
            footer.setHintManager (&hints);
            // Building the bar already pushes state into the views, so the log is emptied last.
            // Tests that check positions in the log rely on it starting at 0 here.
            log.clear();
        }

        juce::AudioProcessorValueTreeState& parameters() { return harness.processor->parameters; }
        float parameter (const char* id) { return plainValue (parameters(), id); }

        // The event is made on a child but handed to the bar's own handler, so the bar has to find
        // out from the event which control is hovered. The x position counts from the left edge of
        // that child.
        void enter (juce::Component& c, int x) { footer.mouseEnter (UiTest::mouseEvent (c, (float) x, 10.0f)); }
        void move (juce::Component& c, int x) { footer.mouseMove (UiTest::mouseEvent (c, (float) x, 10.0f)); }
        void exit (juce::Component& c) { footer.mouseExit (UiTest::mouseEvent (c, -1.0f, 10.0f)); }

        // The order of the members matters: the bar refers to the processor, the spies and the
        // hint manager, so it is declared last and is destroyed first.
        ProcessorHarness harness;
        ViewCallLog log;
        SpySpectrumControls spectrum { log };
        SpyScopeControls scope { log };
        HintManager hints;
        HintManager::HintContent shown;
        int hintChanges = 0;
        FooterBar footer { *harness.processor, harness.processor->parameters, &spectrum, &scope };
    };

    // Visible controls of the row, left to right.
    std::vector<juce::Component*> visibleRow (FooterBar& f)
    {
        std::vector<juce::Component*> row;

        for (auto* c : f.getChildren())
            if (c->isVisible())
                row.push_back (c);

        // getChildren() gives the z-order, which says nothing about the position on screen, hence
        // the sort by x.
        std::sort (row.begin(), row.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return row;
    }
}

TEST (FooterBar, ChannelModeRelabelsTheDisplayTogglesAndTellsViewsAndProcessor)
{
    struct Case
    {
        int mode;
        const char* primary;
        const char* secondary;
        bool secondaryShown;
        // What ends up in the processor's display state. The unknown modes 4 and -1 are stored as
        // 0, although the views and the callback get the number as given and the toggles read LEFT
        // and RIGHT.
        int storedMode;
    };

    // 3 keeps the secondary text of the mode before (here the mode 0 each case starts from).
    const Case cases[] = {
        { 0, "MID  ", "SIDE ", true, 0 },
        { 1, "LEFT ", "RIGHT", true, 1 },
        { 2, "TRANS", "TONAL", true, 2 },
        { 3, "L+R  ", "SIDE ", false, 3 },
        { 4, "LEFT ", "RIGHT", true, 0 },
        { -1, "LEFT ", "RIGHT", true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        FooterFixture f;
        // No case uses -100, so a callback that did not fire shows up as a mismatch below.
        int reported = -100;
        f.footer.onChannelModeChange = [&] (int m) { reported = m; };

        f.footer.channelModePill.onChange (c.mode);

        EXPECT_EQ (f.footer.primaryToggle.getButtonText(), c.primary);
        EXPECT_EQ (f.footer.secondaryToggle.getButtonText(), c.secondary);
        EXPECT_EQ (f.footer.secondaryToggle.isVisible(), c.secondaryShown);
        EXPECT_EQ (f.footer.isMonoMode(), c.mode == 3);
        EXPECT_EQ (f.spectrum.channelMode, c.mode);
        EXPECT_EQ (f.scope.channelMode, c.mode);
        EXPECT_EQ (f.spectrum.secondaryVisible, c.secondaryShown);
        EXPECT_EQ (f.scope.secondaryVisible, c.secondaryShown);
        EXPECT_EQ ((int) f.harness.processor->displayState.getProperty (DisplayIds::channelMode), c.storedMode);
        EXPECT_EQ (reported, c.mode);
        // Both views are told, the spectrum first.
        EXPECT_EQ (f.log.calls.indexOf ("spectrum.setChannelMode(" + juce::String (c.mode) + ")"), 0);
        // Index 2 means that exactly one other call is logged between the two mode changes. A call
        // added to or dropped from that sequence shifts this number.
        EXPECT_EQ (f.log.calls.indexOf ("scope.setChannelMode(" + juce::String (c.mode) + ")"), 2);
    }
}

TEST (FooterBar, MonoSumKeepsTheSecondarySlotAndLeavingRestoresTheSecondaryComponent)
{
    FooterFixture f;
    f.footer.channelModePill.onChange (0);
    const auto referenceX = f.footer.referenceToggle.getX();
    const auto secondarySlot = f.footer.secondaryToggle.getBounds();

    // L+R hides the secondary toggle but leaves its slot empty instead of closing the gap, so the
    // controls to the right stay under the pointer when the mode changes.
    f.footer.channelModePill.onChange (3);
    EXPECT_FALSE (f.footer.secondaryToggle.isVisible());
    EXPECT_EQ (f.footer.referenceToggle.getX(), referenceX);
    EXPECT_EQ (f.footer.secondaryToggle.getX(), secondarySlot.getX());

    // Hidden, the toggle keeps its state: off before L+R stays off after it.
    f.footer.channelModePill.onChange (1);
    UiTest::click (f.footer.secondaryToggle, 60, 10); // main area: hide the secondary component
    EXPECT_FALSE (f.spectrum.secondaryVisible);
    f.footer.channelModePill.onChange (3);
    f.footer.channelModePill.onChange (0);
    EXPECT_EQ (f.footer.primaryToggle.getButtonText(), "MID  ");
    EXPECT_EQ (f.footer.secondaryToggle.getButtonText(), "SIDE ");
    EXPECT_TRUE (f.footer.secondaryToggle.isVisible());
    EXPECT_FALSE (f.footer.secondaryToggle.getToggleState());
    EXPECT_FALSE (f.spectrum.secondaryVisible);
    EXPECT_FALSE (f.scope.secondaryVisible);
}

TEST (FooterBar, RowPerView)
{
    FooterFixture f;
    auto& b = f.footer;
    auto* d = b.dividers.data();

    struct Case
    {
        int view;
        std::vector<juce::Component*> row;
    };

    // Each divider belongs to a fixed place, so the numbers are not consecutive: the waterfall row
    // has no channel controls and uses dividers 0, 2 and 4. The rows hold pointers, so the
    // comparison checks visibility and order at once.
    const Case cases[] = {
        { 0, { &b.viewPill, &d[0], &b.channelModePill, &b.primaryToggle, &b.secondaryToggle, &d[1],
               &b.referenceToggle, &b.ghostToggle, &d[2], &b.freezeToggle, &b.holdToggle, &b.lufsToggle, &b.stereoToggle } },
        { 1, { &b.viewPill, &d[0], &b.channelModePill, &b.primaryToggle, &b.secondaryToggle, &d[1],
               &b.referenceToggle, &b.ghostToggle, &d[2], &b.freezeToggle, &d[3], &b.scopeScalePill,
               &b.timeDivisionPill, &b.spectralToggle, &b.lufsToggle, &b.stereoToggle } },
        { 2, { &b.viewPill, &d[0], &b.referenceToggle, &b.ghostToggle, &d[2], &b.freezeToggle, &d[4],
               &b.waterfallFftSizePill, &b.waterfallSpeedPill, &b.sharpToggle, &b.waterfallColourPill,
               &b.lufsToggle, &b.stereoToggle } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.view);
        b.viewPill.onChange (c.view);
        const auto row = visibleRow (b);
        EXPECT_EQ (row, c.row);

        // 28-px items centred in the bar, 4 px apart up to the flexible space; the panel
        // toggles end at the right edge, toggles at their ideal width, dividers 12 px.
        for (size_t i = 0; i < row.size(); ++i)
        {
            EXPECT_EQ (row[i]->getHeight(), 28);
            // With a 52-px bar this is (52 - 28) / 2 = 12 px from the top.
            EXPECT_EQ (row[i]->getY(), (footerHeight - 28) / 2);

            if (auto* t = dynamic_cast<ToggleButton*> (row[i]))
            {
                EXPECT_EQ (t->getWidth(), t->getIdealWidth());
            }
            if (dynamic_cast<VerticalDivider*> (row[i]) != nullptr)
            {
                EXPECT_EQ (row[i]->getWidth(), 12);
            }
            // The LUFS toggle is left out because the flexible space lies in front of it; its
            // distance is checked after the loop.
            if (i > 0 && row[i] != &b.lufsToggle)
            {
                EXPECT_EQ (row[i]->getX() - row[i - 1]->getRight(), 4) << i;
            }
        }

        EXPECT_EQ (row.front()->getX(), 0);
        EXPECT_EQ (b.stereoToggle.getRight(), footerWidth);
        EXPECT_EQ (b.stereoToggle.getX() - b.lufsToggle.getRight(), 4);
        // The last two entries are the LUFS and stereo toggles, so size() - 3 is the control just
        // before the flexible space. In the spectrum row of 13 entries that is index 10, the hold
        // toggle.
        EXPECT_GT (b.lufsToggle.getX() - row[row.size() - 3]->getRight(), 4);
    }
}

TEST (FooterBar, PillWidthsFollowTheSelectedText)
{
    FooterFixture f;
    f.footer.viewPill.onChange (1);
    const auto narrow = f.footer.timeDivisionPill.getWidth(); // "1/4"

    f.footer.timeDivisionPill.setSelectedIndex (4); // "1bar", one character more
    // Selecting an index here is followed by an explicit layout, because the width read below is
    // the one given out by resized().
    f.footer.resized();
    const auto font = Typography::getBoldMonoFont (14.0f);
    // Component widths are whole pixels while text widths are fractions, so the two may differ by
    // up to one pixel.
    EXPECT_NEAR (f.footer.timeDivisionPill.getWidth() - narrow, font.getStringWidthFloat ("1bar") - font.getStringWidthFloat ("1/4"), 1.0);

    // A pill with an icon is wider by the icon and its gap than the same text without one.
    const auto withIcon = f.footer.waterfallFftSizePill.getWidth();
    f.footer.viewPill.onChange (2);
    // Two effects add up here: the icon and its gap bring 18 px, and "4k" is one character shorter
    // than "120", which takes one character width away again in the monospaced font.
    EXPECT_NEAR (f.footer.waterfallFftSizePill.getWidth() - f.footer.waterfallSpeedPill.getWidth(),
                 18.0f + font.getStringWidthFloat ("4k") - font.getStringWidthFloat ("120"), 1.0);
    juce::ignoreUnused (withIcon);

    // Larger text widens the pills.
    const ScopedPalette palette;
    const auto before = f.footer.viewPill.getWidth();
    ThemePalette::setTextScale (1.3f);
    // The width comes from a layout pass, so the bar is laid out again before it is compared.
    f.footer.resized();
    EXPECT_GT (f.footer.viewPill.getWidth(), before);
}

TEST (FooterBar, SplitToggleClicksThroughTheMouseHandlers)
{
    struct Case
    {
        const char* name;
        int x;
        juce::ModifierKeys mods;
        bool stateAfter;          // the primary toggle (display shown)
        float outputAfter;        // "outputPrimaryEnable"
    };

    // Each case changes exactly one of the two switches. At x 26 the display goes off and the
    // output stays at 1.0; with Shift at x 100 the display stays on and the output drops to 0.0.
    // Alt inside the zone acts like a plain click there.
    const Case cases[] = {
        { "last zone pixel mutes", 25, {}, true, 0.0f },
        { "first main pixel hides", 26, {}, false, 1.0f },
        { "shift-click on the main area mutes", 100, shift, true, 0.0f },
        { "alt-click in the zone mutes", 5, alt, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FooterFixture f;
        // A click inverts the current state, so the expected results hold only if both switches
        // start out on.
        ASSERT_TRUE (f.footer.primaryToggle.getToggleState());
        ASSERT_FLOAT_EQ (f.parameter ("outputPrimaryEnable"), 1.0f);

        UiTest::click (f.footer.primaryToggle, c.x, 10, c.mods);

        EXPECT_EQ (f.footer.primaryToggle.getToggleState(), c.stateAfter);
        EXPECT_EQ (f.spectrum.primaryVisible, c.stateAfter);
        EXPECT_EQ (f.scope.primaryVisible, c.stateAfter);
        EXPECT_EQ (f.harness.processor->isPrimaryVisible(), c.stateAfter);
        EXPECT_FLOAT_EQ (f.parameter ("outputPrimaryEnable"), c.outputAfter);
        // Muting one component must leave the output of the other one alone.
        EXPECT_FLOAT_EQ (f.parameter ("outputSecondaryEnable"), 1.0f);

        // The zone follows the parameter once its change comes back on the message thread.
        EXPECT_TRUE (pumpUntil ([&] { return f.footer.primaryToggle.displayOn == (c.outputAfter >= 0.5f); }));
    }
}

TEST (FooterBar, SecondaryZoneClickMutesTheSecondaryOutputAndAClickAgainUnmutes)
{
    FooterFixture f;
    UiTest::click (f.footer.secondaryToggle, 25, 10);
    EXPECT_FLOAT_EQ (f.parameter ("outputSecondaryEnable"), 0.0f);
    EXPECT_FLOAT_EQ (f.parameter ("outputPrimaryEnable"), 1.0f);
    // Waiting here lets the zone show the muted output before it is clicked a second time.
    EXPECT_TRUE (pumpUntil ([&] { return ! f.footer.secondaryToggle.displayOn; }));

    // x 0 and the x 25 used above are the two ends of the zone, and both have to act on the
    // output.
    UiTest::click (f.footer.secondaryToggle, 0, 10);
    EXPECT_FLOAT_EQ (f.parameter ("outputSecondaryEnable"), 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return f.footer.secondaryToggle.displayOn; }));
    // Two clicks in the zone have changed the output twice, but the display state of the toggle
    // was not touched by either.
    EXPECT_TRUE (f.footer.secondaryToggle.getToggleState());
}

TEST (FooterBar, GhostToggleClicks)
{
    FooterFixture f;
    std::vector<bool> listens, ghosts;
    f.footer.onListenToggle = [&] (bool on) { listens.push_back (on); };
    f.footer.onGhostVisibilityChange = [&] (bool v) { ghosts.push_back (v); };

    UiTest::click (f.footer.ghostToggle, 25, 10); // zone: listen
    EXPECT_EQ (listens, std::vector<bool> { true });
    // The listen light changes within the click itself, so nothing is pumped here, unlike the
    // output zones, which wait for their parameter to report back.
    EXPECT_TRUE (f.footer.ghostToggle.displayOn);
    EXPECT_TRUE (f.footer.ghostToggle.getToggleState());

    UiTest::click (f.footer.ghostToggle, 26, 10); // main area: hide the trace
    EXPECT_FALSE (f.footer.ghostToggle.getToggleState());
    EXPECT_EQ (ghosts, std::vector<bool> { false });
    EXPECT_FALSE (f.spectrum.ghostVisible);
    EXPECT_FALSE (f.scope.ghostVisible);

    f.log.clear();
    // Shift and Alt send a click on the primary toggle to the output. The ghost toggle has no such
    // shortcut, so its state, both callbacks and the view log must stay as they were.
    UiTest::click (f.footer.ghostToggle, 60, 10, shift); // nothing at all
    UiTest::click (f.footer.ghostToggle, 5, 10, alt);
    EXPECT_FALSE (f.footer.ghostToggle.getToggleState());
    EXPECT_EQ (listens.size(), 1u);
    EXPECT_EQ (ghosts.size(), 1u);
    EXPECT_TRUE (f.log.calls.isEmpty());
}

TEST (FooterBar, ReferenceToggleOpensAndClosesThePanel)
{
    FooterFixture f;
    std::vector<bool> reported;
    f.footer.onReferencePanelToggle = [&] (bool v) { reported.push_back (v); };

    // This toggle is not split: x 5 and x 100 do the same thing, first opening the panel and then
    // closing it.
    UiTest::click (f.footer.referenceToggle, 5, 10);
    EXPECT_TRUE (f.footer.isReferencePanelVisible());
    EXPECT_TRUE (f.footer.referenceToggle.getToggleState());
    UiTest::click (f.footer.referenceToggle, 100, 10);
    EXPECT_FALSE (f.footer.isReferencePanelVisible());
    EXPECT_FALSE (f.footer.referenceToggle.getToggleState());
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    f.footer.setReferencePanelVisible (true); // no callback
    EXPECT_TRUE (f.footer.referenceToggle.getToggleState());
    EXPECT_EQ (reported.size(), 2u);

    // Its icon is lit by the availability flag, not by the panel.
    EXPECT_FALSE (f.footer.referenceToggle.displayOn);
    f.footer.setReferenceAvailable (true);
    EXPECT_TRUE (f.footer.referenceToggle.displayOn);
}

TEST (FooterBar, MakeReferenceLabel)
{
    struct Case
    {
        const char* name;
        const char* label;
    };

    // The name part is exactly nine characters. Shorter names are padded with spaces, nine fit as
    // they are, and longer ones keep six characters plus three dots: "mix_v2.wav" has ten and
    // becomes "mix_v2...". With the five characters of "REF  " each label is 14 long, so a new
    // file does not change the length of the caption.
    const Case cases[] = {
        { "NO SOURCE", "REF  NO SOURCE" },
        { "SIDECHAIN", "REF  SIDECHAIN" },
        { "kick", "REF  kick     " },
        { "", "REF           " },
        { "mix_v2.wav", "REF  mix_v2..." },
        { "a long file name.flac", "REF  a long..." },
        { "ninechars", "REF  ninechars" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FooterBar::makeReferenceLabel (c.name), c.label) << c.name;
}

TEST (FooterBar, ReferenceCaptionFollowsAvailabilityAndSource)
{
    struct Case
    {
        bool available;
        int source;
        const char* label;
    };

    // Availability is looked at first: without a reference the source and the file name do not
    // matter. After that only source 1 shows the file name; 0 and the unknown 7 both read
    // SIDECHAIN.
    const Case cases[] = {
        { false, 1, "REF  NO SOURCE" },
        { true, 0, "REF  SIDECHAIN" },
        { true, 1, "REF  take 3..." },
        { true, 1, nullptr }, // the name as given when it fits
        { true, 7, "REF  SIDECHAIN" },
    };

    for (const auto& c : cases)
    {
        FooterFixture f;
        f.footer.setReferenceAvailable (c.available);
        // A null label picks the short name. "take 3.wav" has ten characters and is cut, while
        // "kick.wav" has eight and gets one space of padding.
        f.footer.setReferenceSource (c.source, c.label != nullptr ? "take 3.wav" : "kick.wav");
        EXPECT_EQ (f.footer.referenceToggle.getButtonText(), c.label != nullptr ? c.label : "REF  kick.wav ");
    }
}

TEST (FooterBar, ReferenceIconAccentFollowsPlaying)
{
    const ScopedPalette palette;
    FooterFixture f;
    f.footer.setReferenceAvailable (true);
    EXPECT_EQ (f.footer.referenceToggle.getAccent(), ThemePalette::accentBlueDeep);

    // Green needs both conditions, the file as the source and playback running. The steps below
    // take away one of them at a time.
    f.footer.setReferenceSource (1, "a.wav");
    f.footer.setReferencePlaying (true);
    EXPECT_EQ (f.footer.referenceToggle.getAccent(), ThemePalette::accentGreen);
    f.footer.setReferencePlaying (false);
    EXPECT_EQ (f.footer.referenceToggle.getAccent(), ThemePalette::accentBlueDeep);

    // Playing while the side-chain is the reference: not green.
    f.footer.setReferenceSource (0, "a.wav");
    f.footer.setReferencePlaying (true);
    EXPECT_EQ (f.footer.referenceToggle.getAccent(), ThemePalette::accentBlueDeep);

    // A theme change rewrites the accents with the colours of that moment.
    ThemePalette::setTheme (ThemePalette::light);
    f.footer.applyThemeColours();
    // Source 0 is still set and still playing, so the icon stays blue. The expected colours are
    // read after the theme switch and are therefore those of the light theme.
    EXPECT_EQ (f.footer.referenceToggle.getAccent(), ThemePalette::accentBlueDeep);
    EXPECT_EQ (f.footer.secondaryToggle.getAccent(), ThemePalette::accentYellow);
    EXPECT_EQ (f.footer.viewPill.getAccent(), ThemePalette::accentBlueDeep);
}

TEST (FooterBar, GhostIsDisabledWhileNoReferenceIsAvailableAndTheViewsAreTold)
{
    FooterFixture f;
    std::vector<bool> waterfall;
    f.footer.onGhostVisibilityChange = [&] (bool v) { waterfall.push_back (v); };

    // The unavailable state has to be set explicitly, since a newly built bar still accepts clicks
    // on the ghost toggle. The toggle keeps the user's choice, and the views get that choice
    // combined with availability: on and unavailable gives false, on and available gives true.
    f.footer.setReferenceAvailable (false);
    EXPECT_FALSE (f.footer.ghostToggle.isEnabled());
    EXPECT_TRUE (f.footer.ghostToggle.getToggleState());
    EXPECT_FALSE (f.spectrum.ghostVisible);
    EXPECT_FALSE (f.scope.ghostVisible);
    EXPECT_EQ (waterfall, std::vector<bool> { false });

    // Disabled, it takes no click.
    UiTest::click (f.footer.ghostToggle, 60, 10);
    EXPECT_TRUE (f.footer.ghostToggle.getToggleState());

    // Set from a stored state while unavailable: on, but the views are told false.
    f.footer.setGhostPill (true);
    EXPECT_TRUE (f.footer.ghostToggle.getToggleState());
    EXPECT_FALSE (f.spectrum.ghostVisible);
    EXPECT_FALSE (f.scope.ghostVisible);

    // The reference returns: shown again without a click.
    f.footer.setReferenceAvailable (true);
    EXPECT_TRUE (f.footer.ghostToggle.isEnabled());
    EXPECT_TRUE (f.spectrum.ghostVisible);
    EXPECT_TRUE (f.scope.ghostVisible);
    // Only the latest report counts here, as the steps before may have reported to the waterfall
    // more than once.
    EXPECT_EQ (waterfall.back(), true);
}

TEST (FooterBar, OutputParameterChangedOnAnotherThreadLightsItsToggleAfterThePumpStress)
{
    FooterFixture f;
    ASSERT_TRUE (f.footer.secondaryToggle.displayOn);

    // join() guarantees that the parameter has changed before the next check. If the light is
    // still on then, the update is waiting for the message thread rather than for the writer.
    std::thread ([&] { setParameter (f.parameters(), "outputSecondaryEnable", 0.0f); }).join();

    EXPECT_TRUE (f.footer.secondaryToggle.displayOn); // nothing touched off the message thread
    EXPECT_TRUE (pumpUntil ([&] { return ! f.footer.secondaryToggle.displayOn; }));
    EXPECT_TRUE (f.footer.primaryToggle.displayOn);
}

// Only AddressSanitizer can fail this: a pending update or a listener call that reached the deleted
// bar would be a use after free, which the plain build does not notice.
TEST (FooterBar, ABarDestroyedBeforeThePumpDropsTheUpdateWithoutUseAfterFreeUnderAsan)
{
    ProcessorHarness harness;
    ViewCallLog log;
    SpySpectrumControls spectrum (log);
    SpyScopeControls scope (log);
    auto footer = std::make_unique<FooterBar> (*harness.processor, harness.processor->parameters, &spectrum, &scope);

    std::thread ([&] { setParameter (harness.processor->parameters, "outputPrimaryEnable", 0.0f); }).join();
    // No message has run since the write, so the bar goes away while its update may still be
    // queued. The pump that follows is where a late delivery would happen.
    footer.reset();
    ASSERT_TRUE (pumpPendingMessages());

    // Gone from the parameter's listeners: later changes reach nothing.
    setParameter (harness.processor->parameters, "outputPrimaryEnable", 1.0f);
    ASSERT_TRUE (pumpPendingMessages());
}

TEST (FooterBar, DestructionWhileAnotherThreadKeepsChangingTheParametersStress)
{
    ProcessorHarness harness;
    ViewCallLog log;
    SpySpectrumControls spectrum (log);
    SpyScopeControls scope (log);
    // Written by the writer thread and polled by the loop on this one, so it has to be atomic.
    std::atomic<bool> done { false };

    // A host automating the mute about once per block while bars come and go.
    std::thread writer ([&]
    {
        for (int i = 0; i < 400; ++i)
        {
            // i & 1 alternates between 0 and 1, so each write is a real change of the value;
            // writing the same value again might not reach the listeners.
            setParameter (harness.processor->parameters, "outputSecondaryEnable", (float) (i & 1));
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        done = true;
    });

    int bars = 0;
    while (! done.load())
    {
        // The bar lives for one pass of the loop only. It registers, handles what is pending and
        // is destroyed at the closing brace, all while the writer may be in the middle of a
        // change.
        FooterBar footer (*harness.processor, harness.processor->parameters, &spectrum, &scope);
        EXPECT_TRUE (pumpPendingMessages());
        ++bars;
    }

    // The writer uses the harness by reference, so it must have ended before the harness is
    // destroyed. The same goes for the flag it sets.
    writer.join();
    ASSERT_TRUE (pumpPendingMessages());
    // A single bar would mean that construction and destruction hardly overlapped with the writes,
    // and the test would have shown little.
    EXPECT_GT (bars, 1);
}

TEST (FooterBar, SyncTogglesLightsZonesFromTheParameters)
{
    FooterFixture f;
    // Changed behind the bar's back, with the update not pumped yet.
    setParameter (f.parameters(), "outputPrimaryEnable", 0.0f);
    // syncToggles() reads the parameters itself, which is why the zone is right at once without a
    // pump.
    f.footer.syncToggles();
    EXPECT_FALSE (f.footer.primaryToggle.displayOn);
    EXPECT_TRUE (f.footer.secondaryToggle.displayOn);
}

TEST (FooterBar, ViewPill)
{
    FooterFixture f;
    std::vector<int> reported;
    f.footer.onViewModeChange = [&] (ViewMode v) { reported.push_back ((int) v); };

    // Switching to the oscilloscope sends the amplitude pill's scale again.
    f.footer.scopeScalePill.setSelectedIndex (3);
    f.footer.viewPill.onChange (1);
    EXPECT_EQ (f.footer.getViewMode(), 1);
    // Index 3 of the amplitude pill stands for a scale of 2. The count of one shows that the
    // switch sends it a single time.
    EXPECT_EQ (f.log.count ("scope.setVerticalScale(2.000)"), 1);

    // Re-choosing the view changes nothing but is still reported; unknown indices mean the spectrum.
    f.log.clear();
    const auto bounds = f.footer.scopeScalePill.getBounds();
    f.footer.viewPill.onChange (1);
    EXPECT_TRUE (f.log.calls.isEmpty());
    EXPECT_EQ (f.footer.scopeScalePill.getBounds(), bounds);
    f.footer.viewPill.onChange (9);
    EXPECT_EQ (f.footer.getViewMode(), 0);
    EXPECT_EQ (f.footer.viewPill.getSelectedIndex(), 0);
    // The view is reported after correction, so index 9 arrives as 0. This differs from the
    // channel mode, where the callback gets the unknown number unchanged.
    EXPECT_EQ (reported, (std::vector<int> { 1, 1, 0 }));
}

TEST (FooterBar, ViewControls)
{
    FooterFixture f;
    std::vector<juce::String> events;
    f.footer.onFreezeChange = [&] (bool v) { events.push_back ("freeze " + juce::String ((int) v)); };
    f.footer.onWaterfallFftSizeChange = [&] (int i) { events.push_back ("fft " + juce::String (i)); };
    f.footer.onWaterfallScrollSpeedChange = [&] (int i) { events.push_back ("speed " + juce::String (i)); };
    f.footer.onWaterfallColourSchemeChange = [&] (int i) { events.push_back ("colour " + juce::String (i)); };
    f.footer.onWaterfallReassignChange = [&] (bool v) { events.push_back ("sharp " + juce::String ((int) v)); };

    // Freezing takes two routes: the spectrum and the oscilloscope are called directly, while the
    // waterfall, which the bar has no pointer to, depends on the callback.
    UiTest::click (f.footer.freezeToggle, 10, 10);
    EXPECT_TRUE (f.spectrum.frozen);
    EXPECT_TRUE (f.scope.frozen);
    UiTest::click (f.footer.holdToggle, 10, 10);
    EXPECT_TRUE (f.spectrum.peakHold);
    // The view is switched before the click because a hidden control takes none, and the spectral
    // toggle is only part of the oscilloscope row. The same holds for the sharp toggle and the
    // waterfall view further down.
    f.footer.viewPill.onChange (1);
    UiTest::click (f.footer.spectralToggle, 10, 10);
    EXPECT_TRUE (f.scope.spectral);
    f.footer.timeDivisionPill.onChange (7);
    EXPECT_EQ (f.scope.timeDivision, 7);
    f.footer.scopeScalePill.onChange (4);
    EXPECT_FLOAT_EQ (f.scope.verticalScale, 5.0f);
    f.footer.viewPill.onChange (2);
    UiTest::click (f.footer.sharpToggle, 10, 10);
    f.footer.waterfallFftSizePill.onChange (2);
    f.footer.waterfallSpeedPill.onChange (0);
    f.footer.waterfallColourPill.onChange (3);

    // Only freeze and the waterfall controls appear, since hold, spectral, time division and scale
    // go straight to the views. "sharp 0" comes first for that toggle because it starts switched
    // on.
    EXPECT_EQ (events, (std::vector<juce::String> { "freeze 1", "sharp 0", "fft 2", "speed 0", "colour 3" }));
    EXPECT_EQ (f.log.calls.indexOf ("spectrum.setFrozen(1)"), 0);
    EXPECT_EQ (f.log.calls.indexOf ("scope.setFrozen(1)"), 1);
}

TEST (FooterBar, OutOfRangeIndicesDoNothingToTheOscilloscope)
{
    struct Case
    {
        const char* name;
        int scaleIndex, divisionIndex;
    };

    // There are five scales, 0 to 4, and eight time divisions, 0 to 7, so 5 and 8 are the first
    // invalid indices.
    const Case cases[] = { { "just past", 5, 8 }, { "far past", 1000, 1000 }, { "negative", -1, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FooterFixture f;
        f.footer.scopeScalePill.onChange (c.scaleIndex);
        f.footer.timeDivisionPill.onChange (c.divisionIndex);

        // From a stored state: the index selected, then the view switch that re-sends it.
        f.footer.scopeScalePill.setSelectedIndex (c.scaleIndex);
        f.footer.viewPill.onChange (1);

        EXPECT_EQ (f.log.calls.joinIntoString (" ").contains ("setVerticalScale"), false);
        EXPECT_EQ (f.log.calls.joinIntoString (" ").contains ("setTimeDivision"), false);
        // With no call logged, the spy still holds the values it had when the fixture was built.
        EXPECT_FLOAT_EQ (f.scope.verticalScale, 0.75f);
        EXPECT_EQ (f.scope.timeDivision, 2);
    }
}

TEST (FooterBar, SplitHoverHints)
{
    FooterFixture f;
    const auto w = f.footer.primaryToggle.getWidth();
    // The hint changes at 40 % of the width, rounded up to the first whole pixel past it. A width
    // of 64 would give 25.6 and so a border of 26: x 25 still describes the audio half, x 26 the
    // display half.
    const auto border = (int) std::ceil (0.4 * w);

    struct Case
    {
        juce::Component* toggle;
        int x;
        const char* action;
        const char* description;
    };

    // The secondary toggle is tested with the primary one's width. That works because both labels
    // have five characters in the mode the fixture starts in.
    const Case cases[] = {
        { &f.footer.primaryToggle, 0, "CLICK | KEY Shift+1", "Mute / unmute audio" },
        { &f.footer.primaryToggle, border - 1, "CLICK | KEY Shift+1", "Mute / unmute audio" },
        { &f.footer.primaryToggle, border, "CLICK | KEY 1", "Show / hide display" },
        { &f.footer.secondaryToggle, 20, "CLICK | KEY Shift+2", "Mute / unmute audio" },
        { &f.footer.secondaryToggle, w - 1, "CLICK | KEY 2", "Show / hide display" },
        { &f.footer.ghostToggle, 25, "CLICK | KEY R", "Listen to the reference  |  CTRL toggles" },
        { &f.footer.ghostToggle, 26, "CLICK | KEY G", "Show / hide the reference trace" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.toggle->getName()) + " at " + juce::String (c.x));
        f.enter (*c.toggle, c.x);
        EXPECT_EQ (f.shown.action, c.action);
        EXPECT_EQ (f.shown.description, c.description);
        f.exit (*c.toggle);
        // Leaving a control brings back the default content, so each case starts from the same
        // hint.
        EXPECT_EQ (f.shown.action, "HOVER");
    }

    // Moving within one half pushes nothing; crossing the border pushes once.
    f.enter (f.footer.primaryToggle, 2);
    // Entering pushes a hint by itself, so the count is taken after it and the moves are measured
    // from there.
    const auto changes = f.hintChanges;
    for (int x = 3; x < border; ++x)
        f.move (f.footer.primaryToggle, x);
    EXPECT_EQ (f.hintChanges, changes);
    f.move (f.footer.primaryToggle, border);
    f.move (f.footer.primaryToggle, border + 5);
    EXPECT_EQ (f.shown.description, "Show / hide display");
    EXPECT_GT (f.hintChanges, changes);
    const auto afterCrossing = f.hintChanges;
    f.move (f.footer.primaryToggle, border + 6);
    EXPECT_EQ (f.hintChanges, afterCrossing);
}

TEST (FooterBar, ControlHoverHints)
{
    FooterFixture f;
    auto& b = f.footer;

    struct Case
    {
        juce::Component* control;
        const char* action;
        const char* description;
    };

    const Case cases[] = {
        { &b.viewPill, "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" },
        { &b.channelModePill, "CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R" },
        { &b.referenceToggle, "CLICK | KEY B", "Reference panel  |  Load a file to compare" },
        { &b.freezeToggle, "CLICK | KEY Z", "Freeze / resume display" },
        { &b.holdToggle, "CLICK | KEY H", "Infinite peak hold" },
        { &b.scopeScalePill, "CLICK", "Vertical amplitude scale" },
        { &b.timeDivisionPill, "CLICK", "Time division (musical)" },
        { &b.spectralToggle, "CLICK | KEY C", "Spectral coloring on waveform" },
        { &b.waterfallFftSizePill, "CLICK", "FFT size  |  small = sharp transients, large = fine lows" },
        { &b.waterfallSpeedPill, "CLICK", "Scroll speed (rows/sec)" },
        { &b.sharpToggle, "CLICK", "Sharpen tones (reassignment)  |  off = plain" },
        { &b.waterfallColourPill, "CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono" },
        { &b.lufsToggle, "CLICK", "LUFS loudness meter  |  maximize coach" },
        { &b.stereoToggle, "CLICK", "Stereo metering panel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        f.enter (*c.control, 5);
        EXPECT_EQ (f.shown.action, c.action);
        EXPECT_EQ (f.shown.description, c.description);
        f.exit (*c.control);
    }

    // The reference toggle has two descriptions. The one in the table applies while there is no
    // reference, and this one replaces it as soon as one is available.
    b.setReferenceAvailable (true);
    f.enter (b.referenceToggle, 5);
    EXPECT_EQ (f.shown.description, "Reference panel  |  Source, file, loop");
    f.exit (b.referenceToggle);

    // Dividers and the bar itself push nothing.
    f.enter (b.dividers[0], 5);
    f.enter (b, 500);
    // The last exit restored the default hint, so it is still there if neither of the two events
    // pushed anything.
    EXPECT_EQ (f.shown.action, "HOVER");
}

TEST (FooterBar, NoHintsWithoutAHintManager)
{
    ProcessorHarness harness;
    ViewCallLog log;
    SpySpectrumControls spectrum (log);
    SpyScopeControls scope (log);
    FooterBar footer (*harness.processor, harness.processor->parameters, &spectrum, &scope);
    footer.setBounds (0, 0, footerWidth, footerHeight);
    // setHintManager() is not called in this test, so the three handlers run without a manager.
    // Getting to the end without a crash is the whole check.
    footer.mouseEnter (UiTest::mouseEvent (footer.primaryToggle, 50.0f, 10.0f));
    footer.mouseMove (UiTest::mouseEvent (footer.ghostToggle, 5.0f, 10.0f));
    footer.mouseExit (UiTest::mouseEvent (footer.ghostToggle, 5.0f, 10.0f));
    SUCCEED();
}

TEST (FooterBar, AReferenceChangeMakesTheNextMovePushTheSplitHintAgain)
{
    FooterFixture f;
    f.enter (f.footer.ghostToggle, 40);
    const auto changes = f.hintChanges;
    f.footer.setReferenceAvailable (true);
    // Going from 40 to 41 stays in the main half and would normally push nothing. The description
    // of a hovered control can depend on availability, so the hint on show has to be renewed after
    // such a change.
    f.move (f.footer.ghostToggle, 41);
    EXPECT_GT (f.hintChanges, changes);
    EXPECT_EQ (f.shown.description, "Show / hide the reference trace");
}

TEST (FooterBar, PaintsBackgroundAndBorderLines)
{
    FooterFixture f;
    const auto image = UiTest::paint (f.footer);
    // The lines are translucent: an alpha of 0x4c is 76 of 255, about 30 % of the border colour
    // over the background. The expected pixel is therefore a blend and not a palette colour.
    const auto line = ThemePalette::background.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));

    // The flexible space between the view controls and the panel toggles.
    const auto x = (f.footer.holdToggle.getRight() + f.footer.lufsToggle.getX()) / 2;
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (x, 0), line));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (x, footerHeight - 1), line));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (x, footerHeight / 2), ThemePalette::background));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (x, 1), ThemePalette::background));
}

TEST (FooterBar, RealViewsFollowTheControls)
{
    ProcessorHarness harness;
    // Real views replace the spies here and are asked for their own state, so a spy that behaves
    // differently from the class it stands for would be noticed.
    SpectrumAnalyzer spectrum;
    OscilloscopeView scope;
    FooterBar footer (*harness.processor, harness.processor->parameters, &spectrum, &scope);
    footer.setBounds (0, 0, footerWidth, footerHeight);

    footer.channelModePill.onChange (2);
    EXPECT_EQ (TestAccess<OscilloscopeView>::settings (scope).channelMode, ChannelMode::TonalTransient);
    // The scale reaches the view with the switch to the oscilloscope on the next line; index 0 is
    // a scale of 0.5.
    footer.scopeScalePill.setSelectedIndex (0);
    footer.viewPill.onChange (1);
    EXPECT_FLOAT_EQ (TestAccess<OscilloscopeView>::settings (scope).verticalScale, 0.5f);
    footer.timeDivisionPill.onChange (5);
    EXPECT_EQ (TestAccess<OscilloscopeView>::settings (scope).timeDivisionIndex, 5);
    UiTest::click (footer.freezeToggle, 10, 10);
    EXPECT_TRUE (spectrum.isFrozen());
    EXPECT_TRUE (scope.isFrozen());
    UiTest::click (footer.holdToggle, 10, 10); // hidden in the oscilloscope view: no click
    footer.viewPill.onChange (0);
    // This click also proves that the hidden one had no effect: had it turned hold on, this one
    // would turn it off again and the check below would fail.
    UiTest::click (footer.holdToggle, 10, 10);
    EXPECT_TRUE (spectrum.isInfinitePeakHold());
}

TEST (FooterBar, AHoverAcrossTheBarRepaintsTheHoveredControlsAndTheHintText)
{
    FooterFixture f;
    HintBar hintBar;
    hintBar.setBounds (0, 0, 1100, 24);
    hintBar.setVisible (true);
    // This replaces the callback set by the fixture, so its kept hint and its counter stand still
    // in this test.
    f.hints.setOnChange ([&] (const HintManager::HintContent& h) { hintBar.setHint (h); });

    // The component takes ownership of its cached image, so the counter is created with new and
    // not deleted here. The pointer is good for as long as the component keeps that image.
    auto* footerRepaints = new RepaintCounter (f.footer);
    f.footer.setCachedComponentImage (footerRepaints);
    auto* hintRepaints = new RepaintCounter (hintBar);
    hintBar.setCachedComponentImage (hintRepaints);

    for (const auto view : { 0, 1, 2 })
    {
        SCOPED_TRACE (view);
        f.footer.viewPill.onChange (view);
        // Switching the view lays the row out and repaints it, so the counters start from zero
        // only after that.
        footerRepaints->reset();
        hintRepaints->reset();

        std::int64_t controlsArea = 0;
        int controls = 0;
        for (auto* c : f.footer.getChildren())
        {
            bool self = false, children = false;
            c->getInterceptsMouseClicks (self, children);
            // Children that let the pointer through get no hover of their own, and counting their
            // area would falsify both limits below.
            if (c->isVisible() && self)
            {
                controlsArea += c->getWidth() * c->getHeight();
                ++controls;
            }
        }

        sweepMouseAcross (f.footer);

        // Each control repaints itself on entry and exit (and a split toggle once more when the
        // pointer crosses into its main area); the bar around them never repaints.
        EXPECT_LE (footerRepaints->area, 3 * controlsArea);
        EXPECT_GE (footerRepaints->area, 2 * controlsArea);
        // The hint bar: one repaint per hint shown, its default included.
        EXPECT_LE (hintRepaints->requests, 2 * controls + 3);
        EXPECT_GE (hintRepaints->requests, controls);
        // Printed for the reader of the test log only; nothing depends on these figures.
        std::cout << "[ figures  ] view " << view << ": footer " << f.footer.getWidth() * f.footer.getHeight()
                  << " px, repainted " << footerRepaints->area << " px over " << footerRepaints->requests
                  << " requests for " << controls << " controls of " << controlsArea << " px; hint bar repainted "
                  << hintRepaints->area << " px in " << hintRepaints->requests << " requests\n";
    }
}

//==============================================================================
// Bad input

TEST (FooterBar, OutOfRangePillIndicesPaintInsideTheBar)
{
    // An index can be bad for one pill and good for another: 3 is past the end of the view pill
    // but the last colour scheme, and 8 is one past the last time division. The two int limits
    // bring out arithmetic on an index that would overflow.
    const int indices[] = { -1, 3, 8, 99, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };

    for (const auto index : indices)
    {
        SCOPED_TRACE (index);
        FooterFixture f;

        for (auto* p : { &f.footer.viewPill, &f.footer.channelModePill, &f.footer.scopeScalePill, &f.footer.timeDivisionPill,
                         &f.footer.waterfallFftSizePill, &f.footer.waterfallColourPill, &f.footer.waterfallSpeedPill })
            p->setSelectedIndex (index);

        // Selecting an index only changes the pill, so the bad mode is also sent through the
        // callback, which makes the bar itself deal with it.
        f.footer.channelModePill.onChange (index);

        // The bad index takes its turn as a view as well, after the three real ones.
        for (const auto view : { 0, 1, 2, index })
        {
            f.footer.setViewMode (view);
            f.footer.resized();
            const auto image = UiTest::paint (f.footer);
            EXPECT_EQ (image.getWidth(), footerWidth);

            for (auto* c : f.footer.getChildren())
            {
                if (c->isVisible())
                {
                    EXPECT_TRUE (f.footer.getLocalBounds().contains (c->getBounds())) << c->getBounds().toString();
                }
            }
        }
    }
}

TEST (FooterBar, OddStoredVisibilitiesReadAsBooleans)
{
    struct Case
    {
        juce::var stored;
        bool visible;
    };

    // These follow the conversions of juce::var: text that is not a number or a word for true is
    // false, any number other than zero is true, and NaN counts as true because it does not
    // compare equal to zero. The void entry means that the property is missing, in which case the
    // component is shown.
    const Case cases[] = { { juce::var ("junk"), false }, { juce::var (7), true }, { juce::var (0), false },
                           { juce::var(), true }, { juce::var (std::numeric_limits<double>::quiet_NaN()), true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        ProcessorHarness harness;
        auto& display = harness.processor->displayState;

        // The missing property is made by removing it, so that the bar meets a state without the
        // entry and has to use its default.
        if (c.stored.isVoid())
            display.removeProperty (DisplayIds::secondaryVisible, nullptr);
        else
            display.setProperty (DisplayIds::secondaryVisible, c.stored, nullptr);

        ViewCallLog log;
        SpySpectrumControls spectrum (log);
        SpyScopeControls scope (log);
        // The bar reads the display state while it is being built and passes it on to the views,
        // so the property must be in place before this line.
        FooterBar footer (*harness.processor, harness.processor->parameters, &spectrum, &scope);

        EXPECT_EQ (footer.secondaryToggle.getToggleState(), c.visible);
        EXPECT_EQ (spectrum.secondaryVisible, c.visible);
        EXPECT_EQ (scope.secondaryVisible, c.visible);
    }
}

TEST (FooterBar, NarrowerThanItsControlsKeepsEveryControlInside)
{
    for (const auto width : { 400, 120, 1, 0 })
    {
        SCOPED_TRACE (width);
        FooterFixture f;
        f.footer.setReferenceAvailable (true);
        // The name has 10000 characters, but the caption cuts it to six and three dots, so the
        // toggle does not grow with it.
        f.footer.setReferenceSource (1, juce::String::repeatedString ("long name ", 1000));

        for (const auto view : { 0, 1, 2 })
        {
            f.footer.viewPill.onChange (view);
            // The width differs from the current one only in the first pass. After that JUCE does
            // not call resized() for unchanged bounds, so for the other views it is the layout
            // made by the view change that gets checked.
            f.footer.setBounds (0, 0, width, footerHeight);

            for (auto* c : f.footer.getChildren())
            {
                // When there is no room left a control may end up with empty bounds. It shows no
                // pixel then, so where it lies does not matter.
                if (c->isVisible() && ! c->getBounds().isEmpty())
                {
                    EXPECT_TRUE (f.footer.getLocalBounds().contains (c->getBounds())) << c->getBounds().toString();
                }
            }

            // An image needs at least one pixel in each direction, so the bar of width 0 is laid
            // out but not painted.
            if (width > 0)
                UiTest::paint (f.footer);
        }
    }
}
