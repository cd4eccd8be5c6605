/*
 * Exercises SpectrumCurveRaster by drawing small scenes and reading the pixels back. The
 * expectations come from four sources: coverage worked out by hand, JUCE's own path renderer
 * within tolerances, JUCE's pixel blend to the bit, and the raster itself on another image format
 * or through another call. The drawing sequence is begin with image, clip and transform, then
 * fills and strokes, then end, and pixels are read after end. Suites that depend on the vector
 * code run once per VectorPath, holding a ScopedVectorPath that resets a process-wide switch when
 * the test leaves.
 */
#include "views/spectrum/SpectrumCurveRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    // The vector path of long opaque runs, which the processor chooses unless a test does.
    enum class VectorPath
    {
        // Serves as a test parameter, so each value needs a name in nameOf and a place in
        // bothVectorPaths to be run.
        avx2,
        sse2
    };

    // The result becomes part of generated test names, which GoogleTest limits to letters, digits
    // and underscores.
    std::string nameOf (VectorPath p) { return p == VectorPath::avx2 ? "avx2" : "sse2"; }

    // GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
    // namespace as the enum; without it a failure would not show the path by name.
    void PrintTo (VectorPath p, std::ostream* os) { *os << nameOf (p); }

    const auto bothVectorPaths = ::testing::Values (VectorPath::avx2, VectorPath::sse2);

    /** Takes the path while it lives; not taken when the processor lacks AVX2. */
    struct ScopedVectorPath
    {
        // allowAvx2 reports which path is in force after the request, and comparing that with the
        // wish gives taken. Asking for sse2 passes false and expects false back; asking for avx2
        // passes true and is refused when true does not come back.
        explicit ScopedVectorPath (VectorPath p)
            : taken (SpectrumCurveRaster::allowAvx2 (p == VectorPath::avx2) == (p == VectorPath::avx2))
        {
        }
        // Puts back the default, not the previous setting, so two of these must not be nested: the
        // inner one would end the outer one's choice as it leaves.
        ~ScopedVectorPath() { SpectrumCurveRaster::allowAvx2 (true); }

        // A copy would reset the switch when it died, while the original still counted on its
        // path.
        ScopedVectorPath (const ScopedVectorPath&) = delete;
        ScopedVectorPath& operator= (const ScopedVectorPath&) = delete;

        // A test has to look at this before it draws; when it is false the other path would run
        // under the wrong name.
        const bool taken;
    };

    // Straight segments through the points, in order.
    juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed = false)
    {
        juce::Path p;
        // JUCE starts a lineTo on an empty path from the origin, so the first point must open the
        // sub-path or a stray segment from 0,0 would appear.
        auto first = true;
        for (const auto& pt : points)
        {
            if (first)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
            first = false;
        }
        if (closed)
            p.closeSubPath();
        return p;
    }

    struct RasterFixture
    {
        // Begins the raster on the whole 120 by 80 image unless a clip is given, with the identity
        // transform, so test coordinates are pixels. The test itself has to call end before it
        // reads the image.
        explicit RasterFixture (juce::Image::PixelFormat format = juce::Image::ARGB,
                                juce::Rectangle<int> clip = { 0, 0, 120, 80 })
            : image (format, 120, 80, true)
        {
            // An image without alpha needs a known colour underneath, since its tests judge the
            // blended colour and not the alpha.
            if (format == juce::Image::RGB)
                image.clear (image.getBounds(), juce::Colours::black);
            raster.begin (image, clip, {});
        }

        juce::Path line (std::initializer_list<juce::Point<float>> points) { return polyline (points); }

        // Tells coverage only on the ARGB format: there the image starts transparent, so the alpha
        // read is what the raster laid down. An RGB pixel reads as 255 whether drawn or not.
        int alphaAt (int x, int y) const { return image.getPixelAt (x, y).getAlpha(); }

        juce::Image image;
        // Declared after the image, so it is destroyed first and does not outlive the pixels it
        // was begun on.
        SpectrumCurveRaster raster;
    };

    // Fully opaque, so the alpha read back is the coverage itself in 255ths: half a pixel gives
    // about 128.
    const juce::Colour red (0xffff0000);

    TEST (SpectrumCurveRaster, HairlineOnAPixelRowCoversThatRowOnly)
    {
        // Row 10 spans y 10 to 11, so a one pixel line centred on 10.5 fills it exactly and leaves
        // nothing for rows 9 and 11.
        RasterFixture f;
        f.raster.stroke (f.line ({ { 10.0f, 10.5f }, { 90.0f, 10.5f } }), red, 1);
        f.raster.end();

        // Keeps two columns away from either end of the line, so how the ends are covered does not
        // enter into it.
        for (int x = 12; x < 88; ++x)
        {
            EXPECT_EQ (f.image.getPixelAt (x, 10), red) << x;
            EXPECT_EQ (f.alphaAt (x, 9), 0) << x;
            EXPECT_EQ (f.alphaAt (x, 11), 0) << x;
        }
        // Well past the ends at x 10 and 90: the line must not be prolonged to the edge of the
        // clip.
        EXPECT_EQ (f.alphaAt (5, 10), 0);
        EXPECT_EQ (f.alphaAt (95, 10), 0);
    }

    TEST (SpectrumCurveRaster, HairlineBetweenRowsSplitsItsCoverage)
    {
        RasterFixture f;
        f.raster.stroke (f.line ({ { 10.0f, 10.0f }, { 90.0f, 10.0f } }), red, 1);
        f.raster.stroke (f.line ({ { 30.5f, 30.0f }, { 30.5f, 70.0f } }), red, 1); // vertical, on a column
        f.raster.end();

        // Centred on y 10.0 the line spans 9.5 to 10.5, half in each row, and half of 255 is about
        // 128. The tolerance of 2 leaves room for rounding the coverage.
        EXPECT_NEAR (f.alphaAt (50, 9), 128, 2);
        EXPECT_NEAR (f.alphaAt (50, 10), 128, 2);
        // The vertical line at x 30.5 fills column 30 exactly. It has no horizontal extent, so it
        // also shows that a segment within one column is drawn at all.
        for (int y = 32; y < 68; ++y)
        {
            EXPECT_EQ (f.alphaAt (30, y), 255) << y;
            EXPECT_EQ (f.alphaAt (29, y), 0) << y;
            EXPECT_EQ (f.alphaAt (31, y), 0) << y;
        }
    }

    TEST (SpectrumCurveRaster, JointsAreNotBlendedTwice)
    {
        // Segments are 1.1 pixels wide, so nearly every column holds a joint of two flanks. Drawn
        // with alpha 128, a pixel blended twice would reach 128 + 128 * 127 / 255, about 192.
        RasterFixture f;
        juce::Path zigzag;
        zigzag.startNewSubPath (2.0f, 40.0f);
        // The last point lies at 2 + 99 * 1.1 = 110.9, inside the image. Odd points lie between y
        // 25 and 31 and even ones at 40, so each flank is at least 9 rows high.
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
        // The upper bound allows one level of rounding over 128 and is far below the 192 of a
        // double blend; the lower one makes sure that full coverage is reached somewhere.
        EXPECT_LE (maxAlpha, 129);
        EXPECT_GE (maxAlpha, 120);
        // The zigzag crosses about 109 columns, so one pixel per column would stay far below 500.
        EXPECT_GT (drawn, 500); // the steep flanks are covered row by row
    }

    TEST (SpectrumCurveRaster, WiderLinesGrowRightAndDown)
    {
        // Centred on 10.5, a two pixel line would spread over 9.5 to 11.5 and leave row 9 half
        // covered. Here the top edge stays where the hairline has it and the second row is added
        // below.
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
        // The clip takes columns 20 to 79 and rows 20 to 59. The curve runs far past it on all
        // sides, so clipping happens to segments and not merely to whole points.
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

        // ASSERT stops at the first stray pixel instead of reporting thousands of them.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                if (! juce::Rectangle<int> (20, 20, 60, 40).contains (x, y))
                {
                    ASSERT_EQ (f.alphaAt (x, y), 0) << x << "," << y;
                }
        // Row 59 is the clip's last row. At x 50 the curve is near y 5 and the base at 100, so the
        // pixel must be full; this also rules out passing by drawing nothing.
        EXPECT_EQ (f.alphaAt (50, 59), 255);
    }

    TEST (SpectrumCurveRaster, FillRunsFromTheCurveDownToItsBase)
    {
        // The closed curve starts and ends on the base, y 60, with the curve's own points in
        // between.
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

        // The top at 20.5 covers half of row 20, and half of the colour's alpha 200 is 100. Row 59
        // is the last above the base at 60, hence full, and row 60 is empty.
        EXPECT_NEAR (f.alphaAt (30, 20), 100, 2); // half of the top row
        EXPECT_EQ (f.alphaAt (30, 19), 0);
        EXPECT_EQ (f.alphaAt (30, 21), 200);
        EXPECT_EQ (f.alphaAt (30, 59), 200);
        EXPECT_EQ (f.alphaAt (30, 60), 0);
        // Under the slope the top follows the line: at x 70.5 it is at y 30.5.
        EXPECT_EQ (f.alphaAt (70, 29), 0);
        // Row 30 holds the partly covered edge and is left unchecked; one row above it must be
        // empty and one below full.
        EXPECT_EQ (f.alphaAt (70, 31), 200);
        EXPECT_EQ (f.alphaAt (5, 50), 0);
        EXPECT_EQ (f.alphaAt (95, 50), 0);
    }

    TEST (SpectrumCurveRaster, NothingIsFilledBelowTheBaseLine)
    {
        // Levels below the range dip under the pane's bottom; the fill stops at the base.
        RasterFixture f;
        // The base is y 40, where the path opens and closes. The curve falls from 20 to 70 between
        // x 40 and 50 and so crosses the base at x 44.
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
        // An ordinary polygon fill would colour the area between base and dip, to which this point
        // belongs; the raster must leave it empty.
        EXPECT_EQ (f.alphaAt (70, 50), 0);
    }

    TEST (SpectrumCurveRaster, GradientFillTakesItsColourFromTheRow)
    {
        RasterFixture f;
        juce::Path closed;
        closed.addRectangle (10.0f, 0.0f, 80.0f, 80.0f);
        // Both colours are the same red, so just the alpha runs from 255 at y 0 to 0 at y 80.
        f.raster.fillGradient (closed, red, 0.0f, red.withAlpha ((juce::uint8) 0), 80.0f);
        f.raster.end();

        EXPECT_GE (f.alphaAt (50, 0), 250);
        // Judged at its centre, row 40 gets 255 * (1 - 40.5 / 80), about 126. By the same sum row
        // 0 gets about 253 and row 79 about 2.
        EXPECT_NEAR (f.alphaAt (50, 40), 125, 4);
        EXPECT_LE (f.alphaAt (50, 79), 4);
        // The colour depends on the row alone, so two columns of one row must be exactly equal.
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

        // Red at alpha 128 over black leaves a red byte of about 128. The line above it is opaque
        // and fills row 10, so it must give the exact colour and leave row 11 black.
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
        // Starts and ends with finite points on the base, y 70. In between come a NaN, an infinity
        // and values far beyond the integer range, which a plain conversion to int could not hold.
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
        // Column 75 lies between the finite points at x 60 and 90, where the curve is at y 30.5,
        // so row 50 is well inside the fill.
        EXPECT_EQ (f.alphaAt (75, 50), 255); // the sane part is still drawn
    }

    TEST (SpectrumCurveRaster, IgnoresNullAndUnsupportedTargets)
    {
        SpectrumCurveRaster raster;
        juce::Image none;
        // Drawing between a begin on a null image and the next begin must be harmless; there is
        // deliberately no end in between.
        raster.begin (none, { 0, 0, 10, 10 }, {});
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
        raster.fill (p, red);
        raster.stroke (p, red, 1);

        juce::Image grey (juce::Image::SingleChannel, 10, 10, true);
        // The same raster is begun again on a format other than RGB or ARGB. Its pixels start at
        // zero, so any drawing would show up as alpha.
        raster.begin (grey, { 0, 0, 10, 10 }, {});
        raster.fill (p, red);
        raster.end();
        EXPECT_EQ (grey.getPixelAt (2, 2).getAlpha(), 0);
    }
}

namespace
{
    // The raster against an independent reference: JUCE's own path fill and stroke of the same
    // scene. Where the two may honestly differ, the raster's documented choices: a joint is not
    // blended twice, a diagonal's area is spread over whole columns, a fill runs from each column's
    // highest curve point to the base, and a NaN point breaks the curve.

    // A pixel agrees when no channel (premultiplied bytes) differs by more than the tolerance, and
    // at most the given share of the drawn pixels (those either image changed) may disagree.
    // Fills: the gradient's lookup table and the coverage roundings differ by a few levels; the
    // columns of the spikes, filled from their highest point, and the curve's ends differ by more.
    constexpr int fillPixelTolerance = 24;
    // A share of the drawn pixels: with the minimum of 400 drawn, at most 32 may disagree.
    constexpr double fillMismatchShare = 0.08;
    // Strokes: an anti-aliased edge splits its coverage differently between two renderers, and
    // a steep flank covers whole columns here where JUCE's line spreads over two at lower alpha;
    // joints and spike tips (bevelled there, stopped at the vertex here) differ by more.
    constexpr int strokePixelTolerance = 96;
    // Lower than for fills, because the pixel tolerance for strokes is four times as wide: of 400
    // drawn pixels at most 24 may disagree.
    constexpr double strokeMismatchShare = 0.06;
    // The colour laid down in all (the summed change from the background) agrees within this
    // fraction: spike columns filled whole lay down up to about a tenth more than JUCE, a stroke's
    // joints a little less. A wrong alpha or coverage moves it by more.
    constexpr double inkTolerance = 0.15;
    // Each scene must draw this many pixels at least, or agreement would say nothing.
    constexpr int minimumDrawnPixels = 400;

    // In scene units, multiplied by the case's scale to get pixels. The clip's bottom, 4 + 88 =
    // 92, is the base line itself; at scale 2 both are at 184.
    constexpr float sceneWidth = 160.0f, sceneHeight = 100.0f, sceneBase = 92.0f;
    const juce::Rectangle<float> sceneClip (6.0f, 4.0f, 148.0f, 88.0f);

    // A spectrum-like curve: steep spikes up to the top, one NaN, one dip below the base.
    std::vector<juce::Point<float>> scenePoints (float phase)
    {
        // The x values run from -4 to -4 + 60 * 2.85 = 167, past both sides of the 160 wide scene,
        // so the curve's outer ends fall outside the clip. The phase shifts the wave, which lets
        // each element draw a different curve.
        std::vector<juce::Point<float>> points;
        for (int i = 0; i <= 60; ++i)
        {
            auto y = 50.0f + 30.0f * std::sin ((float) i * 0.37f + phase) * std::cos ((float) i * 0.11f);
            // Hits the points 7, 20, 33, 46 and 59. Their y of 3 lies above the clip's top at 4,
            // so the tips are cut off. The ordinary wave stays between 20 and 80.
            if (i % 13 == 7)
                y = 3.0f;
            // Neither 23 nor 41 is one of the spike points, so the three special cases do not
            // overwrite each other.
            if (i == 23)
                y = std::numeric_limits<float>::quiet_NaN();
            if (i == 41)
                y = 130.0f;
            points.push_back ({ -4.0f + (float) i * 2.85f, y });
        }
        return points;
    }

    // As the analyser hands it to the raster: closed curves start and end on the base line.
    juce::Path rasterPath (const std::vector<juce::Point<float>>& points, bool closed)
    {
        juce::Path p;
        // An open curve uses its first point to open the path, so the loop goes on at 1. A closed
        // one opens on the base below that point, so the loop has to include point 0. The NaN is
        // passed on as it is.
        p.startNewSubPath (closed ? juce::Point<float> (points.front().x, sceneBase) : points.front());
        for (size_t i = closed ? 0 : 1; i < points.size(); ++i)
            p.lineTo (points[i]);
        if (closed)
        {
            p.lineTo (points.back().x, sceneBase);
            p.closeSubPath();
        }
        return p;
    }

    // The same curve for JUCE: broken at the NaN, each piece closed down to the base when filled.
    juce::Path referencePath (const std::vector<juce::Point<float>>& points, bool closed)
    {
        juce::Path p;
        std::vector<juce::Point<float>> piece;
        // Turns the points gathered so far into one sub-path and empties the list. For this scene
        // that happens twice: for points 0 to 22 and for points 24 to 60.
        const auto flush = [&]
        {
            // A single point makes neither a line nor an area, and an empty piece has no front to
            // read.
            if (piece.size() >= 2)
            {
                p.startNewSubPath (closed ? juce::Point<float> (piece.front().x, sceneBase) : piece.front());
                for (size_t i = closed ? 0 : 1; i < piece.size(); ++i)
                    p.lineTo (piece[i]);
                if (closed)
                {
                    p.lineTo (piece.back().x, sceneBase);
                    p.closeSubPath();
                }
            }
            piece.clear();
        };
        for (const auto& pt : points)
        {
            // Checking y is enough, as scenePoints computes x from the index alone and it is
            // finite.
            if (std::isnan (pt.y))
                flush();
            else
                piece.push_back (pt);
        }
        // The loop flushes at a NaN only, so the last piece would be lost without this call.
        flush();
        return p;
    }

    // Each value has a case in drawWithRaster and one in drawWithJuce. The two must agree in
    // phase, colour and alpha, or the comparison measures different scenes.
    enum class Element
    {
        fill,
        gradientFill,
        closedStroke,
        openStroke
    };

    struct ReferenceCase
    {
        // Used in the generated test name, so it must be unique among the cases and made of
        // letters, digits and underscores.
        const char* name;
        float scale;
        juce::Image::PixelFormat format;
        std::vector<Element> elements;
    };

    // Prints the short name in place of the raw bytes GoogleTest shows for a type it cannot print.
    void PrintTo (const ReferenceCase& c, std::ostream* os) { *os << c.name; }

    juce::Image sceneBackground (const ReferenceCase& c)
    {
        const auto w = juce::roundToInt (sceneWidth * c.scale), h = juce::roundToInt (sceneHeight * c.scale);
        // The software image type keeps the pixels in plain memory, which the byte by byte
        // comparison in compare reads directly.
        juce::Image image (c.format, w, h, true, juce::SoftwareImageType());
        // Not flat, so that every blend leaves its mark.
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        // The products wrap around within a byte, which keeps neighbouring pixels different. On
        // ARGB the alpha runs from 40 to 239, so the background is neither empty nor opaque there
        // and blending has to handle real destination alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data.setPixelColour (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5), (juce::uint8) ((x ^ y) * 3),
                                                         (juce::uint8) (c.format == juce::Image::RGB ? 255 : 40 + (x + y) % 200)));
        return image;
    }

    // Opaque here; the element being drawn sets its own alpha with withAlpha.
    const juce::Colour sceneBlue (0xff3080ff), sceneGreen (0xff40e070), sceneWhite (0xffffffff);

    void drawWithRaster (juce::Image& image, const ReferenceCase& c, int lineWidth)
    {
        const auto toDevice = juce::AffineTransform::scale (c.scale);
        SpectrumCurveRaster raster;
        // The raster applies the transform itself, so paths are handed over in scene units, while
        // the clip has to be in pixels already. At scale 2 the clip becomes 12, 8, 296, 176, whole
        // numbers, so the rounding changes nothing.
        raster.begin (image, sceneClip.transformedBy (toDevice).toNearestInt(), toDevice);
        for (const auto e : c.elements)
        {
            switch (e)
            {
                case Element::fill:
                    raster.fill (rasterPath (scenePoints (1.0f), true), sceneGreen.withAlpha ((juce::uint8) 110));
                    break;
                case Element::gradientFill:
                    // The gradient's two heights are in scene units like the path. drawWithJuce
                    // has to multiply the lower one by the scale, because its path is in pixels by
                    // then.
                    raster.fillGradient (rasterPath (scenePoints (0.0f), true), sceneBlue.withAlpha ((juce::uint8) 200), 0.0f,
                                         sceneBlue.withAlpha ((juce::uint8) 0), sceneBase);
                    break;
                case Element::closedStroke:
                    // The width is in device pixels and is not multiplied by the transform;
                    // drawWithJuce strokes with the same number after scaling the path.
                    raster.stroke (rasterPath (scenePoints (2.0f), true), sceneGreen.withAlpha ((juce::uint8) 230), lineWidth);
                    break;
                case Element::openStroke:
                    raster.stroke (rasterPath (scenePoints (0.5f), false), sceneWhite.withAlpha ((juce::uint8) 200), lineWidth);
                    break;
            }
        }
        raster.end();
    }

    void drawWithJuce (juce::Image& image, const ReferenceCase& c, int lineWidth)
    {
        const auto toDevice = juce::AffineTransform::scale (c.scale);
        const auto clip = sceneClip.transformedBy (toDevice).toNearestInt();
        // A wider line grows right and down from the hairline; butt ends; a bevel is the nearest
        // JUCE joint to a span that stops at the vertex.
        const auto shift = ((float) lineWidth - 1.0f) * 0.5f;
        const juce::PathStrokeType line ((float) lineWidth, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
        const auto device = [&] (juce::Path p, float offset = 0.0f)
        {
            // The offset is applied after the scale and so counts in pixels. At width 2 it is 0.5:
            // JUCE's line, centred on the path, then spans y - 0.5 to y + 1.5, the hairline's span
            // plus one pixel below. The path is taken by value, so the caller's is not changed.
            p.applyTransform (toDevice.translated (offset, offset));
            return p;
        };

        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        for (const auto e : c.elements)
        {
            switch (e)
            {
                case Element::fill:
                case Element::gradientFill:
                {
                    // Nothing below the base line.
                    juce::Graphics::ScopedSaveState state (g);
                    // Applies to this fill alone, since the saved state is restored at the end of
                    // the block. Where the curve dips to 130, JUCE would fill the area under the
                    // base. The scene's clip ends at the base as well, so this limit takes hold
                    // once the clip reaches lower.
                    g.reduceClipRegion (clip.withBottom (juce::roundToInt (sceneBase * c.scale)));
                    if (e == Element::fill)
                    {
                        g.setColour (sceneGreen.withAlpha ((juce::uint8) 110));
                        g.fillPath (device (referencePath (scenePoints (1.0f), true)));
                    }
                    else
                    {
                        // The gradient is given in pixels because the path was already
                        // transformed: at scale 2 it ends at 184.
                        g.setGradientFill (juce::ColourGradient (sceneBlue.withAlpha ((juce::uint8) 200), 0.0f, 0.0f,
                                                                 sceneBlue.withAlpha ((juce::uint8) 0), 0.0f, sceneBase * c.scale, false));
                        g.fillPath (device (referencePath (scenePoints (0.0f), true)));
                    }
                    break;
                }
                case Element::closedStroke:
                    g.setColour (sceneGreen.withAlpha ((juce::uint8) 230));
                    g.strokePath (device (referencePath (scenePoints (2.0f), true), shift), line);
                    break;
                case Element::openStroke:
                    g.setColour (sceneWhite.withAlpha ((juce::uint8) 200));
                    g.strokePath (device (referencePath (scenePoints (0.5f), false), shift), line);
                    break;
            }
        }
    }

    struct Agreement
    {
        // drawn counts pixels that either renderer changed. A mismatched pixel is one of them,
        // because two results that differ cannot both equal the background. worst serves the
        // failure message.
        int drawn = 0, mismatched = 0, worst = 0;
        double rasterInk = 0.0, referenceInk = 0.0; // summed change from the background, all channels
    };

    Agreement compare (const juce::Image& background, const juce::Image& raster, const juce::Image& reference,
                       int pixelTolerance)
    {
        // All three images must have the same size and format, as the loops take width, height and
        // pixel stride from the background alone. The test meets this by copying the background.
        const juce::Image::BitmapData b (background, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData r (raster, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData j (reference, juce::Image::BitmapData::readOnly);
        Agreement a;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
            {
                const auto* pb = b.getPixelPointer (x, y);
                const auto* pr = r.getPixelPointer (x, y);
                const auto* pj = j.getPixelPointer (x, y);
                int difference = 0;
                bool changed = false;
                // Walks over the bytes of a pixel, 3 for RGB and 4 for ARGB, so the alpha is
                // compared like a colour channel.
                for (int i = 0; i < b.pixelStride; ++i)
                {
                    difference = std::max (difference, std::abs ((int) pr[i] - (int) pj[i]));
                    // Looks at both images, so a pixel that one renderer drew and the other missed
                    // is still counted as drawn.
                    changed = changed || pr[i] != pb[i] || pj[i] != pb[i];
                }
                for (int i = 0; i < b.pixelStride; ++i)
                {
                    // Absolute changes are added, so darkening and lightening do not cancel out: a
                    // byte going from 100 to 160 counts 60, and so does one going from 160 to 100.
                    a.rasterInk += std::abs ((int) pr[i] - (int) pb[i]);
                    a.referenceInk += std::abs ((int) pj[i] - (int) pb[i]);
                }
                a.drawn += changed ? 1 : 0;
                a.mismatched += difference > pixelTolerance ? 1 : 0;
                a.worst = std::max (a.worst, difference);
            }
        return a;
    }

    class RasterReferenceTest : public ::testing::TestWithParam<std::tuple<ReferenceCase, VectorPath>>
    {
    };

    TEST_P (RasterReferenceTest, AgreesWithJucesPathRenderer)
    {
        const auto& c = std::get<0> (GetParam());
        // Has to be a named object that lives through the drawing below; a temporary would reset
        // the path at the end of its own statement.
        const ScopedVectorPath path (std::get<1> (GetParam()));
        if (! path.taken)
            GTEST_SKIP() << "this processor has no AVX2";
        // Scale 1 gives floor(1.25) = 1 and scale 2 gives 2. The minimum of 1 would matter at a
        // scale below 0.75, where the floor is 0.
        const auto lineWidth = std::max (1, (int) std::floor (c.scale + 0.25f)); // as the analyser rounds it

        const auto background = sceneBackground (c);
        // createCopy gives each renderer pixels of its own. Plain assignment of a juce::Image
        // shares them, and both would draw onto the background.
        auto raster = background.createCopy();
        auto reference = background.createCopy();
        drawWithRaster (raster, c, lineWidth);
        drawWithJuce (reference, c, lineWidth);

        // One stroke in the scene is enough to select the stroke limits, so the mixed scenes are
        // judged by the wide pixel tolerance together with the smaller share.
        const auto strokes = std::any_of (c.elements.begin(), c.elements.end(),
                                          [] (Element e) { return e == Element::closedStroke || e == Element::openStroke; });
        const auto pixelTolerance = strokes ? strokePixelTolerance : fillPixelTolerance;
        const auto allowedMismatchShare = strokes ? strokeMismatchShare : fillMismatchShare;
        const auto a = compare (background, raster, reference, pixelTolerance);
        // Fatal, because the share and the ratio below mean little when hardly anything was drawn.
        ASSERT_GE (a.drawn, minimumDrawnPixels) << c.name;
        EXPECT_LE (a.mismatched, allowedMismatchShare * a.drawn)
            << c.name << ": " << a.mismatched << " of " << a.drawn << " drawn pixels differ by more than " << pixelTolerance
            << " (worst " << a.worst << ")";
        // Finds errors too small for the pixel tolerance but spread over the whole scene: an alpha
        // a fifth too low could pass pixel by pixel, yet gives a ratio near 0.8. If JUCE drew
        // nothing the division yields infinity and the check fails.
        EXPECT_NEAR (a.rasterInk / a.referenceInk, 1.0, inkTolerance) << c.name;
    }

    // Also the drawing order: the strokes come last and are blended over both fills.
    const auto allElements = std::vector<Element> { Element::fill, Element::gradientFill, Element::closedStroke, Element::openStroke };

    // Twelve scenes on two vector paths make 24 tests, named like fill_rgb1_avx2. The digit in a
    // scene's name is its scale.
    INSTANTIATE_TEST_SUITE_P (
        Scenes, RasterReferenceTest,
        ::testing::Combine (::testing::Values (ReferenceCase { "fill_rgb1", 1.0f, juce::Image::RGB, { Element::fill } },
                                               ReferenceCase { "fill_argb2", 2.0f, juce::Image::ARGB, { Element::fill } },
                                               ReferenceCase { "gradient_rgb2", 2.0f, juce::Image::RGB, { Element::gradientFill } },
                                               ReferenceCase { "gradient_argb1", 1.0f, juce::Image::ARGB, { Element::gradientFill } },
                                               ReferenceCase { "closedStroke_rgb1", 1.0f, juce::Image::RGB, { Element::closedStroke } },
                                               ReferenceCase { "closedStroke_argb2", 2.0f, juce::Image::ARGB, { Element::closedStroke } },
                                               ReferenceCase { "openStroke_rgb2", 2.0f, juce::Image::RGB, { Element::openStroke } },
                                               ReferenceCase { "openStroke_argb1", 1.0f, juce::Image::ARGB, { Element::openStroke } },
                                               ReferenceCase { "scene_rgb1", 1.0f, juce::Image::RGB, allElements },
                                               ReferenceCase { "scene_rgb2", 2.0f, juce::Image::RGB, allElements },
                                               ReferenceCase { "scene_argb1", 1.0f, juce::Image::ARGB, allElements },
                                               ReferenceCase { "scene_argb2", 2.0f, juce::Image::ARGB, allElements }),
                            bothVectorPaths),
        [] (const auto& row) { return std::get<0> (row.param).name + ("_" + nameOf (std::get<1> (row.param))); });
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
        // The clip starts at column 3, so its columns do not line up with multiples of 64 in the
        // image.
        raster.begin (image, { 3, 0, width, 40 }, {});
        juce::Path closed;
        // Reaches beyond the clip on both sides, so a missing column can only come from the
        // raster. From 10.5 to 30.5 it covers half of row 10, all of rows 11 to 29 and half of row
        // 30.
        closed.addRectangle (-10.0f, 10.5f, 500.0f, 20.0f);
        raster.fill (closed, juce::Colour (0xffff0000));
        raster.end();

        for (int x = 0; x < 200; ++x)
        {
            // Columns outside the clip are checked as well, so a word whose surplus bits were
            // drawn would be caught.
            const auto inside = x >= 3 && x < 3 + width;
            ASSERT_EQ (image.getPixelAt (x, 9).getAlpha(), 0) << x;
            ASSERT_NEAR (image.getPixelAt (x, 10).getAlpha(), inside ? 128 : 0, 1) << x;
            for (int y = 11; y < 30; ++y)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), inside ? 255 : 0) << x << "," << y;
            ASSERT_EQ (image.getPixelAt (x, 31).getAlpha(), 0) << x;
        }
    }

    // One column, then one less than, exactly and one more than one word and two words. 197 is
    // three words and 5 columns, and with the start at 3 it ends at the image's right edge, column
    // 199.
    INSTANTIATE_TEST_SUITE_P (Widths, FillWidthTest, ::testing::Values (1, 63, 64, 65, 127, 128, 129, 197));
}

namespace
{
    // An opaque image's covered rows are blended as bytes, in blocks of 48 and 16 and the rest as
    // part of one more block, or one by one at the end of the image: every run length and start
    // must come out as JUCE's own blend of each pixel.
    class OpaqueFillRowsTest : public ::testing::TestWithParam<VectorPath>
    {
    };

    TEST_P (OpaqueFillRowsTest, BlendEveryPixelAsJuceDoes)
    {
        const ScopedVectorPath path (GetParam());
        if (! path.taken)
            GTEST_SKIP() << "this processor has no AVX2";

        // Partly transparent, so each result depends on the byte beneath it and a byte taken from
        // the wrong place shows.
        const juce::Colour colour (0x9040c0e0);
        // With three bytes to a pixel, widths 1 to 80 give runs of 3 to 240 bytes. A width of 16
        // is exactly one block of 48; 22 is 66 bytes, which is 48 and 16 with 2 left over.
        for (int width = 1; width <= 80; ++width)
        {
            // Three offsets in the pattern, and a run that ends at the image's last byte.
            for (const auto left : { 0, 1, 2, 90 - width })
            {
                // Not cleared, because the loop below sets every pixel. The fill later covers rows
                // 2 to 11, so with left at 90 - width its last run ends on the final byte of the
                // pixels.
                juce::Image image (juce::Image::RGB, 90, 12, false, juce::SoftwareImageType());
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 37 + y * 11), (juce::uint8) (x * 5 + 90),
                                                              (juce::uint8) (255 - x * 3 - y * 7)));
                // A copy with its own pixels, taken before drawing, to compute the expected blend
                // from.
                const auto before = image.createCopy();

                SpectrumCurveRaster raster;
                raster.begin (image, { left, 0, width, 12 }, {});
                juce::Path closed;
                closed.addRectangle (-10.0f, 2.0f, 200.0f, 10.0f);
                raster.fill (closed, colour);
                raster.end();

                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                    {
                        auto expected = before.getPixelAt (x, y).getPixelARGB();
                        // Rows 0 and 1 and the columns beside the run keep their old value, so a
                        // block that writes past its run fails here.
                        if (y >= 2 && x >= left && x < left + width)
                        {
                            // Goes through PixelRGB so that the reference uses JUCE's arithmetic
                            // for opaque pixels, rounding included. getPixelARGB gives the
                            // premultiplied colour that blend expects.
                            juce::PixelRGB pixel;
                            pixel.set (expected);
                            pixel.blend (colour.getPixelARGB());
                            expected.set (pixel);
                        }
                        // Compares all four channels as one number, without tolerance.
                        ASSERT_EQ (image.getPixelAt (x, y).getPixelARGB().getNativeARGB(), expected.getNativeARGB())
                            << "width " << width << ", left " << left << ", at " << x << "," << y;
                    }
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Paths, OpaqueFillRowsTest, bothVectorPaths,
                              [] (const ::testing::TestParamInfo<VectorPath>& row) { return nameOf (row.param); });
}

namespace
{
    // A stroke's inner rows on an opaque image are blended four bytes at a time, the fourth being
    // the next pixel's, except where that byte would lie past the image: a stroke there, in the last
    // column down to the last row, must come out as the same stroke further left, and the pixels
    // beside either stay as they were.
    TEST (SpectrumCurveRaster, OpaqueStrokeInTheLastColumnMatchesOneInside)
    {
        juce::Image image (juce::Image::RGB, 120, 80, false, juce::SoftwareImageType());
        // The green byte repeats every 50 columns and the others depend on the row alone, so
        // columns 119 and 69 have the same background and the two strokes can be compared pixel by
        // pixel.
        const auto background = [] (int x, int y)
        { return juce::Colour ((juce::uint8) (y * 3), (juce::uint8) ((x % 50) * 5), (juce::uint8) (200 - y)); };
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                image.setPixelAt (x, y, background (x, y));

        SpectrumCurveRaster raster;
        raster.begin (image, image.getBounds(), {});
        const juce::Colour colour (0xc0ff8020);
        // The same steep line twice: first at the right edge, then 50 columns further left, where
        // a pixel follows on the right.
        for (const auto offset : { 0.0f, -50.0f })
        {
            juce::Path steep;
            // The line moves about a tenth of a column per row, so it has long runs of rows within
            // one column. At the bottom it is centred on 119.9 and reaches the last column in the
            // last row.
            steep.startNewSubPath (112.0f + offset, 0.0f);
            steep.lineTo (119.9f + offset, 80.0f);
            raster.stroke (steep, colour, 1);
        }
        raster.end();

        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
            {
                // The inner stroke's end reaches column 70, the other's column 120, outside the image.
                if (x >= 110)
                {
                    // Compares columns 110 to 119 with 60 to 69, which hold the inner stroke.
                    ASSERT_EQ (image.getPixelAt (x, y), image.getPixelAt (x - 50, y)) << x << "," << y;
                }
                else if (x < 60 || x > 70)
                {
                    ASSERT_EQ (image.getPixelAt (x, y), background (x, y)) << x << "," << y;
                }
            }
        // Two strokes that were both missing would also match, so the last pixel must have
        // changed.
        EXPECT_NE (image.getPixelAt (119, 79), background (119, 79));
    }
}

namespace
{
    // What strokeAfterFill can find before it: a visible fill of its own curve in one colour or as
    // a gradient, one with zero alpha, none at all, or the fill of a different curve.
    enum class FillBefore { solid, gradient, transparent, none, otherCurve };

    struct AfterFillCase
    {
        const char* name;
        FillBefore fill;
    };

    class StrokeAfterFillTest : public ::testing::TestWithParam<AfterFillCase>
    {
    };

    // Whatever the call before it drew, the stroke after a fill is the plain stroke of its curve.
    TEST_P (StrokeAfterFillTest, DrawsWhatFillThenStrokeDraws)
    {
        // Two closed waves over the same columns and the same base but with different heights, so
        // a stroke that used the shape of the wrong curve would show.
        juce::Path curve, other;
        curve.startNewSubPath (0.0f, 70.0f);
        other.startNewSubPath (0.0f, 70.0f);
        for (int x = 0; x <= 120; x += 3)
        {
            curve.lineTo ((float) x, 30.0f + 20.0f * std::sin ((float) x * 0.2f));
            other.lineTo ((float) x, 50.0f + 10.0f * std::cos ((float) x * 0.3f));
        }
        curve.lineTo (120.0f, 70.0f);
        curve.closeSubPath();
        other.lineTo (120.0f, 70.0f);
        other.closeSubPath();

        // Both calls run the same sequence on a fresh image and raster and differ in the stroke
        // call alone.
        const auto draw = [&] (bool afterFill)
        {
            juce::Image image (juce::Image::RGB, 120, 80, true, juce::SoftwareImageType());
            SpectrumCurveRaster raster;
            // The vertical scale of 0.9 takes the base from 70 to 63, so the stroke also has to
            // agree when the path is transformed.
            raster.begin (image, image.getBounds(), juce::AffineTransform::scale (1.0f, 0.9f));
            switch (GetParam().fill)
            {
                case FillBefore::solid: raster.fill (curve, juce::Colour (0x6020c040)); break;
                case FillBefore::gradient:
                    raster.fillGradient (curve, juce::Colour (0x8020c040), 0.0f, juce::Colour (0x0020c040), 80.0f);
                    break;
                case FillBefore::transparent: raster.fill (curve, juce::Colour (0x0020c040)); break;
                case FillBefore::otherCurve: raster.fill (other, juce::Colour (0x6020c040)); break;
                case FillBefore::none: break;
            }
            if (afterFill)
                raster.strokeAfterFill (curve, juce::Colour (0xe0f0f0f0), 1);
            else
                raster.stroke (curve, juce::Colour (0xe0f0f0f0), 1);
            raster.end();
            return image;
        };

        // Both images come from the same raster, so they are compared exactly and not within a
        // tolerance.
        const auto expected = draw (false);
        const auto actual = draw (true);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (actual.getPixelAt (x, y), expected.getPixelAt (x, y)) << GetParam().name << " at " << x << "," << y;
    }

    // The case's name becomes the suffix of the test name.
    INSTANTIATE_TEST_SUITE_P (Fills, StrokeAfterFillTest,
                              ::testing::Values (AfterFillCase { "solid", FillBefore::solid },
                                                 AfterFillCase { "gradient", FillBefore::gradient },
                                                 AfterFillCase { "transparent", FillBefore::transparent },
                                                 AfterFillCase { "none", FillBefore::none },
                                                 AfterFillCase { "otherCurve", FillBefore::otherCurve }),
                              [] (const ::testing::TestParamInfo<AfterFillCase>& c) { return std::string (c.param.name); });
}

namespace
{
    // An opaque image takes the raster's fast paths (fill rows as bytes, stroke columns four bytes
    // at a time, level lines as row runs); an ARGB image whose pixels are all opaque takes the plain
    // per-pixel blend, whose colour arithmetic is the same. The two must come out alike to the bit.
    struct OpaqueCase
    {
        const char* name;
        float scale;
        // In pixels, whereas the points that draw passes are multiplied by scale first.
        juce::Rectangle<int> clip;
        // Called once for each of the two image formats, so it must draw the same thing every time
        // and keep no state between calls.
        std::function<void (SpectrumCurveRaster&)> draw;
    };

    void PrintTo (const OpaqueCase& c, std::ostream* os) { *os << c.name; }

    class OpaqueFastPathTest : public ::testing::TestWithParam<std::tuple<OpaqueCase, VectorPath>>
    {
    };

    TEST_P (OpaqueFastPathTest, DrawsWhatAnOpaqueArgbImageGets)
    {
        const auto& c = std::get<0> (GetParam());
        const ScopedVectorPath path (std::get<1> (GetParam()));
        if (! path.taken)
            GTEST_SKIP() << "this processor has no AVX2";
        constexpr int w = 130, h = 70;
        // Both images get the same opaque background, so a difference between them can come from
        // the drawing alone.
        juce::Image rgb (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        juce::Image argb (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const juce::Colour background ((juce::uint8) (x * 7 + y), (juce::uint8) (200 - y * 2), (juce::uint8) (x * 3 + y * 5));
                rgb.setPixelAt (x, y, background);
                argb.setPixelAt (x, y, background);
            }

        for (auto* image : { &rgb, &argb })
        {
            SpectrumCurveRaster raster;
            raster.begin (*image, c.clip, juce::AffineTransform::scale (c.scale));
            c.draw (raster);
            raster.end();
        }

        int changed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto a = rgb.getPixelAt (x, y), b = argb.getPixelAt (x, y);
                // An opaque pixel must stay opaque under any blend; only then do the ARGB bytes
                // stand for the same colour as the RGB ones.
                ASSERT_EQ (b.getAlpha(), 255) << "at " << x << "," << y;
                ASSERT_EQ (a.getARGB(), b.getARGB()) << "at " << x << "," << y;
                // Must remain the same formula as in the loop that filled the images, or the count
                // of changed pixels is wrong.
                const juce::Colour background ((juce::uint8) (x * 7 + y), (juce::uint8) (200 - y * 2), (juce::uint8) (x * 3 + y * 5));
                changed += a != background ? 1 : 0;
            }
        // The smallest case, the line along the bottom row from x 40 to 130, covers 90 pixels, so
        // 60 leaves some slack.
        EXPECT_GT (changed, 60); // the case drew something
    }

    // Both are partly transparent, so the background takes part in each blend.
    const juce::Colour lineColour (0xc020d0ff), fillColour (0x60ff8040);

    // Six cases on two vector paths make 12 tests. The first three are level lines: at y 20.25 one
    // row gets a quarter and the next three quarters; at 33.7 and two wide it touches three rows,
    // 33 to 35; at 69.5 it runs to the last pixel of the image.
    INSTANTIATE_TEST_SUITE_P (
        Cases, OpaqueFastPathTest,
        ::testing::Combine (::testing::Values (
            OpaqueCase { "levelHairline", 1.0f, { 0, 0, 130, 70 },
                         [] (SpectrumCurveRaster& r) { r.stroke (polyline ({ { 3.3f, 20.25f }, { 121.6f, 20.25f } }), lineColour, 1); } },
            OpaqueCase { "levelLineTwoWide", 1.0f, { 0, 0, 130, 70 },
                         [] (SpectrumCurveRaster& r) { r.stroke (polyline ({ { -5.0f, 33.7f }, { 140.0f, 33.7f } }), lineColour, 2); } },
            OpaqueCase { "levelLineToTheLastPixel", 1.0f, { 0, 0, 130, 70 },
                         [] (SpectrumCurveRaster& r) { r.stroke (polyline ({ { 40.0f, 69.5f }, { 130.0f, 69.5f } }), lineColour, 1); } },
            OpaqueCase { "stepsAndSpike", 1.0f, { 4, 2, 120, 66 },
                         [] (SpectrumCurveRaster& r)
                         {
                             // Mixes level stretches with jumps one column wide, including a spike
                             // from 30.2 up to 3 and down to 50 between x 45 and 47. Both ends lie
                             // outside the clip, which spans columns 4 to 123.
                             r.stroke (polyline ({ { 0.0f, 40.5f }, { 20.0f, 40.5f }, { 21.0f, 30.2f }, { 45.0f, 30.2f }, { 46.0f, 3.0f },
                                                   { 47.0f, 50.0f }, { 48.0f, 50.0f }, { 90.0f, 50.0f }, { 91.0f, 10.0f }, { 125.0f, 10.0f } }),
                                       lineColour, 1);
                         } },
            OpaqueCase { "closedCurveOnItsBase", 2.0f, { 2, 2, 124, 64 },
                         [] (SpectrumCurveRaster& r)
                         {
                             // At scale 2 the base of 31.5 falls on pixel row boundary 63. The
                             // point at x 45 touches the base in the middle of the curve, where
                             // the fill has no height but the stroke goes on.
                             const auto curve = polyline ({ { 0.0f, 31.5f }, { 0.0f, 12.0f }, { 10.0f, 12.0f }, { 14.0f, 25.0f }, { 30.0f, 8.0f },
                                                            { 45.0f, 31.5f }, { 52.0f, 20.0f }, { 64.0f, 20.0f }, { 64.0f, 31.5f } },
                                                          true);
                             r.fill (curve, fillColour);
                             r.strokeAfterFill (curve, lineColour, 2);
                         } },
            OpaqueCase { "gradientUnderAFlatTop", 1.0f, { 0, 0, 130, 70 },
                         [] (SpectrumCurveRaster& r)
                         {
                             // The flat top at 15.5 covers half of row 15 from x 5 to 70, so a
                             // partly covered run comes before the full rows. The gradient goes
                             // from y 10 to the base at 60, and its two colours differ in alpha as
                             // well as in hue.
                             const auto curve = polyline ({ { 5.0f, 60.0f }, { 5.0f, 15.5f }, { 70.0f, 15.5f }, { 80.0f, 40.0f }, { 120.0f, 30.0f },
                                                            { 120.0f, 60.0f } },
                                                          true);
                             r.fillGradient (curve, fillColour, 10.0f, lineColour, 60.0f);
                             r.strokeAfterFill (curve, lineColour, 1);
                         } }),
                            bothVectorPaths),
        [] (const auto& row) { return std::get<0> (row.param).name + ("_" + nameOf (std::get<1> (row.param))); });
}
