/*
 * Drives a real panel without a window or a running timer: each test sets readings on the fake
 * source, calls tick() to make the panel take them in, then checks card texts, private layout
 * state or pixels of a painted image. Mouse handlers are called directly with made-up events, and
 * the two callbacks append to vectors so a test can tell a silent change from a reported one. A
 * reading set after the last tick is not expected to show. The target of -7.0 and the scale of -15
 * to 2 that many numbers rest on are the panel's defaults.
 */
#include "panels/LufsMeterPanel.h"
#include "panels/LufsMeterRules.h"
#include "support/FakeLufsSource.h"
#include "support/PanelTestAccess.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using Access = TestAccess<LufsMeterPanel>;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // GoogleTest builds a fresh fixture for each test, so recorded calls, selection and mode never
    // carry over from one test to the next.
    struct LufsPanelFixture : ::testing::Test
    {
        LufsPanelFixture()
        {
            // The layout and pixel tests depend on this size; LayoutOfTheUsualPanel derives its
            // numbers from the height of 640.
            panel.setBounds (0, 0, 260, 640);
            panel.setVisible (true);
            panel.onRelativeModeChange = [this] (bool relative) { modeCalls.push_back (relative); };
            panel.onTargetChange = [this] (float target) { targetCalls.push_back (target); };
        }

        // Stands in for the timer firing, so tests need no message loop and decide exactly when
        // the panel looks at the source.
        void tick() { panel.timerCallback(); }

        void press (juce::Point<int> p) { panel.mouseDown (UiTest::mouseEvent (panel, (float) p.x, (float) p.y, juce::ModifierKeys::leftButtonModifier)); }

        juce::MouseEvent dragEvent (juce::Point<int> start, int dy) { return UiTest::verticalDrag (panel, start, dy); }

        juce::Point<int> targetLabelPoint() { return Access::targetLabelArea (panel).getCentre(); }

        // Scans downwards and stops at the first match, so the result is the upper edge of the
        // fill. No match gives -1, which no row of the bar can have; tests therefore check for a
        // value below zero to mean "no fill".
        float barBottomFillY (const juce::Image& image)
        {
            // The topmost row of the bar's centre column painted in the fill colour.
            const auto bar = LufsMeterRules::barBounds (Access::meter (panel));
            const auto x = (int) bar.getCentreX();
            for (int y = (int) bar.getY(); y < (int) bar.getBottom(); ++y)
                if (UiTest::closeTo (image.getPixelAt (x, y), ThemePalette::accentGreen, 12))
                    return (float) y;
            return -1.0f;
        }

        // Members are built in this order and destroyed in reverse: the palette outlives the
        // panel, and the source exists before the panel is given it and is still there when the
        // panel goes.
        ScopedPalette palette;
        FakeLufsSource source;
        LufsMeterPanel panel { source };
        std::vector<bool> modeCalls;
        std::vector<float> targetCalls;
    };

    // Zero and "no value" are different states. Cards 3 to 5 hold a real 0.0, which is coloured
    // red, while the others show dashes. Card 2 keeps its bright colour even with dashes, so a
    // missing value does not always mean dim text.
    TEST_F (LufsPanelFixture, BeforeAnySignalCardsShowDashesAndZeros)
    {
        tick();
        const struct { int card; const char* value; juce::Colour colour; } cards[] = {
            { 0, "--", ThemePalette::textDim },    { 1, "--", ThemePalette::textDim },
            { 2, "--", ThemePalette::textBright }, { 3, "0.0", LufsMeterRules::red },
            { 4, "0.0", LufsMeterRules::red },     { 5, "0.0", LufsMeterRules::red },
            { 6, "--", ThemePalette::textDim },
        };
        for (const auto& c : cards)
        {
            const auto card = panel.makeCard (c.card);
            EXPECT_EQ (card.value, juce::String (c.value)) << card.label;
            EXPECT_EQ (card.valueColour, c.colour) << card.label;
        }
        for (int row = 0; row < LufsMeterPanel::numMaxRows; ++row)
        {
            EXPECT_EQ (panel.makeMaxRow (row).value, "--");
            EXPECT_EQ (panel.makeMaxRow (row).valueColour, ThemePalette::textDim);
        }
        EXPECT_EQ (panel.makeCard (0).unit, "LUFS");
        EXPECT_TRUE (panel.makeCard (1).highlighted);
    }

    // With the target at -7.0, a short-term value of -10.0 reads -10 - (-7) = -3.0 LU, and a
    // maximum of -7.0 lands exactly on the target as +0.0. The green colour proves that the
    // absolute -10.0 is judged, since -3.0 would be orange. The peak of -3.25 has no target
    // subtracted, or it would show a positive number.
    TEST_F (LufsPanelFixture, RelativeModeShowsLuButPeakMaxStaysInDb)
    {
        source.shortTerm = -10.0f;
        source.maxShortTerm = -7.0f;
        source.maxPeak = -3.25f;
        panel.applyRelativeMode (true);
        tick();

        EXPECT_EQ (panel.makeCard (0).value, "-3.0");
        EXPECT_EQ (panel.makeCard (0).unit, "LU");
        EXPECT_EQ (panel.makeCard (0).valueColour, LufsMeterRules::green); // colour follows the absolute value
        EXPECT_EQ (panel.makeMaxRow (1).value, "+0.0");
        EXPECT_EQ (panel.makeMaxRow (2).value, "-3.2");
        EXPECT_EQ (panel.makeMaxRow (2).unit, "dB");
        EXPECT_TRUE (modeCalls.empty()); // applyRelativeMode is silent
        EXPECT_FALSE (Access::lufsPill (panel).getToggleState());
        EXPECT_TRUE (Access::luPill (panel).getToggleState());
    }

    // NaN and both infinities must be caught before formatting, colouring and drawing alike. The
    // painted image is checked too, because a NaN that reached the fill's geometry would not show
    // up in the card texts.
    TEST_F (LufsPanelFixture, ReadingsThatAreNotFiniteShowAsNoValue)
    {
        source.shortTerm = nan;
        source.integrated = std::numeric_limits<float>::infinity();
        source.crest = nan;
        source.dc = -std::numeric_limits<float>::infinity();
        tick();
        for (int card : { 0, 1, 5, 6 })
        {
            EXPECT_EQ (panel.makeCard (card).value, "--") << card;
            EXPECT_EQ (panel.makeCard (card).valueColour, ThemePalette::textDim) << card;
        }
        const auto image = UiTest::paint (panel);
        EXPECT_LT (barBottomFillY (image), 0.0f);
    }

    // The scale keeps a span of at least 6 by moving the maximum: -20 to -18 becomes -20 to -14,
    // and the reversed -10 to -30 becomes -10 to -4. NaN restores the defaults instead of being
    // clamped.
    TEST_F (LufsPanelFixture, ScaleAndTargetSettersFollowTheirRules)
    {
        panel.setScaleRange (-20.0f, -18.0f);
        EXPECT_FLOAT_EQ (panel.getScaleMin(), -20.0f);
        EXPECT_FLOAT_EQ (panel.getScaleMax(), -14.0f);
        panel.setScaleRange (-10.0f, -30.0f); // minimum above maximum
        EXPECT_FLOAT_EQ (panel.getScaleMin(), -10.0f);
        EXPECT_FLOAT_EQ (panel.getScaleMax(), -4.0f);
        panel.setScaleRange (nan, nan);
        EXPECT_FLOAT_EQ (panel.getScaleMin(), -15.0f);
        EXPECT_FLOAT_EQ (panel.getScaleMax(), 2.0f);

        // The target is held at -40 or above, and NaN falls back to -7.0. Setting it from code
        // fires no callback, unlike a drag, yet the pill's tooltip must still follow the new
        // value.
        panel.setTargetLufs (-60.0f);
        EXPECT_FLOAT_EQ (panel.getTargetLufs(), -40.0f);
        panel.setTargetLufs (nan);
        EXPECT_FLOAT_EQ (panel.getTargetLufs(), -7.0f);
        EXPECT_TRUE (targetCalls.empty());
        EXPECT_TRUE (Access::lufsPill (panel).getTooltip().contains ("-7.0 LUFS"));
    }

    // Distance counts from the press, not from the previous event, and is rounded to whole steps
    // of 4 px: -2 px is half a step and rounds up to one (-6.5), -5 px is 1.25 steps and stays
    // there, -6 px is 1.5 steps and gives two (-6.0).
    TEST_F (LufsPanelFixture, TargetDragStepsHalfLuPerFourPixels)
    {
        panel.applyRelativeMode (true);
        // An empty label area cannot start a drag, so the test stops here if the label did not
        // fit.
        ASSERT_TRUE (Access::targetLabel (panel).isNotEmpty());
        const auto start = targetLabelPoint();

        const struct { int dy; float target; bool fires; } steps[] = {
            { -1, -7.0f, false }, { -2, -6.5f, true }, { -5, -6.5f, false }, { -6, -6.0f, true }, { -6, -6.0f, false },
        };
        press (start);
        ASSERT_TRUE (Access::dragging (panel));
        for (const auto& s : steps)
        {
            // The callback may fire only when the target really changes; comparing with the count
            // before each event shows that the repeated -6 px adds nothing.
            const auto callsBefore = targetCalls.size();
            panel.mouseDrag (dragEvent (start, s.dy));
            EXPECT_FLOAT_EQ (panel.getTargetLufs(), s.target) << s.dy;
            EXPECT_EQ (targetCalls.size(), callsBefore + (s.fires ? 1u : 0u)) << s.dy;
        }
        panel.mouseDrag (dragEvent (start, 4000)); // far down: stops at -40
        EXPECT_FLOAT_EQ (panel.getTargetLufs(), -40.0f);
        EXPECT_FLOAT_EQ (targetCalls.back(), -40.0f);
        panel.mouseUp (dragEvent (start, 4000));
        EXPECT_FALSE (Access::dragging (panel));
    }

    // Same press as in the drag test but without relative mode, which is what makes the target
    // draggable.
    TEST_F (LufsPanelFixture, TargetLabelIsNotDraggableInAbsoluteMode)
    {
        press (targetLabelPoint());
        EXPECT_FALSE (Access::dragging (panel));
    }

    // Clicking the pill of the current mode is not a toggle: it leaves the mode alone and reports
    // nothing. setRelativeMode follows the same rule, reporting a real change only, whereas
    // applyRelativeMode never reports here.
    TEST_F (LufsPanelFixture, PillClicksSwitchOnlyOnChange)
    {
        UiTest::click (Access::luPill (panel), 5, 5);
        EXPECT_TRUE (panel.isRelativeMode());
        UiTest::click (Access::luPill (panel), 5, 5); // already relative
        EXPECT_EQ (modeCalls, (std::vector<bool> { true }));
        UiTest::click (Access::lufsPill (panel), 5, 5);
        EXPECT_FALSE (panel.isRelativeMode());
        EXPECT_EQ (modeCalls, (std::vector<bool> { true, false }));
        panel.setRelativeMode (false);
        EXPECT_EQ (modeCalls.size(), 2u);
        panel.setRelativeMode (true);
        EXPECT_EQ (modeCalls.size(), 3u);
    }

    // At most one row is selected, and -1 means none. Pressing another row moves the selection,
    // and pressing the selected row clears it.
    TEST_F (LufsPanelFixture, MaximumRowClicksToggleTheSelection)
    {
        source.maxShortTerm = -9.0f;
        tick();
        const auto row = Access::maxRow (panel, 1).getCentre();
        press (row);
        EXPECT_EQ (Access::selectedMaxRow (panel), 1);
        press (Access::maxRow (panel, 0).getCentre());
        EXPECT_EQ (Access::selectedMaxRow (panel), 0);
        press (Access::maxRow (panel, 0).getCentre());
        EXPECT_EQ (Access::selectedMaxRow (panel), -1);
    }

    // Resetting concerns the readings held by the source, so one click makes one request and the
    // user's selected row stays as it was.
    TEST_F (LufsPanelFixture, ResetAsksTheSourceOnceAndKeepsTheSelection)
    {
        source.maxPeak = -6.0f;
        tick();
        press (Access::maxRow (panel, 2).getCentre());
        UiTest::click (Access::reset (panel), 3, 3);
        EXPECT_EQ (source.resetRequests, 1);
        EXPECT_EQ (Access::selectedMaxRow (panel), 2);
    }

    // -6.5 lies 8.5 above the minimum of a span of 17, so the fill should start halfway up the
    // bar. The tolerance covers comparing a whole pixel row with a fractional position.
    TEST_F (LufsPanelFixture, FillReachesTheShortTermReading)
    {
        source.shortTerm = -6.5f;
        tick();
        const auto image = UiTest::paint (panel);
        const auto expected = LufsMeterRules::valueToY (-6.5f, -15.0f, 2.0f, LufsMeterRules::barBounds (Access::meter (panel)));
        EXPECT_NEAR (barBottomFillY (image), expected, 1.5f);
    }

    TEST_F (LufsPanelFixture, NoFillAndNoMarkerWithoutAReading)
    {
        tick();
        const auto image = UiTest::paint (panel);
        EXPECT_LT (barBottomFillY (image), 0.0f);

        // The integrated marker sits right of the bar: its column holds only background there.
        const auto bar = LufsMeterRules::barBounds (Access::meter (panel));
        const auto markerArea = juce::Rectangle<int> ((int) bar.getRight() + 1, (int) bar.getY(), 6, (int) bar.getHeight());
        // ASSERT ends the test at the first wrong pixel, where EXPECT could print a failure for
        // every pixel of the strip.
        for (int y = markerArea.getY(); y < markerArea.getBottom(); ++y)
            for (int x = markerArea.getX(); x < markerArea.getRight(); ++x)
                ASSERT_FALSE (UiTest::closeTo (image.getPixelAt (x, y), ThemePalette::accentYellow, 40)) << x << "," << y;

        // Only the integrated value is set, so the marker must appear without any short-term fill.
        // The sampled column, 4 px right of the bar, lies inside the strip just found empty.
        source.integrated = -6.0f;
        tick();
        const auto withMarker = UiTest::paint (panel);
        const auto y = (int) std::round (LufsMeterRules::valueToY (-6.0f, -15.0f, 2.0f, bar));
        EXPECT_TRUE (UiTest::closeTo (withMarker.getPixelAt ((int) bar.getRight() + 4, y), ThemePalette::accentYellow, 40));
    }

    // The meter ends at 45 + 583 = 628, the same line as the bottom of the maxima block, and the
    // cards must end above that block.
    TEST_F (LufsPanelFixture, LayoutOfTheUsualPanel)
    {
        // Body at y 45, height 640 - 57; the cards grow with it up to their full size.
        EXPECT_EQ (Access::meter (panel), juce::Rectangle<int> (6, 45, 48, 583));
        EXPECT_EQ (Access::card (panel, 0).getHeight(), 50);
        EXPECT_EQ (Access::card (panel, 2).getHeight(), 40);
        EXPECT_EQ (Access::maxRow (panel, 1).getY(), Access::maxRow (panel, 0).getY() + 43);
        EXPECT_EQ (Access::maxima (panel).getBottom(), 628);
        EXPECT_LE (Access::cards (panel).getBottom(), Access::maxima (panel).getY());
    }

    TEST_F (LufsPanelFixture, NarrowAndFlatPanelsPaintWithoutFault)
    {
        source.shortTerm = -8.0f;
        source.integrated = -9.0f;
        // Relative mode has to be on for the last check below; in absolute mode the press would be
        // refused whatever the label's size.
        panel.applyRelativeMode (true);
        for (const auto size : { juce::Point<int> (1, 1), juce::Point<int> (120, 0), juce::Point<int> (0, 300),
                                 juce::Point<int> (60, 40), juce::Point<int> (120, 200) })
        {
            panel.setSize (size.x, size.y);
            tick();
            for (int i = 0; i < LufsMeterPanel::numMaxRows; ++i)
                EXPECT_TRUE (Access::maxima (panel).contains (Access::maxRow (panel, i)) || Access::maxRow (panel, i).isEmpty());
            // A JUCE image needs a positive width and height, so the flat sizes exercise layout
            // and tick only.
            if (size.x > 0 && size.y > 0)
                UiTest::paint (panel);
        }
        // A target label that fits nowhere cannot be dragged.
        panel.setSize (60, 200);
        EXPECT_TRUE (Access::targetLabel (panel).isEmpty());
        press ({ 30, 15 });
        EXPECT_FALSE (Access::dragging (panel));
    }

    // The hint depends on what lies under the pointer: the general one over the body, the drag one
    // over the target label. Leaving clears it, and moving back to the same spot must bring it up
    // again even without a new mouseEnter.
    TEST_F (LufsPanelFixture, HoverHintsFollowThePointer)
    {
        HintManager hints;
        HintManager::HintContent shown;
        hints.setOnChange ([&shown] (const HintManager::HintContent& c) { shown = c; });
        panel.setHintManager (&hints);
        panel.applyRelativeMode (true);

        panel.mouseEnter (UiTest::mouseEvent (panel, 100.0f, 300.0f));
        EXPECT_EQ (shown.action, "HOVER");
        const auto t = targetLabelPoint().toFloat();
        panel.mouseMove (UiTest::mouseEvent (panel, t.x, t.y));
        EXPECT_EQ (shown.action, "DRAG");
        EXPECT_EQ (shown.description, "LU target -7.0 LUFS  |  also in Meters tab");
        panel.mouseExit (UiTest::mouseEvent (panel, t.x, t.y));
        EXPECT_EQ (shown.action, juce::String());
        panel.mouseMove (UiTest::mouseEvent (panel, t.x, t.y));
        EXPECT_EQ (shown.action, "DRAG");
    }
}
