/*
 * Checks how SpectrumCurveShape turns per-bin dB levels into a drawable path. The tests follow its
 * stages: collectPoints groups bins into pixel buckets and maps dB to y, markKeptPoints flags the
 * points that survive simplification, and build produces the juce::Path. CurveFixture holds the
 * geometry, the scratch buffers and the path together; the calls under test fill the scratch, so
 * assertions on it come after them. Several tests use a plot 90 pixels high over -90..0 dB, where
 * one dB is one pixel and y is simply the negated level.
 */
#include "views/spectrum/SpectrumCurveShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Point = juce::Point<float>;

    struct Element
    {
        juce::Path::Iterator::PathElementType type;
        Point end;
    };

    // Flattens a path into its element types and end points, so tests can index the segments.
    // Control points are dropped. The iterator sets no coordinates for closePath, so only the type
    // of such an element means anything.
    std::vector<Element> elementsOf (const juce::Path& path)
    {
        std::vector<Element> out;
        juce::Path::Iterator it (path);
        while (it.next())
        {
            // The iterator puts the end point in its last coordinate pair: the second for a
            // quadratic, the third for a cubic, the first for a move or a line.
            if (it.elementType == juce::Path::Iterator::quadraticTo)
                out.push_back ({ it.elementType, { it.x2, it.y2 } });
            else if (it.elementType == juce::Path::Iterator::cubicTo)
                out.push_back ({ it.elementType, { it.x3, it.y3 } });
            else
                out.push_back ({ it.elementType, { it.x1, it.y1 } });
        }
        return out;
    }

    ::testing::AssertionResult near (Point actual, Point expected)
    {
        // A NaN coordinate fails both comparisons, so it is reported as a failure and never counts
        // as near.
        if (std::abs (actual.x - expected.x) <= 1.0e-3f && std::abs (actual.y - expected.y) <= 1.0e-3f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                             << expected.y << ")";
    }

    // A plot of the given size whose bins sit at the given x positions (bin 0 unused).
    struct CurveFixture
    {
        // The range is fixed at -90..0 dB; tests that need another one change geometry afterwards.
        CurveFixture (std::vector<float> positions, float width = 700.0f, float height = 450.0f)
            : binPositions (std::move (positions))
        {
            // geometry points into this object's own vector. A copied fixture would still refer to
            // the original's positions, so the tests build each fixture in place.
            geometry.binPositions = &binPositions;
            geometry.numBins = (int) binPositions.size();
            geometry.minDb = -90.0f;
            geometry.maxDb = 0.0f;
            geometry.width = width;
            geometry.height = height;
        }

        std::vector<float> binPositions;
        SpectrumCurveShape::Geometry geometry;
        SpectrumCurveShape::Scratch scratch;
        juce::Path path;
    };

    // Bin i sits at (i - 1) * spacing, so bin 1 is on the left edge: 200 bins at 3 pixels run from
    // 0 to 594. Bin 0 stays at 0 as a placeholder.
    std::vector<float> evenPositions (int bins, float spacing)
    {
        std::vector<float> v ((size_t) bins, 0.0f);
        for (int i = 1; i < bins; ++i)
            v[(size_t) i] = (float) (i - 1) * spacing;
        return v;
    }

    struct BucketCase
    {
        float width;
        int columns;
    };

    // The expected values fit width / 512 rounded half to even, with a minimum of 1: 768 / 512 =
    // 1.5 gives 2, 1280 / 512 = 2.5 also gives 2, and 1792 / 512 = 3.5 gives 4. Zero, negative and
    // NaN widths fall back to one column, so a bucket is never empty.
    TEST (SpectrumCurveShape, BucketWidthRoundsHalvesToEven)
    {
        for (const auto& c : { BucketCase { 700, 1 }, BucketCase { 767, 1 }, BucketCase { 768, 2 }, BucketCase { 1000, 2 },
                               BucketCase { 1280, 2 }, BucketCase { 1281, 3 }, BucketCase { 1300, 3 }, BucketCase { 1791, 3 },
                               BucketCase { 1792, 4 }, BucketCase { 0, 1 }, BucketCase { -5, 1 },
                               BucketCase { std::numeric_limits<float>::quiet_NaN(), 1 } })
            EXPECT_EQ (SpectrumCurveShape::bucketWidth (c.width), c.columns) << c.width;
    }

    TEST (SpectrumCurveShape, EveryBucketKeepsItsLoudestBinAtThatBinsOwnX)
    {
        // d = 2 at width 1000: bins at 10.2 .. 11.9 share bucket 5, the bin at 12.5 starts bucket 6.
        CurveFixture f ({ 0, 10.2f, 10.7f, 11.1f, 11.9f, 12.5f }, 1000.0f, 90.0f);
        const std::vector<float> levels { 0, -60, -30, -45, -80, -10 };
        SpectrumCurveShape::collectPoints (f.scratch.points, levels, f.geometry);

        // Five usable bins become two buckets plus one lead-in point. The first bucket keeps -30
        // dB, its loudest level, at x 10.7 and not at the bucket's edge; the lead-in repeats that
        // level at x 0.
        ASSERT_EQ (f.scratch.points.size(), 3u);
        EXPECT_TRUE (near (f.scratch.points[0], Point (0.0f, 30.0f))); // the curve starts at the plot's left edge
        EXPECT_TRUE (near (f.scratch.points[1], Point (10.7f, 30.0f)));
        EXPECT_TRUE (near (f.scratch.points[2], Point (12.5f, 10.0f)));
    }

    TEST (SpectrumCurveShape, BinsOutsideTheRangeKeepTheirPositionsAndLevelsAreNotClamped)
    {
        CurveFixture f ({ 0, -40, 0, 350, 800 }, 700.0f, 90.0f);
        SpectrumCurveShape::collectPoints (f.scratch.points, { 0, -45, -90, 6, -120 }, f.geometry);

        // The first bin already lies left of the plot, so no lead-in point is added and four bins
        // give four points. 6 dB maps to y -6, above the plot, and -120 dB to 120, below it.
        ASSERT_EQ (f.scratch.points.size(), 4u);
        EXPECT_TRUE (near (f.scratch.points[0], Point (-40.0f, 45.0f)));
        EXPECT_TRUE (near (f.scratch.points[1], Point (0.0f, 90.0f)));
        EXPECT_TRUE (near (f.scratch.points[2], Point (350.0f, -6.0f)));
        EXPECT_TRUE (near (f.scratch.points[3], Point (800.0f, 120.0f)));
    }

    TEST (SpectrumCurveShape, SplitPaneLevelsAreOffsetByThePaneTop)
    {
        CurveFixture f ({ 0, 0, 10, 20 }, 700.0f, 100.0f);
        f.geometry.yOffset = 100.0f;
        SpectrumCurveShape::collectPoints (f.scratch.points, { 0, 0, -90, -45 }, f.geometry);
        ASSERT_EQ (f.scratch.points.size(), 3u);
        // The pane is 100 pixels high and starts at y 100: 0 dB lands on its top, -90 dB on its
        // bottom at 200, and -45 dB halfway at 150.
        EXPECT_FLOAT_EQ (f.scratch.points[0].y, 100.0f);
        EXPECT_FLOAT_EQ (f.scratch.points[1].y, 200.0f);
        EXPECT_FLOAT_EQ (f.scratch.points[2].y, 150.0f);
    }

    // A distance between two neighbouring points and the segment type expected to join them; the
    // two cases sit on either side of the 3.5 pixel threshold.
    struct SpacingCase
    {
        float spacing;
        juce::Path::Iterator::PathElementType segment;
    };

    class SmoothingTest : public ::testing::TestWithParam<SpacingCase> {};

    TEST_P (SmoothingTest, DensePointsAreJoinedByLinesSparseOnesByCurves)
    {
        CurveFixture f ({ 0, 0, GetParam().spacing });
        SpectrumCurveShape::build (f.path, { 0, -20, -40 }, f.geometry, false, false, f.scratch);

        const auto elements = elementsOf (f.path);
        ASSERT_EQ (elements.size(), 3u); // start, line to the first point, the one segment
        EXPECT_EQ (elements[2].type, GetParam().segment);
        // 450 pixels over 90 dB is 5 pixels per dB, so -40 dB ends at y 200. Smoothing bends the
        // segment but still passes through the data point.
        EXPECT_TRUE (near (elements[2].end, Point (GetParam().spacing, 200.0f)));
    }

    INSTANTIATE_TEST_SUITE_P (Cases, SmoothingTest,
                              ::testing::Values (SpacingCase { 3.4f, juce::Path::Iterator::lineTo },
                                                 SpacingCase { 3.5f, juce::Path::Iterator::quadraticTo }));

    TEST (SpectrumCurveShape, ControlPointApproximatesTheCatmullRomSegment)
    {
        // Collinear, evenly spaced points: the control point is the segment's middle.
        EXPECT_EQ (SpectrumCurveShape::smoothingControlPoint ({ 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }), Point (15.0f, 0.0f));
        // A symmetric step: its control point is again the middle of the segment from (10, 0) to
        // (20, 10), which is (15, 5). The outer points are mirror images about that middle, so
        // their pulls cancel.
        const auto c = SpectrumCurveShape::smoothingControlPoint ({ 0, 0 }, { 10, 0 }, { 20, 10 }, { 30, 10 });
        EXPECT_NEAR (c.x, 15.0f, 1.0e-4f);
        EXPECT_NEAR (c.y, 5.0f, 1.0e-4f);
    }

    // Covers the closed outline and the simplification together: 199 collinear points shrink to
    // the first and the last.
    TEST (SpectrumCurveShape, ClosedSimplifiedFlatSpectrumIsItsEndPointsAndTheClosingEdges)
    {
        CurveFixture f (evenPositions (200, 3.0f));
        f.geometry.width = 700.0f;
        const std::vector<float> flat (200, -45.0f);
        SpectrumCurveShape::build (f.path, flat, f.geometry, true, true, f.scratch);

        const auto elements = elementsOf (f.path);
        // The outline starts on the plot's bottom edge, rises to the first point, runs to the last
        // one, drops back to the bottom and closes. -45 dB is half the range, hence y 225 of 450.
        ASSERT_EQ (elements.size(), 5u);
        EXPECT_EQ (elements[0].type, juce::Path::Iterator::startNewSubPath);
        EXPECT_TRUE (near (elements[0].end, Point (0.0f, 450.0f)));
        EXPECT_TRUE (near (elements[1].end, Point (0.0f, 225.0f)));
        EXPECT_TRUE (near (elements[2].end, Point (594.0f, 225.0f)));
        EXPECT_TRUE (near (elements[3].end, Point (594.0f, 450.0f)));
        EXPECT_EQ (elements[4].type, juce::Path::Iterator::closePath);
    }

    struct ToleranceCase
    {
        float offset;
        bool kept;
    };

    // The chord lies on the x axis, so a middle point's distance is just the size of its offset.
    // The limit is inclusive: exactly 1.0 is dropped, 1.01 is kept on either side.
    TEST (SpectrumCurveShape, SimplificationDropsPointsWithinOnePixelOfTheChord)
    {
        SpectrumCurveShape::Scratch scratch;
        for (const auto& c : { ToleranceCase { 1.0f, false }, ToleranceCase { 1.01f, true }, ToleranceCase { -1.01f, true } })
        {
            const std::vector<Point> points { { 0, 0 }, { 5, c.offset }, { 10, 0 } };
            SpectrumCurveShape::markKeptPoints (points, scratch, SpectrumCurveShape::simplifyTolerance);
            // keepFlags has one entry per input point, and the two end points stay flagged
            // whatever the tolerance.
            EXPECT_EQ (scratch.keepFlags, (std::vector<char> { 1, (char) c.kept, 1 })) << c.offset;
        }
    }

    TEST (SpectrumCurveShape, SimplificationKeepsEveryCornerOfAZigZag)
    {
        SpectrumCurveShape::Scratch scratch;
        std::vector<Point> points;
        for (int i = 0; i < 9; ++i)
            points.push_back ({ (float) i * 10.0f, i % 2 == 0 ? 0.0f : 20.0f });
        points.push_back ({ 90.0f, 0.5f }); // on the last chord within tolerance

        // The same scratch serves both calls, first with ten points and then with four, so the
        // flags must be resized and cleared on each call.
        SpectrumCurveShape::markKeptPoints (points, scratch, 1.0f);
        EXPECT_EQ (scratch.keepFlags, (std::vector<char> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));

        // Coincident end points: distances are measured to the first point.
        SpectrumCurveShape::markKeptPoints ({ { 0, 0 }, { 0.5f, 0 }, { 3, 0 }, { 0, 0 } }, scratch, 1.0f);
        // The chord has no length here, so no perpendicular exists. The point at 3 is too far from
        // the first point and stays; the one at 0.5 is within tolerance and goes.
        EXPECT_EQ (scratch.keepFlags, (std::vector<char> { 1, 0, 1, 1 }));
    }

    // A curve needs at least two usable bins, a level for each bin and a position table. Failing
    // any of these leaves an empty path.
    TEST (SpectrumCurveShape, TooFewBinsGiveAnEmptyPath)
    {
        CurveFixture f ({ 0, 10 });
        // The old contents show that build clears the path even when it has nothing to draw;
        // otherwise a stale curve would remain.
        f.path.addRectangle (0, 0, 5, 5);
        SpectrumCurveShape::build (f.path, { 0, -10 }, f.geometry, true, false, f.scratch);
        EXPECT_TRUE (f.path.isEmpty());

        CurveFixture g ({ 0, 10, 20, 30 });
        SpectrumCurveShape::build (g.path, { 0, -10 }, g.geometry, true, false, g.scratch); // fewer levels than bins
        EXPECT_TRUE (g.path.isEmpty());

        g.geometry.binPositions = nullptr;
        SpectrumCurveShape::build (g.path, { 0, -10, -20, -30 }, g.geometry, true, false, g.scratch);
        EXPECT_TRUE (g.path.isEmpty());
    }

    // A level range and one suspect level, which the test scatters among ordinary ones. The name
    // identifies the case in failure messages.
    struct BadLevelCase
    {
        const char* name;
        float minDb, maxDb, level;
    };

    class BadLevelsTest : public ::testing::TestWithParam<BadLevelCase> {};

    TEST_P (BadLevelsTest, PathStaysFiniteAndNearThePlot)
    {
        const auto& c = GetParam();
        // Both routes are run, as simplification computes distances from the same coordinates that
        // the smoothing uses.
        for (const bool simplify : { false, true })
        {
            CurveFixture f (evenPositions (64, 11.0f));
            f.geometry.minDb = c.minDb;
            f.geometry.maxDb = c.maxDb;
            std::vector<float> levels (64, -30.0f);
            // Every fifth bin from bin 3 gets the bad level, so each has good neighbours whose
            // curve segments it could spoil.
            for (size_t i = 3; i < levels.size(); i += 5)
                levels[i] = c.level;

            SpectrumCurveShape::build (f.path, levels, f.geometry, true, simplify, f.scratch);
            const auto bounds = f.path.getBounds();
            ASSERT_FALSE (f.path.isEmpty()) << c.name;
            EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getY()) && std::isfinite (bounds.getRight())
                         && std::isfinite (bounds.getBottom()))
                << c.name;
            // Levels may leave the plot, but only as far as coordinateLimit. Without that bound,
            // 1.0e30 dB would give coordinates far too large to draw.
            EXPECT_GE (bounds.getY(), -SpectrumCurveShape::coordinateLimit) << c.name;
            EXPECT_LE (bounds.getBottom(), SpectrumCurveShape::coordinateLimit) << c.name;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, BadLevelsTest,
                              ::testing::Values (BadLevelCase { "nan", -90, 0, std::numeric_limits<float>::quiet_NaN() },
                                                 BadLevelCase { "+inf", -90, 0, std::numeric_limits<float>::infinity() },
                                                 BadLevelCase { "-inf", -90, 0, -std::numeric_limits<float>::infinity() },
                                                 BadLevelCase { "huge", -90, 0, 1.0e30f },
                                                 BadLevelCase { "zero range", -60, -60, -30 },
                                                 BadLevelCase { "nan range", std::numeric_limits<float>::quiet_NaN(), 0, -30 }));

    // NaN counts as the lowest level and so lands on y 90. With minDb equal to maxDb no scale
    // exists, and each level goes to the pane's top, here the yOffset of 7.
    TEST (SpectrumCurveShape, NanLevelsSitOnThePaneBottomAndAZeroRangeOnItsTop)
    {
        CurveFixture f ({ 0, 0, 10, 20 }, 700.0f, 90.0f);
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        SpectrumCurveShape::collectPoints (f.scratch.points, { 0, nan, -45, nan }, f.geometry);
        ASSERT_EQ (f.scratch.points.size(), 3u);
        EXPECT_FLOAT_EQ (f.scratch.points[0].y, 90.0f);
        EXPECT_FLOAT_EQ (f.scratch.points[2].y, 90.0f);

        f.geometry.minDb = f.geometry.maxDb = -20.0f;
        f.geometry.yOffset = 7.0f;
        SpectrumCurveShape::collectPoints (f.scratch.points, { 0, -90, -45, 0 }, f.geometry);
        for (const auto& p : f.scratch.points)
            EXPECT_FLOAT_EQ (p.y, 7.0f);
    }

    TEST (SpectrumCurveShape, ExtremeBinPositionsAreLimited)
    {
        // A narrow linear range puts the upper bins millions of pixels to the right.
        CurveFixture f ({ 0, 10, 2.0e7f, 4.0e7f, std::numeric_limits<float>::quiet_NaN(), 6.0e7f }, 700.0f, 90.0f);
        SpectrumCurveShape::build (f.path, { 0, -10, -20, -30, -40, -50 }, f.geometry, true, false, f.scratch);
        // Positions are limited before bucketing, so the far bins collapse into a single bucket at
        // the limit, and the NaN position adds no further point.
        EXPECT_LE (f.path.getBounds().getRight(), SpectrumCurveShape::coordinateLimit);
        EXPECT_EQ (f.scratch.points.size(), 3u); // 0, 10 and one point for everything limited
    }
}
