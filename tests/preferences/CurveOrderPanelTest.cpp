/*
 * Checks the list in which the user drags three curve kinds into a new stacking order, and how
 * that order reaches the analyser, the oscilloscope and the settings. The list shows kinds 0, 1
 * and 2 in the reverse of their draw order, while kinds 3 and 4 are not listed and are written
 * after them. Dragging changes only the list; the release writes the full order to the analyser
 * and the settings, announces it once and hands the three listed kinds to the scope if there is
 * one. Stacking builds these parts together, so a stored order has to be in place before it is
 * constructed.
 */
#include "preferences/CurveOrderPanel.h"

#include "services/AppSettings.h"
#include "support/OscilloscopeAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    using Access = TestAccess<CurveOrderPanel>;
    using Mods = juce::ModifierKeys;

    // These numbers are the values found in the stored text and in the order vectors, not row
    // positions.
    constexpr int ghost = 0, primary = 1, secondary = 2;

    void storeOrder (const juce::String& text) { PrefsTest::store (AppSettings::Keys::curveDrawOrder, text); }

    // A marker stands for a missing entry, so a test can tell "nothing was written" from an empty
    // text.
    juce::String storedOrder()
    {
        const auto value = PrefsTest::storedValue (AppSettings::Keys::curveDrawOrder);
        return value.isVoid() ? juce::String ("<absent>") : value.toString();
    }

    /** The analyser and the scope as the editor holds them, the list made visible as the page
        does, and a count of the analyser's order announcements. */
    struct Stacking
    {
        explicit Stacking (bool withScope = true)
        {
            // The timers are stopped so that no periodic update runs beside the steps of a test.
            analyser.stopTimer();
            if (withScope)
            {
                scope = std::make_unique<OscilloscopeView>();
                scope->stopTimer();
            }

            // Wraps the callback the analyser already has: the capture keeps a copy of it, and the
            // new one counts and then calls that copy, so the analyser still reacts as before. The
            // callback captures this, so the fixture has to stay where it was built.
            auto& drawOrder = analyser.getCurveDrawOrder();
            drawOrder.onChange = [this, redraw = drawOrder.onChange]
            {
                ++announcements;
                redraw();
            };

            panel = std::make_unique<CurveOrderPanel> (&analyser, scope.get());
            // The rows are 32 high with a gap of 4, starting at 8. Three steps of 36 plus that 8
            // give the height of 116.
            panel->setSize (220, 116);
            // A JUCE component starts hidden, so this is a real change of visibility, and it is
            // what makes the panel read the analyser's order.
            panel->setVisible (true);
        }

        juce::MouseEvent at (int y) { return UiTest::mouseEvent (*panel, 60.0f, (float) y, Mods::leftButtonModifier); }
        void press (int y) { panel->mouseDown (at (y)); }
        void drag (int y) { panel->mouseDrag (at (y)); }
        void release (int y) { panel->mouseUp (UiTest::mouseEvent (*panel, 60.0f, (float) y)); }

        const std::vector<int>& listed() const { return Access::listedKinds (*panel); }
        const std::vector<int>& drawOrder() { return analyser.getCurveDrawOrder().order; }

        // The panel is given plain pointers to the analyser and the scope. It is declared after
        // them and so destroyed before them.
        SpectrumAnalyzer analyser;
        std::unique_ptr<OscilloscopeView> scope;
        std::unique_ptr<CurveOrderPanel> panel;
        int announcements = 0;
    };

    //==============================================================================
    struct GestureCase
    {
        const char* name;
        int pressY;
        std::vector<int> dragYs;
        int dragIndex, hoverIndex; // after the drags, before the release
        std::vector<int> listed;   // from Ghost, Secondary, Primary
    };

    class CurveOrderGesture : public ::testing::TestWithParam<GestureCase> {};

    // The four parts of one gesture are checked in turn: the list during the drag, the silence
    // before the release, the order written on release, and the cleared indices afterwards. A
    // press without any drag still counts as a full gesture and writes the order.
    TEST_P (CurveOrderGesture, SwapsRowsByTravelAndStoresOnRelease)
    {
        const auto& c = GetParam();
        Stacking s;
        ASSERT_EQ (s.listed(), (std::vector<int> { ghost, secondary, primary }));

        s.press (c.pressY);
        for (const auto y : c.dragYs)
            s.drag (y);

        EXPECT_EQ (Access::dragIndex (*s.panel), c.dragIndex);
        EXPECT_EQ (Access::hoverIndex (*s.panel), c.hoverIndex);
        EXPECT_EQ (s.listed(), c.listed);
        EXPECT_EQ (s.announcements, 0); // nothing is stored before the release

        // Releases where the pointer last was, so the release itself adds no further travel.
        s.release (c.dragYs.empty() ? c.pressY : c.dragYs.back());

        // The list is read from the bottom up and the two unlisted kinds follow. For Row0To1 the
        // list 2, 0, 1 becomes the order 1, 0, 2, 3, 4.
        const std::vector<int> expectedOrder { c.listed[2], c.listed[1], c.listed[0], 3, 4 };
        EXPECT_EQ (s.drawOrder(), expectedOrder);
        EXPECT_EQ (storedOrder(), CurveDrawOrder::toStoredText (expectedOrder));
        EXPECT_EQ (s.announcements, 1);
        EXPECT_EQ (OscilloscopeAccess::traceOrder (*s.scope), (std::vector<int> { c.listed[2], c.listed[1], c.listed[0] }));
        EXPECT_EQ (Access::dragIndex (*s.panel), -1);
        EXPECT_EQ (Access::hoverIndex (*s.panel), -1);
    }

    // A row swaps only after more than 18 pixels of travel: from 38, a drag to 56 only hovers and
    // one to 57 swaps. Travel starts anew after a swap: in BackAndForth the last position is 4
    // pixels from the press but 24 from the swap at 44, so the rows swap back. JumpRow0To2
    // exchanges the two end rows and leaves the middle one alone, unlike the two single steps of
    // Row0To1ThenTo2. The hover index stays -1 until the first drag.
    INSTANTIATE_TEST_SUITE_P (
        CurveOrderPanel, CurveOrderGesture,
        ::testing::Values (
            GestureCase { "Row0To1", 24, { 44 }, 1, 1, { secondary, ghost, primary } },
            GestureCase { "Row0To1ThenTo2", 24, { 44, 80 }, 2, 2, { secondary, primary, ghost } },
            GestureCase { "ShortTravelOnlyHovers", 38, { 45 }, 0, 1, { ghost, secondary, primary } },
            GestureCase { "EighteenPixelsStillHover", 38, { 45, 56 }, 0, 1, { ghost, secondary, primary } },
            GestureCase { "SwapFromNineteenPixels", 38, { 45, 57 }, 1, 1, { secondary, ghost, primary } },
            GestureCase { "JumpRow0To2", 20, { 90 }, 2, 2, { primary, secondary, ghost } },
            GestureCase { "BackAndForth", 24, { 44, 20 }, 0, 0, { ghost, secondary, primary } },
            GestureCase { "PressAboveFirstRow", 3, {}, 0, -1, { ghost, secondary, primary } },
            GestureCase { "PressAboveTheList", -20, {}, 0, -1, { ghost, secondary, primary } },
            GestureCase { "PressBelowLastRow", 112, {}, 2, -1, { ghost, secondary, primary } },
            GestureCase { "DragFarBelowTheList", 24, { 400 }, 2, 2, { primary, secondary, ghost } }),
        [] (const auto& p) { return std::string (p.param.name); });

    //==============================================================================
    TEST (CurveOrderPanel, StoredOrderListsItsThreeKindsAndKeepsTheOthersBehind)
    {
        storeOrder ("4,1,3,2,0");
        Stacking s;

        EXPECT_EQ (s.listed(), (std::vector<int> { ghost, secondary, primary }));
        juce::StringArray names;
        for (const auto kind : s.listed())
            names.add (CurveOrderPanel::kindName (kind));
        EXPECT_EQ (names.joinIntoString (","), "Ghost,Secondary,Primary");

        s.press (60);
        s.release (60);
        EXPECT_EQ (storedOrder(), "1,2,0,4,3");
        EXPECT_EQ (s.drawOrder(), (std::vector<int> { 1, 2, 0, 4, 3 }));
    }

    TEST (CurveOrderPanel, PlainClickRewritesTheOrderAndAnnouncesOnce)
    {
        Stacking s;
        ASSERT_EQ (storedOrder(), "<absent>");

        s.press (60);
        s.release (60);

        // The default order is not stored until something is released on the list; then it is
        // written in full even though no row has moved.
        EXPECT_EQ (storedOrder(), "1,2,0,3,4");
        EXPECT_EQ (s.announcements, 1);
        EXPECT_EQ (s.listed(), (std::vector<int> { ghost, secondary, primary }));
    }

    struct BadStoredOrder
    {
        const char* text;
        std::vector<int> listed;
    };

    // Values that are no known kind are dropped first, and what remains counts only if it holds
    // each of the five kinds once; otherwise the default is used. So 9,2,1,0,3,4,-7 is read as 2,
    // 1, 0, 3, 4 and listed as 0, 1, 2, while 2,1,0,3 lacks a kind and falls back.
    TEST (CurveOrderPanel, StoredOrderWithRepeatsOrForeignValuesListsEachKindOnce)
    {
        const BadStoredOrder cases[] = {
            { "1,1,1,1,1", { ghost, secondary, primary } },            // repeats: the default
            { "0,0,1,2,3", { ghost, secondary, primary } },
            { "9,2,1,0,3,4,-7", { ghost, primary, secondary } },        // unknown kinds dropped
            { "99999999999999999999,0,1,2,4,3", { secondary, primary, ghost } },
            { "2,1,0,3", { ghost, secondary, primary } },               // too short
            { "x,y,,\"", { ghost, secondary, primary } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            storeOrder (c.text);
            Stacking s;
            EXPECT_EQ (s.listed(), c.listed);

            // A plain click is enough to replace the bad text with a complete order.
            s.press (24);
            s.release (24);
            const auto written = CurveDrawOrder::parseStoredKinds (storedOrder(), CurveDrawOrder::numKinds - 1);
            EXPECT_EQ (written.size(), 5u) << storedOrder();
            EXPECT_TRUE (CurveDrawOrder::eachKindOnce (written)) << storedOrder();
        }
    }

    TEST (CurveOrderPanel, BecomingVisibleReadsTheAnalysersOrder)
    {
        Stacking s;
        s.panel->setVisible (false);
        // Writes to the order directly, without the change callback, so only a new visibility
        // change can bring it into the list. Of 3, 0, 1, 4, 2 the list then takes 0, 1, 2
        // backwards.
        s.analyser.getCurveDrawOrder().order = { 3, 0, 1, 4, 2 };
        EXPECT_EQ (s.listed(), (std::vector<int> { ghost, secondary, primary })); // hidden: not followed

        s.panel->setVisible (true);
        EXPECT_EQ (s.listed(), (std::vector<int> { secondary, primary, ghost }));
    }

    // Starts from an order that differs from the default, so both the list and the scope have to
    // change for the checks to pass.
    TEST (CurveOrderPanel, ResetStoresTheDefaultAndTheScopeAndListFollow)
    {
        storeOrder ("4,3,2,1,0");
        Stacking s;
        ASSERT_EQ (s.listed(), (std::vector<int> { ghost, primary, secondary }));

        s.panel->resetToDefault();

        EXPECT_EQ (storedOrder(), "1,2,0,3,4");
        EXPECT_EQ (s.drawOrder(), CurveDrawOrder::defaultOrder());
        EXPECT_EQ (s.announcements, 1);
        EXPECT_EQ (OscilloscopeAccess::traceOrder (*s.scope), (std::vector<int> { 1, 2, 0 }));
        EXPECT_EQ (s.listed(), (std::vector<int> { ghost, secondary, primary }));
    }

    TEST (CurveOrderPanel, WithoutAScopeTheAnalyserAndTheSettingsStillChange)
    {
        // The panel gets a null scope here, and both the release and the reset have to work
        // without it.
        Stacking s (false);
        s.press (24);
        s.drag (44);
        s.release (44);

        EXPECT_EQ (s.drawOrder(), (std::vector<int> { 1, 0, 2, 3, 4 }));
        EXPECT_EQ (storedOrder(), "1,0,2,3,4");

        s.panel->resetToDefault();
        EXPECT_EQ (storedOrder(), "1,2,0,3,4");
    }

    // An order made of 3 and 4 alone leaves no rows. The press then has no row to take, and the
    // release must not write, since an order built from an empty list would lack the three listed
    // kinds.
    TEST (CurveOrderPanel, ListWithoutReorderableKindsStoresNothing)
    {
        Stacking s;
        s.panel->setVisible (false);
        // Set while the panel is hidden, so that showing it again reads this order.
        s.analyser.getCurveDrawOrder().order = { 3, 4, 3, 4, 3 };
        s.panel->setVisible (true);
        ASSERT_TRUE (s.listed().empty());

        s.press (24);
        EXPECT_EQ (Access::dragIndex (*s.panel), -1);
        s.drag (80);
        s.release (80);

        EXPECT_EQ (storedOrder(), "<absent>");
        EXPECT_EQ (s.announcements, 0);
        // The scope still has its own starting order, which differs from the default 1, 2, 0 that
        // a write would have given it.
        EXPECT_EQ (OscilloscopeAccess::traceOrder (*s.scope), (std::vector<int> { 0, 1, 2 }));
    }

    TEST (CurveOrderPanel, RowGeometry)
    {
        Stacking s;
        EXPECT_EQ (s.panel->rowBounds (0), juce::Rectangle<int> (8, 8, 204, 32));
        EXPECT_EQ (s.panel->rowBounds (2), juce::Rectangle<int> (8, 80, 204, 32));
        // A row takes in the gap below it: (43 - 8) / 36 is 0 and (44 - 8) / 36 is 1. Positions
        // outside the list are held to the first or last row, so a drag beyond the edge still has
        // a target.
        EXPECT_EQ (s.panel->rowAt (43), 0);
        EXPECT_EQ (s.panel->rowAt (44), 1);
        EXPECT_EQ (s.panel->rowAt (-100), 0);
        EXPECT_EQ (s.panel->rowAt (1000), 2);
        EXPECT_EQ (CurveOrderPanel::kindName (3), "Peak Hold");
        EXPECT_EQ (CurveOrderPanel::kindName (4), "Reference Lines");
        EXPECT_EQ (CurveOrderPanel::kindName (5), "Unknown");
        EXPECT_EQ (CurveOrderPanel::kindName (-1), "Unknown");
    }

    TEST (CurveOrderPanel, PressedRowIsFilledAndTheOthersShowTheBackground)
    {
        Stacking s;
        s.press (60); // row 1

        const auto image = UiTest::paint (*s.panel);
        // Both samples lie half-way down a row: y = 24 in row 0 and y = 60 in row 1.
        const auto idle = image.getPixelAt (150, 8 + 16);
        const auto pressed = image.getPixelAt (150, 44 + 16);

        EXPECT_TRUE (UiTest::closeTo (idle, ThemePalette::panelBackground)) << idle.toString();
        // The fill is translucent, so the expected colour is blended over the background here
        // instead of being compared with the accent colour itself.
        const auto expected = ThemePalette::panelBackground.overlaidWith (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 76));
        EXPECT_TRUE (UiTest::closeTo (pressed, expected)) << pressed.toString() << " " << expected.toString();

        // During a drag the hover fill lies on top of the drag fill of the same row.
        s.drag (20);
        // The drag to 20 moved the row up to row 0, and 50 pixels back down to 70 return it to row
        // 1. That row is now both the dragged one and the one under the pointer, so it gets both
        // fills.
        s.drag (70);
        const auto dragged = UiTest::paint (*s.panel).getPixelAt (150, 44 + 16);
        const auto both = expected.overlaidWith (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 38));
        EXPECT_TRUE (UiTest::closeTo (dragged, both)) << dragged.toString() << " " << both.toString();
    }
}
