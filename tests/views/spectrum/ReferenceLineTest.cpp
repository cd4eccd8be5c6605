/*
 * Checks sloped reference lines: their presets and generic forms, the fixed array of slots that
 * holds them, the level formula and the drawing with its legend. The slot functions work on an
 * array plus a count; slots past the count still hold ready generic lines, so growing only has to
 * raise the count. The drawing tests render onto a transparent image and look for pixels that are
 * no longer transparent, computing the expected rows from the same axis limits the lines are drawn
 * with.
 */
#include "views/spectrum/ReferenceLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct Slots
    {
        // The whole array exists at all times; count says how many entries from the start are in
        // use.
        ReferenceLine lines[maxReferenceLines];
        int count = 0;

        Slots() { ReferenceLineSlots::setDefaults (lines, count); }

        // Lists every slot, including those past count, so the tests also see what a later grow
        // would bring into use.
        juce::StringArray labels() const
        {
            juce::StringArray s;
            for (int i = 0; i < maxReferenceLines; ++i)
                s.add (lines[i].label);
            return s;
        }
    };

    juce::StringArray toArray (const std::vector<const char*>& labels)
    {
        juce::StringArray s;
        for (auto* l : labels)
            s.add (l);
        return s;
    }
}

TEST (ReferenceLine, DefaultConstructedIsAPlaceholder)
{
    const ReferenceLine line;
    EXPECT_EQ (line.slope, -3.0f);
    EXPECT_EQ (line.anchorDb, -30.0f);
    EXPECT_EQ (line.colour.getARGB(), 0x00000000u);
    EXPECT_TRUE (line.label.isEmpty());
    EXPECT_FALSE (line.enabled);
}

struct PresetCase
{
    int index;
    const char* label;
    float slope;
    juce::uint32 colour;
};

class ReferenceLinePreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P (ReferenceLinePreset, HasItsSlopeLabelAndColour)
{
    const auto c = GetParam();
    const auto& p = getReferenceLinePresets()[c.index];
    EXPECT_EQ (p.label, c.label);
    EXPECT_FLOAT_EQ (p.slope, c.slope);
    EXPECT_FLOAT_EQ (p.anchorDb, -30.0f);
    EXPECT_EQ (p.colour.getARGB(), c.colour);
    EXPECT_FALSE (p.enabled);
}

INSTANTIATE_TEST_SUITE_P (Presets, ReferenceLinePreset,
                          ::testing::Values (PresetCase { 0, "Flat", 0.0f, 0xff888888 },
                                             PresetCase { 1, "Pink", -3.0f, 0xff44aa88 },
                                             PresetCase { 2, "Beige", -4.5f, 0xff8844aa },
                                             PresetCase { 3, "Red", -6.0f, 0xffaa4444 }));

struct GenericCase
{
    int index;
    const char* label;
    juce::uint32 colour;
};

class GenericReferenceLine : public ::testing::TestWithParam<GenericCase> {};

TEST_P (GenericReferenceLine, IsFlatEnabledAndNumberedFromOne)
{
    const auto c = GetParam();
    const auto line = makeGenericReferenceLine (c.index);
    EXPECT_EQ (line.label, c.label);
    EXPECT_EQ (line.colour.getARGB(), c.colour);
    EXPECT_EQ (line.slope, 0.0f);
    EXPECT_EQ (line.anchorDb, -30.0f);
    EXPECT_TRUE (line.enabled);
}

// The label is index + 1, also for negative input: -2 gives "Line -1". The colour wraps after six,
// so index 7 takes the colour of index 1, while a negative index falls back to the first colour.
INSTANTIATE_TEST_SUITE_P (Lines, GenericReferenceLine,
                          ::testing::Values (GenericCase { 0, "Line 1", 0xff4488aa },
                                             GenericCase { 3, "Line 4", 0xffaa4488 },
                                             GenericCase { 4, "Line 5", 0xff44aaaa },
                                             GenericCase { 5, "Line 6", 0xff8888aa },
                                             GenericCase { 7, "Line 8", 0xffaa8844 },  // colours repeat every six
                                             GenericCase { -2, "Line -1", 0xff4488aa })); // negative: first colour

TEST (ReferenceLineSlots, DefaultsAreThePresetsThenTwoGenericLines)
{
    const Slots s;
    EXPECT_EQ (s.count, 4);
    EXPECT_EQ (s.labels(), juce::StringArray ({ "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" }));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (s.lines[i].enabled) << i;
    // Generic lines are already enabled while waiting past the count of 4; the presets start
    // switched off.
    EXPECT_TRUE (s.lines[4].enabled);
}

struct CountCase
{
    const char* name;
    std::vector<int> counts; // applied in turn to fresh defaults
    int expectedCount;
    bool lastRedraws;
    std::vector<const char*> expectedLabels;
};

class ReferenceLineCount : public ::testing::TestWithParam<CountCase> {};

TEST_P (ReferenceLineCount, GrowsWithGenericLinesOnly)
{
    const auto& c = GetParam();
    Slots s;
    bool redraw = false;
    // Only the result of the last call is kept, and that is what lastRedraws describes.
    for (auto n : c.counts)
        redraw = ReferenceLineSlots::setCount (s.lines, s.count, n);

    EXPECT_EQ (s.count, c.expectedCount);
    EXPECT_EQ (redraw, c.lastRedraws);
    EXPECT_EQ (s.labels(), toArray (c.expectedLabels));
}

INSTANTIATE_TEST_SUITE_P (
    Slots, ReferenceLineCount,
    ::testing::Values (
        CountCase { "ShrinkThenGrowBringsGenericLines", { 2, 4 }, 4, true, { "Flat", "Pink", "Line 3", "Line 4", "Line 5", "Line 6" } },
        CountCase { "NegativeLeavesNone", { -3 }, 0, true, { "Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6" } },
        CountCase { "SameCountDoesNotRedraw", { 4 }, 4, false, { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" } },
        CountCase { "AboveSixClampsAndRedraws", { 6, 9 }, 6, true, { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" } },
        CountCase { "GrowToSix", { 6 }, 6, true, { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" } }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (ReferenceLineSlots, AddFillsTheNextSlotUntilSix)
{
    Slots s;
    EXPECT_EQ (ReferenceLineSlots::add (s.lines, s.count), 4);
    EXPECT_EQ (s.lines[4].label, "Line 5");
    EXPECT_EQ (s.lines[4].slope, 0.0f);
    EXPECT_EQ (s.lines[4].anchorDb, -30.0f);
    EXPECT_EQ (s.lines[4].colour.getARGB(), 0xff44aaaau);
    EXPECT_TRUE (s.lines[4].enabled);

    EXPECT_EQ (ReferenceLineSlots::add (s.lines, s.count), 5);
    // All six slots are taken: no index to return, and the count stays as it is.
    EXPECT_EQ (ReferenceLineSlots::add (s.lines, s.count), -1);
    EXPECT_EQ (s.count, 6);
}

struct RemoveCase
{
    const char* name;
    int index;
    bool redraws;
    int expectedCount;
    std::vector<const char*> expectedLabels;
};

class ReferenceLineRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P (ReferenceLineRemove, MovesLaterLinesDown)
{
    const auto& c = GetParam();
    Slots s;
    s.lines[2].slope = -7.0f; // moved lines keep their own fields

    EXPECT_EQ (ReferenceLineSlots::remove (s.lines, s.count, c.index), c.redraws);
    EXPECT_EQ (s.count, c.expectedCount);
    EXPECT_EQ (s.labels(), toArray (c.expectedLabels));
}

INSTANTIATE_TEST_SUITE_P (
    Slots, ReferenceLineRemove,
    ::testing::Values (RemoveCase { "Second", 1, true, 3, { "Flat", "Beige", "Red", "Line 4", "Line 5", "Line 6" } },
                       RemoveCase { "Last", 3, true, 3, { "Flat", "Pink", "Beige", "Line 4", "Line 5", "Line 6" } },
                       RemoveCase { "BeyondCount", 4, false, 4, { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" } },
                       RemoveCase { "Negative", -1, false, 4, { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" } }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (ReferenceLineSlots, RemovedSlotGetsTheColourOfItsIndex)
{
    Slots s;
    ReferenceLineSlots::remove (s.lines, s.count, 1);
    // Beige has moved from slot 2 into slot 1 and brought its slope along, while slot 3 now holds
    // a fresh generic line, enabled although the preset before it was not.
    EXPECT_EQ (s.lines[1].slope, -4.5f);
    EXPECT_EQ (s.lines[3].colour.getARGB(), 0xffaa4488u);
    EXPECT_TRUE (s.lines[3].enabled);
}

struct SlopeCase
{
    float in, out;
};

class ReferenceLineSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P (ReferenceLineSlope, IsLimitedToTwelveDbPerOctave)
{
    EXPECT_EQ (ReferenceLineSlots::clampSlope (GetParam().in), GetParam().out);
}

// Both limits belong to the allowed range: 12 passes unchanged, and so does any value between,
// such as -4.5.
INSTANTIATE_TEST_SUITE_P (Slots, ReferenceLineSlope,
                          ::testing::Values (SlopeCase { 20.0f, 12.0f }, SlopeCase { -15.0f, -12.0f },
                                             SlopeCase { -4.5f, -4.5f }, SlopeCase { 12.0f, 12.0f }));

TEST (ReferenceLine, LevelFollowsSlopePlusTilt)
{
    ReferenceLine line;
    line.slope = -3.0f;
    line.anchorDb = -20.0f;
    // The anchor is the level at 1 kHz, and slope plus tilt is added per octave away from it. 2000
    // Hz is one octave up, -20 - 3 = -23; 250 Hz is two down, -20 + 6 = -14. At 8000 Hz a tilt of
    // 3 cancels the slope of -3, so the three octaves add nothing.
    EXPECT_FLOAT_EQ (referenceLineLevelDb (line, 1000.0f, 0.0f), -20.0f);
    EXPECT_FLOAT_EQ (referenceLineLevelDb (line, 2000.0f, 0.0f), -23.0f);
    EXPECT_FLOAT_EQ (referenceLineLevelDb (line, 250.0f, 0.0f), -14.0f);
    EXPECT_FLOAT_EQ (referenceLineLevelDb (line, 8000.0f, 3.0f), -20.0f); // tilt cancels the slope
}

//==============================================================================
namespace
{
    constexpr int imageW = 440, imageH = 240;
    // The plot ends at the image's right edge and leaves 20 rows above and below. With the default
    // axis its 200 rows cover 100 dB, so one dB is two pixels.
    const juce::Rectangle<float> plot { 40.0f, 20.0f, 400.0f, 200.0f };

    FrequencyAxis makeAxis (float minDb = -90.0f, float maxDb = 10.0f)
    {
        FrequencyAxis a;
        a.minFrequency = 20.0f;
        a.maxFrequency = 20000.0f;
        a.octaves = std::log2 (1000.0f);
        a.minDb = minDb;
        a.maxDb = maxDb;
        return a;
    }

    // The line comes enabled. Its empty default label suits tests that look only at the line
    // itself.
    ReferenceLine line (float slope, float anchor, juce::uint32 colour, const char* label = "")
    {
        return { slope, anchor, juce::Colour (colour), label, true };
    }

    juce::Image draw (const std::vector<ReferenceLine>& lines, float slopeDb, bool split, const FrequencyAxis& axis)
    {
        juce::Image image (juce::Image::ARGB, imageW, imageH, true);
        juce::Graphics g (image);
        drawReferenceLines (lines.data(), (int) lines.size(), g, plot, axis, slopeDb, split);
        return image;
    }

    // Rows of column x where the line drew something.
    std::vector<int> rowsAt (const juce::Image& image, int x, int fromY = 0, int toY = imageH)
    {
        std::vector<int> rows;
        // The image starts fully transparent, so alpha above 40 means something was drawn; fainter
        // antialiased fringes are ignored.
        for (int y = fromY; y < toY; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
                rows.push_back (y);
        return rows;
    }

    // Centres of runs of adjacent rows.
    std::vector<float> runCentres (const std::vector<int>& rows)
    {
        std::vector<float> centres;
        size_t i = 0;
        while (i < rows.size())
        {
            auto j = i;
            while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
                ++j;
            // Row y covers y to y + 1, hence the extra half. Rows 119 and 120 give 0.5 * 239 + 0.5
            // = 120, the boundary between them.
            centres.push_back (0.5f * (float) (rows[i] + rows[j]) + 0.5f);
            i = j + 1;
        }
        return centres;
    }

    float yOf (float level, const FrequencyAxis& a, float top, float height)
    {
        // Top of the pane is maxDb, bottom is minDb. For -40.25 dB in -90 .. 10 the fraction from
        // the top is 0.5025, so a pane 200 high starting at 20 gives y = 120.5.
        return top + (1.0f - (level - a.minDb) / (a.maxDb - a.minDb)) * height;
    }
}

TEST (DrawReferenceLines, PinkLineOnAPinkTiltIsHorizontalAtItsAnchor)
{
    const auto axis = makeAxis();
    // -40.25 dB lies on the centre of row 120, so the line covers that row alone.
    const auto image = draw ({ line (-3.0f, -40.25f, 0xff00ff00) }, 3.0f, false, axis);
    // Rounding down turns the y position 120.5 into the row that contains it.
    const auto expectedY = (int) std::floor (yOf (-40.25f, axis, plot.getY(), plot.getHeight()));
    ASSERT_EQ (expectedY, 120);

    for (int x : { 100, 200, 300, 420 })
    {
        const auto rows = rowsAt (image, x, 60, imageH); // below the legend column
        ASSERT_FALSE (rows.empty()) << x;
        EXPECT_EQ (rows.front(), expectedY) << x;
        EXPECT_EQ (rows.back(), expectedY) << x;
    }

    // Alpha 217 replaces the colour's own.
    EXPECT_NEAR (image.getPixelAt (300, expectedY).getAlpha(), 217, 3);
}

TEST (DrawReferenceLines, SlopedLineWithoutTiltFallsByItsSlope)
{
    const auto axis = makeAxis();
    const auto image = draw ({ line (-6.0f, -30.0f, 0xffffffff) }, 0.0f, false, axis);

    // One octave (x spacing plot width / octaves) further right, 6 dB lower.
    const auto x1k = plot.getX() + axis.frequencyToPosition (1000.0f, plot.getWidth());
    const auto x2k = plot.getX() + axis.frequencyToPosition (2000.0f, plot.getWidth());
    const auto r1 = rowsAt (image, (int) x1k, 60);
    const auto r2 = rowsAt (image, (int) x2k, 60);
    ASSERT_FALSE (r1.empty());
    ASSERT_FALSE (r2.empty());
    // 6 dB of a 100 dB range over 200 rows is 12 rows. The tolerance takes up the columns cut to
    // whole pixels and the antialiased edge of the line.
    EXPECT_NEAR (r2.front() - r1.front(), 6.0f / 100.0f * plot.getHeight(), 1.5f);
}

TEST (DrawReferenceLines, SteepLineIsDrawnOnlyWhereItLiesInThePane)
{
    const auto axis = makeAxis (-60.0f, 0.0f);
    // The range of 60 dB is narrow enough for the line to leave it at the top and at the bottom
    // within the plot's width.
    const auto image = draw ({ line (-12.0f, -30.0f, 0xffffffff) }, 0.0f, false, axis);

    // -12 dB/oct from -30 dB at 1 kHz: 0 dB at 177 Hz, -60 dB at 5.66 kHz.
    const auto xTop = plot.getX() + axis.frequencyToPosition (177.0f, plot.getWidth());
    const auto xBottom = plot.getX() + axis.frequencyToPosition (5657.0f, plot.getWidth());

    // Columns start 50 pixels in, past the legend box, and stop 6 short of the crossing so that
    // the line's own thickness does not count. All rows are scanned, so a line running along the
    // pane's edge would fail too.
    for (int x = (int) plot.getX() + 50; x < (int) xTop - 6; x += 5)
        EXPECT_TRUE (rowsAt (image, x).empty()) << x;

    for (int x = (int) xBottom + 6; x < (int) plot.getRight(); x += 5)
        EXPECT_TRUE (rowsAt (image, x).empty()) << x;

    // Column 240 lies between the two crossings, at about 166 and 367, so the line must show
    // there.
    EXPECT_FALSE (rowsAt (image, (int) plot.getX() + 200).empty());
}

TEST (DrawReferenceLines, SplitViewDrawsEachLineInBothPanes)
{
    const auto axis = makeAxis();
    const auto image = draw ({ line (0.0f, -40.0f, 0xffffffff) }, 0.0f, true, axis);
    // Each pane is 100 rows high and uses the full dB range. -40 dB is the middle of -90 .. 10, so
    // the line appears at y = 70 in the upper pane and at y = 170 in the lower one.
    const auto half = plot.getHeight() * 0.5f;
    const auto lines = runCentres (rowsAt (image, 300));

    ASSERT_EQ (lines.size(), 2u);
    EXPECT_NEAR (lines[0], yOf (-40.0f, axis, plot.getY(), half), 1.0f);
    EXPECT_NEAR (lines[1], yOf (-40.0f, axis, plot.getY() + half, half), 1.0f);
}

TEST (DrawReferenceLines, DisabledAndOutOfCountLinesAreNotDrawn)
{
    const auto axis = makeAxis();
    auto off = line (0.0f, -40.0f, 0xffffffff, "Off");
    off.enabled = false;
    // The second line is enabled and inside the range, so only the count of 1 passed below keeps
    // it out. draw() would pass the size of the whole vector, which is why the image is drawn by
    // hand here.
    std::vector<ReferenceLine> lines { off, line (0.0f, -20.0f, 0xffffffff, "Beyond") };

    juce::Image image (juce::Image::ARGB, imageW, imageH, true);
    juce::Graphics g (image);
    drawReferenceLines (lines.data(), 1, g, plot, axis, 0.0f, false);

    // Covers the entire image, so a legend entry would fail as well as a line. Both lines are flat
    // and would cross the plot, so every third column is enough, and ASSERT stops at the first hit
    // instead of reporting thousands.
    for (int y = 0; y < imageH; ++y)
        for (int x = 0; x < imageW; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (DrawReferenceLines, LegendIsSortedByHeightAtTheLeftEdgeAndKeptForLinesOutsideTheRange)
{
    const auto axis = makeAxis (-60.0f, 0.0f);
    // At the left edge the first line is lowest, the second (far above the range) highest.
    const std::vector<ReferenceLine> lines { line (0.0f, -50.0f, 0xffff0000, "Low"),
                                             line (0.0f, 40.0f, 0xff0000ff, "Above"),
                                             line (0.0f, -20.0f, 0xff00ff00, "Mid") };
    // The flat lines themselves stay clear of the legend rows, which end at y = 73: Mid is drawn
    // at about y = 87 and Low at about 187, while Above lies outside the pane.
    const auto image = draw (lines, 0.0f, false, axis);

    // Legend rows at plot y + 4 + 17 k, box 44 px wide from plot x + 4.
    auto dominant = [&] (int k)
    {
        // Adds up the colour channels of the clearly drawn pixels in the 16 rows of legend entry
        // k, so the entry is recognised by its line's colour without reading any text.
        int r = 0, gr = 0, b = 0;
        for (int y = (int) plot.getY() + 4 + 17 * k; y < (int) plot.getY() + 20 + 17 * k; ++y)
            for (int x = (int) plot.getX() + 4; x < (int) plot.getX() + 48; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() > 100)
                {
                    r += p.getRed();
                    gr += p.getGreen();
                    b += p.getBlue();
                }
            }
        // Red must beat both other channels, then green must beat blue; blue is the remaining
        // case, and '-' stands for an entry with nothing drawn.
        return r > gr && r > b ? 'r' : (gr > b ? 'g' : (b > 0 ? 'b' : '-'));
    };

    // Top to bottom this is Above (40 dB), Mid (-20) and Low (-50), although the lines were passed
    // as Low, Above, Mid. The first entry also shows that a line outside the range keeps its
    // legend.
    EXPECT_EQ (dominant (0), 'b');
    EXPECT_EQ (dominant (1), 'g');
    EXPECT_EQ (dominant (2), 'r');
}
