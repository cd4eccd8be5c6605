/*
 * Checks the arithmetic behind the oscilloscope without creating a view: parsing, tempo and time
 * conversion, labels, trace colours, cursor readout, and zoom, scroll and offset changes. Tables
 * of cases feed the parameterised tests, while single tests cover short sequences of related
 * values. Pixel results are worked out from one shared plot rectangle. The zoom tests rest on one
 * model: the plot shows 1 / zoom of the window, scroll is the window fraction at its left edge,
 * and scroll therefore ends at 1 - 1 / zoom.
 */
#include "views/oscilloscope/OscilloscopeMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OscilloscopeMath;

namespace
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // Its right edge is 1078, its bottom 574 and its centre (559, 299). Expected pixel values
    // below depend on these numbers, so changing the rectangle means recalculating them.
    const juce::Rectangle<float> plot { 40.0f, 24.0f, 1038.0f, 550.0f };
}

//==============================================================================
struct TraceOrderCase
{
    const char* stored;
    std::vector<int> expected;
};

class TraceOrderParsing : public ::testing::TestWithParam<TraceOrderCase> {};

// Unknown kinds are dropped before the count is checked: "7,-1,2,1,0" loses 7 and -1 and leaves a
// valid 2, 1, 0. Too few, too many or repeated kinds give the default 0, 1, 2.
TEST_P (TraceOrderParsing, KeepsExactlyThreeTraceKindsOrFallsBack)
{
    EXPECT_EQ (parseTraceOrder (GetParam().stored), GetParam().expected) << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, TraceOrderParsing, ::testing::Values (
    TraceOrderCase { "1,2,0,3,4", { 1, 2, 0 } },
    TraceOrderCase { "2,1", { 0, 1, 2 } },
    TraceOrderCase { "1,1,1", { 0, 1, 2 } },         // a repeat would hide a trace: fall back
    TraceOrderCase { "1,,2", { 1, 0, 2 } },          // an empty token counts as 0
    TraceOrderCase { "", { 0, 1, 2 } },
    TraceOrderCase { " 2, +1 ,0x", { 2, 1, 0 } },    // leading spaces, a sign, trailing text
    TraceOrderCase { "0,1,2,0", { 0, 1, 2 } },       // four kinds: fall back
    TraceOrderCase { "7,-1,2,1,0", { 2, 1, 0 } },    // other kinds dropped
    TraceOrderCase { "a,b,c", { 0, 1, 2 } },         // text without a number gives 0: a repeat
    TraceOrderCase { "1\",2,\"0", { 1, 2, 0 } },     // quotes are not special
    TraceOrderCase { ",", { 0, 1, 2 } },
    TraceOrderCase { "4294967297,1,2", { 0, 1, 2 } })); // a long number does not wrap into a kind

//==============================================================================
struct WrapCase
{
    double given, expected;
};

class OffsetWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P (OffsetWrap, LiesInZeroToThirtyTwoBeats)
{
    const auto wrapped = wrapTimeOffset (GetParam().given);
    EXPECT_DOUBLE_EQ (wrapped, GetParam().expected) << GetParam().given;
    EXPECT_GE (wrapped, 0.0);
    // The range is half-open, because 32 beats is the same place as 0. Adding 32 to a negative
    // remainder can round up to exactly 32, which must then become 0.
    EXPECT_LT (wrapped, 32.0);
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, OffsetWrap, ::testing::Values (
    WrapCase { -0.5, 31.5 }, WrapCase { 32.0, 0.0 }, WrapCase { 33.25, 1.25 }, WrapCase { 0.0, 0.0 },
    WrapCase { -64.5, 31.5 }, WrapCase { notANumber, 0.0 }, WrapCase { infinity, 0.0 }, WrapCase { -infinity, 0.0 },
    WrapCase { -1.0e-17, 0.0 })); // the remainder plus 32 rounds to 32 itself

struct TempoCase
{
    double given, expected;
};

class TempoRule : public ::testing::TestWithParam<TempoCase> {};

// NaN fails every ordered comparison, so a clamp written the wrong way round would let it through.
// There is no upper limit: 1.0e9 comes back unchanged.
TEST_P (TempoRule, IsAtLeastTwentyAndNaNBecomesTwenty)
{
    EXPECT_DOUBLE_EQ (sanitiseTempo (GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, TempoRule, ::testing::Values (
    TempoCase { notANumber, 20.0 }, TempoCase { 0.0, 20.0 }, TempoCase { 5.0, 20.0 }, TempoCase { -infinity, 20.0 },
    TempoCase { 120.0, 120.0 }, TempoCase { 1.0e9, 1.0e9 }));

TEST (OscilloscopeMath, DivisionsAtOneHundredTwentyBpm)
{
    // One beat lasts 500 ms at 120 BPM, so index 2 is one beat, each step doubles the length, and
    // index 7 is 32 beats. The table needs an entry for every index below numDivisions, or the
    // loop reads past its end.
    const float expected[] = { 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
    for (int i = 0; i < numDivisions; ++i)
        EXPECT_FLOAT_EQ (windowLengthMs (120.0, i), expected[i]) << i;

    EXPECT_FLOAT_EQ (windowLengthMs (120.0, 99), 16000.0f); // index clamped
}

TEST (OscilloscopeMath, BeatsToSamplesTruncatesAndSurvivesBadValues)
{
    // Half a beat at 120 BPM is 0.25 s, and 0.25 x 48000 = 12000.
    EXPECT_EQ (beatsToSamples (0.5, 48000.0, 120.0), 12000);
    EXPECT_EQ (beatsToSamples (0.4375, 4000.0, 120.0), 875);
    // Converting NaN or an out-of-range double to int is undefined in C++, so these values must be
    // caught before the cast. Tempo 0 makes the length infinite and gives 0, whereas a finite
    // length that is too large stops at the highest int.
    EXPECT_EQ (beatsToSamples (notANumber, 48000.0, 120.0), 0);
    EXPECT_EQ (beatsToSamples (1.0, 48000.0, 0.0), 0); // infinite
    EXPECT_EQ (beatsToSamples (1.0e12, 48000.0, 120.0), 2147483647);
}

//==============================================================================
TEST (OscilloscopeMath, TimeLabels)
{
    const auto labelsOf = [] (double windowMs)
    {
        juce::StringArray labels;
        // For a 500 ms window the steps are 2 x 500 / 8 = 125 ms apart.
        for (int j = 0; j <= 8; j += 2) // every second major line at zoom 1
            labels.add (formatTimeLabel (j * windowMs / 8.0));
        return labels.joinIntoString (" ");
    };

    EXPECT_EQ (labelsOf (500.0), "0ms 125ms 250ms 375ms 500ms");
    EXPECT_EQ (labelsOf (2000.0), "0ms 500ms 1.0s 1.5s 2.0s");
    // The fraction is cut off, not rounded; rounding would print 1000ms just below the point where
    // labels change to seconds.
    EXPECT_EQ (formatTimeLabel (999.9), "999ms");
    EXPECT_EQ (formatTimeLabel (16000.0), "16.0s");
}

TEST (OscilloscopeMath, LevelLabelsFollowTheVerticalScale)
{
    juce::StringArray labels;
    // A level is divided by the vertical scale to give the amplitude drawn there: 1 / 0.75 = 1.33.
    // Zero is printed without decimals.
    for (const auto level : { 1.0f, 0.5f, 0.0f, -0.5f, -1.0f })
        labels.add (formatLevelLabel (level, 0.75f));
    EXPECT_EQ (labels.joinIntoString (" "), "1.33 0.67 0 -0.67 -1.33");

    EXPECT_EQ (formatLevelLabel (1.0f, 1.0f), "1.00");
    EXPECT_EQ (formatLevelLabel (-1.0f, 5.0f), "-0.20");
}

TEST (OscilloscopeMath, OffsetLabel)
{
    // Index 2 is one beat, so 0.5 beats are 250 ms. Short offsets get one decimal, as the 50.0 ms
    // below shows.
    EXPECT_EQ (offsetLabelText (0.5, 2, 120.0), "Offset 250 ms");
    EXPECT_EQ (offsetLabelText (0.1, 2, 120.0), "Offset 50.0 ms");
    EXPECT_EQ (offsetLabelText (1.5, 2, 120.0), "Offset 250 ms"); // within the division
    EXPECT_EQ (offsetLabelText (3.0, 2, 120.0), "");              // whole divisions
    EXPECT_EQ (offsetLabelText (0.0009, 2, 120.0), "");           // 0.45 ms
    // 0.001 beats are 0.5 ms, which is still shown, while the 0.45 ms above is hidden.
    EXPECT_EQ (offsetLabelText (0.001, 2, 120.0), "Offset 0.5 ms");
}

//==============================================================================
namespace
{
    struct BrightnessCase
    {
        // Alpha is factor x brightness, limited to 1. Brightness above 1 also multiplies the
        // colour's own HSB value: 0.6 x 1.5 = 0.9, and 0.6 x 2 stops at 1. Below 1 that value
        // stays at 0.6.
        float factor, brightness;
        int expectedAlpha;
        float expectedValue; // HSB brightness of the result
    };

    class TraceBrightness : public ::testing::TestWithParam<BrightnessCase> {};
}

TEST_P (TraceBrightness, FadesBelowOneAndBrightensAbove)
{
    const auto base = juce::Colour::fromHSV (0.33f, 0.8f, 0.6f, 0.2f); // its own alpha plays no part
    const auto c = traceColour (base, GetParam().factor, GetParam().brightness);
    EXPECT_EQ (c.getAlpha(), GetParam().expectedAlpha);
    // The tolerance allows for colour channels being rounded to 8 bits.
    EXPECT_NEAR (c.getBrightness(), GetParam().expectedValue, 0.01f);
    EXPECT_NEAR (c.getHue(), 0.33f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, TraceBrightness, ::testing::Values (
    BrightnessCase { 1.0f, 0.0f, 0, 0.6f },      // brightness 0: fully transparent
    BrightnessCase { 0.7f, 0.0f, 0, 0.6f },
    BrightnessCase { 1.0f, 2.0f, 255, 1.0f },    // brightness 2: opaque and at full brightness
    BrightnessCase { 0.7f, 2.0f, 255, 1.0f },    // 0.7 x 2 >= 1
    BrightnessCase { 0.7f, 1.0f, 178, 0.6f },    // 0.7f x 255 lies just below 178.5
    BrightnessCase { 1.0f, 1.5f, 255, 0.9f },
    BrightnessCase { 1.0f, 0.5f, 128, 0.6f }));

//==============================================================================
struct ReadoutCase
{
    float amplitude;
    const char* db;
    const char* linear;
};

class CursorReadout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P (CursorReadout, Texts)
{
    EXPECT_EQ (formatDbValue (GetParam().amplitude), GetParam().db);
    EXPECT_EQ (formatAmplitude (GetParam().amplitude), GetParam().linear);
}

// Decibels use the magnitude, so -0.5 reads -6.0 dB, while the linear text keeps the sign. A plus
// appears only above 0 dB. 0.000009 is about -100.9 dB and already reads as -inf.
INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, CursorReadout, ::testing::Values (
    ReadoutCase { 1.5f, "+3.5 dB", "1.500" }, ReadoutCase { 0.5f, "-6.0 dB", "0.500" },
    ReadoutCase { -0.5f, "-6.0 dB", "-0.500" }, ReadoutCase { 1.0f, "0.0 dB", "1.000" },
    ReadoutCase { 0.000009f, "-inf dB", "0.000" }, ReadoutCase { 0.0f, "-inf dB", "0.000" }));

TEST (OscilloscopeMath, CursorAmplitudeInFullAndSplitPlot)
{
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getY(), plot, false, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getCentreY(), plot, false, 1.0f), 0.0f);
    // The mouse is 50 pixels below the plot, so the bottom edge counts: -1 / 0.5 = -2.
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getBottom() + 50.0f, plot, false, 0.5f), -2.0f); // limited to the plot

    // Split view: the lower half has its own centre line.
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getY() + plot.getHeight() * 0.75f, plot, true, 1.0f), 0.0f);
    // The dividing line belongs to the lower half and reads as its top, +1, not as the upper
    // half's bottom, -1.
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getY() + plot.getHeight() * 0.5f, plot, true, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (cursorAmplitude (plot.getY(), plot, true, 1.0f), 1.0f);

    // A plot without height must give 0 rather than divide by zero.
    EXPECT_EQ (cursorAmplitude (plot.getY(), { 0, 0, 100, 0 }, false, 1.0f), 0.0f);
}

struct BoxCase
{
    juce::Point<float> cursor;
    juce::Point<float> expected;
};

class CursorBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P (CursorBox, SitsAboveRightOfTheMouseAndFlipsAtTheEdges)
{
    const auto cursor = GetParam().cursor;
    // The box is placed from the clamped line, not from the mouse: y = 600 becomes 574, and 574 -
    // 50 - 6 = 518.
    const auto lineY = juce::jlimit (plot.getY(), plot.getBottom(), cursor.y);
    EXPECT_EQ (cursorBoxPosition (cursor, lineY, 100.0f, 50.0f, plot), GetParam().expected);
}

// The box is 100 x 50 with gaps of 12 and 6 pixels. At x = 1000 it would end at 1112, past the
// edge at 1078, so it flips to 1000 - 12 - 100 = 888.
INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, CursorBox, ::testing::Values (
    BoxCase { { 500.0f, 300.0f }, { 512.0f, 244.0f } },   // right of the mouse, above the line
    BoxCase { { 1000.0f, 300.0f }, { 888.0f, 244.0f } },  // near the right edge: flipped left
    BoxCase { { 500.0f, 40.0f }, { 512.0f, 24.0f } },     // near the top: pushed down to the plot's top
    BoxCase { { 1070.0f, 30.0f }, { 958.0f, 24.0f } },    // top right corner
    BoxCase { { 45.0f, 600.0f }, { 57.0f, 518.0f } }));   // below the plot: line at its bottom

//==============================================================================
TEST (OscilloscopeMath, WheelZoomIsClampedToOneAndThirtyTwo)
{
    // Zoom is multiplied by 1 + 2 x deltaY, so 0.5 doubles it and -0.25 halves it. A delta of -0.5
    // or lower makes the factor zero or negative, which must still end at zoom 1.
    EXPECT_FLOAT_EQ (zoomAt ({ 1.0f, 0.0f }, -0.5f, 0.5f).zoom, 1.0f);
    EXPECT_FLOAT_EQ (zoomAt ({ 20.0f, 0.0f }, 0.5f, 0.5f).zoom, 32.0f);
    EXPECT_FLOAT_EQ (zoomAt ({ 1.0f, 0.0f }, 0.5f, 0.5f).zoom, 2.0f);
    EXPECT_FLOAT_EQ (zoomAt ({ 4.0f, 0.5f }, -0.25f, 0.5f).zoom, 2.0f);
    EXPECT_FLOAT_EQ (zoomAt ({ 2.0f, 0.5f }, -3.0f, 0.5f).zoom, 1.0f); // factor below 0
}

struct AnchorCase
{
    float zoom, scroll, deltaY, u;
};

class ZoomAnchor : public ::testing::TestWithParam<AnchorCase> {};

TEST_P (ZoomAnchor, KeepsTheTimeUnderTheMouse)
{
    const auto p = GetParam();
    const auto after = zoomAt ({ p.zoom, p.scroll }, p.deltaY, p.u);
    // With u as the mouse's fraction of the plot width, this is the window fraction under it. For
    // zoom 2, scroll 0.25 and u 0.3 it is 0.4; zoom 4 then needs scroll 0.4 - 0.075 = 0.325.
    const auto before = p.scroll + p.u / p.zoom;
    EXPECT_NEAR (after.scroll + p.u / after.zoom, before, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, ZoomAnchor, ::testing::Values (
    AnchorCase { 1.0f, 0.0f, 0.5f, 0.0f },    // left edge
    AnchorCase { 1.0f, 0.0f, 0.5f, 1.0f },    // right edge
    AnchorCase { 2.0f, 0.25f, 0.5f, 0.3f },
    AnchorCase { 8.0f, 0.5f, -0.25f, 0.7f },
    AnchorCase { 4.0f, 0.75f, 0.5f, 1.0f }));

TEST (OscilloscopeMath, ZoomAnchorGivesWayToTheScrollClamp)
{
    const auto after = zoomAt ({ 4.0f, 0.75f }, -0.375f, 0.0f); // to zoom 1: nothing to scroll
    EXPECT_FLOAT_EQ (after.zoom, 1.0f);
    EXPECT_FLOAT_EQ (after.scroll, 0.0f);
}

TEST (OscilloscopeMath, HorizontalWheelScrollsOnlyWhenZoomed)
{
    EXPECT_FLOAT_EQ (scrollAfterHorizontalWheel ({ 1.0f, 0.0f }, 0.5f), 0.0f);
    // A negative delta scrolls forward: 0.25 + 0.125 = 0.375. Larger moves stop at 1 - 1 / 2 =
    // 0.5, and a tiny delta such as 0.0005 is ignored.
    EXPECT_FLOAT_EQ (scrollAfterHorizontalWheel ({ 2.0f, 0.25f }, -0.125f), 0.375f);
    EXPECT_FLOAT_EQ (scrollAfterHorizontalWheel ({ 2.0f, 0.25f }, -5.0f), 0.5f);
    EXPECT_FLOAT_EQ (scrollAfterHorizontalWheel ({ 2.0f, 0.25f }, 0.0005f), 0.25f);
}

TEST (OscilloscopeMath, ScrollbarGeometry)
{
    EXPECT_TRUE (scrollbarTrack (plot, 1.0f).isEmpty());
    // The track is inset by one pixel on each side, so a plot 2 pixels wide leaves nothing.
    EXPECT_TRUE (scrollbarTrack ({ 40.0f, 24.0f, 2.0f, 100.0f }, 4.0f).isEmpty());
    EXPECT_EQ (scrollbarTrack (plot, 2.0f), juce::Rectangle<float> (41.0f, 567.0f, 1036.0f, 6.0f));

    const auto thumb = scrollbarThumb (plot, { 2.0f, 0.5f });
    // Thumb width is track width / zoom, 1036 / 2 = 518. It has a minimum of 16 pixels, which the
    // narrow plot below reaches because 98 / 32 is only about 3.
    EXPECT_FLOAT_EQ (thumb.getWidth(), 518.0f);
    EXPECT_FLOAT_EQ (thumb.getRight(), 41.0f + 1036.0f); // at the far end
    EXPECT_FLOAT_EQ (scrollbarThumb (plot, { 32.0f, 0.0f }).getWidth(), 32.375f);
    EXPECT_FLOAT_EQ (scrollbarThumb ({ 40.0f, 24.0f, 100.0f, 100.0f }, { 32.0f, 0.0f }).getWidth(), 16.0f);
}

struct TrackPressCase
{
    float zoom, x;
};

class ScrollbarPress : public ::testing::TestWithParam<TrackPressCase> {};

TEST_P (ScrollbarPress, CentresTheThumbOnThePress)
{
    const auto scroll = scrollAfterTrackPress (GetParam().x, plot, GetParam().zoom);
    EXPECT_NEAR (scrollbarThumb (plot, { GetParam().zoom, scroll }).getCentreX(), GetParam().x, 0.01f);
}

// These presses leave room to centre the thumb. At zoom 2 its centre can only lie between 300 and
// 818, so a press outside that range would stop at an end instead.
INSTANTIATE_TEST_SUITE_P (OscilloscopeMath, ScrollbarPress, ::testing::Values (
    TrackPressCase { 2.0f, 600.0f }, TrackPressCase { 4.0f, 900.0f }, TrackPressCase { 32.0f, 100.0f },
    TrackPressCase { 8.0f, 500.0f }));

TEST (OscilloscopeMath, ScrollbarPressAndDragStopAtTheEnds)
{
    EXPECT_FLOAT_EQ (scrollAfterTrackPress (45.0f, plot, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ (scrollAfterTrackPress (1075.0f, plot, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ (scrollAfterThumbDrag (0.1f, 5000, plot, 4.0f), 0.75f);
    EXPECT_FLOAT_EQ (scrollAfterThumbDrag (0.1f, -5000, plot, 4.0f), 0.0f);
    // The travel is 1036 - 518 = 518 pixels, so 259 is half of it and gives half of the maximum
    // scroll 0.5.
    EXPECT_NEAR (scrollAfterThumbDrag (0.0f, 259, plot, 2.0f), 0.25f, 1.0e-6f); // half the travel

    // Travel 0: the track is all thumb.
    EXPECT_FLOAT_EQ (scrollAfterTrackPress (50.0f, { 40.0f, 24.0f, 18.0f, 100.0f }, 2.0f), 0.0f);
    // Track and minimum thumb are both 16 pixels wide here. With no travel to divide by, the drag
    // keeps the scroll it started from.
    EXPECT_FLOAT_EQ (scrollAfterThumbDrag (0.2f, 10, { 40.0f, 24.0f, 18.0f, 100.0f }, 2.0f), 0.2f);
}

TEST (OscilloscopeMath, PanFollowsTheMouse)
{
    EXPECT_FLOAT_EQ (scrollAfterPan (0.5f, 1038, 1038.0f, 2.0f), 0.0f);  // content dragged right
    // The scroll changes by -dx / (width x zoom): 519 / 1038 / 2 = 0.25.
    EXPECT_FLOAT_EQ (scrollAfterPan (0.0f, -519, 1038.0f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ (scrollAfterPan (0.0f, -100000, 1038.0f, 2.0f), 0.5f);
}

TEST (OscilloscopeMath, AltClickMakesThePointTheStartOfTheWindow)
{
    // The middle of the plot at zoom 1 adds half a division: 0.5 beats for 1/4.
    EXPECT_DOUBLE_EQ (offsetAfterClick (0.0, plot.getCentreX(), plot, { 1.0f, 0.0f }, 2), 0.5);
    EXPECT_DOUBLE_EQ (offsetAfterClick (1.0, plot.getX(), plot, { 1.0f, 0.0f }, 4), 1.0);
    // Zoomed in on the second half: the middle of the plot is three quarters into the window.
    EXPECT_DOUBLE_EQ (offsetAfterClick (0.0, plot.getCentreX(), plot, { 2.0f, 0.5f }, 3), 1.5);
    // A click beyond the right edge counts as the edge, adding one whole division.
    EXPECT_DOUBLE_EQ (offsetAfterClick (0.0, 5000.0f, plot, { 1.0f, 0.0f }, 2), 1.0);
}

TEST (OscilloscopeMath, AltDragAcrossThePlotMovesByTheVisiblePart)
{
    EXPECT_DOUBLE_EQ (offsetAfterDrag (2.0, 1038, 1038.0f, 1.0f, 2), 1.0);
    // Index 4 is four beats and zoom 4 shows one of them, so dragging left by the full width adds
    // one beat.
    EXPECT_DOUBLE_EQ (offsetAfterDrag (2.0, -1038, 1038.0f, 4.0f, 4), 3.0);
    EXPECT_DOUBLE_EQ (offsetAfterDrag (2.0, 300, 0.0f, 1.0f, 2), 2.0);
}

TEST (OscilloscopeMath, VisibleSamplesOfTheZoomedWindow)
{
    EXPECT_EQ (visibleSamples (24000, 1.0f, 0.0f).start, 0);
    EXPECT_EQ (visibleSamples (24000, 1.0f, 0.0f).end, 24000);
    EXPECT_EQ (visibleSamples (24000, 4.0f, 0.5f).start, 12000);
    // The end is the start plus 24000 / 4 = 6000 samples.
    EXPECT_EQ (visibleSamples (24000, 4.0f, 0.5f).end, 18000);
    EXPECT_EQ (visibleSamples (24000, 4.0f, 0.9f).start, 18000); // scroll limited to 0.75
}
