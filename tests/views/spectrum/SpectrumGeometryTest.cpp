/*
 * Pins down the layout arithmetic of the spectrum view with plain numbers: plot and strip
 * rectangles, hit zones, the pixel size of the curve image and the wheel zoom of the level range.
 * The functions are called directly with sizes and scales, so no component or display is needed.
 * Table-driven suites cover the ordinary values together with the limits, such as zero sizes, NaN
 * and infinite wheel deltas.
 */
#include "views/spectrum/SpectrumGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct PlotCase
    {
        int width, height;
        bool piano;
        juce::Rectangle<float> expected;
    };

    class PlotAreaTest : public ::testing::TestWithParam<PlotCase> {};

    // The margins take 62 pixels of width and 50 of height, and the piano strip another 16: 800 x
    // 500 leaves 738 x 450, or 434 with the strip. At 61 x 60 both remainders would be negative,
    // -1 and -6, so they become 0 while the origin stays at (40, 24).
    TEST_P (PlotAreaTest, FollowsTheMarginsAndNeverGoesNegative)
    {
        const auto& c = GetParam();
        EXPECT_EQ (SpectrumGeometry::plotArea (c.width, c.height, c.piano), c.expected);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, PlotAreaTest,
                              ::testing::Values (PlotCase { 800, 500, false, { 40, 24, 738, 450 } },
                                                 PlotCase { 800, 500, true, { 40, 24, 738, 434 } },
                                                 PlotCase { 1100, 600, false, { 40, 24, 1038, 550 } },
                                                 PlotCase { 0, 0, false, { 40, 24, 0, 0 } },
                                                 PlotCase { 61, 60, true, { 40, 24, 0, 0 } },
                                                 PlotCase { 10000, 10000, false, { 40, 24, 9938, 9950 } }));

    // The strip is cut from the plot's lower end: 24 + 434 = 458, and 16 more reach 474, where the
    // plot ends without a piano. The labels therefore keep their place.
    TEST (SpectrumGeometry, PianoStripSitsBetweenThePlotAndTheLabels)
    {
        const auto plot = SpectrumGeometry::plotArea (800, 500, true);
        EXPECT_FLOAT_EQ (plot.getBottom(), 458.0f);
        EXPECT_FLOAT_EQ (plot.getBottom() + (float) SpectrumGeometry::pianoHeight, 474.0f);
    }

    TEST (SpectrumGeometry, FullscreenButtonSitsInTheTopRightCorner)
    {
        // The plot's right edge is 800 - 22 = 778, so the 24 pixel button ends at 774, 4 pixels
        // inside it, and starts 4 pixels below the plot's top at 24.
        EXPECT_EQ (SpectrumGeometry::fullscreenButtonBounds (800), juce::Rectangle<int> (750, 28, 24, 24));
    }

    // The band strip includes both of its edges (x 40 to 778, y 3 to 19), whereas the plot
    // excludes its right and bottom edges at 778 and 474.
    TEST (SpectrumGeometry, ZonesHaveTheirInclusiveAndExclusiveEdges)
    {
        const juce::Rectangle<float> plot (40, 24, 738, 450);
        struct Row
        {
            float x, y;
            bool strip, inPlot;
        };
        for (const auto& r : { Row { 40, 3, true, false }, Row { 778, 19, true, false }, Row { 778.5f, 10, false, false },
                               Row { 39.9f, 10, false, false }, Row { 100, 2.9f, false, false }, Row { 40, 24, false, true },
                               Row { 777.9f, 473.9f, false, true }, Row { 778, 100, false, false }, Row { 100, 474, false, false } })
        {
            EXPECT_EQ (SpectrumGeometry::isInBandStrip (plot, true, { r.x, r.y }), r.strip) << r.x << "," << r.y;
            // With the strip hidden, no position counts as inside it.
            EXPECT_FALSE (SpectrumGeometry::isInBandStrip (plot, false, { r.x, r.y }));
            EXPECT_EQ (SpectrumGeometry::isInPlot (plot, { r.x, r.y }), r.inPlot) << r.x << "," << r.y;
        }
        // Fractions are cut off, not rounded: 40.7 becomes 40 and 738.9 becomes 738.
        EXPECT_EQ (SpectrumGeometry::bandStripArea ({ 40.7f, 24, 738.9f, 450 }), juce::Rectangle<int> (40, 3, 738, 16));
    }

    // Inputs of curveImageLayout followed by the expected scale, resolution flag and image size in
    // pixels.
    struct ImageCase
    {
        bool highDpi;
        float physicalScale, fallback;
        int width, height;
        juce::Point<float> offset;
        float scale;
        bool full;
        int imageWidth, imageHeight;
    };

    class CurveImageLayoutTest : public ::testing::TestWithParam<ImageCase> {};

    // Sizes are scaled, shifted by the offset and rounded up: 801 * 1.5 + 0.25 = 1201.75 gives
    // 1202. With high DPI off the scale stops at 1, and the image counts as full resolution only
    // if the display needs no more. A physical scale of 0 selects the fallback, and an empty
    // component still gets a 1 x 1 image.
    TEST_P (CurveImageLayoutTest, ScaleSizeAndResolution)
    {
        const auto& c = GetParam();
        const auto layout = SpectrumGeometry::curveImageLayout (c.highDpi, c.physicalScale, c.fallback, c.width, c.height, c.offset);
        EXPECT_FLOAT_EQ (layout.scale, c.scale);
        EXPECT_EQ (layout.fullResolution, c.full);
        EXPECT_EQ (layout.width, c.imageWidth);
        EXPECT_EQ (layout.height, c.imageHeight);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, CurveImageLayoutTest,
        ::testing::Values (ImageCase { true, 2.0f, 1.0f, 800, 500, {}, 2.0f, true, 1600, 1000 },
                           // High-DPI off on a display of scale 2: the component's own size, stretched.
                           ImageCase { false, 2.0f, 1.0f, 800, 500, { 0.5f, 0.5f }, 1.0f, false, 800, 500 },
                           ImageCase { false, 1.0f, 1.0f, 800, 500, {}, 1.0f, true, 800, 500 },
                           ImageCase { true, 1.5f, 1.0f, 801, 501, { 0.25f, 0.5f }, 1.5f, true, 1202, 752 },
                           ImageCase { true, 0.0f, 2.0f, 100, 50, {}, 2.0f, true, 200, 100 },
                           ImageCase { false, 0.75f, 1.0f, 100, 50, {}, 0.75f, true, 75, 38 },
                           ImageCase { true, 1.0f, 1.0f, 0, 0, {}, 1.0f, true, 1, 1 }));

    // At scale 2, 10000 x 10000 would need 400 million pixels. The budget of 7680 x 4320 equals
    // 5760 squared, so the scale has to drop to 0.576 or less.
    TEST (SpectrumGeometry, HugeComponentsGetImagesWithinTheBudget)
    {
        for (const auto& [w, h] : { std::pair { 10000, 10000 }, std::pair { 10000, 600 }, std::pair { 600, 100000 } })
        {
            const auto layout = SpectrumGeometry::curveImageLayout (true, 2.0f, 1.0f, w, h, { 0.5f, 0.5f });
            EXPECT_TRUE (layout.fullResolution);
            // The extra pixel comes from the fractional offset, which can push the rounded-up size
            // one past the limit; the 1 percent below allows for the same thing in the area.
            EXPECT_LE (layout.width, SpectrumGeometry::maxImageSide + 1);
            EXPECT_LE (layout.height, SpectrumGeometry::maxImageSide + 1);
            EXPECT_LE ((double) layout.width * layout.height, 7680.0 * 4320.0 * 1.01);
            EXPECT_FLOAT_EQ (SpectrumGeometry::imageScale (2.0f, w, h), layout.scale);
        }
        EXPECT_FLOAT_EQ (SpectrumGeometry::imageScale (std::numeric_limits<float>::quiet_NaN(), 100, 100), 1.0f);
    }

    // expected is empty where the zoom must report that nothing changes.
    struct WheelCase
    {
        float minDb, maxDb, delta;
        bool reversed;
        std::optional<juce::Range<float>> expected;
    };

    class WheelZoomTest : public ::testing::TestWithParam<WheelCase> {};

    // The factor is 1 - 0.08 * delta: a delta of 1 turns -90..3 into -82.8..2.76, and reversed
    // flips the sign. The ends are then limited, so a factor of 4 gives -120..12 instead of
    // -360..12. Ranges already at a limit, negligible deltas and NaN give no result.
    TEST_P (WheelZoomTest, ScalesBothEndsAboutZero)
    {
        const auto& c = GetParam();
        const auto result = SpectrumGeometry::zoomLevelRange (c.minDb, c.maxDb, c.delta, c.reversed);
        // Must stop the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ (result.has_value(), c.expected.has_value());
        if (result)
        {
            EXPECT_NEAR (result->getStart(), c.expected->getStart(), 1.0e-4f);
            EXPECT_NEAR (result->getEnd(), c.expected->getEnd(), 1.0e-4f);
        }
    }

    constexpr auto inf = std::numeric_limits<float>::infinity();

    INSTANTIATE_TEST_SUITE_P (
        Cases, WheelZoomTest,
        ::testing::Values (WheelCase { -90, 3, 1, false, juce::Range<float> (-82.8f, 2.76f) },
                           WheelCase { -90, 3, -1, true, juce::Range<float> (-82.8f, 2.76f) },
                           WheelCase { -90, 3, -1, false, juce::Range<float> (-97.2f, 3.24f) },
                           WheelCase { -12, 0, 1, false, std::nullopt },
                           WheelCase { -20, -8, 1, false, std::nullopt },
                           // Factor limited to 0.1 and 4.
                           WheelCase { -90, 3, 20, false, juce::Range<float> (-12.0f, 0.3f) },
                           WheelCase { -90, 3, -50, false, juce::Range<float> (-120.0f, 12.0f) },
                           WheelCase { -90, 3, 1.0e30f, false, juce::Range<float> (-12.0f, 0.3f) },
                           WheelCase { -90, 3, inf, false, juce::Range<float> (-12.0f, 0.3f) },
                           WheelCase { -90, 3, -inf, false, juce::Range<float> (-120.0f, 12.0f) },
                           WheelCase { -90, 3, 0.000001f, false, std::nullopt },
                           WheelCase { -90, 3, std::numeric_limits<float>::quiet_NaN(), false, std::nullopt },
                           WheelCase { -120, 12, -1, false, std::nullopt }));
}
