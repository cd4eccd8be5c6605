/*
 * Checks the spectrum overlays by drawing them into in-memory images and reading pixels back. The
 * colour tests and the read-out box test need no image and compare computed values directly. The
 * glow and band tests share Canvas, whose fixed plot area and 20 Hz to 20 kHz axis let an expected
 * pixel column be worked out from a frequency. The cursor read-out and piano key tests clear a new
 * image for each case, since leftovers of an earlier drawing would spoil the checks for black.
 * NaN, an empty strip and bands outside the axis must leave the sampled pixels black.
 */
#include "views/spectrum/SpectrumOverlayDrawing.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // One brightness setting with the 8-bit alphas expected for an opaque trace colour.
    struct BrightnessCase
    {
        float brightness;
        int lineAlpha, solidAlpha, gradientAlpha, peakAlpha;
    };

    class ColourLawTest : public ::testing::TestWithParam<BrightnessCase> {};

    TEST_P (ColourLawTest, AlphasFollowTheBrightness)
    {
        const auto& c = GetParam();
        const juce::Colour trace (0xff408060);
        // The line alpha must match exactly. The other three are fractions of it, such as 0.3 x
        // 255 = 76.5 for the gradient, so they may differ by one through rounding.
        EXPECT_EQ (SpectrumColours::line (trace, c.brightness).getAlpha(), c.lineAlpha);
        EXPECT_NEAR (SpectrumColours::solidFill (trace, c.brightness).getAlpha(), c.solidAlpha, 1);
        EXPECT_NEAR (SpectrumColours::gradientTop (trace, c.brightness).getAlpha(), c.gradientAlpha, 1);
        EXPECT_NEAR (SpectrumColours::peak (trace, c.brightness).getAlpha(), c.peakAlpha, 1);
    }

    // At brightness 1 the alphas are 255 times 1, 0.5, 0.3 and 0.8. Brightness 2 doubles them and
    // clamps at 255: the gradient reaches 0.6 x 255 = 153, while the peak's 1.6 is cut to 255. NaN
    // must act like brightness 0, so a bad setting hides the trace.
    INSTANTIATE_TEST_SUITE_P (Cases, ColourLawTest,
                              ::testing::Values (BrightnessCase { 0.0f, 0, 0, 0, 0 }, BrightnessCase { 1.0f, 255, 128, 77, 204 },
                                                 BrightnessCase { 2.0f, 255, 255, 153, 255 },
                                                 BrightnessCase { std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0 }));

    TEST (SpectrumColours, BrightnessAboveOneBrightensAndMultipliesTheTraceAlpha)
    {
        // Half transparent and fairly dark, so that both the alpha and the HSV brightness have
        // room to grow before they clamp.
        const auto trace = juce::Colour::fromHSV (0.3f, 0.8f, 0.4f, 0.5f);
        EXPECT_EQ (SpectrumColours::line (trace, 1.0f), trace); // unchanged at brightness 1
        EXPECT_NEAR (SpectrumColours::shown (trace, 2.0f).getBrightness(), 0.8f, 0.01f);
        EXPECT_NEAR (SpectrumColours::shown (trace, 2.0f).getHue(), 0.3f, 0.01f);
        // 0.7 x 2 = 1.4 is clamped to full brightness.
        EXPECT_NEAR (SpectrumColours::shown (juce::Colour::fromHSV (0.3f, 0.8f, 0.7f, 1.0f), 2.0f).getBrightness(), 1.0f, 0.01f);
        // The expected alpha starts from the stored 8-bit alpha rather than from 0.5, so the
        // rounding done when the trace colour was built does not count as an error.
        EXPECT_EQ (SpectrumColours::line (trace, 1.5f).getAlpha(), juce::roundToInt (trace.getAlpha() * 1.5f));
        EXPECT_EQ (SpectrumColours::line (trace, 0.5f).getAlpha(), juce::roundToInt (trace.getAlpha() * 0.5f));

        // The peak colour lies 45 % of the way toward white.
        const auto peak = SpectrumColours::peak (juce::Colour (0xff000000), 1.0f);
        // From black, 45 % of the way to white is 0.45 x 255 = 114.75 in each channel; equal red
        // and blue show that no tint is added.
        EXPECT_NEAR (peak.getRed(), 115, 1);
        EXPECT_EQ (peak.getRed(), peak.getBlue());
    }

    // An opaque black canvas the overlays are drawn on.
    struct Canvas
    {
        juce::Image image { juce::Image::ARGB, 800, 500, true };
        // Must be declared after the image: members are initialised in order of declaration, and
        // the context draws into that image.
        juce::Graphics g { image };
        // Covers x 40 to 778 and y 24 to 474. The pixel positions in the tests below are derived
        // from these edges.
        const juce::Rectangle<float> plot { 40, 24, 738, 450 };
        FrequencyAxis axis;

        Canvas()
        {
            image.clear (image.getBounds(), juce::Colours::black);
            axis.minFrequency = 20.0f;
            axis.maxFrequency = 20000.0f;
            // Has to agree with the two limits above: 20000 / 20 = 1000, so the axis spans log2
            // (1000), about 9.97 octaves.
            axis.octaves = std::log2 (1000.0f);
        }

        // Cuts the fraction off, so the result is the column that contains the frequency's
        // position, not the nearest column boundary.
        int xOf (float hz) const { return (int) (plot.getX() + axis.frequencyToPosition (hz, plot.getWidth())); }
        bool isBlack (int x, int y) const { return image.getPixelAt (x, y) == juce::Colours::black; }

        // A 1-unit line at a fractional x may cover two columns: the brighter one.
        juce::Colour edgePixel (int x, int y) const
        {
            auto best = image.getPixelAt (x - 1, y);
            for (const auto cx : { x, x + 1 })
                if (const auto p = image.getPixelAt (cx, y); p.getBrightness() > best.getBrightness())
                    best = p;
            return best;
        }
    };

    TEST (SubsonicGlow, GrowsFromThePlotsLeftEdgeWithTheLevel)
    {
        Canvas c;
        drawSubsonicGlow (c.g, c.plot, 1.0f);
        // The second column inside the plot, where the glow is close to its full alpha of 0.45:
        // red is about 115 and green about 31 over black.
        const auto left = c.image.getPixelAt (41, 200);
        EXPECT_NEAR (left.getRed(), juce::roundToInt (255 * 0.45f), 6);
        EXPECT_NEAR (left.getGreen(), juce::roundToInt (0x44 * 0.45f), 4);
        EXPECT_TRUE (c.isBlack (40 + 134, 200)); // 18 % of 738 is 132.8 px
        // Column 39 and row 23 lie just outside the plot, so these two checks prove that the glow
        // is confined to it.
        EXPECT_TRUE (c.isBlack (39, 200));
        EXPECT_TRUE (c.isBlack (41, 23));

        Canvas half;
        drawSubsonicGlow (half.g, half.plot, 0.5f);
        EXPECT_LT (half.image.getPixelAt (41, 200).getRed(), left.getRed());
        // The level scales the width as well as the strength: at 0.5 the glow may reach 66.4 px,
        // so column 68 is already black.
        EXPECT_TRUE (half.isBlack (40 + 68, 200));

        // A tiny positive level has to be as invisible as zero, a negative level or NaN.
        for (const auto level : { 0.001f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
        {
            Canvas none;
            drawSubsonicGlow (none.g, none.plot, level);
            EXPECT_TRUE (none.isBlack (41, 200)) << level;
        }
    }

    TEST (BandHighlight, HoveredBandFillsItsStretchOfTheStrip)
    {
        Canvas c;
        // The strip lies above the plot, whose top is at y = 24. The highlight covers y = 10 but
        // neither y = 2 nor y = 20, and sideways it ends between the probes at 500 and 2500 Hz.
        drawHoveredBand (c.g, c.plot, c.axis, 600.0f, 2000.0f);
        const auto mid = c.xOf (1000.0f);
        EXPECT_FALSE (c.isBlack (mid, 10));
        EXPECT_TRUE (c.isBlack (mid, 2));
        EXPECT_TRUE (c.isBlack (mid, 20));
        EXPECT_TRUE (c.isBlack (c.xOf (500.0f), 10));
        EXPECT_TRUE (c.isBlack (c.xOf (2500.0f), 10));
    }

    // The parameter is true for a notch band and false for a pass band.
    class HeldBandTest : public ::testing::TestWithParam<bool> {};

    TEST_P (HeldBandTest, EdgesAreDashedForANotchAndSolidForAPassBand)
    {
        const auto notch = GetParam();
        Canvas c;
        drawHeldBand (c.g, c.plot, c.axis, 2000.0f, 6000.0f, notch);

        const auto x0 = (int) (c.plot.getX() + c.axis.frequencyToPosition (2000.0f, c.plot.getWidth()));
        const auto edgeColour = (notch ? SpectrumColours::notchBand : ThemePalette::accentBlueDeep);
        // Walks down the lower edge of the band, 448 rows, and sorts them by whether the channels
        // sum to more than 120, an average of 40. A dashed edge must give more than 100 rows of
        // both kinds, a solid one no dark row at all.
        int lit = 0, dark = 0;
        for (int y = 25; y < 473; ++y)
        {
            const auto p = c.edgePixel (x0, y);
            // Edges are drawn at alpha 153 over the band's own faint fill.
            (p.getRed() + p.getGreen() + p.getBlue() > 3 * 40 ? lit : dark)++;
        }
        if (notch)
        {
            EXPECT_GT (lit, 100);
            EXPECT_GT (dark, 100);
        }
        else
        {
            EXPECT_EQ (dark, 0);
        }

        const auto edge = c.edgePixel (x0, 26);
        if (notch)
        {
            // Anti-aliased over two columns: only its hue is certain.
            EXPECT_GT (edge.getRed(), edge.getBlue() + 30);
        }
        else
        {
            // 0.6 is the edge's alpha, 153 / 255. The wide tolerance leaves room for the fill
            // underneath and for a line shared between two columns.
            EXPECT_NEAR (edge.getRed(), juce::roundToInt (edgeColour.getRed() * 0.6f), 20);
            EXPECT_NEAR (edge.getBlue(), juce::roundToInt (edgeColour.getBlue() * 0.6f), 20);
        }

        // The fill fades from the top to nothing at the bottom and stays inside the band.
        const auto inside = c.xOf (3500.0f);
        EXPECT_GT (c.image.getPixelAt (inside, 25).getBrightness(), c.image.getPixelAt (inside, 470).getBrightness());
        // Row 473 is the last one inside the plot, where the fade must have run out completely.
        EXPECT_TRUE (c.isBlack (inside, 473));
        EXPECT_TRUE (c.isBlack (c.xOf (1500.0f), 100));
        EXPECT_TRUE (c.isBlack (c.xOf (8000.0f), 100));
    }

    INSTANTIATE_TEST_SUITE_P (NotchAndPass, HeldBandTest, ::testing::Bool());

    TEST (BandHighlight, EdgesAtTheBorderOfTheDisplayedRangeAreNotDrawn)
    {
        for (const auto notch : { false, true })
        {
            Canvas c;
            // The upper edge falls exactly on the axis maximum and is left out, while the edge at
            // 12 kHz lies inside the range and must still be drawn.
            drawHeldBand (c.g, c.plot, c.axis, 12000.0f, 20000.0f, notch);
            const auto right = (int) c.plot.getRight();
            EXPECT_LT (c.image.getPixelAt (right, 30).getBrightness(), 0.1f);
            EXPECT_GT (c.edgePixel (c.xOf (12000.0f), 26).getBrightness(), 0.2f);

            // A band wholly outside the range draws nothing.
            Canvas outside;
            // Both bands only touch the range, one at its upper end and one at its lower end,
            // which has to count as outside.
            drawHeldBand (outside.g, outside.plot, outside.axis, 20000.0f, 30000.0f, notch);
            drawHoveredBand (outside.g, outside.plot, outside.axis, 5.0f, 20.0f);
            for (int x = 0; x < 800; x += 7)
                for (int y = 0; y < 500; y += 7)
                    ASSERT_TRUE (outside.isBlack (x, y)) << x << "," << y;
        }
    }
}

namespace
{
    // A plot and cursor position with the box expected for them; widest is the width of the widest
    // text and textWidth the width the box reserves for text.
    struct BoxCase
    {
        const char* name;
        juce::Rectangle<float> plot;
        juce::Point<float> cursor;
        int widest;
        juce::Rectangle<float> expected;
        int textWidth;
    };

    class ReadoutBoxTest : public ::testing::TestWithParam<BoxCase> {};

    TEST_P (ReadoutBoxTest, StaysInsideThePlotBesideTheCursor)
    {
        const auto& c = GetParam();
        CursorReadout readout;
        readout.plot = c.plot;
        readout.position = c.cursor;
        const auto box = readoutBoxFor (readout, c.widest, 17);
        EXPECT_EQ (box.bounds, c.expected) << c.name;
        EXPECT_EQ (box.textWidth, c.textWidth) << c.name;
    }

    // Font height 17: the box is 3 x 17 + 26 = 77 high and at least 146 wide.
    INSTANTIATE_TEST_SUITE_P (
        Cases, ReadoutBoxTest,
        ::testing::Values (BoxCase { "right of and above the cursor", { 40, 24, 738, 450 }, { 300, 300 }, 80, { 312, 215, 146, 77 }, 126 },
                           BoxCase { "flips left near the right edge", { 40, 24, 738, 450 }, { 700, 300 }, 80, { 542, 215, 146, 77 }, 126 },
                           BoxCase { "stays inside near the top", { 40, 24, 738, 450 }, { 300, 30 }, 80, { 312, 24, 146, 77 }, 126 },
                           BoxCase { "wide text widens the box", { 40, 24, 738, 450 }, { 300, 300 }, 150, { 312, 215, 170, 77 }, 150 },
                           BoxCase { "left and top win in a small plot", { 40, 24, 100, 50 }, { 60, 40 }, 80, { 40, 24, 146, 77 }, 126 }));

    TEST (CursorReadoutDrawing, DrawsNothingButTheCrosshairWithoutTheTooltip)
    {
        const juce::Rectangle<float> plot (40, 24, 738, 450);
        // An 8192-point FFT has 8192 / 2 + 1 = 4097 bins. The read-out keeps only a pointer to
        // this vector, so it must outlive the drawing.
        const std::vector<float> spectrum (4097, -20.0f);
        CursorReadout readout;
        readout.plot = plot;
        readout.axis.minDb = -90.0f;
        readout.axis.maxDb = 3.0f;
        readout.fftSize = 8192;
        readout.numBins = 4097;
        readout.sampleRate = 48000.0;
        readout.primarySpectrum = &spectrum;
        readout.secondarySpectrum = &spectrum;
        readout.midColour = juce::Colours::lime;
        readout.sideColour = juce::Colours::yellow;
        readout.position = { 300.4f, 200.7f };
        readout.frequency = 440.0f;
        readout.levelDb = -40.0f;

        for (const auto tooltip : { false, true })
        {
            readout.showTooltip = tooltip;
            juce::Image image (juce::Image::ARGB, 800, 500, true);
            image.clear (image.getBounds(), juce::Colours::black);
            {
                juce::Graphics g (image);
                drawCursorReadout (g, readout);
            }

            // The crosshair lies on column 300 and row 200, the cursor position with its fraction
            // cut off. The neighbours 301 and 201 stay black, so each line is one crisp pixel
            // wide, with or without the tooltip.
            EXPECT_NE (image.getPixelAt (300, 400), juce::Colours::black);
            EXPECT_NE (image.getPixelAt (600, 200), juce::Colours::black);
            EXPECT_EQ (image.getPixelAt (301, 400), juce::Colours::black);
            EXPECT_EQ (image.getPixelAt (600, 201), juce::Colours::black);

            // The level marker of -20 dB and the box.
            const auto markerY = juce::roundToInt (24.0f + (1.0f - 70.0f / 93.0f) * 450.0f);
            EXPECT_EQ (image.getPixelAt (303, markerY) != juce::Colours::black, tooltip);
            EXPECT_EQ (image.getPixelAt (400, 150) != juce::Colours::black, tooltip);
        }
    }

    TEST (PianoKeyHighlight, MarksTheKeyUnderTheFrequency)
    {
        FrequencyAxis axis;
        axis.minFrequency = 20.0f;
        axis.maxFrequency = 20000.0f;
        axis.octaves = std::log2 (1000.0f);
        const juce::Rectangle<float> strip (40, 458, 738, 16);
        const auto xOf = [&] (float hz) { return strip.getX() + axis.frequencyToPosition (hz, strip.getWidth()); };

        struct Row
        {
            float hz;
            bool black;
        };
        // 440 Hz is the white key A4 and 466.16 Hz the black key A sharp above it.
        for (const auto& r : { Row { 440.0f, false }, Row { 466.16f, true } })
        {
            juce::Image image (juce::Image::ARGB, 800, 500, true);
            image.clear (image.getBounds(), juce::Colours::black);
            {
                juce::Graphics g (image);
                drawPianoKeyHighlight (g, strip, axis, r.hz, juce::Colours::white);
            }

            const auto x = juce::roundToInt (xOf (r.hz));
            EXPECT_EQ (image.getPixelAt (x, 459), juce::Colours::white) << r.hz;
            EXPECT_EQ (image.getPixelAt (x, 473), juce::Colours::white) << r.hz;
            EXPECT_EQ (image.getPixelAt (x, 457), juce::Colours::black) << r.hz;
            // The key's fill at alpha 0.55: full height for a white key, 0.62 of it for a black one.
            const auto fillX = x + 1;
            EXPECT_NEAR (image.getPixelAt (fillX, 460).getRed(), 140, 3) << r.hz;
            EXPECT_EQ (image.getPixelAt (fillX, 472).getRed() > 100, ! r.black) << r.hz;
        }

        for (const auto hz : { 10.0f, 30000.0f, std::numeric_limits<float>::quiet_NaN() })
        {
            juce::Image image (juce::Image::ARGB, 800, 500, true);
            image.clear (image.getBounds(), juce::Colours::black);
            {
                juce::Graphics g (image);
                drawPianoKeyHighlight (g, strip, axis, hz, juce::Colours::white);
                // An empty strip must draw nothing even for a valid frequency.
                drawPianoKeyHighlight (g, {}, axis, 440.0f, juce::Colours::white);
            }
            // A semitone is about 6.2 px wide here, so a fill of that width cannot slip between
            // samples 3 px apart.
            for (int x = 0; x < 800; x += 3)
                ASSERT_EQ (image.getPixelAt (x, 466), juce::Colours::black) << hz;
        }
    }
}
