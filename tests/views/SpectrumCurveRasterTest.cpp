/*
 * Draws small paths into a 120 x 80 image and reads single pixels back to pin down the coverage
 * rules of the curve rasteriser. A drawing pass opens with begin, which takes the image and the
 * clip, continues with fill or stroke calls and closes with end, after which the pixels are read.
 * Pixel n spans n to n + 1, so a coordinate ending in .5 is a pixel centre and a whole number is
 * an edge between two pixels. The expected alpha values follow from how much of a pixel the shape
 * covers.
 */
#include "views/SpectrumCurveRaster.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Opens the drawing pass in its constructor, so a test only draws, calls end on the raster and
    // then reads the image.
    struct RasterFixture
    {
        explicit RasterFixture (juce::Image::PixelFormat format = juce::Image::ARGB,
                                juce::Rectangle<int> clip = { 0, 0, 120, 80 })
            : image (format, 120, 80, true)
        {
            // RGB images carry no alpha channel, so tests on them compare colours against this
            // black background.
            if (format == juce::Image::RGB)
                image.clear (image.getBounds(), juce::Colours::black);
            raster.begin (image, clip, {});
        }

        // Joins the points into one open path; the first point starts it and the others extend it.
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

        // Declared before the raster so that it is destroyed after it, since members are destroyed
        // in reverse order.
        juce::Image image;
        SpectrumCurveRaster raster;
    };

    const juce::Colour red (0xffff0000);

    TEST (SpectrumCurveRaster, HairlineOnAPixelRowCoversThatRowOnly)
    {
        RasterFixture f;
        // A line one pixel thick around y 10.5 reaches from 10 to 11, which is exactly row 10.
        f.raster.stroke (f.line ({ { 10.0f, 10.5f }, { 90.0f, 10.5f } }), red, 1);
        f.raster.end();

        // The loop stays two pixels away from the ends at 10 and 90, so end coverage does not
        // matter.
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
        // Around y 10.0 the line reaches from 9.5 to 10.5 and covers half of rows 9 and 10, so
        // each gets about 255 / 2.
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
        // Even points lie at y 40 and odd ones between 25 and 31, so each flank climbs 9 to 15
        // rows within 1.1 columns and neighbouring segments share pixels.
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
        // Blending alpha 128 over itself would give about 192. Staying at 129 or below shows that
        // shared pixels are painted once.
        EXPECT_LE (maxAlpha, 129);
        EXPECT_GE (maxAlpha, 120);
        // One pixel per column would give only about 110.
        EXPECT_GT (drawn, 500); // the steep flanks are covered row by row
    }

    TEST (SpectrumCurveRaster, WiderLinesGrowRightAndDown)
    {
        RasterFixture f;
        // The second pixel row is added below the first. A centred line would reach from 9.5 to
        // 11.5 and touch row 9.
        f.raster.stroke (f.line ({ { 10.0f, 10.5f }, { 90.0f, 10.5f } }), red, 2);
        f.raster.end();
        EXPECT_EQ (f.alphaAt (50, 10), 255);
        EXPECT_EQ (f.alphaAt (50, 11), 255);
        EXPECT_EQ (f.alphaAt (50, 12), 0);
        EXPECT_EQ (f.alphaAt (50, 9), 0);
    }

    TEST (SpectrumCurveRaster, NothingIsDrawnOutsideTheClip)
    {
        // The clip covers x 20 to 79 and y 20 to 59, while the shape runs far beyond the image on
        // both sides.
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
        // The shape's top edge lies near y 5 here, so the last row inside the clip must be filled.
        // This rules out passing by drawing nothing.
        EXPECT_EQ (f.alphaAt (50, 59), 255);
    }

    TEST (SpectrumCurveRaster, FillRunsFromTheCurveDownToItsBase)
    {
        RasterFixture f;
        juce::Path closed;
        // Fill paths start on the base line, follow the curve and return to the base, here y 60.
        closed.startNewSubPath (10.0f, 60.0f);
        closed.lineTo (10.0f, 20.5f);
        closed.lineTo (50.0f, 20.5f);
        closed.lineTo (90.0f, 40.0f);
        closed.lineTo (90.0f, 60.0f);
        closed.closeSubPath();
        f.raster.fill (closed, red.withAlpha ((juce::uint8) 200));
        f.raster.end();

        // The top edge at 20.5 covers half of row 20, and half of alpha 200 is 100.
        EXPECT_NEAR (f.alphaAt (30, 20), 100, 2); // half of the top row
        EXPECT_EQ (f.alphaAt (30, 19), 0);
        EXPECT_EQ (f.alphaAt (30, 21), 200);
        // The base at 60 is the lower edge of row 59, so that row is full and row 60 is empty.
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
        // The curve crosses the base at x 44 on its way down to 70. An ordinary path fill would
        // also paint the area between 40 and 70 to the right of that point.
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
        // Alpha runs from 255 at y 0 to 0 at y 80, so row 40, about half way, gets close to 125.
        f.raster.fillGradient (closed, red, 0.0f, red.withAlpha ((juce::uint8) 0), 80.0f);
        f.raster.end();

        EXPECT_GE (f.alphaAt (50, 0), 250);
        EXPECT_NEAR (f.alphaAt (50, 40), 125, 4);
        EXPECT_LE (f.alphaAt (50, 79), 4);
        // Two columns of the same row must match exactly, because the colour depends on y alone.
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

        // Red at alpha 128 over black leaves 128 in the red channel.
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
        // The broken points sit in the middle of the path, so the raster has to get past them and
        // still draw the segment from x 60 to 90.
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
        // Uses a raster of its own, because the fixture would already have begun on a valid image.
        SpectrumCurveRaster raster;
        juce::Image none;
        // After beginning on a null image the calls below must simply return. The raster must then
        // accept a new begin, although no end was called in between.
        raster.begin (none, { 0, 0, 10, 10 }, {});
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
        raster.fill (p, red);
        raster.stroke (p, red, 1);

        juce::Image grey (juce::Image::SingleChannel, 10, 10, true);
        raster.begin (grey, { 0, 0, 10, 10 }, {});
        raster.fill (p, red);
        raster.end();
        // A single-channel image stores only alpha, and this pixel lies inside the 5 x 5
        // rectangle, so 0 means that the fill was ignored.
        EXPECT_EQ (grey.getPixelAt (2, 2).getAlpha(), 0);
    }
}
