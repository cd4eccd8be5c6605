#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Turns a spectrum in dB per bin into the path of a spectrum curve: one point per bucket of pixel
    columns (the loudest bin of the bucket), then either a Ramer-Douglas-Peucker simplification or a
    Catmull-Rom smoothing with one quadratic per segment. Coordinates are relative to the plot's top
    left. Message thread; the scratch vectors keep their capacity between calls.
*/
namespace SpectrumCurveShape
{
    /** What a curve is drawn against. */
    struct Geometry
    {
        const std::vector<float>* binPositions = nullptr; // x of every bin, relative to the plot's left
        int numBins = 0;
        float minDb = -90.0f, maxDb = 3.0f;
        float width = 0.0f, height = 0.0f; // of the pane, in component units
        float yOffset = 0.0f;              // top of the pane within the plot
    };

    struct Scratch
    {
        std::vector<juce::Point<float>> points;
        std::vector<char> keepFlags;
        std::vector<std::pair<int, int>> ranges; // simplification's stack of index ranges
    };

    // Far enough outside any plot to be clipped, small enough for the rasteriser's fixed point.
    constexpr float coordinateLimit = 32768.0f;
    // Points closer than this in x are joined by a line, farther ones by a curved segment.
    constexpr float curveSpacing = 3.5f;
    // Simplification keeps every point farther than this from the chord, in pixels.
    constexpr float simplifyTolerance = 1.0f;

    /** Pixel columns per bucket: width / 512 rounded, halves to even, at least 1. */
    int bucketWidth (float width) noexcept;

    /** y of a level in a pane; the pane's top when the range is empty. Not clamped to the pane;
        NaN sits on the pane's bottom and every value stays within coordinateLimit. */
    float levelToY (float levelDb, const Geometry& geometry) noexcept;

    /** Fills points with the loudest bin of every bucket, starting at x 0. */
    void collectPoints (std::vector<juce::Point<float>>& points, const std::vector<float>& levelsDb, const Geometry& geometry);

    /** Sets scratch.keepFlags for the points the simplification keeps (tolerance in pixels);
        first and last always. */
    void markKeptPoints (const std::vector<juce::Point<float>>& points, Scratch& scratch, float tolerance);

    /** Control point of the quadratic that stands in for the Catmull-Rom cubic from p1 to p2. */
    juce::Point<float> smoothingControlPoint (juce::Point<float> p0, juce::Point<float> p1,
                                              juce::Point<float> p2, juce::Point<float> p3) noexcept;

    /** The whole curve. Closed curves run down to the pane's bottom at both ends. Empty when fewer
        than three bins can be drawn. */
    void build (juce::Path& path, const std::vector<float>& levelsDb, const Geometry& geometry,
                bool closed, bool simplify, Scratch& scratch);
}
