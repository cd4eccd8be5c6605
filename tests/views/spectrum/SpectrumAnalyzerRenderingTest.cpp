#include "support/ScopedPalette.h"
#include "support/SpectrumAnalyzerFixture.h"
#include "support/UiTestHelpers.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    // The default transform at 48 kHz has 5.86 Hz bins: bin 12 (70.3 Hz) sits on a bin centre, where
    // the logarithmic axis spreads the peak over tens of pixels.
    constexpr float toneBin = 12.0f;

    struct RenderFixture : SpectrumAnalyzerFixture
    {
        explicit RenderFixture (int width = 800, int height = 500) : SpectrumAnalyzerFixture (48000.0, width, height) {}

        float toneHz() const { return toneBin * (float) view.getSampleRate() / (float) view.getFftSize(); }

        void feedTone (float amplitude = 0.5f)
        {
            feed (toneHz(), amplitude, 5 * view.getFftSize(), 2048);
        }

        // The reference is analysed only on ticks that bring live samples too.
        void feedReferenceTone (float amplitude)
        {
            for (int done = 0; done < 5 * view.getFftSize(); done += 2048)
            {
                push (makeSine (toneHz(), amplitude, 2048, referencePhase), true);
                push (makeSine (toneHz(), 0.0f, 2048, livePhase), false);
                tick();
            }
        }

        juce::Image paint() { return UiTest::paint (view); }

        float xOf (float hz) const
        {
            return Access::plotArea (view).getX() + Access::axis (view).frequencyToPosition (hz, Access::plotArea (view).getWidth());
        }

        float yOf (float db) const
        {
            const auto& axis = Access::axis (view);
            const auto plot = Access::plotArea (view);
            return plot.getY() + (1.0f - (db - axis.minDb) / (axis.maxDb - axis.minDb)) * plot.getHeight();
        }

        // The topmost pixel of a column whose colour is near the given one, or -1.
        static int topmostNear (const juce::Image& image, int x, juce::Colour colour, int tolerance, int fromY, int toY)
        {
            for (int y = fromY; y < toY; ++y)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    return y;
            return -1;
        }

        static int distance (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    };

    TEST (SpectrumAnalyzerRendering, ToneShowsItsPeakAtItsFrequencyAndLevel)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.feedTone();

        const auto level = Access::primarySpectrum (f.view)[(size_t) toneBin];
        ASSERT_NEAR (level, -6.02f, 0.2f);

        const auto image = f.paint();
        const auto plot = Access::plotArea (f.view).toNearestInt();
        const auto green = f.view.getMidColour();

        // The highest green pixel of the whole plot lies on the tone's column and level.
        int bestX = -1, bestY = std::numeric_limits<int>::max();
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            if (const auto y = RenderFixture::topmostNear (image, x, green, 60, plot.getY(), plot.getBottom()); y >= 0 && y < bestY)
            {
                bestY = y;
                bestX = x;
            }

        EXPECT_NEAR ((float) bestX, f.xOf (f.toneHz()), 3.0f);
        EXPECT_NEAR ((float) bestY, f.yOf (level), 3.0f);

        // Far from the tone the primary curve lies at the floor, at the plot's bottom.
        EXPECT_EQ (RenderFixture::topmostNear (image, (int) f.xOf (8000.0f), green, 60, plot.getY(), plot.getBottom() - 3), -1);
    }

    TEST (SpectrumAnalyzerRendering, ReferenceCurveIsDrawnInItsOwnColour)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setGhostVisible (true);
        f.feedReferenceTone (0.5f); // the live input is silent

        const auto level = Access::ghost (f.view).primarySpectrum[(size_t) toneBin];
        ASSERT_NEAR (level, -6.02f, 0.2f);

        const auto image = f.paint();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));
        const auto y = juce::roundToInt (f.yOf (level));

        // Against the same view with the reference hidden, the pixels at the reference peak move
        // toward the reference colour (line at alpha 0.35 over a fill at 0.08).
        f.view.setGhostVisible (false);
        const auto hidden = f.paint();
        const auto ref = f.view.getRefMidColour();
        int shift = 0;
        for (int dy = -2; dy <= 2; ++dy)
            shift = std::max (shift, RenderFixture::distance (hidden.getPixelAt (x, y + dy), ref)
                                         - RenderFixture::distance (image.getPixelAt (x, y + dy), ref));
        EXPECT_GT (shift, 60);
        // Below the curve only the faint fill.
        const auto below = y + 40;
        const auto fillShift = RenderFixture::distance (hidden.getPixelAt (x, below), ref) - RenderFixture::distance (image.getPixelAt (x, below), ref);
        EXPECT_GT (fillShift, 0);
        EXPECT_LT (fillShift, shift);
    }

    struct OrderCase
    {
        std::vector<int> order;
        bool primaryOnTop;
    };

    class DrawOrderTest : public ::testing::TestWithParam<OrderCase> {};

    TEST_P (DrawOrderTest, TheCurveDrawnLastIsOnTop)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setChannelMode (1); // left/right: identical channels give two identical curves
        f.view.setSideColour (juce::Colour (0xffff0000));
        f.view.setMidColour (juce::Colour (0xff0000ff));
        Access::curveDrawOrder (f.view).order = GetParam().order;
        f.feedTone();

        const auto image = f.paint();
        const auto plot = Access::plotArea (f.view).toNearestInt();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));

        int blue = 0, red = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = plot.getY(); y < plot.getBottom(); ++y)
            {
                const auto p = image.getPixelAt (x + dx, y);
                blue += p.getBlue() > 200 && p.getRed() < 60 ? 1 : 0;
                red += p.getRed() > 200 && p.getBlue() < 60 ? 1 : 0;
            }

        if (GetParam().primaryOnTop)
        {
            EXPECT_GT (blue, 0);
            EXPECT_EQ (red, 0);
        }
        else
        {
            EXPECT_GT (red, 0);
            EXPECT_EQ (blue, 0);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Orders, DrawOrderTest,
                              ::testing::Values (OrderCase { { 1, 2, 0, 3, 4 }, false }, OrderCase { { 2, 1, 0, 3, 4 }, true },
                                                 OrderCase { { 0, 3, 4, 2, 1 }, true }));

    struct FillCase
    {
        int fillMode;
        bool filled;
    };

    class FillTest : public ::testing::TestWithParam<FillCase> {};

    TEST_P (FillTest, TheAreaBelowTheCurveIsTintedOnlyWhenFillIsOn)
    {
        ScopedPalette palette;
        RenderFixture lineOnly, filled;
        for (auto* f : { &lineOnly, &filled })
        {
            f->view.setMidColour (juce::Colour (0xff00ff00));
            f->feedTone();
        }
        filled.view.setFillMode (GetParam().fillMode);

        const auto a = lineOnly.paint();
        const auto b = filled.paint();
        const auto x = juce::roundToInt (filled.xOf (filled.toneHz()));
        const auto top = juce::roundToInt (filled.yOf (-6.02f));
        const auto bottom = (int) Access::plotArea (filled.view).getBottom();

        const auto upper = top + 20, lower = bottom - 20;
        if (! GetParam().filled)
        {
            EXPECT_EQ (a.getPixelAt (x, upper), b.getPixelAt (x, upper));
            EXPECT_EQ (a.getPixelAt (x, lower), b.getPixelAt (x, lower));
            return;
        }

        EXPECT_GT (b.getPixelAt (x, upper).getGreen(), a.getPixelAt (x, upper).getGreen() + 20);
        EXPECT_GT (b.getPixelAt (x, lower).getGreen(), a.getPixelAt (x, lower).getGreen());
        // Above the curve nothing changes.
        EXPECT_EQ (a.getPixelAt (x, top - 30), b.getPixelAt (x, top - 30));

        if (GetParam().fillMode == 1)
        {
            // The gradient spans the plot height: brighter near the top than near the bottom.
            EXPECT_GT (b.getPixelAt (x, upper).getGreen() - a.getPixelAt (x, upper).getGreen(),
                       b.getPixelAt (x, lower).getGreen() - a.getPixelAt (x, lower).getGreen() + 20);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Modes, FillTest,
                              ::testing::Values (FillCase { 0, false }, FillCase { 1, true }, FillCase { 2, true }, FillCase { 5, false }));

    TEST (SpectrumAnalyzerRendering, BrightnessZeroDrawsNoCurve)
    {
        ScopedPalette palette;
        RenderFixture dark, none;
        dark.view.setFillMode (2);
        dark.view.setBrightness (0.0f);
        dark.view.setInfinitePeakHold (true);
        dark.feedTone();
        none.view.setPrimaryVisible (false);
        none.view.setSecondaryVisible (false);
        none.feedTone();
        EXPECT_TRUE (dark.paint().getPixelAt (juce::roundToInt (dark.xOf (dark.toneHz())), juce::roundToInt (dark.yOf (-6.0f)))
                     == none.paint().getPixelAt (juce::roundToInt (none.xOf (none.toneHz())), juce::roundToInt (none.yOf (-6.0f))));
    }

    TEST (SpectrumAnalyzerRendering, PeakHoldKeepsTheLoudestLevelAfterTheToneDrops)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setInfinitePeakHold (true);
        f.view.setMidColour (juce::Colour (0xff0000ff));
        f.feedTone (0.5f);
        f.feedTone (0.05f);

        const auto image = f.paint();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));
        const auto peakY = juce::roundToInt (f.yOf (-6.02f));
        const auto liveY = juce::roundToInt (f.yOf (Access::primarySpectrum (f.view)[(size_t) toneBin]));
        ASSERT_GT (liveY, peakY + 20);

        // The held peak is the trace colour 45 % toward white, at alpha 0.8 over the background.
        const auto held = SpectrumColours::peak (juce::Colour (0xff0000ff), 1.0f);
        const auto background = image.getPixelAt (x, peakY - 40);
        const auto expected = background.interpolatedWith (held.withAlpha (1.0f), held.getFloatAlpha());
        int nearest = std::numeric_limits<int>::max();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                nearest = std::min (nearest, RenderFixture::distance (image.getPixelAt (x + dx, peakY + dy), expected));
        EXPECT_LE (nearest, RenderFixture::distance (background, expected) / 3);
    }

    TEST (SpectrumAnalyzerRendering, ContentBelowTwentyHertzGlowsAtThePlotsLeftEdge)
    {
        ScopedPalette palette;
        RenderFixture quiet, rumble;
        quiet.feed (1000.0, 0.5f, 5 * quiet.view.getFftSize(), 2048);
        rumble.feed (12.0, 0.5f, 5 * rumble.view.getFftSize(), 2048);
        ASSERT_GT (Access::subsonicLevel (rumble.view), 0.5f);
        ASSERT_LT (Access::subsonicLevel (quiet.view), 0.001f);

        const auto a = quiet.paint();
        const auto b = rumble.paint();
        const auto plot = Access::plotArea (rumble.view);
        const auto x = (int) plot.getX() + 2;
        const auto y = (int) plot.getY() + 40; // above every curve
        EXPECT_GT (b.getPixelAt (x, y).getRed(), a.getPixelAt (x, y).getRed() + 40);
        const auto beyond = (int) (plot.getX() + plot.getWidth() * 0.18f) + 3;
        EXPECT_EQ (b.getPixelAt (beyond, y), a.getPixelAt (beyond, y));
    }

    //==============================================================================
    // A display of scale 2, simulated by a component transform.
    TEST (SpectrumAnalyzerRendering, HighDpiOffDrawsTheCurvesAtTheComponentsOwnSize)
    {
        ScopedPalette palette;
        RenderFixture f (400, 300);
        f.view.setTransform (juce::AffineTransform::scale (2.0f));
        f.feedTone();

        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getWidth(), 800);
        EXPECT_EQ (Access::curveImage (f.view).getHeight(), 600);
        EXPECT_TRUE (Access::isCurveImageFullResolution (f.view));
        EXPECT_EQ (Access::backgroundImage (f.view).getWidth(), 800);

        f.view.setHighDpiRendering (false);
        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getWidth(), 400);
        EXPECT_EQ (Access::curveImage (f.view).getHeight(), 300);
        EXPECT_FALSE (Access::isCurveImageFullResolution (f.view));
        EXPECT_EQ (Access::backgroundImage (f.view).getWidth(), 800);
        EXPECT_EQ (Access::backgroundImage (f.view).getHeight(), 600);
    }

    TEST (SpectrumAnalyzerRendering, CurveImageIsRedrawnOnlyWhenDirty)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.feedTone();
        f.paint();
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));
        const auto* pixels = Access::curveImage (f.view).getPixelData();

        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getPixelData(), pixels);
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));

        f.view.setFillMode (2);
        EXPECT_TRUE (Access::isCurveImageDirty (f.view));
        f.paint();
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));
        EXPECT_EQ (Access::curveImage (f.view).getPixelData(), pixels); // same size: cleared and reused
    }

    //==============================================================================
    struct SizeCase
    {
        int width, height;
    };

    class BadSizeTest : public ::testing::TestWithParam<SizeCase> {};

    TEST_P (BadSizeTest, PaintsWithoutCrashingOrOverrunningTheImageBudget)
    {
        ScopedPalette palette;
        RenderFixture f (GetParam().width, GetParam().height);
        f.view.setFillMode (1);
        f.view.setInfinitePeakHold (true);
        f.view.setGhostVisible (true);
        f.feed (1000.0, 0.5f, 2 * f.view.getFftSize(), 4096);

        // A small canvas: the view still builds its caches for its whole size.
        juce::Image canvas (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (canvas);
        f.view.paint (g);

        const auto& curves = Access::curveImage (f.view);
        if (GetParam().width < 1 || GetParam().height < 1)
        {
            EXPECT_TRUE (curves.isNull());
            return;
        }
        ASSERT_TRUE (curves.isValid());
        EXPECT_LE ((double) curves.getWidth() * curves.getHeight(), 7680.0 * 4320.0 * 1.01);
        EXPECT_LE ((double) Access::backgroundImage (f.view).getWidth() * Access::backgroundImage (f.view).getHeight(), 7680.0 * 4320.0 * 1.01);
    }

    INSTANTIATE_TEST_SUITE_P (Sizes, BadSizeTest,
                              ::testing::Values (SizeCase { 0, 0 }, SizeCase { 0, 500 }, SizeCase { 10, 10 }, SizeCase { 61, 49 },
                                                 SizeCase { 10000, 600 }, SizeCase { 600, 10000 }, SizeCase { 10000, 10000 }));

    TEST (SpectrumAnalyzerRendering, NanSamplesDrawNothingOutsideTheComponent)
    {
        ScopedPalette palette;
        RenderFixture f (300, 200);
        f.view.setFillMode (1);
        f.view.setInfinitePeakHold (true);
        f.feedTone();
        f.feedConstant (std::numeric_limits<float>::quiet_NaN(), 3 * f.view.getFftSize());
        f.feedConstant (std::numeric_limits<float>::infinity(), f.view.getFftSize());

        // The view painted in the middle of a larger canvas, with no clip of its own bounds.
        const juce::Colour sentinel (0xff123456);
        juce::Image canvas (juce::Image::ARGB, 500, 400, true);
        canvas.clear (canvas.getBounds(), sentinel);
        {
            juce::Graphics g (canvas);
            g.setOrigin (100, 100);
            f.view.paint (g);
        }

        for (int y = 0; y < 400; ++y)
        {
            for (int x = 0; x < 500; ++x)
            {
                if (! juce::Rectangle<int> (100, 100, 300, 200).contains (x, y))
                {
                    ASSERT_EQ (canvas.getPixelAt (x, y), sentinel) << x << "," << y;
                }
            }
        }
    }
}
