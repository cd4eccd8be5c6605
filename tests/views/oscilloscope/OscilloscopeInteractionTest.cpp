#include "views/oscilloscope/OscilloscopeView.h"
#include "support/OscilloscopeAccess.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using Mods = juce::ModifierKeys;

    const auto alt = Mods (Mods::altModifier);
    const auto shift = Mods (Mods::shiftModifier);
    const auto leftButton = Mods (Mods::leftButtonModifier);

    // The plot of an 1100 x 600 view is (40, 24, 1038, 550).
    struct InteractionFixture
    {
        InteractionFixture()
        {
            view.stopTimer();
            view.setVisible (true);
            view.setSize (1100, 600);
            view.setHintManager (&hints);
            hints.setOnChange ([this] (const HintManager::HintContent& c) { shown = c; });
        }

        // A full event: where the button went down, how many clicks, and whether it moved since.
        juce::MouseEvent event (float x, float y, Mods mods, juce::Point<float> downAt, int clicks = 1, bool dragged = false)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &view, &view, now, downAt, now, clicks, dragged };
        }

        void press (float x, float y, Mods mods = {}, int clicks = 1)
        {
            down = { x, y };
            view.mouseDown (event (x, y, mods.withFlags (Mods::leftButtonModifier), down, clicks));
        }

        void dragTo (float x, float y, Mods mods = {})
        {
            view.mouseDrag (event (x, y, mods.withFlags (Mods::leftButtonModifier), down, 1, true));
            moved = true;
        }

        void release (float x, float y, Mods mods = {}, int clicks = 1)
        {
            view.mouseUp (event (x, y, mods, down, clicks, moved));
            moved = false;
        }

        void click (float x, float y, Mods mods = {})
        {
            press (x, y, mods);
            release (x, y, mods);
        }

        void wheel (float x, float y, float deltaX, float deltaY, Mods mods = {})
        {
            juce::MouseWheelDetails details { deltaX, deltaY, false, false, false };
            view.mouseWheelMove (event (x, y, mods, { x, y }), details);
        }

        OscilloscopeView view;
        HintManager hints;
        HintManager::HintContent shown;
        juce::Point<float> down;
        bool moved = false;
    };
}

TEST (OscilloscopeInteraction, AltClickMakesTheClickedPointTheStart)
{
    InteractionFixture f;
    f.click (40.0f + 519.0f, 300.0f, alt); // the middle of the plot at zoom 1
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 0.5); // half of 1/4 at 120 BPM

    // A click that slipped into a drag does not set the start: only the drag moves the offset.
    f.press (300.0f, 300.0f, alt);
    f.dragTo (300.0f + 103.8f, 300.0f, alt);
    f.release (300.0f + 103.8f, 300.0f, alt);
    EXPECT_NEAR (f.view.getTimeOffset(), 0.5 - 104.0 / 1038.0, 1.0e-9); // the event's x is rounded
}

TEST (OscilloscopeInteraction, AltDoubleClickResetsAfterItsFirstClickMoved)
{
    InteractionFixture f;
    f.view.setTimeOffset (2.0);
    f.click (40.0f + 259.5f, 300.0f, alt); // a quarter of the window
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 2.25);

    f.press (40.0f + 259.5f, 300.0f, alt, 2);
    f.release (40.0f + 259.5f, 300.0f, alt, 2); // the second click of a double-click sets nothing
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 2.25);
    f.view.mouseDoubleClick (f.event (299.5f, 300.0f, alt, { 299.5f, 300.0f }, 2));
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 0.0);

    f.view.setTimeOffset (1.0);
    f.view.mouseDoubleClick (f.event (299.5f, 300.0f, {}, { 299.5f, 300.0f }, 2)); // without Alt
    f.view.mouseDoubleClick (f.event (10.0f, 300.0f, alt, { 10.0f, 300.0f }, 2));  // outside the plot
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 1.0);
}

TEST (OscilloscopeInteraction, AltDragSlidesAndSurvivesReleasingAlt)
{
    InteractionFixture f;
    f.view.setTimeOffset (4.0);
    f.press (100.0f, 300.0f, alt);
    f.dragTo (100.0f + 519.0f, 300.0f, alt);
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 3.5); // dragging right moves the waveform with the mouse

    f.dragTo (100.0f + 1038.0f, 300.0f); // Alt released mid-drag: still the offset drag
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 3.0);
    f.release (100.0f + 1038.0f, 300.0f);

    f.press (100.0f, 300.0f, alt);
    f.dragTo (100.0f + 4152.0f, 300.0f, alt); // past zero: wraps to the top of the range
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 31.0);
    f.release (100.0f + 4152.0f, 300.0f, alt);
}

TEST (OscilloscopeInteraction, PlainDragAtZoomOneDoesNothing)
{
    InteractionFixture f;
    f.press (300.0f, 300.0f);
    f.dragTo (600.0f, 300.0f);
    f.release (600.0f, 300.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.0f);
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 0.0);
    EXPECT_TRUE (OscilloscopeAccess::scrollbarTrack (f.view).isEmpty());
}

TEST (OscilloscopeInteraction, WheelZoomsAtTheMouseAndShiftWheelScrolls)
{
    InteractionFixture f;
    f.wheel (40.0f + 1038.0f * 0.75f, 300.0f, 0.0f, -0.5f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 1.0f);

    f.wheel (40.0f + 1038.0f * 0.75f, 300.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 2.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.375f); // the three-quarter point stays put
    EXPECT_FALSE (OscilloscopeAccess::scrollbarTrack (f.view).isEmpty());

    // Shift turns the vertical wheel into the horizontal scroll; the zoom stays.
    f.wheel (500.0f, 300.0f, 0.0f, -0.0625f, shift);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 2.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.4375f);

    // A true horizontal wheel scrolls too, then zooms in the same event.
    f.wheel (500.0f, 300.0f, 0.0625f, 0.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.375f);

    // Outside the plot the wheel is ignored.
    f.wheel (20.0f, 300.0f, 0.0f, 0.5f);
    f.wheel (500.0f, 590.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 2.0f);

    for (int i = 0; i < 10; ++i)
        f.wheel (500.0f, 300.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 32.0f);
}

TEST (OscilloscopeInteraction, ScrollbarPressCentresTheThumbAndDragStopsAtTheEnd)
{
    InteractionFixture f;
    f.wheel (40.0f, 300.0f, 0.0f, 1.5f); // zoom 4 at the left edge
    ASSERT_FLOAT_EQ (OscilloscopeAccess::zoom (f.view), 4.0f);
    ASSERT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.0f);

    const auto track = OscilloscopeAccess::scrollbarTrack (f.view);
    f.press (700.0f, track.getCentreY());
    EXPECT_NEAR (OscilloscopeAccess::scrollbarThumb (f.view).getCentreX(), 700.0f, 0.01f);
    f.dragTo (700.0f + 5000.0f, track.getCentreY());
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.75f);
    f.release (700.0f + 5000.0f, track.getCentreY());

    // Pressing the thumb itself does not jump; dragging it moves by the travel.
    const auto thumb = OscilloscopeAccess::scrollbarThumb (f.view);
    f.press (thumb.getCentreX(), thumb.getCentreY());
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.75f);
    f.dragTo (thumb.getCentreX() - 5000.0f, thumb.getCentreY());
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.0f);
    f.release (thumb.getCentreX() - 5000.0f, thumb.getCentreY());
}

TEST (OscilloscopeInteraction, ZoomedPlotPansWithTheMouse)
{
    InteractionFixture f;
    f.wheel (40.0f, 300.0f, 0.0f, 0.5f); // zoom 2
    f.press (600.0f, 300.0f);
    f.dragTo (600.0f - 519.0f, 300.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.25f);
    f.release (600.0f - 519.0f, 300.0f);

    f.dragTo (900.0f, 300.0f); // after the release a drag does nothing
    EXPECT_FLOAT_EQ (OscilloscopeAccess::scrollPosition (f.view), 0.25f);
}

TEST (OscilloscopeInteraction, LevelCursorFollowsMovesOverThePlotOnly)
{
    InteractionFixture f;
    f.view.mouseMove (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_TRUE (OscilloscopeAccess::isCursorActive (f.view));
    f.view.mouseMove (UiTest::mouseEvent (f.view, 20.0f, 200.0f)); // left of the plot
    EXPECT_FALSE (OscilloscopeAccess::isCursorActive (f.view));

    f.view.mouseEnter (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_TRUE (OscilloscopeAccess::isCursorActive (f.view));
    f.view.mouseExit (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_FALSE (OscilloscopeAccess::isCursorActive (f.view));

    // A drag does not move the cursor.
    f.press (300.0f, 200.0f);
    f.dragTo (400.0f, 250.0f);
    EXPECT_FALSE (OscilloscopeAccess::isCursorActive (f.view));
}

TEST (OscilloscopeInteraction, HintsFollowAltAndLeaveWithTheMouse)
{
    InteractionFixture f;
    f.view.mouseEnter (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_EQ (f.shown.action, "KEY | SCROLL");
    EXPECT_EQ (f.shown.description, "X: Split  |  Wheel: Zoom  |  Alt: Offset");

    f.view.mouseEnter (UiTest::mouseEvent (f.view, 300.0f, 200.0f, alt));
    EXPECT_EQ (f.shown.action, "CLICK | DRAG");
    EXPECT_EQ (f.shown.description, "Click: Set start  |  Drag: Slide  |  Dbl: Reset");

    f.view.mouseExit (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_EQ (f.shown.action, "");

    // Without a manager nothing is published.
    OscilloscopeView lone;
    lone.setSize (400, 300);
    lone.mouseEnter (UiTest::mouseEvent (lone, 100.0f, 100.0f));
}
