/*
 * Checks the spectrum background at two levels: the pure functions that turn an axis into grid
 * lines, and the image painted from them. The grid tests build an axis, ask for lines, and reduce
 * these to label lists, decibel levels or frequencies that compare exactly with a table of cases.
 * The image tests share a fixture that holds one style; a test may change it, then renders and
 * probes single pixels at coordinates worked out again from the same axis. Grid lines are
 * recognised by full green, and untouched areas by zero alpha.
 */
#include "views/spectrum/SpectrumBackground.h"

#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Derives octaves from the two frequencies so that the three fields agree; 20 to 20000 Hz
    // gives about 9.97. minF must be above zero for the logarithm to be finite.
    FrequencyAxis axisOf (float minF, float maxF, float minDb, float maxDb, int scale = FrequencyAxis::logarithmic)
    {
        FrequencyAxis a;
        a.minFrequency = minF;
        a.maxFrequency = maxF;
        a.octaves = std::log2 (maxF / minF);
        a.minDb = minDb;
        a.maxDb = maxDb;
        a.frequencyScale = static_cast<FrequencyAxis::Scale> (scale);
        return a;
    }

    juce::StringArray labelsOf (const std::vector<GridLine>& lines)
    {
        juce::StringArray s;
        for (const auto& l : lines)
            s.add (l.label);
        return s;
    }

    // Turns line positions back into decibels, so the cases can list levels instead of pixels.
    // With top 24 and height 300, position 324 gives minDb and position 24 gives maxDb. Rounding
    // to whole decibels removes the float error that would break an exact vector comparison. The
    // height must not be zero.
    std::vector<float> levelsOf (const std::vector<GridLine>& lines, const FrequencyAxis& a, float top, float height)
    {
        std::vector<float> levels;
        for (const auto& l : lines)
            levels.push_back (std::round (a.minDb + (1.0f - (l.position - top) / height) * (a.maxDb - a.minDb)));
        return levels;
    }

    // Includes the end value when the steps land on it: -85 to -5 by 10 gives nine values. The
    // steps used here are whole numbers that a float holds exactly, so the sum does not drift past
    // the end.
    std::vector<float> steps (float from, float to, float step)
    {
        std::vector<float> v;
        for (auto f = from; f <= to; f += step)
            v.push_back (f);
        return v;
    }
}

struct LevelGridCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the suite and use
    // only characters GoogleTest accepts there.
    const char* name;
    float minDb, maxDb;
    // Listed from the lowest level up, since the comparison is sensitive to order.
    std::vector<const char*> majorLabels;
    std::vector<float> minorLevels;
};

class LevelGrid : public ::testing::TestWithParam<LevelGridCase> {};

TEST_P (LevelGrid, ShowsTheLevelsInsideTheRange)
{
    const auto& c = GetParam();
    const auto axis = axisOf (20.0f, 20000.0f, c.minDb, c.maxDb);

    juce::StringArray expected;
    for (auto* l : c.majorLabels)
        expected.add (l);
    // The last argument selects major lines when true and minor lines when false.
    EXPECT_EQ (labelsOf (levelGridLines (axis, 24.0f, 300.0f, true)), expected);
    EXPECT_EQ (levelsOf (levelGridLines (axis, 24.0f, 300.0f, false), axis, 24.0f, 300.0f), c.minorLevels);
}

// Both ends of the range count as inside: the default range shows -90 and +3. In -9 to -4 the
// major level -6 and the minor level -5 fit, while -10 and -3 drop out.
INSTANTIATE_TEST_SUITE_P (
    Ranges, LevelGrid,
    ::testing::Values (
        LevelGridCase { "Default", -90.0f, 3.0f,
                        { "-90", "-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10", "-6", "-3", "0", "+3" },
                        steps (-85.0f, -5.0f, 10.0f) },
        LevelGridCase { "Narrowest", -60.0f, -59.0f, { "-60" }, {} },
        LevelGridCase { "Full", -130.0f, 10.0f,
                        { "-130", "-120", "-110", "-100", "-90", "-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10",
                          "-6", "-3", "0", "+3", "+6", "+10" },
                        steps (-125.0f, 5.0f, 10.0f) },
        LevelGridCase { "BetweenMajors", -9.0f, -4.0f, { "-6" }, { -5.0f } }),
    [] (const auto& p) { return std::string (p.param.name); });

// The lowest level maps to the bottom of the pane, 24 + 300 = 324, so a line on the limit must
// still be kept.
TEST (LevelGrid, NarrowestRangeDrawsItsOnlyLevelAtTheBottomEdge)
{
    const auto axis = axisOf (20.0f, 20000.0f, -60.0f, -59.0f);
    const auto lines = levelGridLines (axis, 24.0f, 300.0f, true);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_FLOAT_EQ (lines[0].position, 324.0f);
}

// With equal limits the usual level-to-position formula would divide zero by zero. The expected
// result is one finite line at the pane top.
TEST (LevelGrid, EmptyRangePutsLevelsAtThePaneTop)
{
    const auto axis = axisOf (20.0f, 20000.0f, -20.0f, -20.0f);
    const auto lines = levelGridLines (axis, 24.0f, 300.0f, true);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].label, "-20");
    EXPECT_FLOAT_EQ (lines[0].position, 24.0f);
}

struct FrequencyGridCase
{
    const char* name;
    float minF, maxF;
    int scale;
    std::vector<const char*> labels;
    std::vector<float> minorAbove20k; // the minor lines above 20 kHz
    // Counts the whole minor list, including the lines above 20 kHz that are also compared one by
    // one.
    size_t minorCount;
};

class FrequencyGrid : public ::testing::TestWithParam<FrequencyGridCase> {};

TEST_P (FrequencyGrid, LabelsAndMinorLinesFollowTheScaleAndRange)
{
    const auto& c = GetParam();
    const auto axis = axisOf (c.minF, c.maxF, -90.0f, 3.0f, c.scale);
    const juce::Rectangle<float> plot (40.0f, 24.0f, 800.0f, 300.0f);

    juce::StringArray expected;
    for (auto* l : c.labels)
        expected.add (l);
    const auto lines = frequencyGridLines (axis, plot);
    EXPECT_EQ (labelsOf (lines), expected);

    // The small tolerance allows for rounding at the plot edges, x 40 and x 840.
    for (const auto& l : lines)
    {
        EXPECT_GE (l.position, plot.getX() - 0.01f);
        EXPECT_LE (l.position, plot.getRight() + 0.01f);
    }

    // Minor lines come back as plain frequencies, not positions, so they need no plot rectangle.
    const auto minor = minorFrequencyGridLines (axis);
    std::vector<float> above;
    for (auto f : minor)
        if (f > 20000.0f)
            above.push_back (f);
    EXPECT_EQ (above, c.minorAbove20k);
    EXPECT_EQ (minor.size(), c.minorCount);
}

// The sums in minorCount follow the decades. From 1 Hz there are 9 lines each for 1 to 9, 10 to 90
// and 100 to 900, then 39 up to 20 kHz and 28 from 21 to 48 kHz. An infinite top keeps the 8 + 9 +
// 39 = 56 lines up to 20 kHz and adds none above, though the labels still reach 40k.
INSTANTIATE_TEST_SUITE_P (
    Scales, FrequencyGrid,
    ::testing::Values (
        // 20 .. 24k: 20 30 .. 90 (8), 100 .. 900 (9), 1000 .. 20000 (39), 21k .. 24k (4).
        FrequencyGridCase { "Log20HzTo24kHz", 20.0f, 24000.0f, FrequencyAxis::logarithmic,
                            { "20", "40", "80", "120", "200", "500", "1k", "2k", "5k", "10k", "20k" },
                            { 21000.0f, 22000.0f, 23000.0f, 24000.0f }, 60 },
        FrequencyGridCase { "LogFromOneHz", 1.0f, 48000.0f, FrequencyAxis::logarithmic,
                            { "2", "5", "10", "20", "40", "80", "120", "200", "500", "1k", "2k", "5k", "10k", "20k", "30k", "40k" },
                            steps (21000.0f, 48000.0f, 1000.0f), 9 + 9 + 9 + 39 + 28 },
        FrequencyGridCase { "LinearTo48kHz", 20.0f, 48000.0f, FrequencyAxis::linear,
                            { "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k", "20k", "24k", "28k", "32k",
                              "36k", "40k", "44k", "48k" },
                            steps (21000.0f, 48000.0f, 1000.0f), 80 + 28 },
        FrequencyGridCase { "LinearTo20kHz", 20.0f, 20000.0f, FrequencyAxis::linear,
                            { "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k", "20k" }, {}, 80 },
        FrequencyGridCase { "NonFiniteTopHasNoLinesAbove20k", 20.0f, std::numeric_limits<float>::infinity(),
                            FrequencyAxis::logarithmic,
                            { "20", "40", "80", "120", "200", "500", "1k", "2k", "5k", "10k", "20k", "30k", "40k" }, {}, 56 }),
    [] (const auto& p) { return std::string (p.param.name); });

// A finite but very high top must end the list at the limit, even though the axis itself runs to
// 500 kHz.
TEST (FrequencyGrid, TopIsLimitedTo400kHz)
{
    const auto minor = minorFrequencyGridLines (axisOf (20.0f, 500000.0f, -90.0f, 3.0f));
    ASSERT_FALSE (minor.empty());
    EXPECT_EQ (minor.back(), 400000.0f);
}

TEST (FrequencyGrid, ClampedXStaysInsideThePlot)
{
    const auto axis = axisOf (20.0f, 20000.0f, -90.0f, 3.0f);
    const juce::Rectangle<float> plot (40.0f, 24.0f, 800.0f, 300.0f);
    EXPECT_FLOAT_EQ (frequencyToClampedX (axis, plot, 5.0f), 40.0f);
    EXPECT_NEAR (frequencyToClampedX (axis, plot, 30000.0f), 840.0f, 0.01f);
    // 632.456 Hz is the geometric mean of 20 and 20000, so on a logarithmic axis it falls in the
    // middle: 40 + 800 / 2 = 440.
    EXPECT_NEAR (frequencyToClampedX (axis, plot, 632.456f), 440.0f, 0.05f);
}

//==============================================================================
class BackgroundImage : public ::testing::Test
{
protected:
    // Pure opaque green lines and white labels make pixel checks simple: a grid line has green 255
    // and red 0. Tests adjust the style after this and before they call render().
    BackgroundImage()
    {
        ThemePalette::setTheme (ThemePalette::dark);
        style.plotArea = { 40.0f, 24.0f, 400.0f, 200.0f };
        style.axis = axisOf (20.0f, 20000.0f, -90.0f, 10.0f);
        style.gridColour = juce::Colour (0xff00ff00);
        style.labelColour = juce::Colour (0xffffffff);
        style.bandHintsVisible = false;
    }

    juce::Image render (float scale = 1.0f, juce::Point<float> offset = {})
    {
        juce::Image image;
        renderBackgroundImage (image, width, height, scale, offset, style);
        return image;
    }

    // y of a level on the full-height plot.
    int yOf (float level) const
    {
        const auto& p = style.plotArea;
        return (int) (p.getY() + (1.0f - (level - style.axis.minDb) / (style.axis.maxDb - style.axis.minDb)) * p.getHeight());
    }

    // Members are constructed before the constructor body runs, so this object already exists when
    // the theme is switched.
    ScopedPalette palette;
    BackgroundStyle style;
    int width = 460, height = 260;
};

TEST_F (BackgroundImage, SizeFollowsScaleAndOffset)
{
    EXPECT_EQ (render().getBounds(), juce::Rectangle<int> (0, 0, 460, 260));
    // Sizes round up after the offset is added: 460 * 1.5 + 0.4 = 690.4 becomes 691, and 260 * 1.5
    // + 0.7 = 390.7 becomes 391.
    EXPECT_EQ (render (1.5f, { 0.4f, 0.7f }).getBounds(), juce::Rectangle<int> (0, 0, 691, 391));

    auto image = render();
    width = 0;
    renderBackgroundImage (image, width, height, 1.0f, {}, style);
    EXPECT_EQ (image.getWidth(), 460); // the old image stays
}

TEST_F (BackgroundImage, MajorLevelLinesInGridColourMinorOnesFainter)
{
    const auto image = render();
    // x 300 is near 1.8 kHz, between vertical grid lines, so the level lines alone colour this
    // column.
    const auto major = image.getPixelAt (300, yOf (-30.0f));
    const auto minor = image.getPixelAt (300, yOf (-25.0f));

    EXPECT_EQ (major.getGreen(), 255);
    EXPECT_EQ (major.getRed(), 0);
    // 255 * 0.45 = 114.75, which rounds to an alpha of 115.
    EXPECT_EQ (minor.getAlpha(), juce::roundToInt (255 * 0.45f));
    EXPECT_EQ (image.getPixelAt (300, yOf (-30.0f) + 3).getAlpha(), 0);
}

TEST_F (BackgroundImage, LevelLabelsEndEightPixelsLeftOfThePlot)
{
    const auto image = render();
    const auto y = yOf (-30.0f);
    bool labelInBox = false;
    // Labels end at x 32, eight left of the plot edge at 40. The alpha threshold ignores faint
    // antialiased pixels.
    for (int x = 6; x < 32; ++x)
        for (int dy = -6; dy < 7; ++dy)
            labelInBox = labelInBox || image.getPixelAt (x, y + dy).getAlpha() > 100;
    EXPECT_TRUE (labelInBox);

    // The gap check stops before x 39 because that column carries the plot outline.
    for (int x = 33; x < 39; ++x)
        for (int dy = -6; dy < 7; ++dy)
            EXPECT_EQ (image.getPixelAt (x, y + dy).getAlpha(), 0) << x << "," << dy;
}

TEST_F (BackgroundImage, FrequencyLinesAndLabelsSitBelowThePlotOrPianoStrip)
{
    for (int piano : { 0, 16 })
    {
        style.pianoHeight = piano;
        const auto image = render();
        const auto x = (int) (style.plotArea.getX() + style.axis.frequencyToPosition (1000.0f, style.plotArea.getWidth()));

        // y 100 lies between level lines, so full green here must come from the vertical 1 kHz
        // line.
        EXPECT_EQ (image.getPixelAt (x, 100).getGreen(), 255) << piano; // labelled line over the plot

        // The plot ends at y 224, so the search starts at 230 without the strip and at 246 with 16
        // pixels of it. Its 14 rows then still fit in the 260 pixel height.
        const auto labelTop = (int) style.plotArea.getBottom() + piano + 6;
        bool label = false;
        for (int dx = -15; dx < 15; ++dx)
            for (int y = labelTop; y < labelTop + 14; ++y)
                label = label || image.getPixelAt (x + dx, y).getAlpha() > 100;
        EXPECT_TRUE (label) << piano;
    }
}

TEST_F (BackgroundImage, PlotOutlineLiesJustOutsideThePlot)
{
    const auto image = render();
    const auto outline = ThemePalette::plotOutline;
    // Half a pixel outside the plot: the row above and the column left of it carry the outline.
    EXPECT_GT (image.getPixelAt (200, 23).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 23).getRed(), outline.getRed());
    EXPECT_GT (image.getPixelAt (39, 100).getAlpha(), 0);
}

TEST_F (BackgroundImage, SplitViewHasTwoLevelGridsAndADivider)
{
    style.splitSpectrum = true;
    const auto image = render();
    // Each pane gets the full decibel range in 100 pixels, so -30 dB appears near y 64 and again
    // near y 164, with the divider at 124.
    const auto half = style.plotArea.getHeight() / 2.0f;
    auto yInPane = [&] (float level, float top)
    { return (int) (top + (1.0f - (level - style.axis.minDb) / (style.axis.maxDb - style.axis.minDb)) * half); };

    EXPECT_EQ (image.getPixelAt (300, yInPane (-30.0f, 24.0f)).getGreen(), 255);
    EXPECT_EQ (image.getPixelAt (300, yInPane (-30.0f, 24.0f + half)).getGreen(), 255);
    EXPECT_EQ (image.getPixelAt (300, (int) (24.0f + half)).getGreen(), 255);
}

TEST_F (BackgroundImage, DrawsAtPhysicalScale)
{
    const auto image = render (2.0f);
    // Image coordinates are physical pixels, so both x and y double: 300 becomes 600.
    const auto y = 2 * yOf (-30.0f);
    EXPECT_EQ (image.getPixelAt (600, y).getGreen(), 255);
    EXPECT_EQ (image.getPixelAt (600, y + 1).getGreen(), 255); // a 1-unit line is two pixels
    EXPECT_EQ (image.getPixelAt (600, y + 3).getAlpha(), 0);
}
