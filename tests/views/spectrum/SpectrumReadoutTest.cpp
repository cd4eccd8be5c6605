/*
 * Pins down the numbers and texts of the spectrum read-out and of the audition filter with tables
 * of inputs and results. The first tests cover formatting, the choice of FFT bin, the level under
 * the cursor and text width. The later ones follow the audition: a height becomes a Q, centre
 * frequency and Q give a response in dB, and that response becomes a closed path on the axis. The
 * tables include values at and beyond the limits, where results must clamp or fall back instead of
 * failing.
 */
#include "views/spectrum/SpectrumReadout.h"

#include "ui/Typography.h"

#include <gtest/gtest.h>

#include <cmath>

// One frequency and its two texts: the read-out shows kilohertz with two decimals, the audition
// with one.
struct TextCase
{
    float value;
    const char* readout;
    const char* audition;
};

class FrequencyText : public ::testing::TestWithParam<TextCase> {};

TEST_P (FrequencyText, KiloHertzFromOneThousand)
{
    EXPECT_EQ (readoutFrequencyText (GetParam().value), GetParam().readout);
    EXPECT_EQ (auditionFrequencyText (GetParam().value), GetParam().audition);
}

// Below 1000 the fraction is cut off, so 999.9 gives "999 Hz" and never "1000 Hz". Kilohertz
// values are rounded: 1260 becomes "1.3 kHz" in the audition text.
INSTANTIATE_TEST_SUITE_P (Texts, FrequencyText,
                          ::testing::Values (TextCase { 440.0f, "440 Hz", "440 Hz" },
                                             TextCase { 999.9f, "999 Hz", "999 Hz" },
                                             TextCase { 1000.0f, "1.00 kHz", "1.0 kHz" },
                                             TextCase { 1240.0f, "1.24 kHz", "1.2 kHz" },
                                             TextCase { 1260.0f, "1.26 kHz", "1.3 kHz" },
                                             TextCase { 20.5f, "20 Hz", "20 Hz" },
                                             TextCase { 48000.0f, "48.00 kHz", "48.0 kHz" }));

TEST (LevelText, OneDecimal)
{
    EXPECT_EQ (levelText (-12.5f), "-12.5 dB");
    EXPECT_EQ (levelText (0.0f), "0.0 dB");
    EXPECT_EQ (levelText (3.04f), "3.0 dB");
}

// A frequency with the analysis settings and the bin expected, which is hz x fftSize / rate
// rounded and then limited to 1 to numBins - 1.
struct BinCase
{
    float hz;
    double rate;
    int fftSize, numBins, bin;
};

class ReadoutBin : public ::testing::TestWithParam<BinCase> {};

TEST_P (ReadoutBin, StaysBetweenOneAndTheLastBin)
{
    const auto c = GetParam();
    EXPECT_EQ (readoutBinIndex (c.hz, c.rate, c.fftSize, c.numBins), c.bin);
}

// 2 Hz gives 0.34, which rounds to 0 and is raised to 1. 30 kHz gives 5120 and is cut to 4096. A
// zero rate or NaN has no usable quotient and falls back to bin 1.
INSTANTIATE_TEST_SUITE_P (Bins, ReadoutBin,
                          ::testing::Values (BinCase { 1000.0f, 48000.0, 8192, 4097, 171 },  // 170.67 rounds up
                                             BinCase { 2.0f, 48000.0, 8192, 4097, 1 },       // bin 0 never
                                             BinCase { 0.0f, 48000.0, 8192, 4097, 1 },
                                             BinCase { 30000.0f, 48000.0, 8192, 4097, 4096 }, // above Nyquist
                                             BinCase { 1000.0f, 0.0, 8192, 4097, 1 },          // no rate yet
                                             BinCase { std::nanf (""), 48000.0, 8192, 4097, 1 }));

struct CursorCase
{
    const char* name;
    float y;
    bool split;
    float db;
};

class CursorLevel : public ::testing::TestWithParam<CursorCase> {};

TEST_P (CursorLevel, MeasuresInThePaneUnderTheCursor)
{
    const auto& c = GetParam();
    FrequencyAxis axis;
    axis.minDb = -90.0f;
    axis.maxDb = 10.0f;
    // The pane covers y 24 to 224 for 100 dB, so one pixel is 0.5 dB and y = 4 reads 20 dB. Split,
    // each half is 100 px high and a pixel is 1 dB; y = 124 already belongs to the lower half and
    // reads its top, 10 dB.
    EXPECT_NEAR (cursorLevelDb (c.y, { 40.0f, 24.0f, 400.0f, 200.0f }, axis, c.split), c.db, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Panes, CursorLevel,
    ::testing::Values (CursorCase { "Top", 24.0f, false, 10.0f }, CursorCase { "Bottom", 224.0f, false, -90.0f },
                       CursorCase { "Middle", 124.0f, false, -40.0f },
                       CursorCase { "AboveThePaneIsNotClamped", 4.0f, false, 20.0f },
                       CursorCase { "SplitUpperHalf", 74.0f, true, -40.0f },
                       CursorCase { "SplitLowerHalfTop", 124.0f, true, 10.0f },
                       CursorCase { "SplitLowerHalfMiddle", 174.0f, true, -40.0f }),
    [] (const auto& p) { return std::string (p.param.name); });

// Without a height there is nothing to divide by, so the result is exactly minDb.
TEST (CursorLevel, PaneWithoutHeightReadsTheBottomOfTheRange)
{
    FrequencyAxis axis;
    axis.minDb = -90.0f;
    EXPECT_EQ (cursorLevelDb (50.0f, { 40.0f, 24.0f, 400.0f, 0.0f }, axis, false), -90.0f);
}

TEST (MeasureTextWidth, CountsInkNotBlanks)
{
    const auto font = Typography::getMonoFont (14.0f);
    // The reference width the later checks compare with. Leading and trailing blanks must add
    // nothing to it, and text made of blanks alone measures 0.
    const auto w = measureTextWidth (font, "440 Hz");
    EXPECT_GT (w, 20);
    EXPECT_EQ (measureTextWidth (font, "  440 Hz  "), w);
    EXPECT_EQ (measureTextWidth (font, ""), 0);
    EXPECT_EQ (measureTextWidth (font, "   "), 0);
    EXPECT_GT (measureTextWidth (font, "12.50 kHz"), w);
}

struct QCase
{
    float offset, height, q;
};

class AuditionQ : public ::testing::TestWithParam<QCase> {};

TEST_P (AuditionQ, TenAtTheTopHalfAtTheBottom)
{
    EXPECT_FLOAT_EQ (auditionQFromY (GetParam().offset, GetParam().height), GetParam().q);
}

// Q falls linearly with the offset, 10 - 9.5 x offset / height, so half way down gives 5.25.
// Offsets outside the height clamp to 10 or 0.5, and a zero height gives 10.
INSTANTIATE_TEST_SUITE_P (Heights, AuditionQ,
                          ::testing::Values (QCase { 0.0f, 200.0f, 10.0f }, QCase { 200.0f, 200.0f, 0.5f },
                                             QCase { 100.0f, 200.0f, 5.25f }, QCase { -50.0f, 200.0f, 10.0f },
                                             QCase { 500.0f, 200.0f, 0.5f }, QCase { 0.0f, 0.0f, 10.0f }));

struct ResponseCase
{
    float hz, fc, q, db;
};

class AuditionResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (AuditionResponse, IsASecondOrderBandPass)
{
    const auto c = GetParam();
    EXPECT_NEAR (auditionResponseDb (c.hz, c.fc, c.q), c.db, 0.01f);
}

// The level is -20 log10 (1 + q² (hz / fc - fc / hz)²), twice the dB fall of a single second-order
// band-pass. At 2000 Hz with q = 0.5 that is 1 + 0.25 x 2.25 = 1.5625, or -3.88 dB.
INSTANTIATE_TEST_SUITE_P (Shape, AuditionResponse,
                          ::testing::Values (ResponseCase { 1000.0f, 1000.0f, 4.0f, 0.0f },
                                             ResponseCase { 2000.0f, 1000.0f, 4.0f, -31.36f }, // -20 log10 (1 + 16 x 2.25)
                                             ResponseCase { 500.0f, 1000.0f, 4.0f, -31.36f },  // symmetric in octaves
                                             ResponseCase { 2000.0f, 1000.0f, 0.5f, -3.88f },
                                             ResponseCase { 1100.0f, 1000.0f, 10.0f, -13.34f }));

TEST (AuditionPath, AreaUnderTheResponseWithItsPeakAtTheCentre)
{
    FrequencyAxis axis;
    axis.minFrequency = 20.0f;
    axis.maxFrequency = 20000.0f;
    axis.octaves = std::log2 (1000.0f);
    axis.minDb = -90.0f;
    axis.maxDb = 10.0f;

    juce::Path path;
    buildAuditionResponsePath (path, axis, 1000.0f, 4.0f, 400.0f, 200.0f);

    juce::Path::Iterator it (path);
    int points = 0, closes = 0;
    float minY = 1.0e9f, xAtMin = 0.0f, maxY = -1.0e9f;
    while (it.next())
    {
        // A close element carries no coordinates of its own, so it is counted apart and kept out
        // of the extremes.
        if (it.elementType == juce::Path::Iterator::closePath)
        {
            ++closes;
            continue;
        }
        ++points;
        // A strict comparison keeps the first of equally high points.
        if (it.y1 < minY)
        {
            minY = it.y1;
            xAtMin = it.x1;
        }
        maxY = std::max (maxY, it.y1);
    }

    EXPECT_EQ (points, 258);
    EXPECT_EQ (closes, 1);
    // 10 dB of a 100 dB range over 200 px puts the peak at y = 20.
    EXPECT_NEAR (minY, 20.0f, 0.5f);                                        // 0 dB, 10 dB below the top
    EXPECT_NEAR (xAtMin, axis.frequencyToPosition (1000.0f, 400.0f), 2.0f); // centre frequency
    // At 20 Hz the response is about -92 dB, below the axis minimum, yet no point may drop beneath
    // the bottom edge.
    EXPECT_FLOAT_EQ (maxY, 200.0f);                                         // floor at the bottom edge
    EXPECT_NEAR (path.getBounds().getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (path.getBounds().getRight(), 400.0f, 1.0e-3f);
}
