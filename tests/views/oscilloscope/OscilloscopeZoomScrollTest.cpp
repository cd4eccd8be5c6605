// Zoom, scroll and the Alt gestures alone: what each mouse event asks of the view.
#include "views/oscilloscope/OscilloscopeZoomScroll.h"
#include "views/oscilloscope/OscilloscopeDbCursor.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using Mods = juce::ModifierKeys;

    // Spans x 40 to 1078 and y 24 to 574, so x = 20 is left of the plot and y = 570 is just inside
    // its bottom edge.
    const juce::Rectangle<float> plot { 40.0f, 24.0f, 1038.0f, 550.0f };

    struct GestureFixture
    {
        // The component must enclose the whole plot: 1100 by 600 leaves a margin on every side.
        GestureFixture() { component.setSize (1100, 600); }

        juce::MouseEvent at (float x, float y, Mods mods = {}) { return UiTest::mouseEvent (component, x, y, mods); }

        juce::Component component;
        OscilloscopeZoomScroll zoomScroll;
        OscilloscopeSettings settings;
    };
}

TEST (OscilloscopeZoomScroll, ZonesFollowTheScrollbarOnlyWhileZoomed)
{
    GestureFixture f;
    // The track lies inside the plot (574 - 4 = 570), so this one point can report either zone,
    // depending on the zoom.
    const juce::Point<float> onTrack { 500.0f, plot.getBottom() - 4.0f };
    EXPECT_EQ (f.zoomScroll.zoneAt (onTrack, plot), ScopeZone::Plot);
    EXPECT_EQ (f.zoomScroll.zoneAt ({ 20.0f, 300.0f }, plot), ScopeZone::Outside);

    // A vertical wheel delta of 0.5 takes the zoom from 1 to 2.
    f.zoomScroll.mouseWheelMove (f.at (500.0f, 300.0f), { 0.0f, 0.5f, false, false, false }, plot);
    ASSERT_FLOAT_EQ (f.zoomScroll.getZoom(), 2.0f);
    EXPECT_EQ (f.zoomScroll.zoneAt (onTrack, plot), ScopeZone::Scrollbar);
}

TEST (OscilloscopeZoomScroll, EachDragEndsOnceWithTheNormalCursor)
{
    struct Row
    {
        const char* name;
        Mods mods;
        float y;
        ScopeDrag expected;
        juce::MouseCursor::StandardCursorType cursor;
        bool repaintOnRelease;
    };

    // All rows press at x = 500: Alt selects the offset drag, and without it the height decides
    // between pan and scrollbar.
    for (const auto& row : { Row { "offset", Mods (Mods::altModifier), 300.0f, ScopeDrag::TimeOffset, juce::MouseCursor::LeftRightResizeCursor, false },
                             Row { "pan", Mods(), 300.0f, ScopeDrag::Pan, juce::MouseCursor::DraggingHandCursor, false },
                             Row { "scrollbar", Mods(), plot.getBottom() - 4.0f, ScopeDrag::Scrollbar, juce::MouseCursor::DraggingHandCursor, true } })
    {
        // A new fixture for each row keeps zoom and drag state from leaking into the next.
        GestureFixture f;
        // Zoom in first, since a plain press at zoom 1 starts no drag and the pan row would fail.
        f.zoomScroll.mouseWheelMove (f.at (500.0f, 300.0f), { 0.0f, 0.5f, false, false, false }, plot);

        const auto down = f.zoomScroll.mouseDown (f.at (500.0f, row.y, row.mods), plot, f.settings);
        EXPECT_EQ (f.zoomScroll.getDrag(), row.expected) << row.name;
        // Must stop the test here, because the next line dereferences the optional.
        ASSERT_TRUE (down.cursor.has_value()) << row.name;
        EXPECT_EQ (*down.cursor, row.cursor) << row.name;

        // Released without Alt even in the offset row: the press fixes the kind of drag, and the
        // release ends it whatever the modifiers.
        const auto up = f.zoomScroll.mouseUp (f.at (500.0f, row.y), plot, f.settings);
        EXPECT_EQ (f.zoomScroll.getDrag(), ScopeDrag::None) << row.name;
        // An empty optional compares unequal, so this also proves that a cursor was set.
        EXPECT_EQ (up.cursor, juce::MouseCursor::NormalCursor) << row.name;
        EXPECT_EQ (up.repaint, row.repaintOnRelease) << row.name;

        // With no drag left to end, a second release must ask for nothing.
        const auto again = f.zoomScroll.mouseUp (f.at (500.0f, row.y), plot, f.settings);
        EXPECT_FALSE (again.cursor.has_value() || again.repaint || again.timeOffset.has_value()) << row.name;
    }
}

TEST (OscilloscopeZoomScroll, PlainPressAtZoomOneStartsNoDrag)
{
    GestureFixture f;
    const auto down = f.zoomScroll.mouseDown (f.at (500.0f, 300.0f), plot, f.settings);
    EXPECT_EQ (f.zoomScroll.getDrag(), ScopeDrag::None);
    EXPECT_FALSE (down.cursor.has_value() || down.zoomOrScrollChanged);
    // Moving 200 pixels after such a press must not scroll either.
    EXPECT_FALSE (f.zoomScroll.mouseDrag (f.at (700.0f, 300.0f), plot, f.settings).zoomOrScrollChanged);
}

TEST (OscilloscopeDbCursor, AsksForARepaintOnlyWhenWhatIsDrawnChanges)
{
    OscilloscopeDbCursor cursor;
    EXPECT_TRUE (cursor.moveTo ({ 300.0f, 200.0f }, plot));
    EXPECT_FALSE (cursor.moveTo ({ 300.0f, 200.0f }, plot)); // the same place
    EXPECT_TRUE (cursor.moveTo ({ 301.0f, 200.0f }, plot));
    EXPECT_TRUE (cursor.moveTo ({ 20.0f, 200.0f }, plot)); // left the plot: hidden
    EXPECT_FALSE (cursor.isActive());
    // Still outside and already hidden, so a new position alone changes nothing drawn.
    EXPECT_FALSE (cursor.moveTo ({ 10.0f, 200.0f }, plot));
    EXPECT_FALSE (cursor.hide());

    cursor.setEnabled (false);
    // This point showed the cursor above; disabled, it must neither activate nor repaint.
    EXPECT_FALSE (cursor.moveTo ({ 300.0f, 200.0f }, plot));
    EXPECT_FALSE (cursor.isActive());
}
