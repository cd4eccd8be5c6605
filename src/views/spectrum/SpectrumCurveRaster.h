#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Draws the spectrum analyser's curves straight into its curve image (ARGB, or RGB when the image
    already holds the background), in device pixels: an anti-aliased line for the strokes and a
    column fill down to the curve's base line for the fills. Spectrum curves run left to right, so a
    column scan does what the general edge-table renderer does at a fraction of its cost. A stroke
    is one anti-aliased vertical span per column for each x-monotone run of its path, so that joints
    are not blended twice. Message
    thread; the scratch buffers keep their capacity.
*/
class SpectrumCurveRaster
{
public:
    /** Targets an ARGB or RGB image: clip in device pixels, and the transform from path units to device pixels. */
    void begin (juce::Image& target, juce::Rectangle<int> deviceClip, const juce::AffineTransform& pathToDevice);
    /** As begin without a target: the drawing calls that follow only note where they would write,
        from their paths' points without flattening them (more than drawing writes, never less). */
    void beginReach (juce::Rectangle<int> deviceClip, const juce::AffineTransform& pathToDevice);
    void end();

    /** A line widthPx device pixels wide (1 = a hairline) in a colour whose alpha it keeps. */
    void stroke (const juce::Path& path, juce::Colour colour, int widthPx);

    /** As stroke, for the closed curve that the call just before filled: the outline that fill
        flattened is stroked without flattening it again. Otherwise the same as stroke. */
    void strokeAfterFill (const juce::Path& closedCurve, juce::Colour colour, int widthPx);

    /** Fills from the curve down to its base line, the y where the closed curve starts; nothing
        below the base. One colour. */
    void fill (const juce::Path& closedCurve, juce::Colour colour);

    /** As fill, with a vertical gradient from top at topY to bottom at bottomY (path units). */
    void fillGradient (const juce::Path& closedCurve, juce::Colour top, float topY, juce::Colour bottom, float bottomY);

    /** Long runs on an opaque image take AVX2 where the processor has it, else SSE2. Tests rule
        AVX2 out to see the SSE2 path on any machine. Returns whether AVX2 is taken from now on.
        Message thread, between paints. */
    static bool allowAvx2 (bool allowed) noexcept;

    /** Rectangles (device pixels, area's contents replaced) that hold every pixel written since
        begin, or that could be since beginReach: the rows of each column, neighbouring columns
        joined where that adds little area. */
    void getDrawnArea (juce::RectangleList<int>& area) const;

private:
    template <typename RowColour>
    void fillColumns (const juce::Path& closedCurve, RowColour&& rowColour);
    template <typename PixelType, typename RowColour>
    void fillRows (float bottom, RowColour& rowColour);
    void flatten (const juce::Path& path);
    void strokeFlattened (juce::Colour colour, int widthPx);
    void collectSpans (int widthPx);
    template <typename PixelType>
    void blendSpansInto (juce::PixelARGB colour);
    void markDrawn (int column, int fromRow, int toRow) noexcept; // clip-relative, rows [from, to)
    void reach (const juce::Path& path, int marginPx, bool downToStart);
    bool isTargeted() const noexcept { return bitmap != nullptr || reaching; }

    struct Span // a stroke's cover of one column, clip-relative: rows top..bottom, times share
    {
        int column;
        float top, bottom, share;
    };

    std::unique_ptr<juce::Image::BitmapData> bitmap;
    juce::Rectangle<int> clip;
    juce::AffineTransform transform;
    bool opaqueTarget = false; // RGB rather than ARGB
    bool reaching = false;     // since beginReach: nothing is drawn
    const juce::Path* filledOutline = nullptr; // the path that points hold when the last call filled it

    float startY = 0.0f; // where the flattened path starts, device pixels
    std::vector<juce::Point<float>> points;  // the flattened path as pairs of segment ends, device pixels
    std::vector<Span> spans;                 // stroke: the columns' spans, in column order once sorted
    std::vector<Span> sortedSpans;           // stroke: scratch for sorting them
    std::vector<int> spanStart;              // stroke: scratch for sorting them
    std::vector<float> columnBottom;         // stroke: the current run's lowest point in each column
    std::vector<float> columnTop;            // fill and stroke: top of the curve in each column
    std::vector<int> columnRow;              // fill: first device row of each column
    std::vector<juce::PixelARGB> gradientRows; // fill: the gradient's colour in each clip row
    std::vector<int> rowStart, rowFill, rowColumns; // fill: the columns grouped by their first row
    std::vector<juce::uint64> fullColumns;          // fill: the columns covered fully in the current row
    std::vector<int> drawnFrom, drawnTo;            // the rows each clip column was written in since begin
};
