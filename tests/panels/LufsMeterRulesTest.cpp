/*
 * Checks the meter's pure functions with tables of inputs and expected results: texts, colours,
 * scale and target limits, tick spacing, positions and drag steps. No panel or source is involved
 * and no state is changed between tests, so they can run in any order. The rows sit on or just
 * beside each limit, so moving a threshold or turning >= into > makes a row fail. NaN and infinity
 * appear throughout, since a reading or setting may hold them.
 */
#include "panels/LufsMeterRules.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace LufsMeterRules;
    // Ordered comparisons with NaN are false, so a plain range check can let it through; the rows
    // using it show that it is handled on purpose.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct TextCase
    {
        float value;
        bool relative;
        float target;
        const char* expected;
    };

    // Values at or below -99.5 count as silence and show dashes, while -99.4 is still a number. In
    // relative mode the target is subtracted first, so -5.5 against -7.0 gives +1.5, and a NaN
    // target leaves nothing to show.
    TEST (LufsMeterRules, LoudnessTexts)
    {
        const TextCase cases[] = {
            { -100.0f, false, -7.0f, "--" },
            { -99.5f, false, -7.0f, "--" },
            { -99.4f, false, -7.0f, "-99.4" },
            { -14.24f, false, -7.0f, "-14.2" },
            { -100.0f, true, -7.0f, "--" },
            { -10.0f, true, -7.0f, "-3.0" },
            { -7.0f, true, -7.0f, "+0.0" },
            { -7.04f, true, -7.0f, "+0.0" },
            { -6.96f, true, -7.0f, "+0.0" },
            { -5.5f, true, -7.0f, "+1.5" },
            { nan, false, -7.0f, "--" },
            { nan, true, -7.0f, "--" },
            { inf, true, -7.0f, "--" },
            { -10.0f, true, nan, "--" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (formatLoudness (c.value, c.relative, c.target), juce::String (c.expected))
                << c.value << (c.relative ? " LU" : " LUFS") << " target " << c.target;
    }

    // Rounding -0.04 to one decimal would print "-0.0", so the sign has to be decided after
    // rounding. -0.05f is stored slightly beyond -0.05 and thus rounds to -0.1. formatReading
    // follows the same rule but adds no plus sign.
    TEST (LufsMeterRules, SignedLuNeverShowsMinusZero)
    {
        EXPECT_EQ (formatSignedLu (-0.04f), "+0.0");
        EXPECT_EQ (formatSignedLu (-0.05f), "-0.1");
        EXPECT_EQ (formatSignedLu (nan), "--");
        EXPECT_EQ (formatSignedLu (-inf), "--");
        EXPECT_EQ (formatReading (-0.04f), "0.0");
        EXPECT_EQ (formatReading (0.0f), "0.0");
    }

    struct ColourCase
    {
        const char* rule;
        // A plain function pointer lets the four colour rules share one table, as they have the
        // same signature.
        juce::Colour (*function) (float);
        float value;
        juce::Colour expected; // transparent = the theme's dim text
    };

    // Limits belong to the stronger colour: loudness of exactly -1.0 is red, -8.0 orange and -23.0
    // green. Dynamics run the other way, with small values red: 3.99 is red, 4.0 orange, 8.0
    // green. Zero dynamics is a real reading and so red, not dim.
    TEST (LufsMeterRules, ColourBoundaries)
    {
        // A default juce::Colour is transparent, which makes it usable as a marker that none of
        // the real text colours should equal.
        const juce::Colour dim;
        const ColourCase cases[] = {
            { "loudness", loudnessColour, -1.0f, red },
            { "loudness", loudnessColour, -1.01f, orange },
            { "loudness", loudnessColour, -8.0f, orange },
            { "loudness", loudnessColour, -8.01f, green },
            { "loudness", loudnessColour, -23.0f, green },
            { "loudness", loudnessColour, -23.01f, dim },
            { "loudness", loudnessColour, -99.5f, dim },
            { "loudness", loudnessColour, nan, dim },
            { "peak", peakColour, 0.0f, red },
            { "peak", peakColour, -1.0f, orange },
            { "peak", peakColour, -1.01f, green },
            { "peak", peakColour, -99.5f, dim },
            { "dynamics", dynamicsColour, 3.99f, red },
            { "dynamics", dynamicsColour, 4.0f, orange },
            { "dynamics", dynamicsColour, 8.0f, green },
            { "dynamics", dynamicsColour, 0.0f, red },
            { "dynamics", dynamicsColour, inf, dim },
            { "dc", dcOffsetColour, -40.0f, red },
            { "dc", dcOffsetColour, -60.0f, orange },
            { "dc", dcOffsetColour, -60.01f, green },
            { "dc", dcOffsetColour, -100.0f, dim },
        };
        for (const auto& c : cases)
        {
            const auto expected = c.expected.isTransparent() ? ThemePalette::textDim : c.expected;
            EXPECT_EQ (c.function (c.value), expected) << c.rule << " " << c.value;
        }
    }

    // The minimum is limited to -60 to 6 and the maximum must be at least 6 above it, so 10 to 40
    // becomes 6 to 12. Infinite ends are not clamped to those limits but give the default range.
    TEST (LufsMeterRules, ScaleRangeTable)
    {
        const struct { float min, max, expectedMin, expectedMax; } cases[] = {
            { -20.0f, -18.0f, -20.0f, -14.0f },
            { 10.0f, 40.0f, 6.0f, 12.0f },
            { nan, nan, -15.0f, 2.0f },
            { -15.0f, 2.0f, -15.0f, 2.0f },
            { -80.0f, 0.0f, -60.0f, 0.0f },
            { -10.0f, -30.0f, -10.0f, -4.0f }, // minimum above maximum
            { -inf, inf, -15.0f, 2.0f },
        };
        for (const auto& c : cases)
        {
            const auto r = sanitiseScaleRange (c.min, c.max);
            EXPECT_FLOAT_EQ (r.getStart(), c.expectedMin) << c.min << ".." << c.max;
            EXPECT_FLOAT_EQ (r.getEnd(), c.expectedMax) << c.min << ".." << c.max;
        }
    }

    // Finite targets are clamped to -40 to 0, so 3.0 becomes 0.0. Infinity is treated like NaN and
    // gives -7.0, not the nearest limit.
    TEST (LufsMeterRules, TargetTable)
    {
        const struct { float in, out; } cases[] = { { -60.0f, -40.0f }, { nan, -7.0f }, { inf, -7.0f },
                                                    { 3.0f, 0.0f }, { -23.0f, -23.0f } };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (sanitiseTarget (c.in), c.out) << c.in;
    }

    // A tolerance scaled by the signed value would be negative here and reject even equal numbers.
    // Both argument orders are tried so that a missing absolute value shows, and 0 against 0
    // covers a tolerance that shrinks to zero.
    TEST (LufsMeterRules, NearlyEqualWorksForNegatives)
    {
        EXPECT_TRUE (nearlyEqual (-7.0f, -7.0f));
        EXPECT_TRUE (nearlyEqual (-7.0f, std::nextafter (-7.0f, 0.0f)));
        EXPECT_FALSE (nearlyEqual (-7.0f, -6.5f));
        EXPECT_FALSE (nearlyEqual (-6.5f, -7.0f));
        EXPECT_TRUE (nearlyEqual (0.0f, 0.0f));
    }

    // The smallest step whose ticks lie far enough apart wins. On 200 px one LU takes about 11.8
    // px, which is too tight, so step 2 with 23.5 px is chosen; on 100 px step 3 with 17.6 px is
    // the first to fit. If none fits the largest step is used, and an empty or negative span gives
    // 1.
    TEST (LufsMeterRules, TickStep)
    {
        const struct { float span, height; int step; } cases[] = {
            { 17.0f, 400.0f, 1 },  // default scale on a 400-px bar
            { 17.0f, 200.0f, 2 },
            { 17.0f, 100.0f, 3 },
            { 17.0f, 60.0f, 5 },
            { 17.0f, 30.0f, 10 },
            { 17.0f, 15.0f, 20 },
            { 17.0f, 5.0f, 20 },   // none fits
            { 17.0f, 0.0f, 20 },
            { 0.0f, 400.0f, 1 },
            { -3.0f, 400.0f, 1 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (chooseTickStep (c.span, c.height), c.step) << c.span << " LU over " << c.height << " px";
    }

    // Y grows downwards, so the minimum maps to the bottom edge, 51 + 400 = 451, and the maximum
    // to 51. -6.5 is halfway, at 251. Equal scale ends would divide by zero, hence the last check.
    TEST (LufsMeterRules, ValueToYClampsAndNeverGivesNaN)
    {
        const juce::Rectangle<float> bar (32.0f, 51.0f, 14.0f, 400.0f);
        EXPECT_FLOAT_EQ (valueToY (-15.0f, -15.0f, 2.0f, bar), 451.0f);
        EXPECT_FLOAT_EQ (valueToY (2.0f, -15.0f, 2.0f, bar), 51.0f);
        EXPECT_NEAR (valueToY (-6.5f, -15.0f, 2.0f, bar), 451.0f - 8.5f / 17.0f * 400.0f, 1e-3f);
        EXPECT_FLOAT_EQ (valueToY (-50.0f, -15.0f, 2.0f, bar), 451.0f);
        EXPECT_FLOAT_EQ (valueToY (9.0f, -15.0f, 2.0f, bar), 51.0f);
        EXPECT_TRUE (std::isfinite (valueToY (nan, -15.0f, 2.0f, bar)));
        EXPECT_TRUE (std::isfinite (valueToY (-5.0f, 2.0f, 2.0f, bar)));
    }

    // The measuring function is passed in, so 6 px per character replaces a real font. The full
    // text has 16 characters and needs 96 px: an exact fit is accepted, and one pixel less drops
    // to the next candidate, ending with an empty label.
    TEST (LufsMeterRules, TargetLabelTakesTheLongestCandidateThatFits)
    {
        const auto width = [] (const juce::String& s) { return 6.0f * (float) s.length(); };
        const struct { float width; const char* label; } cases[] = {
            { 1000.0f, "TARGET -7.0 LUFS" },
            { 6.0f * 16, "TARGET -7.0 LUFS" },
            { 6.0f * 16 - 1, "TARGET -7.0" },
            { 6.0f * 11 - 1, "-7.0 LUFS" },
            { 6.0f * 9 - 1, "-7.0" },
            { 6.0f * 4 - 1, "" },
            { 0.0f, "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (makeTargetLabel (-7.0f, c.width, width), juce::String (c.label)) << c.width;
    }

    // Dragging up is a negative distance and raises the target. 56 px down is 14 steps of 0.5,
    // from -7.0 to -14.0. Half a step rounds away from zero both ways, huge distances stop at -40
    // or 0, and NaN leaves the starting target.
    TEST (LufsMeterRules, DragSteps)
    {
        const struct { float dy, target; } cases[] = {
            { 0.0f, -7.0f }, { -1.0f, -7.0f }, { -2.0f, -6.5f }, { -5.0f, -6.5f }, { -6.0f, -6.0f },
            { 1.0f, -7.0f }, { 2.0f, -7.5f }, { 56.0f, -14.0f }, { 10000.0f, -40.0f }, { -1.0e9f, 0.0f }, { nan, -7.0f },
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (draggedTarget (-7.0f, c.dy), c.target) << c.dy << " px";
    }
}
