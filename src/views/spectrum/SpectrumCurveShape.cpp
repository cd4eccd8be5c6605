/*
 * Build drives the whole conversion: collectPoints thins the bins, taking heights from levelToY
 * and spacing from bucketWidth, then either markKeptPoints picks the corners to join or
 * smoothingControlPoint bends the wider gaps. The caller's Scratch is the only thing that outlives
 * a call, and its contents are overwritten by the next one, so two curves must not be built with
 * the same Scratch at once.
 */
#include "views/spectrum/SpectrumCurveShape.h"

#include <cmath>

namespace SpectrumCurveShape
{
    int bucketWidth (float width) noexcept
    {
        if (! (width > 0.0f) || ! std::isfinite (width))
            return 1;

        // roundToInt rounds halves to even: 1280 px gives 2, not 3.
        return std::max (1, juce::roundToInt (std::min (width, coordinateLimit) / 512.0f));
    }

    float levelToY (float levelDb, const Geometry& geometry) noexcept
    {
        const auto range = geometry.maxDb - geometry.minDb;
        if (range == 0.0f || ! std::isfinite (range))
            return geometry.yOffset;

        // A NaN would pass through jlimit, whose comparisons are all false for it, and end up as a
        // path coordinate.
        if (std::isnan (levelDb))
            return geometry.yOffset + geometry.height;

        // With -90 to 3 dB over a height of 186, -43.5 dB lies halfway up and gives y 93, while 6
        // dB gives -6, above the pane.
        const auto y = geometry.yOffset + (1.0f - (levelDb - geometry.minDb) / range) * geometry.height;
        return juce::jlimit (-coordinateLimit, coordinateLimit, y);
    }

    void collectPoints (std::vector<juce::Point<float>>& points, const std::vector<float>& levelsDb, const Geometry& geometry)
    {
        points.clear();

        if (geometry.binPositions == nullptr)
            return;

        const auto& positions = *geometry.binPositions;
        const auto n = std::min ({ (size_t) std::max (0, geometry.numBins), levelsDb.size(), positions.size() });
        if (geometry.numBins < 3 || n < 3)
            return;

        const auto d = bucketWidth (geometry.width);
        int previousBucket = 0;

        // Bin 0 is left out, so its position is never read.
        for (size_t i = 1; i < n; ++i)
        {
            const auto rawX = positions[i];
            if (std::isnan (rawX))
                continue;

            const auto x = juce::jlimit (-coordinateLimit, coordinateLimit, rawX);
            const auto y = levelToY (levelsDb[i], geometry);
            // With d = 2, x 4.2 and x 5.9 both fall in bucket 2. Only the previous bucket is
            // compared, so positions have to ascend for a bucket to yield a single point.
            const auto bucket = (int) x / d;

            if (points.empty() || bucket != previousBucket)
            {
                points.emplace_back (x, y);
                previousBucket = bucket;
            }
            else if (y < points.back().y)
            {
                // A smaller y is a louder bin. Its own x is taken along with it, so a peak stays
                // at its true position instead of moving to the bucket's edge.
                points.back() = { x, y };
            }
        }

        // Extends the first level flat to the left edge, as the first drawn bin usually lies to
        // the right of it.
        if (! points.empty() && points.front().x > 0.0f)
            points.insert (points.begin(), { 0.0f, points.front().y });
    }

    void markKeptPoints (const std::vector<juce::Point<float>>& points, Scratch& scratch, float tolerance)
    {
        auto& keepFlags = scratch.keepFlags;
        const auto count = (int) points.size();
        keepFlags.assign (points.size(), 0);
        if (count == 0)
            return;

        keepFlags.front() = 1;
        keepFlags.back() = 1;
        if (count < 3)
            return;

        // An explicit stack replaces recursion, so a long curve cannot exhaust the call stack.
        // Order does not matter, because each range is judged only by its own two ends.
        auto& ranges = scratch.ranges;
        ranges.clear();
        ranges.emplace_back (0, count - 1);

        while (! ranges.empty())
        {
            const auto [s, e] = ranges.back();
            ranges.pop_back();
            if (s + 1 >= e)
                continue;

            const auto a = points[(size_t) s];
            const auto ab = points[(size_t) e] - a;
            const auto lengthSquared = ab.x * ab.x + ab.y * ab.y;

            int farthest = -1;
            float farthestDistance = -1.0f;

            for (int p = s + 1; p < e; ++p)
            {
                const auto ap = points[(size_t) p] - a;
                float distance;

                // When both ends nearly coincide there is no chord to project on and the division
                // below would blow up, so the distance to the start point is used.
                if (lengthSquared < 1.0e-6f)
                {
                    distance = std::hypot (ap.x, ap.y);
                }
                else
                {
                    const auto t = (ap.x * ab.x + ap.y * ab.y) / lengthSquared;
                    // For (0,0), (5,3), (10,0), t is 0.5 and the distance is 3. That exceeds a
                    // tolerance of 1, so the middle point is kept.
                    distance = std::hypot (ap.x - t * ab.x, ap.y - t * ab.y);
                }

                if (distance > farthestDistance)
                {
                    farthestDistance = distance;
                    farthest = p;
                }
            }

            if (farthest >= 0 && farthestDistance > tolerance)
            {
                keepFlags[(size_t) farthest] = 1;
                ranges.emplace_back (s, farthest);
                ranges.emplace_back (farthest, e);
            }
        }
    }

    juce::Point<float> smoothingControlPoint (juce::Point<float> p0, juce::Point<float> p1,
                                              juce::Point<float> p2, juce::Point<float> p3) noexcept
    {
        const auto c1 = p1 + (p2 - p0) / 6.0f;
        const auto c2 = p2 - (p3 - p1) / 6.0f;
        // Weights chosen so that the quadratic passes through the cubic's midpoint. Heights 0, 6,
        // 6, 0 put c1 and c2 at 7 and the result at 7.5, and both curves then reach 6.75 halfway.
        return (c1 * 3.0f + c2 * 3.0f - p1 - p2) / 4.0f;
    }

    void build (juce::Path& path, const std::vector<float>& levelsDb, const Geometry& geometry,
                bool closed, bool simplify, Scratch& scratch)
    {
        path.clear();
        collectPoints (scratch.points, levelsDb, geometry);

        const auto& points = scratch.points;
        if (points.empty())
            return;

        const auto count = points.size();
        path.preallocateSpace ((int) (3 * count + 4));

        const auto base = juce::jlimit (-coordinateLimit, coordinateLimit, geometry.yOffset + geometry.height);
        const auto first = points.front();

        // A closed curve has to start on the base, because SpectrumCurveRaster takes the y of the
        // starting point as the line to fill down to.
        path.startNewSubPath (closed ? juce::Point<float> (first.x, base) : first);
        path.lineTo (first);

        if (simplify)
        {
            markKeptPoints (points, scratch, simplifyTolerance);
            for (size_t i = 1; i < count; ++i)
                if (scratch.keepFlags[i] != 0)
                    path.lineTo (points[i]);
        }
        else
        {
            for (size_t j = 0; j + 1 < count; ++j)
            {
                const auto p1 = points[j];
                const auto p2 = points[j + 1];

                if (p2.x - p1.x < curveSpacing)
                {
                    path.lineTo (p2);
                    continue;
                }

                // The end segments have no outer neighbour, so their own end point is used twice.
                const auto p0 = points[j > 0 ? j - 1 : 0];
                const auto p3 = points[std::min (j + 2, count - 1)];
                path.quadraticTo (smoothingControlPoint (p0, p1, p2, p3), p2);
            }
        }

        if (closed)
        {
            path.lineTo (points.back().x, base);
            path.closeSubPath();
        }
    }
}
