/*
 * Checks which band a frequency falls in, the shape of the band table, and the pixels of the strip
 * that draws the bands above a plot. Lookup and table tests compare plain values. The drawing
 * tests share a fixture whose constructor fills a style, whose draw() renders it into a
 * transparent image, and whose xOf() finds a frequency's pixel column through the same axis.
 * Changes to the style must come before draw().
 */
#include "views/spectrum/FrequencyBands.h"

#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/SpectrumBackground.h"

#include <gtest/gtest.h>

#include <cmath>

struct BandCase
{
    float hz;
    int band;
};

class BandLookup : public ::testing::TestWithParam<BandCase> {};

TEST_P (BandLookup, FindsTheBandWithLowEdgeInclusive)
{
    EXPECT_EQ (findBandAt (GetParam().hz), GetParam().band) << GetParam().hz;
}

// A shared edge belongs to the upper band: 79.99 Hz is still band 0, 80 Hz is band 1. The whole
// range is half-open too, so 20 Hz counts while 20000 Hz gives -1, as do negative input and NaN.
INSTANTIATE_TEST_SUITE_P (Edges, BandLookup,
                          ::testing::Values (BandCase { 20.0f, 0 }, BandCase { 79.99f, 0 }, BandCase { 80.0f, 1 },
                                             BandCase { 300.0f, 2 }, BandCase { 1000.0f, 3 }, BandCase { 2000.0f, 4 },
                                             BandCase { 6000.0f, 5 }, BandCase { 12000.0f, 6 }, BandCase { 19999.0f, 6 },
                                             BandCase { 19.9f, -1 }, BandCase { 20000.0f, -1 }, BandCase { -5.0f, -1 },
                                             BandCase { std::nanf (""), -1 }));

TEST (FrequencyBands, TableAndFilterShape)
{
    const char* names[] = { "Sub", "Low", "Low-Mid", "Mid", "Hi-Mid", "High", "Air" };
    for (int i = 0; i < numFrequencyBands; ++i)
    {
        EXPECT_STREQ (frequencyBands[i].name, names[i]);
        if (i > 0)
        {
            EXPECT_EQ (frequencyBands[i].lowHz, frequencyBands[i - 1].highHz);
        }
    }

    // Mid runs from 600 to 2000 Hz: the centre is the arithmetic mean, and q is centre over width,
    // 1300 / 1400 or about 0.93.
    EXPECT_FLOAT_EQ (frequencyBands[3].centreHz(), 1300.0f);
    EXPECT_FLOAT_EQ (frequencyBands[3].q(), 1300.0f / 1400.0f);
}

class BandStrip : public ::testing::Test
{
protected:
    BandStrip()
    {
        style.plotArea = { 40.0f, 24.0f, 800.0f, 200.0f };
        style.axis.minFrequency = 20.0f;
        style.axis.maxFrequency = 20000.0f;
        // octaves is stored separately and must agree with the two limits: 20000 / 20 = 1000,
        // about 9.97 octaves.
        style.axis.octaves = std::log2 (1000.0f);
        style.gridColour = juce::Colour (0xff00ff00);
        style.labelColour = juce::Colour (0xffffffff);
    }

    juce::Image draw()
    {
        juce::Image image (juce::Image::ARGB, 900, 40, true);
        juce::Graphics g (image);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        drawBandStrip (g, style);
        return image;
    }

    int xOf (float hz) const { return (int) (style.plotArea.getX() + style.axis.frequencyToPosition (hz, style.plotArea.getWidth())); }

    ScopedPalette palette;
    BackgroundStyle style;
};

TEST_F (BandStrip, SeparatorsBetweenBandsAndABaseLine)
{
    const auto image = draw();

    // Bands end inside the range at 80 .. 12000 Hz; 20 kHz is the top edge, so it has none.
    for (float edge : { 80.0f, 300.0f, 600.0f, 2000.0f, 6000.0f, 12000.0f })
    {
        EXPECT_EQ (image.getPixelAt (xOf (edge), 4), juce::Colour (0xff00ff00)) << edge;
        EXPECT_EQ (image.getPixelAt (xOf (edge), 18), juce::Colour (0xff00ff00)) << edge;
        EXPECT_EQ (image.getPixelAt (xOf (edge), 2).getAlpha(), 0) << edge;
    }

    EXPECT_EQ (image.getPixelAt (500, 19), juce::Colour (0xff00ff00));
    // White label pixels also have green 255 but red 255 as well, so only a pure green separator
    // fails this.
    EXPECT_EQ (image.getPixelAt (xOf (20000.0f), 10).getGreen() == 255 && image.getPixelAt (xOf (20000.0f), 10).getRed() == 0, false);
}

TEST_F (BandStrip, ActiveBandHasAccentEdgesInsteadOfASeparator)
{
    ThemePalette::setTheme (ThemePalette::dark);
    style.activeBand = 3; // Mid, 600 .. 2000 Hz
    const auto image = draw();

    EXPECT_EQ (image.getPixelAt (xOf (600.0f), 10), ThemePalette::accentBlueDeep);
    EXPECT_EQ (image.getPixelAt (xOf (2000.0f), 10), ThemePalette::accentBlueDeep);
    EXPECT_EQ (image.getPixelAt (xOf (300.0f), 10), juce::Colour (0xff00ff00)); // others keep theirs
}

TEST_F (BandStrip, LabelsAreDrawnInsideTheirBands)
{
    const auto image = draw();
    bool midLabel = false;
    // The margins keep the separators at both ends out of the scan. Those have red 0 anyway, so
    // high red with high alpha can only come from the white label.
    for (int x = xOf (600.0f) + 2; x < xOf (2000.0f) - 1; ++x)
        for (int y = 4; y < 18; ++y)
            midLabel = midLabel || (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getAlpha() > 200);
    EXPECT_TRUE (midLabel);
}

TEST_F (BandStrip, BandsOutsideTheRangeAreSkipped)
{
    style.axis.minFrequency = 700.0f;
    style.axis.maxFrequency = 1900.0f;
    // Recomputed with the limits, since the axis does not derive it.
    style.axis.octaves = std::log2 (1900.0f / 700.0f);
    const auto image = draw();

    // Only Mid remains and spans the plot: no separator anywhere above the base line.
    for (int x = 0; x < 900; ++x)
        EXPECT_NE (image.getPixelAt (x, 4), juce::Colour (0xff00ff00)) << x;
}
