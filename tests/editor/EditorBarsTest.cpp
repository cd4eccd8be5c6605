/*
 * Opens an editor through EditorFixture and checks its two bars against the rest of the program.
 * Two hint bar tests cover the settings: one seeds the file and compares the pills with the
 * analyser, the other runs a pill's onChange and reads the file and the analyser back. The hover
 * test sends mouse events into the bars and a view and reads the hint that arrives. The footer
 * tests click toggles or change the view and check which panels and controls are visible. Seeding
 * has to come before openEditor, because the pills are checked as they stand right after opening.
 */
#include "editor/ZandrelAudioProcessorEditor.h"

#include "services/AppSettings.h"
#include "support/EditorFixture.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using EditorAccess = TestAccess<ZandrelAudioProcessorEditor>;

    // Opens the settings anew on each call, so the result is what has been stored and not a value
    // held by the editor. A missing key or settings that cannot be opened give a void var, which
    // reads as 0.0 when cast to double.
    juce::var storedAnalyserValue (const char* key)
    {
        auto settings = AppSettings::open();
        return settings && settings->containsKey (key) ? juce::var (settings->getValue (key)) : juce::var();
    }
}

TEST (EditorHintBar, ThePillsShowTheAnalysersStoredSettings)
{
    struct Case
    {
        const char* name;
        int fftOrder, overlap;
        double decay, slope;
        int smoothing;
        int fftIndex, overlapIndex, decayIndex, slopeIndex, smoothingIndex;
        const char* overlapText;
        const char* decayText;
        const char* slopeText;
    };

    // A value that is not listed falls back to a fixed entry, not to the nearest one: a decay of
    // 0.5 shows "Med" (0.95) although 0.85 is closer. Values a hair off a listed one still match
    // it, so 0.8505 shows "Fast" and 1.505 shows "+1.5". The FFT index is the order minus 8, so 13
    // gives 5.
    const Case cases[] = {
        { "listed values", 8, 64, 0.99, 6.0, 0, 0, 5, 3, 4, 0, "64x", "Slow", "+6" },
        { "unlisted values", 13, 3, 0.5, -3.0, 2, 5, 1, 2, 0, 2, "4x", "Med", "0" },
        { "near listed values", 16, 16, 0.8505, 1.505, 3, 8, 3, 1, 1, 3, "16x", "Fast", "+1.5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorFixture fixture;
        EditorFixture::seedSettings ([&] (juce::PropertiesFile& f)
        {
            f.setValue ("fftOrder", c.fftOrder);
            f.setValue ("overlapFactor", c.overlap);
            f.setValue ("curveDecay", c.decay);
            f.setValue ("slopeDb", c.slope);
            f.setValue ("smoothingMode", c.smoothing);
        });

        auto& editor = fixture.openEditor();
        auto& bar = EditorAccess::hintBar (editor);

        EXPECT_EQ (bar.fftPill.getSelectedIndex(), c.fftIndex);
        EXPECT_EQ (bar.overlapPill.getSelectedIndex(), c.overlapIndex);
        EXPECT_EQ (bar.decayPill.getSelectedIndex(), c.decayIndex);
        EXPECT_EQ (bar.slopePill.getSelectedIndex(), c.slopeIndex);
        EXPECT_EQ (bar.smoothingPill.getSelectedIndex(), c.smoothingIndex);
        EXPECT_EQ (bar.overlapPill.getSelectedText(), c.overlapText);
        EXPECT_EQ (bar.decayPill.getSelectedText(), c.decayText);
        EXPECT_EQ (bar.slopePill.getSelectedText(), c.slopeText);

        // The analyser keeps its own value until the user chooses an item.
        IFftSettings& fft = EditorAccess::spectrum (editor);
        // In the second row the pill reads "4x" while the analyser still runs at 3, so showing a
        // fallback entry must not write that entry back.
        EXPECT_EQ (fft.getOverlapFactor(), c.overlap);
        EXPECT_NEAR (fft.getSlopeDb(), c.slope, 1.0e-4);
    }
}

TEST (EditorHintBar, EachChoiceSetsTheAnalyserAndSavesTheBlockAgainEvenForTheShownItem)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets the table name a pill before any editor exists; it is bound to
        // the row's own hint bar further down.
        DropdownPill HintBar::*pill;
        int index;
        const char* key;
        double stored;  // what the settings file holds after the choice
        double planted; // written into the file behind the editor's back before the choice
    };

    // In each row the planted value differs from the stored one. If they were equal, the second
    // choice could skip its write and the test would not notice.
    const Case cases[] = {
        { "FFT", &HintBar::fftPill, 3, "fftOrder", 11, 9 },
        { "OVL", &HintBar::overlapPill, 4, "overlapFactor", 32, 2 },
        { "DCY", &HintBar::decayPill, 1, "curveDecay", 0.85, 0.0 },
        { "SLP", &HintBar::slopePill, 2, "slopeDb", 3.0, 6.0 },
        { "SMT", &HintBar::smoothingPill, 3, "smoothingMode", 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorFixture fixture;
        auto& editor = fixture.openEditor();
        auto& pill = EditorAccess::hintBar (editor).*(c.pill);
        ASSERT_TRUE (pill.onChange != nullptr);

        // The callback is run directly, without a menu, so the same index can be sent twice in a
        // row.
        pill.onChange (c.index);
        EXPECT_NEAR ((double) storedAnalyserValue (c.key), c.stored, 1.0e-4);

        // The same item again: the block is written again.
        EditorFixture::seedSettings ([&] (juce::PropertiesFile& f) { f.setValue (c.key, c.planted); });
        // Proves that the planted value is in the file. Without it the last check could pass on
        // what the first choice wrote.
        ASSERT_NEAR ((double) storedAnalyserValue (c.key), c.planted, 1.0e-4);
        pill.onChange (c.index);
        EXPECT_NEAR ((double) storedAnalyserValue (c.key), c.stored, 1.0e-4);
    }

    // One editor now takes all five choices in turn, and the analyser itself is read instead of
    // the file. Index 2 of the FFT pill gives order 8 + 2 = 10, and index 0 of the overlap pill
    // gives 2.
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    IFftSettings& fft = EditorAccess::spectrum (editor);
    EditorAccess::hintBar (editor).fftPill.onChange (2);
    EXPECT_EQ (fft.getFftOrder(), 10);
    EditorAccess::hintBar (editor).overlapPill.onChange (0);
    EXPECT_EQ (fft.getOverlapFactor(), 2);
    EditorAccess::hintBar (editor).decayPill.onChange (3);
    EXPECT_NEAR (fft.getCurveDecay(), 0.99, 1.0e-6);
    EditorAccess::hintBar (editor).slopePill.onChange (4);
    EXPECT_NEAR (fft.getSlopeDb(), 6.0, 1.0e-6);
    EditorAccess::hintBar (editor).smoothingPill.onChange (1);
    EXPECT_EQ (fft.getSmoothingMode(), 1);
}

TEST (EditorHintBar, EveryHoverHintReachesTheHintBar)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& hintBar = EditorAccess::hintBar (editor);
    auto& footer = EditorAccess::footerBar (editor);

    EXPECT_EQ (hintBar.getHint().action, "HOVER");
    EXPECT_EQ (hintBar.getHint().description, "To see tooltips");

    // A footer control, a split toggle's halves, a hint-bar pill and a view's own hint.
    footer.mouseEnter (UiTest::mouseEvent (footer.viewPill, 5.0f, 5.0f));
    EXPECT_EQ (hintBar.getHint().action, "CLICK | KEY V");
    footer.mouseExit (UiTest::mouseEvent (footer.viewPill, 5.0f, 5.0f));
    EXPECT_EQ (hintBar.getHint().action, "HOVER");

    // Two pixels from the left edge lies in the toggle's first half. The move to two pixels from
    // the right edge comes without an exit, so the hint has to change while the pointer stays on
    // the same control.
    footer.mouseEnter (UiTest::mouseEvent (footer.primaryToggle, 2.0f, 5.0f));
    EXPECT_EQ (hintBar.getHint().description, "Mute / unmute audio");
    footer.mouseMove (UiTest::mouseEvent (footer.primaryToggle, (float) footer.primaryToggle.getWidth() - 2.0f, 5.0f));
    EXPECT_EQ (hintBar.getHint().description, "Show / hide display");
    footer.mouseExit (UiTest::mouseEvent (footer.primaryToggle, 2.0f, 5.0f));

    hintBar.mouseEnter (UiTest::mouseEvent (hintBar.smoothingPill, 5.0f, 5.0f));
    EXPECT_EQ (hintBar.getHint().description, "Octave smoothing");
    hintBar.mouseExit (UiTest::mouseEvent (hintBar.smoothingPill, 5.0f, 5.0f));

    auto& scope = EditorAccess::oscilloscope (editor);
    scope.mouseEnter (UiTest::mouseEvent (scope, 10.0f, 10.0f));
    EXPECT_EQ (hintBar.getHint().action, "KEY | SCROLL");
    scope.mouseExit (UiTest::mouseEvent (scope, 10.0f, 10.0f));
    EXPECT_EQ (hintBar.getHint().action, "HOVER");
}

TEST (EditorFooter, TheLoudnessAndStereoTogglesExcludeEachOtherThroughTheirClicks)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& footer = EditorAccess::footerBar (editor);
    auto& lufsPanel = EditorAccess::sideColumn (editor).lufsPanel();
    auto& stereoPanel = EditorAccess::sideColumn (editor).stereoPanel();

    UiTest::click (footer.lufsToggle, 5, 5);
    // The open panel shows in three places: the toggle's state, the panel's visibility and the
    // side column's flag. They are checked one by one because they could drift apart.
    EXPECT_TRUE (footer.lufsToggle.getToggleState());
    EXPECT_TRUE (lufsPanel.isVisible());
    EXPECT_TRUE (EditorAccess::sideColumn (editor).isLufsVisible());

    // Opening the second panel has to close the first and also switch its toggle off, though that
    // toggle was not clicked.
    UiTest::click (footer.stereoToggle, 5, 5);
    EXPECT_TRUE (stereoPanel.isVisible());
    EXPECT_TRUE (EditorAccess::sideColumn (editor).isStereoVisible());
    EXPECT_FALSE (lufsPanel.isVisible());
    EXPECT_FALSE (EditorAccess::sideColumn (editor).isLufsVisible());
    EXPECT_FALSE (footer.lufsToggle.getToggleState());

    UiTest::click (footer.lufsToggle, 5, 5);
    EXPECT_TRUE (lufsPanel.isVisible());
    EXPECT_FALSE (stereoPanel.isVisible());
    EXPECT_FALSE (footer.stereoToggle.getToggleState());

    UiTest::click (footer.lufsToggle, 5, 5); // off again: neither panel
    EXPECT_FALSE (lufsPanel.isVisible());
    EXPECT_FALSE (stereoPanel.isVisible());
}

TEST (EditorFooter, TheRowFollowsTheViewAndTheHintBarPillsShowOnlyForTheSpectrum)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& footer = EditorAccess::footerBar (editor);
    auto& hintBar = EditorAccess::hintBar (editor);

    struct Step { int view; bool hold, scopeControls, waterfallControls, hintPills; };
    // The editor opens in view 0, so starting with 1 makes each step a real change, and ending
    // with 0 shows that the hold toggle and the hint bar's pills come back after being hidden.
    const Step steps[] = { { 1, false, true, false, false }, { 2, false, false, true, false }, { 0, true, false, false, true } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.view);
        footer.viewPill.onChange (s.view);
        EXPECT_EQ ((int) editor.getViewMode(), s.view);
        EXPECT_EQ (footer.holdToggle.isVisible(), s.hold);
        EXPECT_EQ (footer.timeDivisionPill.isVisible(), s.scopeControls);
        EXPECT_EQ (footer.waterfallSpeedPill.isVisible(), s.waterfallControls);
        EXPECT_EQ (hintBar.areControlsVisible(), s.hintPills);
        EXPECT_EQ (hintBar.dividers[0].isVisible(), s.hintPills);
    }
}
