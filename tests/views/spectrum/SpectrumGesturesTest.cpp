/*
 * Drives SpectrumGestures with synthetic mouse events and checks what it asks of its host.
 * RecordingHost stands in for the view: it supplies a fixed plot and axis and logs each request as
 * a short string, so the tests can compare the order of calls as well as their content. The log is
 * cleared between the phases of a gesture, and the host is declared before the gestures object,
 * which refers to it.
 */
#include "support/UiTestHelpers.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumGestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Mods = juce::ModifierKeys;

    // Records what the gestures ask of their view, in order.
    struct RecordingHost : SpectrumGestures::Host
    {
        // This size matches the fixed plot below: 800 x 500 without a piano strip gives a plot of
        // 738 x 450 at (40, 24).
        RecordingHost() { component.setSize (800, 500); }

        juce::Component& gestureComponent() override { return component; }
        juce::Rectangle<float> gesturePlot() const override { return plot; }
        const FrequencyAxis& gestureAxis() const override { return axis; }
        bool gestureBandHintsVisible() const override { return true; }
        bool gestureSplitSpectrum() const override { return false; }
        juce::Rectangle<int> gestureCursorArea() const override { return plot.toNearestInt(); }
        // The gestures have to work without a hint manager.
        HintManager* gestureHints() const override { return nullptr; }
        void heldBandChanged() override { calls.push_back ("held band"); }
        void clearRequested() override { calls.push_back ("clear"); }
        void levelZoomRequested (juce::Range<float> levels) override
        {
            // The range is only stored and never applied to axis, so a test can still compute the
            // expected zoom from the unchanged axis.
            zoomed = levels;
            calls.push_back ("zoom");
        }
        void auditionChanged() override { calls.push_back ("audition"); }
        void bandFilterChanged (bool active, float, float, bool notch) override
        {
            calls.push_back (std::string ("band ") + (active ? "on" : "off") + (notch ? " notch" : ""));
        }
        void auditionFilterChanged (bool active, float frequencyHz, float) override
        {
            auditionHz = frequencyHz;
            calls.push_back (std::string ("audition ") + (active ? "on" : "off"));
        }

        juce::MouseEvent at (float x, float y, Mods mods) { return UiTest::mouseEvent (component, x, y, mods); }

        // Turns a frequency into a component x, the space mouse events use; axis positions are
        // relative to the plot, hence the added plot.getX().
        float xOf (float hz) const { return plot.getX() + axis.frequencyToPosition (hz, plot.getWidth()); }

        juce::Component component;
        juce::Rectangle<float> plot { 40.0f, 24.0f, 738.0f, 450.0f };
        FrequencyAxis axis;
        std::vector<std::string> calls;
        juce::Range<float> zoomed;
        float auditionHz = 0.0f;
    };

    const Mods left { Mods::leftButtonModifier };
    const Mods right { Mods::rightButtonModifier };
    // A few pixels below the strip's top edge, well inside its 16 pixel height.
    const float stripY = (float) SpectrumGeometry::bandStripTop + 4.0f;

    // A button with its modifiers and the host calls expected after the press and, separately,
    // after the release.
    struct BandPressCase
    {
        const char* name;
        Mods mods;
        std::vector<std::string> afterPress, afterUp;
    };

    class SpectrumGesturesBandPress : public ::testing::TestWithParam<BandPressCase> {};
}

// The held band shows in the background before the filter hears of it; a latched band outlives the release.
TEST_P (SpectrumGesturesBandPress, HoldsAndReleasesTheBandThroughTheHost)
{
    const auto& c = GetParam();
    RecordingHost host;
    SpectrumGestures gestures (host);
    const auto x = host.xOf (frequencyBands[2].centreHz());

    gestures.mouseDown (host.at (x, stripY, c.mods));
    EXPECT_EQ (host.calls, c.afterPress) << c.name;
    EXPECT_EQ (gestures.getActiveBand(), 2) << c.name;

    // Drops the calls of the press, so that afterUp describes the release alone; for a latched
    // band it is empty.
    host.calls.clear();
    gestures.mouseUp (host.at (x, stripY, c.mods));
    EXPECT_EQ (host.calls, c.afterUp) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Presses, SpectrumGesturesBandPress,
    ::testing::Values (BandPressCase { "left", left, { "held band", "band on" }, { "held band", "band off" } },
                       BandPressCase { "right", right, { "held band", "band on notch" }, { "held band", "band off" } },
                       BandPressCase { "left with Cmd", left.withFlags (Mods::commandModifier), { "held band", "band on" }, {} }));

TEST (SpectrumGestures, LeftClickInThePlotEndsAHeldBandBeforeClearing)
{
    RecordingHost host;
    SpectrumGestures gestures (host);
    const auto latched = left.withFlags (Mods::commandModifier);
    // Press and release with Cmd leave band 1 latched, which gives the click below a band to end.
    gestures.mouseDown (host.at (host.xOf (frequencyBands[1].centreHz()), stripY, latched));
    gestures.mouseUp (host.at (host.xOf (frequencyBands[1].centreHz()), stripY, latched));
    host.calls.clear();

    gestures.mouseDown (host.at (300.0f, 200.0f, left));

    // The filter is switched off before the clear, so the cleared display does not start out with
    // a band still held.
    EXPECT_EQ (host.calls, (std::vector<std::string> { "held band", "band off", "clear" }));
    // -1 means that no band is held.
    EXPECT_EQ (gestures.getActiveBand(), -1);
}

TEST (SpectrumGestures, RightDragAuditionsUnderThePointerUntilTheRightButtonIsReleased)
{
    RecordingHost host;
    SpectrumGestures gestures (host);

    gestures.mouseDown (host.at (host.xOf (1000.0f), 200.0f, right));
    // The tolerance is 0.1 percent, because the frequency goes to a float pixel position and back.
    EXPECT_NEAR (host.auditionHz, 1000.0f, 1.0f);
    gestures.mouseDrag (host.at (host.xOf (4000.0f), 100.0f, right));
    EXPECT_NEAR (host.auditionHz, 4000.0f, 4.0f);
    gestures.mouseUp (host.at (host.xOf (4000.0f), 100.0f, left)); // another button: the audition goes on
    EXPECT_TRUE (gestures.isAuditionActive());
    gestures.mouseUp (host.at (host.xOf (4000.0f), 100.0f, right));

    // Each press, drag and final release notifies the view first and the filter second. The
    // left-button release in between adds nothing, which leaves six entries.
    EXPECT_EQ (host.calls, (std::vector<std::string> { "audition", "audition on", "audition", "audition on", "audition",
                                                       "audition off" }));
    EXPECT_FALSE (gestures.isAuditionActive());
}

TEST (SpectrumGestures, OnlyTheCmdWheelOverThePlotIsTakenAndAsksForTheZoomedLevels)
{
    RecordingHost host;
    SpectrumGestures gestures (host);
    // Value-initialised, so isReversed is false, in line with the false passed to zoomLevelRange
    // below.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    const auto cmd = Mods (Mods::commandModifier);

    EXPECT_FALSE (gestures.mouseWheelMove (host.at (300.0f, 200.0f, {}), wheel)) << "without Cmd it goes on";
    // x 10 lies left of the plot, which starts at 40. Returning false lets the caller pass the
    // wheel event on.
    EXPECT_FALSE (gestures.mouseWheelMove (host.at (10.0f, 200.0f, cmd), wheel)) << "outside the plot it goes on";
    EXPECT_TRUE (host.calls.empty());

    ASSERT_TRUE (gestures.mouseWheelMove (host.at (300.0f, 200.0f, cmd), wheel));
    // A delta of 0.5 scales both ends by 0.96 before limiting. The same geometry function supplies
    // the expectation, so this test checks the routing and not the arithmetic.
    const auto expected = SpectrumGeometry::zoomLevelRange (host.axis.minDb, host.axis.maxDb, wheel.deltaY, false);
    ASSERT_TRUE (expected.has_value());
    EXPECT_EQ (host.calls, (std::vector<std::string> { "zoom" }));
    EXPECT_FLOAT_EQ (host.zoomed.getStart(), expected->getStart());
    EXPECT_FLOAT_EQ (host.zoomed.getEnd(), expected->getEnd());
}
