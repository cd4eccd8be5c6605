/*
 * Feeds synthetic stereo blocks to a metering panel and checks the layout, trace image, polar
 * bins, correlation readings and painted pixels that result. Most tests share a fixture that
 * pushes a block and then calls the timer callback by hand, so time advances by a known number of
 * samples and no message loop is needed. State builds up in the panel from tick to tick, so the
 * order and number of feeds decide the expected values. The tests of static functions need no
 * panel and go through tables of edge cases.
 */
#include "panels/Goniometer.h"
#include "panels/StereoMeteringPanel.h"
#include "support/PanelTestAccess.h"
#include "support/ScopedPalette.h"
#include "support/Signals.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Access = TestAccess<StereoMeteringPanel>;

    // GoogleTest builds a new fixture for each test, so readings, bins and phase start afresh;
    // within one test they carry over from feed to feed.
    struct StereoPanelFixture : ::testing::Test
    {
        StereoPanelFixture()
        {
            panel.setBounds (0, 0, 180, 600);
            // Needed for nearly every test here: a hidden panel takes in samples but does not
            // analyse them.
            panel.setVisible (true);
        }

        /** One tick with a block of left/right pairs produced by f (sample index). */
        template <typename F>
        void feed (int samples, F f)
        {
            juce::AudioBuffer<float> block (2, samples);
            for (int i = 0; i < samples; ++i)
            {
                const auto [l, r] = f (i);
                block.setSample (0, i, l);
                block.setSample (1, i, r);
            }
            // The push has to come first, because a tick that finds no new samples leaves the
            // display as it was.
            panel.pushSamples (block);
            panel.timerCallback();
        }

        void feedConstant (float l, float r, int samples = 768)
        {
            feed (samples, [=] (int) { return std::pair<float, float> (l, r); });
        }

        // The phase is a member that grows by 768 per tick, so the sine runs on without a jump
        // across blocks and across calls. A rightSign of -1 inverts the right channel, for a
        // correlation of -1.
        void feedSine (int ticks, float rightSign = 1.0f)
        {
            for (int t = 0; t < ticks; ++t, phase += 768)
                feed (768, [&] (int i) {
                    const auto v = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) (phase + i) / 44100.0));
                    return std::pair<float, float> (v, rightSign * v);
                });
        }

        /** Pixels of the trace image that differ from its background. */
        juce::Rectangle<int> traceExtent() const
        {
            // Compares with the background of the current theme. After a theme change, an image
            // still filled with the old background would therefore count as trace over its whole
            // area.
            const auto& image = Access::image (panel);
            juce::Rectangle<int> extent;
            bool any = false;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (! UiTest::closeTo (image.getPixelAt (x, y), ThemePalette::background, 8))
                    {
                        const juce::Rectangle<int> p (x, y, 1, 1);
                        extent = any ? extent.getUnion (p) : p;
                        any = true;
                    }
            return extent;
        }

        // Declared before the panel, so it is constructed first and destroyed last, and encloses
        // the panel's whole life.
        ScopedPalette palette;
        StereoMeteringPanel panel;
        long long phase = 0;
    };

    // The three sections stack without gaps: 180 + 62 + 358 = 600. The plot leaves 20 pixels at
    // the top and is centred, (180 - 160) / 2 = 10 from the left.
    TEST_F (StereoPanelFixture, LayoutAt180By600)
    {
        EXPECT_EQ (Access::goniometer (panel), juce::Rectangle<int> (0, 0, 180, 180));
        EXPECT_EQ (Access::plot (panel), juce::Rectangle<int> (10, 20, 160, 160));
        EXPECT_EQ (Access::correlationArea (panel), juce::Rectangle<int> (0, 180, 180, 62));
        EXPECT_EQ (Access::octaveArea (panel), juce::Rectangle<int> (0, 242, 180, 358));
        EXPECT_EQ (Access::image (panel).getWidth(), 160);
    }

    // In a low panel the goniometer and the octave section give way while the correlation section
    // keeps its 62 pixels: 60 + 62 + 78 = 200. The plot side falls to 60 - 20 = 40, centred at x =
    // 70.
    TEST_F (StereoPanelFixture, LayoutAt180By200)
    {
        panel.setSize (180, 200);
        EXPECT_EQ (Access::goniometer (panel), juce::Rectangle<int> (0, 0, 180, 60));
        EXPECT_EQ (Access::plot (panel), juce::Rectangle<int> (70, 20, 40, 40));
        EXPECT_EQ (Access::correlationArea (panel), juce::Rectangle<int> (0, 60, 180, 62));
        EXPECT_EQ (Access::octaveArea (panel), juce::Rectangle<int> (0, 122, 180, 78));
    }

    TEST_F (StereoPanelFixture, TraceImageIsAtPhysicalResolutionAndSurvivesAResize)
    {
        feedConstant (0.5f, 0.5f);
        panel.setTransform (juce::AffineTransform::scale (2.0f));
        // One more pixel of height is enough to trigger a new layout, while the plot stays 160
        // wide. The image then has to be 160 * 2 = 320 pixels.
        panel.setSize (180, 601); // same plot side, new scale
        EXPECT_EQ (Access::image (panel).getWidth(), 320);
        EXPECT_NEAR (Access::imageScale (panel), 2.0f, 1e-6f);
        EXPECT_FALSE (traceExtent().isEmpty()); // the old trace, stretched
    }

    struct PolarCase
    {
        const char* name;
        float left, right;
        // Runs from 0 to 120 with mono in the middle at 60; -1 means that the sample belongs to no
        // bin. One channel alone lies 30 bins to its side. Inverting both channels keeps a mono
        // sample in its bin but moves an anti-phase one from 120 to 0.
        int bin;
    };

    TEST (Goniometer, PolarBinOfOneSample)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const PolarCase cases[] = {
            { "mono", 0.5f, 0.5f, 60 },       { "mono negative", -0.5f, -0.5f, 60 }, { "left only", 0.5f, 0.0f, 90 },
            { "right only", 0.0f, 0.5f, 30 }, { "anti-phase", 0.5f, -0.5f, 120 },    { "anti-phase flipped", -0.5f, 0.5f, 0 },
            { "zero", 0.0f, 0.0f, -1 },       { "NaN", nan, 0.5f, -1 },
            { "infinite", std::numeric_limits<float>::infinity(), 0.0f, -1 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (Goniometer::polarBinOf (c.left, c.right), c.bin) << c.name;
    }

    TEST (Goniometer, StoredModes)
    {
        EXPECT_EQ (Goniometer::modeFromInt (0), GoniometerMode::Lissajous);
        EXPECT_EQ (Goniometer::modeFromInt (1), GoniometerMode::Polar);
        // Values that match no mode, above or below the range, fall back to Lissajous.
        EXPECT_EQ (Goniometer::modeFromInt (5), GoniometerMode::Lissajous);
        EXPECT_EQ (Goniometer::modeFromInt (-1), GoniometerMode::Lissajous);
    }

    TEST (Goniometer, LissajousPixelPutsLeftOnlyUpperRight)
    {
        const auto left = Goniometer::lissajousPixel (0.5f, 0.0f, 100, 100);
        ASSERT_TRUE (left.has_value());
        // The centre is at 50 and y grows downward, so a y below 50 is the upper half.
        EXPECT_GT (left->x, 50);
        EXPECT_LT (left->y, 50);
        const auto right = Goniometer::lissajousPixel (0.0f, 0.5f, 100, 100);
        EXPECT_LT (right->x, 50);
        EXPECT_LT (right->y, 50);
        const auto mono = Goniometer::lissajousPixel (0.5f, 0.5f, 100, 100);
        EXPECT_EQ (mono->x, 50);
        EXPECT_FALSE (Goniometer::lissajousPixel (std::numeric_limits<float>::quiet_NaN(), 0.0f, 100, 100).has_value());
        // Finite, but far too large for a pixel coordinate, so it has to be rejected as NaN is.
        EXPECT_FALSE (Goniometer::lissajousPixel (1.0e30f, 0.0f, 100, 100).has_value());
    }

    TEST_F (StereoPanelFixture, PolarHistogramPeaksWhereTheSignalLies)
    {
        panel.setGoniometerMode (GoniometerMode::Polar);
        const struct { float l, r; int bin; } cases[] = { { 0.5f, 0.5f, 60 }, { 0.5f, 0.0f, 90 }, { 0.0f, 0.5f, 30 }, { 0.5f, -0.5f, 120 } };
        for (const auto& c : cases)
        {
            // The bins are not cleared between cases, so the old peak must fade as the new one
            // grows. 60 ticks are 46080 samples, about 1.04 s at 44.1 kHz; with a time constant of
            // 0.12 s a remainder of about 0.0002 is left, inside the tolerance.
            for (int t = 0; t < 60; ++t)
                feedConstant (c.l, c.r);
            const auto& bins = panel.getPolarBins();
            EXPECT_NEAR (bins[(size_t) c.bin], 1.0f, 1e-3f) << c.bin;
            EXPECT_EQ (std::max_element (bins.begin(), bins.end()) - bins.begin(), c.bin);
        }
    }

    TEST_F (StereoPanelFixture, PolarSkipsSamplesWithoutEnergy)
    {
        panel.setGoniometerMode (GoniometerMode::Polar);
        // Mostly silence, a few mono samples: the silent ones add nothing anywhere.
        feed (1024, [] (int i) { return std::pair<float, float> (i % 64 == 0 ? 0.5f : 0.0f, i % 64 == 0 ? 0.5f : 0.0f); });
        const auto& bins = panel.getPolarBins();
        // One smoothing step over the whole block: 1024 / 44100 / 0.12 is about 0.19, which gives
        // about 0.18. Only 16 of the 1024 samples carry signal, yet bin 60 gets the full step,
        // because the silent ones do not dilute its share.
        const auto expected = 1.0f - std::exp (-1024.0f / 44100.0f / 0.12f);
        EXPECT_NEAR (bins[60], expected, 1e-4f);
        for (size_t i = 0; i < bins.size(); ++i)
        {
            if (i != 60)
            {
                // Exact equality holds because nothing was ever added to these bins.
                EXPECT_EQ (bins[i], 0.0f) << i;
            }
        }
    }

    TEST_F (StereoPanelFixture, LeftOnlyDrawsToTheUpperRight)
    {
        feedConstant (0.5f, 0.0f, Goniometer::samplesPerUpdate + 100); // every dot of this tick is left-only
        const auto extent = traceExtent();
        const auto size = Access::image (panel).getWidth();
        ASSERT_FALSE (extent.isEmpty());
        // Holds the whole extent, not just one dot: its left edge is right of the centre and its
        // bottom edge above it.
        EXPECT_GT (extent.getX(), size / 2);
        EXPECT_LT (extent.getBottom(), size / 2);
    }

    TEST_F (StereoPanelFixture, ModeSwitchClearsTheDisplayAndTheSameModeChangesNothing)
    {
        feedConstant (0.5f, 0.5f);
        ASSERT_FALSE (traceExtent().isEmpty());
        // Setting the current mode again must not count as a switch, or the trace would be lost
        // here.
        panel.setGoniometerMode (GoniometerMode::Lissajous);
        EXPECT_FALSE (traceExtent().isEmpty());

        panel.setGoniometerMode (GoniometerMode::Polar);
        EXPECT_TRUE (traceExtent().isEmpty());
        feedConstant (0.5f, 0.5f);
        ASSERT_GT (panel.getPolarBins()[60], 0.0f);
        panel.setGoniometerMode (GoniometerMode::Polar);
        EXPECT_GT (panel.getPolarBins()[60], 0.0f);
        // A real switch empties the polar bins too, so returning to polar later does not show an
        // old shape.
        panel.setGoniometerMode (GoniometerMode::Lissajous);
        for (auto b : panel.getPolarBins())
            EXPECT_EQ (b, 0.0f);
    }

    TEST_F (StereoPanelFixture, NothingIsAnalysedWhileHidden)
    {
        panel.setVisible (false);
        feedSine (20);
        EXPECT_EQ (panel.getCorrelation(), 0.0f);
        EXPECT_EQ (panel.getOctaveCorrelation()[5], 0.0f);
        EXPECT_TRUE (traceExtent().isEmpty());

        panel.setVisible (true); // the rings kept filling: the values catch up
        feedSine (1);
        // The tone has a correlation of 1, and a single tick moves the reading from 0 by 0.15 of
        // the distance. More would mean that the hidden ticks had been analysed after all.
        EXPECT_NEAR (panel.getCorrelation(), 0.15f, 1e-3f);
    }

    TEST_F (StereoPanelFixture, ThemeChangeClearsTheTraceAtTheNextTickWithSamples)
    {
        feedConstant (0.5f, 0.5f);
        ThemePalette::setTheme (ThemePalette::light);
        panel.timerCallback(); // no samples: nothing changes
        feedConstant (0.0f, 0.0f, 1);
        // Silence leaves one dot at the centre on the new background.
        const auto extent = traceExtent();
        const auto centre = Access::image (panel).getWidth() / 2;
        EXPECT_TRUE (extent.isEmpty() || extent.expanded (1).contains (juce::Point<int> (centre, centre)));
        // Fails if the old trace or the old background survived, since either would widen the
        // extent far beyond one dot.
        EXPECT_LE (extent.getWidth(), 3);
    }

    TEST_F (StereoPanelFixture, PaintShowsTheCorrelationValue)
    {
        feedSine (60, -1.0f);
        EXPECT_NEAR (panel.getCorrelation(), -1.0f, 1e-3f);
        const auto image = UiTest::paint (panel);
        // The red marker (a 1-px line centred on the bar's left edge) and the gradient beside it.
        const auto area = Access::correlationArea (panel);
        // The bar starts 4 pixels in, and 30 pixels down is inside its height. The line spans 3.5
        // to 4.5 and covers only half of this pixel, so red is tested by a margin and not as an
        // exact colour.
        const auto marker = image.getPixelAt (4, area.getY() + 30);
        EXPECT_GT (marker.getRed(), marker.getGreen() + 60) << marker.toDisplayString (true);
        // At -1 the fill runs from the middle, x = 90, to the left edge, so x = 150 must stay
        // empty.
        const auto rightHalf = image.getPixelAt (150, area.getY() + 30);
        EXPECT_TRUE (UiTest::closeTo (rightHalf, ThemePalette::background, 2)) << rightHalf.toDisplayString (true);
    }

    struct CorrelationTextCase
    {
        float value;
        const char* text;
    };

    TEST (StereoPanelText, CorrelationReadsTwoDecimalsAndNeverMinusZero)
    {
        const CorrelationTextCase cases[] = {
            { -0.004f, "0.00" },   { -0.0049f, "0.00" },
            { -0.005f, "0.00" },   { 0.005f, "0.00" }, // these floats lie just short of half a hundredth
            { -0.0f, "0.00" },     { 0.0f, "0.00" },    { 0.004f, "0.00" },   { 0.0051f, "0.01" },
            { -0.0051f, "-0.01" }, { -0.006f, "-0.01" }, { -0.12f, "-0.12" }, { 0.87f, "0.87" },
            { 1.0f, "1.00" },     { -1.0f, "-1.00" },   { -0.999f, "-1.00" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (StereoMeteringPanel::formatCorrelation (c.value), juce::String (c.text)) << c.value;
    }

    TEST_F (StereoPanelFixture, ADecayFromBelowZeroPaintsTheBarOfZero)
    {
        feedSine (60, -1.0f);
        // Silence flushes the rings, then the value decays toward zero from below.
        for (int t = 0; t < 200 && StereoMeteringPanel::formatCorrelation (panel.getCorrelation()) != "0.00"; ++t)
            feedConstant (0.0f, 0.0f);
        // Proves that the value is still negative and not exactly zero, without which the
        // comparison below would show nothing.
        ASSERT_LT (panel.getCorrelation(), 0.0f);
        ASSERT_GT (panel.getCorrelation(), -0.005f);

        // Never fed, so its correlation is exactly zero. It gets the same bounds so that both bars
        // fall on the same pixels.
        StereoMeteringPanel atZero;
        atZero.setBounds (panel.getBounds());
        const auto area = Access::correlationArea (panel);
        // Only the bar is compared, here 172 by 18 pixels at (4, 202), as the trace and the other
        // sections may differ between the two panels.
        const juce::Rectangle<int> bar (area.getX() + 4, area.getY() + 22, area.getWidth() - 8, area.getHeight() - 44);
        const auto decayed = UiTest::paint (panel).getClippedImage (bar);
        const auto zero = UiTest::paint (atZero).getClippedImage (bar);
        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                ASSERT_EQ (decayed.getPixelAt (x, y), zero.getPixelAt (x, y)) << x << ", " << y;
    }

    TEST_F (StereoPanelFixture, BadInputNeverSticksOrCrashes)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (auto mode : { GoniometerMode::Lissajous, GoniometerMode::Polar })
        {
            panel.setGoniometerMode (mode);
            // In every 15 samples 7 have a bad channel and 8 are good, so bad values are mixed in
            // with usable ones.
            feed (768, [=] (int i) { return std::pair<float, float> (i % 3 == 0 ? nan : 0.5f, i % 5 == 0 ? inf : 0.5f); });
            // Finite input whose square, 1e60, is beyond the range of a float, so it can turn into
            // infinity inside the sums.
            feedConstant (1.0e30f, -1.0e30f);
            EXPECT_TRUE (std::isfinite (panel.getCorrelation()));
            for (auto b : panel.getPolarBins())
                EXPECT_TRUE (std::isfinite (b));
            UiTest::paint (panel);
        }

        // Good audio afterwards brings the meters back.
        feedSine (80);
        EXPECT_NEAR (panel.getCorrelation(), 1.0f, 1e-3f);
        EXPECT_NEAR (panel.getOctaveCorrelation()[5], 1.0f, 1e-3f);
    }

    TEST_F (StereoPanelFixture, SampleRatesAtBothEndsOfTheGate)
    {
        for (double rate : { 1000.0, 768000.0 })
        {
            panel.setSampleRate (rate);
            // The tone is fixed per sample, not in hertz: it stands for about 22.6 Hz at the low
            // rate and about 17.4 kHz at the high one.
            feedSine (10);
            EXPECT_DOUBLE_EQ (panel.getSampleRate(), rate);
            for (auto v : panel.getOctaveCorrelation())
                EXPECT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);
        }
    }

    TEST_F (StereoPanelFixture, NarrowestAndFlatPanels)
    {
        // Includes sizes with no area and heights below the 62 pixels of the correlation section,
        // where the plot must still keep one pixel and the octave section must not go negative.
        for (const auto size : { juce::Point<int> (1, 1), juce::Point<int> (180, 0), juce::Point<int> (0, 600),
                                 juce::Point<int> (40, 100), juce::Point<int> (3000, 60) })
        {
            panel.setSize (size.x, size.y);
            feedSine (2);
            EXPECT_GE (Access::plot (panel).getWidth(), 1);
            EXPECT_GE (Access::octaveArea (panel).getHeight(), 0);
            if (size.x > 0 && size.y > 0)
                UiTest::paint (panel);
        }
    }
}
