#include "views/spectrum/SpectrumCurveRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    struct RasterFixture
    {
        explicit RasterFixture (juce::Image::PixelFormat format = juce::Image::ARGB,
                                juce::Rectangle<int> clip = { 0, 0, 120, 80 })
            : image (format, 120, 80, true)
        {
            if (format == juce::Image::RGB)
                image.clear (image.getBounds(), juce::Colours::black);
            raster.begin (image, clip, {});
        }

        juce::Path line (std::initializer_list<juce::Point<float>> points)
        {
            juce::Path p;
            auto first = true;
            for (const auto& pt : points)
            {
                if (first)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
                first = false;
            }
            return p;
        }

        int alphaAt (int x, int y) const { return image.getPixelAt (x, y).getAlpha(); }

        juce::Image image;
        SpectrumCurveRaster raster;
    };

    const juce::Colour red (0xffff0000);

    TEST (SpectrumCurveRaster, HairlineOnAPixelRowCoversThatRowOnly)
    {
        RasterFixture f;
        f.raster.stroke (f.line ({ { 10.0f, 10.5f }, { 90.0f, 10.5f } }), red, 1);
        f.raster.end();

        for (int x = 12; x < 88; ++x)
        {
            EXPECT_EQ (f.image.getPixelAt (x, 10), red) << x;
            EXPECT_EQ (f.alphaAt (x, 9), 0) << x;
            EXPECT_EQ (f.alphaAt (x, 11), 0) << x;
        }
        EXPECT_EQ (f.alphaAt (5, 10), 0);
        EXPECT_EQ (f.alphaAt (95, 10), 0);
    }

    TEST (SpectrumCurveRaster, HairlineBetweenRowsSplitsItsCoverage)
    {
        RasterFixture f;
        f.raster.stroke (f.line ({ { 10.0f, 10.0f }, { 90.0f, 10.0f } }), red, 1);
        f.raster.stroke (f.line ({ { 30.5f, 30.0f }, { 30.5f, 70.0f } }), red, 1); // vertical, on a column
        f.raster.end();

        EXPECT_NEAR (f.alphaAt (50, 9), 128, 2);
        EXPECT_NEAR (f.alphaAt (50, 10), 128, 2);
        for (int y = 32; y < 68; ++y)
        {
            EXPECT_EQ (f.alphaAt (30, y), 255) << y;
            EXPECT_EQ (f.alphaAt (29, y), 0) << y;
            EXPECT_EQ (f.alphaAt (31, y), 0) << y;
        }
    }

    TEST (SpectrumCurveRaster, JointsAreNotBlendedTwice)
    {
        RasterFixture f;
        juce::Path zigzag;
        zigzag.startNewSubPath (2.0f, 40.0f);
        for (int i = 1; i < 100; ++i)
            zigzag.lineTo (2.0f + (float) i * 1.1f, i % 2 == 0 ? 40.0f : 25.0f + (float) (i % 7));
        f.raster.stroke (zigzag, red.withAlpha ((juce::uint8) 128), 1);
        f.raster.end();

        int maxAlpha = 0, drawn = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
            {
                maxAlpha = std::max (maxAlpha, f.alphaAt (x, y));
                drawn += f.alphaAt (x, y) > 0 ? 1 : 0;
            }
        EXPECT_LE (maxAlpha, 129);
        EXPECT_GE (maxAlpha, 120);
        EXPECT_GT (drawn, 500); // the steep flanks are covered row by row
    }

    TEST (SpectrumCurveRaster, WiderLinesGrowRightAndDown)
    {
        RasterFixture f;
        f.raster.stroke (f.line ({ { 10.0f, 10.5f }, { 90.0f, 10.5f } }), red, 2);
        f.raster.end();
        EXPECT_EQ (f.alphaAt (50, 10), 255);
        EXPECT_EQ (f.alphaAt (50, 11), 255);
        EXPECT_EQ (f.alphaAt (50, 12), 0);
        EXPECT_EQ (f.alphaAt (50, 9), 0);
    }

    TEST (SpectrumCurveRaster, NothingIsDrawnOutsideTheClip)
    {
        RasterFixture f (juce::Image::ARGB, { 20, 20, 60, 40 });
        juce::Path closed;
        closed.startNewSubPath (-500.0f, 100.0f);
        closed.lineTo (-500.0f, 5.0f);
        closed.lineTo (65536.0f, 30.0f);
        closed.lineTo (65536.0f, 100.0f);
        closed.closeSubPath();
        f.raster.fill (closed, red);
        f.raster.stroke (closed, red, 2);
        f.raster.end();

        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                if (! juce::Rectangle<int> (20, 20, 60, 40).contains (x, y))
                {
                    ASSERT_EQ (f.alphaAt (x, y), 0) << x << "," << y;
                }
        EXPECT_EQ (f.alphaAt (50, 59), 255);
    }

    TEST (SpectrumCurveRaster, FillRunsFromTheCurveDownToItsBase)
    {
        RasterFixture f;
        juce::Path closed;
        closed.startNewSubPath (10.0f, 60.0f);
        closed.lineTo (10.0f, 20.5f);
        closed.lineTo (50.0f, 20.5f);
        closed.lineTo (90.0f, 40.0f);
        closed.lineTo (90.0f, 60.0f);
        closed.closeSubPath();
        f.raster.fill (closed, red.withAlpha ((juce::uint8) 200));
        f.raster.end();

        EXPECT_NEAR (f.alphaAt (30, 20), 100, 2); // half of the top row
        EXPECT_EQ (f.alphaAt (30, 19), 0);
        EXPECT_EQ (f.alphaAt (30, 21), 200);
        EXPECT_EQ (f.alphaAt (30, 59), 200);
        EXPECT_EQ (f.alphaAt (30, 60), 0);
        // Under the slope the top follows the line: at x 70.5 it is at y 30.5.
        EXPECT_EQ (f.alphaAt (70, 29), 0);
        EXPECT_EQ (f.alphaAt (70, 31), 200);
        EXPECT_EQ (f.alphaAt (5, 50), 0);
        EXPECT_EQ (f.alphaAt (95, 50), 0);
    }

    TEST (SpectrumCurveRaster, NothingIsFilledBelowTheBaseLine)
    {
        // Levels below the range dip under the pane's bottom; the fill stops at the base.
        RasterFixture f;
        juce::Path closed;
        closed.startNewSubPath (10.0f, 40.0f);
        closed.lineTo (10.0f, 20.0f);
        closed.lineTo (40.0f, 20.0f);
        closed.lineTo (50.0f, 70.0f);
        closed.lineTo (90.0f, 70.0f);
        closed.lineTo (90.0f, 40.0f);
        closed.closeSubPath();
        f.raster.fill (closed, red);
        f.raster.end();

        EXPECT_EQ (f.alphaAt (20, 39), 255);
        EXPECT_EQ (f.alphaAt (20, 40), 0);
        EXPECT_EQ (f.alphaAt (70, 50), 0);
    }

    TEST (SpectrumCurveRaster, GradientFillTakesItsColourFromTheRow)
    {
        RasterFixture f;
        juce::Path closed;
        closed.addRectangle (10.0f, 0.0f, 80.0f, 80.0f);
        f.raster.fillGradient (closed, red, 0.0f, red.withAlpha ((juce::uint8) 0), 80.0f);
        f.raster.end();

        EXPECT_GE (f.alphaAt (50, 0), 250);
        EXPECT_NEAR (f.alphaAt (50, 40), 125, 4);
        EXPECT_LE (f.alphaAt (50, 79), 4);
        EXPECT_EQ (f.alphaAt (50, 40), f.alphaAt (20, 40));
    }

    TEST (SpectrumCurveRaster, DrawsOntoOpaqueImagesToo)
    {
        RasterFixture f (juce::Image::RGB);
        juce::Path closed;
        closed.addRectangle (10.0f, 30.0f, 80.0f, 30.0f);
        f.raster.fill (closed, red.withAlpha ((juce::uint8) 128));
        f.raster.stroke (f.line ({ { 0.0f, 10.5f }, { 120.0f, 10.5f } }), red, 1);
        f.raster.end();

        EXPECT_NEAR (f.image.getPixelAt (50, 45).getRed(), 128, 2);
        EXPECT_EQ (f.image.getPixelAt (50, 45).getGreen(), 0);
        EXPECT_EQ (f.image.getPixelAt (50, 10), red);
        EXPECT_EQ (f.image.getPixelAt (50, 11), juce::Colours::black);
    }

    TEST (SpectrumCurveRaster, NonFiniteAndHugeCoordinatesDrawNothingWrong)
    {
        RasterFixture f;
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto inf = std::numeric_limits<float>::infinity();
        juce::Path bad;
        bad.startNewSubPath (10.0f, 70.0f);
        bad.lineTo (10.0f, nan);
        bad.lineTo (inf, 20.0f);
        bad.lineTo (1.0e30f, -1.0e30f);
        bad.lineTo (60.0f, 30.5f);
        bad.lineTo (90.0f, 30.5f);
        bad.lineTo (90.0f, 70.0f);
        bad.closeSubPath();
        f.raster.fill (bad, red);
        f.raster.stroke (bad, red, 2);
        f.raster.end();
        EXPECT_EQ (f.alphaAt (75, 50), 255); // the sane part is still drawn
    }

    TEST (SpectrumCurveRaster, IgnoresNullAndUnsupportedTargets)
    {
        SpectrumCurveRaster raster;
        juce::Image none;
        raster.begin (none, { 0, 0, 10, 10 }, {});
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
        raster.fill (p, red);
        raster.stroke (p, red, 1);

        juce::Image grey (juce::Image::SingleChannel, 10, 10, true);
        raster.begin (grey, { 0, 0, 10, 10 }, {});
        raster.fill (p, red);
        raster.end();
        EXPECT_EQ (grey.getPixelAt (2, 2).getAlpha(), 0);
    }
}

namespace
{
    // A fixed scene of fills and strokes whose every pixel is pinned by a checksum, so that any
    // change to what the raster draws shows, however small.
    juce::Path sceneCurve (float phase, bool closed)
    {
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        juce::Path p;
        if (closed)
            p.startNewSubPath (-4.0f, 92.0f);
        for (int i = 0; i <= 60; ++i)
        {
            const auto x = -4.0f + (float) i * 2.85f;
            auto y = 50.0f + 30.0f * std::sin ((float) i * 0.37f + phase) * std::cos ((float) i * 0.11f);
            if (i % 13 == 7)
                y = 3.0f; // steep spikes
            if (i == 23)
                y = nan;
            if (i == 41)
                y = 130.0f; // below the base line
            if (closed || i > 0)
                p.lineTo (x, y);
            else
                p.startNewSubPath (x, y);
        }
        if (closed)
        {
            p.lineTo (167.0f, 92.0f);
            p.closeSubPath();
        }
        return p;
    }

    juce::uint64 imageChecksum (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        juce::uint64 hash = 14695981039346656037ull; // FNV-1a
        for (int y = 0; y < data.height; ++y)
        {
            const auto* line = data.getLinePointer (y);
            for (int i = 0; i < data.width * data.pixelStride; ++i)
                hash = (hash ^ line[i]) * 1099511628211ull;
        }
        return hash;
    }

    struct PinnedSceneCase
    {
        const char* name;
        float scale;
        juce::Image::PixelFormat format;
        juce::uint64 checksum;
    };

    class PinnedSceneTest : public ::testing::TestWithParam<PinnedSceneCase>
    {
    };

    TEST_P (PinnedSceneTest, DrawsExactlyThePinnedPixels)
    {
        const auto& c = GetParam();
        const auto w = juce::roundToInt (160.0f * c.scale), h = juce::roundToInt (100.0f * c.scale);
        juce::Image image (c.format, w, h, true);

        // A background that is not flat, so that every blend leaves its mark.
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    data.setPixelColour (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5),
                                                             (juce::uint8) ((x ^ y) * 3),
                                                             (juce::uint8) (c.format == juce::Image::RGB ? 255 : (x + y) % 256)));
        }

        const auto toDevice = juce::AffineTransform::scale (c.scale);
        const auto clip = juce::Rectangle<float> (6.0f, 4.0f, 148.0f, 88.0f).transformedBy (toDevice).toNearestInt();
        const auto width = std::max (1, (int) std::floor (c.scale + 0.25f));
        const juce::Colour blue (0xff3080ff), green (0xff40e070), pink (0xffff60a0);

        SpectrumCurveRaster raster;
        raster.begin (image, clip, toDevice);
        raster.fill (sceneCurve (2.0f, true), pink.withAlpha ((juce::uint8) 20));
        raster.stroke (sceneCurve (2.0f, true), pink.withAlpha ((juce::uint8) 90), width);
        raster.fillGradient (sceneCurve (0.0f, true), blue.withAlpha ((juce::uint8) 160), 0.0f,
                             blue.withAlpha ((juce::uint8) 0), 88.0f);
        raster.stroke (sceneCurve (0.0f, true), blue, width);
        raster.fill (sceneCurve (1.0f, true), green.withAlpha ((juce::uint8) 70));
        raster.stroke (sceneCurve (1.0f, true), green.withAlpha ((juce::uint8) 230), width);
        raster.stroke (sceneCurve (0.5f, false), juce::Colours::white.withAlpha ((juce::uint8) 140), width);
        raster.end();

        EXPECT_EQ (imageChecksum (image), c.checksum) << c.name << ": 0x" << std::hex << imageChecksum (image);
    }

    INSTANTIATE_TEST_SUITE_P (Scenes, PinnedSceneTest,
                              ::testing::Values (PinnedSceneCase { "rgb1", 1.0f, juce::Image::RGB, 0xe5436e51d5a4d3cull },
                                                 PinnedSceneCase { "rgb2", 2.0f, juce::Image::RGB, 0x8941f5249e7b72a9ull },
                                                 PinnedSceneCase { "argb1", 1.0f, juce::Image::ARGB, 0x2f75cd5e91de846eull },
                                                 PinnedSceneCase { "argb2", 2.0f, juce::Image::ARGB, 0x9c48757c9ac39bb2ull }),
                              [] (const auto& row) { return std::string (row.param.name); });
}

namespace
{
    // The covered columns of a row are found a word of 64 columns at a time: widths around the word size.
    class FillWidthTest : public ::testing::TestWithParam<int>
    {
    };

    TEST_P (FillWidthTest, EveryColumnOfTheClipIsFilled)
    {
        const auto width = GetParam();
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        SpectrumCurveRaster raster;
        raster.begin (image, { 3, 0, width, 40 }, {});
        juce::Path closed;
        closed.addRectangle (-10.0f, 10.5f, 500.0f, 20.0f);
        raster.fill (closed, juce::Colour (0xffff0000));
        raster.end();

        for (int x = 0; x < 200; ++x)
        {
            const auto inside = x >= 3 && x < 3 + width;
            ASSERT_EQ (image.getPixelAt (x, 9).getAlpha(), 0) << x;
            ASSERT_NEAR (image.getPixelAt (x, 10).getAlpha(), inside ? 128 : 0, 1) << x;
            for (int y = 11; y < 30; ++y)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), inside ? 255 : 0) << x << "," << y;
            ASSERT_EQ (image.getPixelAt (x, 31).getAlpha(), 0) << x;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Widths, FillWidthTest, ::testing::Values (1, 63, 64, 65, 127, 128, 129, 197));
}
