/*
 * Renders the scope through three cached images in device pixels: an opaque grid, a transparent
 * trace layer, and an opaque plot image that combines the two. paint rebuilds what is missing or
 * outdated, brings the plot image up to date, copies it to the screen and draws the write marker
 * on top. Between full rebuilds, drawColumns and clearColumns touch just the pixel columns of a
 * sample range and report them through columnsChanged, so that updatePlotImage recomposes little.
 * Code that changes the trace or grid image must therefore either report the columns or set
 * plotImageStale, or the screen keeps the old content.
 */
#include "views/oscilloscope/OscilloscopeTraceImages.h"

#include "views/shared/ViewHelpers.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <algorithm>
#include <cmath>

using namespace OscilloscopeMath;

namespace
{
    juce::Colour withAlpha (juce::Colour c, int alpha)
    {
        // Clamped while still an int, since narrowing 256 to eight bits would give 0, fully
        // transparent.
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
    }

    // Grid lines are 1 unit thick at a truncated position.
    void horizontalLine (juce::Graphics& g, float x, float y, float width)
    {
        g.fillRect (juce::Rectangle<float> (x, std::trunc (y), width, 1.0f));
    }

    void verticalLine (juce::Graphics& g, float x, float y, float height)
    {
        g.fillRect (juce::Rectangle<float> (std::trunc (x), y, 1.0f, height));
    }
}

OscilloscopeTraceImages::OscilloscopeTraceImages (const juce::Component& o, const OscilloscopeSettings& s,
                                                  const OscilloscopeCapture& c, const OscilloscopeZoomScroll& z)
    : owner (o), settings (s), capture (c), zoomScroll (z)
{
}

//==============================================================================
void OscilloscopeTraceImages::rebuildGrid (juce::Rectangle<float> plot)
{
    // Without a size no image can be made; if there is none yet, paint falls back to a plain
    // background fill.
    if (owner.getWidth() <= 0 || owner.getHeight() <= 0)
        return;

    // Both values decide the image size and the transform below, and paint compares the owner
    // against them to notice that the grid is outdated.
    physicalScale = physicalScaleOf (owner);
    subPixelOffset = subPixelOffsetOf (owner);

    // Opaque, with the background baked in: the software renderer copies an opaque image about
    // forty times faster than it blends a transparent one, and this one covers the whole view.
    const auto size = PixelAlignedCachedImage::physicalImageSize (owner.getWidth(), owner.getHeight(), physicalScale, subPixelOffset);
    gridImage = juce::Image (juce::Image::RGB, size.x, size.y, false);

    // The plot image holds a copy of the grid's pixels, so a new grid makes all of it outdated.
    plotImageStale = true;

    const auto& colours = settings.colours;
    juce::Graphics g (gridImage);
    g.fillAll (colours.background);

    const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    // The grid image is already valid here and holds the plain background, which paint can still
    // use.
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    // Added after fillAll, which covers the image in its own pixels. From here on coordinates are
    // component units.
    g.addTransform (physicalTransform (physicalScale, subPixelOffset));

    const auto splitView = settings.splitView;
    if (! splitView)
    {
        drawHalfGrid (g, plot, py + ph * 0.5f, ph * 0.5f);
    }
    else
    {
        // Each half gets a centre line and its two edges; the finer level lines of drawHalfGrid
        // are left out at this height.
        for (const auto centre : { py + ph * 0.25f, py + ph * 0.75f })
        {
            g.setColour (withAlpha (colours.grid, 204));
            horizontalLine (g, px, centre, pw);
            g.setColour (colours.grid);
            horizontalLine (g, px, centre - ph * 0.25f, pw);
            horizontalLine (g, px, centre + ph * 0.25f, pw);
        }
        g.setColour (withAlpha (colours.grid, 204));
        horizontalLine (g, px, py + ph * 0.5f, pw);
    }

    if (! splitView && settings.verticalScale < 1.0f)
    {
        // Where full scale falls when the traces are scaled down.
        const auto c = py + ph * 0.5f, h = ph * 0.5f;
        // With a half-height of 100 and a scale of 0.75 the lines lie 75 above and below the
        // centre.
        g.setColour (withAlpha (ThemePalette::axisLabel, 191));
        horizontalLine (g, px, c - h * settings.verticalScale, pw);
        horizontalLine (g, px, c + h * settings.verticalScale, pw);
    }

    const auto zoom = zoomScroll.getZoom();
    const auto windowLengthMs = (double) settings.windowLengthMs;
    const auto visible = 1.0f / zoom;
    const auto s = clampScroll (zoomScroll.getScrollPosition(), zoom);
    // The visible part of the window in milliseconds: 500 ms at zoom 2 and scroll 0.25 runs from
    // 125 to 375.
    const auto tStart = windowLengthMs * s;
    const auto tEnd = windowLengthMs * (s + visible);
    const auto span = tEnd - tStart;
    // The spacing belongs to the whole window and not to the zoomed part, so lines stay at the
    // same times while zooming: 500 ms gives 62.5 ms major and 15.625 ms minor steps.
    const auto major = windowLengthMs / 8.0;
    const auto minor = major / 4.0;
    // Guards the divisions by minor, major and span below, and the casts of their results to
    // integers.
    const bool hasTimeAxis = major > 0.0 && std::isfinite (major) && span > 0.0;
    const auto xOf = [&] (double t) { return px + (float) ((double) pw * (t - tStart) / span); };

    if (hasTimeAxis)
    {
        g.setColour (withAlpha (ThemePalette::axisLabel, 76));
        // Ceil and floor pick the first and last line inside the visible span. Every fourth index
        // falls on a major line and is left to the next loop. Computing each time from its index
        // avoids accumulated rounding error.
        for (auto i = (juce::int64) std::ceil (tStart / minor); i <= (juce::int64) std::floor (tEnd / minor); ++i)
            if (i % 4 != 0)
                verticalLine (g, xOf ((double) i * minor), py, ph);

        g.setColour (withAlpha (ThemePalette::axisLabel, 128));
        for (auto j = (juce::int64) std::ceil (tStart / major); j <= (juce::int64) std::floor (tEnd / major); ++j)
            verticalLine (g, xOf ((double) j * major), py, ph);
    }

    g.setFont (Typography::getLightMonoFont (12.0f));
    g.setColour (ThemePalette::axisLabel);

    if (! splitView)
    {
        // The level is a position within the lane, not an amplitude; formatLevelLabel divides it
        // by the vertical scale, so the numbers change with the scale while the places stay.
        drawLevelLabel (g, plot, 0.0f, py + ph * 0.5f);
        drawLevelLabel (g, plot, 1.0f, py);
        drawLevelLabel (g, plot, -1.0f, py + ph);
        drawLevelLabel (g, plot, 0.5f, py + ph * 0.25f);
        drawLevelLabel (g, plot, -0.5f, py + ph * 0.75f);
    }
    else
    {
        drawLevelLabel (g, plot, 1.0f, py);
        drawLevelLabel (g, plot, 0.0f, py + ph * 0.25f);
        drawLevelLabel (g, plot, -1.0f, py + ph * 0.5f);
        drawLevelLabel (g, plot, 1.0f, py + ph * 0.5f);
        drawLevelLabel (g, plot, 0.0f, py + ph * 0.75f);
        drawLevelLabel (g, plot, -1.0f, py + ph);
    }

    if (hasTimeAxis)
    {
        // At zoom 1 every second major line is labelled, since nine labels would crowd the axis.
        // From a zoom of about 1.34 the rounded step is 1, and the max keeps it from reaching 0 at
        // high zoom, which would loop forever.
        const auto step = std::max ((juce::int64) 1, (juce::int64) std::round (2.0 / zoom));
        for (auto j = (juce::int64) std::ceil (tStart / major); j <= (juce::int64) std::floor (tEnd / major); j += step)
        {
            const auto t = (double) j * major;
            const auto x = xOf (t);
            g.drawText (formatTimeLabel (t), juce::Rectangle<float> (x - 24.0f, py + ph + 2.0f, 48.0f, 14.0f),
                        juce::Justification::centred, true);
        }
    }
}

void OscilloscopeTraceImages::drawHalfGrid (juce::Graphics& g, juce::Rectangle<float> plot, float centre, float halfHeight) const
{
    const auto px = plot.getX(), pw = plot.getWidth();
    const auto gridColour = settings.colours.grid;

    g.setColour (withAlpha (gridColour, 204));
    horizontalLine (g, px, centre, pw);

    g.setColour (gridColour);
    for (const auto level : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        horizontalLine (g, px, centre - level * halfHeight, pw);
        horizontalLine (g, px, centre + level * halfHeight, pw);
    }

    // The eighth lines get 60 percent of the grid colour's own alpha, so a theme's translucent
    // grid keeps the same ratio between strong and faint lines.
    g.setColour (withAlpha (gridColour, std::min (255, juce::roundToInt (gridColour.getAlpha() * 0.6f))));
    for (const auto level : { 0.125f, 0.375f, 0.625f, 0.875f })
    {
        horizontalLine (g, px, centre - level * halfHeight, pw);
        horizontalLine (g, px, centre + level * halfHeight, pw);
    }
}

void OscilloscopeTraceImages::drawLevelLabel (juce::Graphics& g, juce::Rectangle<float> plot, float level, float y) const
{
    // Right-aligned in a box that ends 4 units left of the plot and is centred on y.
    g.drawText (formatLevelLabel (level, settings.verticalScale), juce::Rectangle<float> (plot.getX() - 40.0f, y - 6.0f, 36.0f, 12.0f),
                juce::Justification::centredRight, true);
}

//==============================================================================
bool OscilloscopeTraceImages::paint (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // The cached images are in device pixels, so a new display scale or sub-pixel offset outdates
    // them just as a lost image does.
    const auto newGrid = gridImage.isNull() || updatePhysicalScale (owner, physicalScale)
                      || updateSubPixelOffset (owner, subPixelOffset) || isCachedImageLost (gridImage);
    if (newGrid)
    {
        rebuildGrid (plot);
        // The trace image was made for the old scale and offset too, so it has to follow the grid.
        traceDirty = true;
    }
    // Stays false when the rebuild left no image because the owner has no size.
    const auto gridRedrawn = newGrid && gridImage.isValid();

    // The opaque grid image covers the whole view with the background; fill only without it.
    if (gridImage.isNull())
        g.fillAll (settings.colours.background);
    else
        drawCachedImage (g, gridImage, physicalScale, subPixelOffset);

    // Returns before the trace rebuild, so traceDirty stays set until there is data to draw.
    if (capture.getPrimary().empty())
        return gridRedrawn;

    if (traceDirty || isCachedImageLost (traceImage))
        rebuildTraceImage (plot);

    if (traceImage.isValid() && ! traceBounds.isEmpty())
    {
        // Has to come before the drawing below, which reads plotImage and not traceImage.
        updatePlotImage();
        juce::Graphics::ScopedSaveState saved (g);
        // One trace-image pixel per device pixel.
        g.addTransform (physicalTransform (physicalScale, subPixelOffset).inverted());
        // traceBounds is in device pixels, which fits only because the inverse transform has just
        // cancelled the component's scaling.
        g.reduceClipRegion (traceBounds);
        g.drawImageAt (plotImage, traceBounds.getX(), traceBounds.getY());
    }

    // Drawn straight to the screen and not into a cached image, so the marker can move without any
    // column being redrawn.
    drawWriteMarker (g, plot);
    return gridRedrawn;
}

void OscilloscopeTraceImages::rebuildTraceImage (juce::Rectangle<float> plot)
{
    const auto x = juce::roundToInt (plot.getX()), y = juce::roundToInt (plot.getY());
    const auto w = juce::roundToInt (plot.getWidth()), h = juce::roundToInt (plot.getHeight());
    if (w <= 0 || h <= 0)
        return;

    // No grid has set the scale yet; a zero scale would collapse the bounds to nothing.
    if (physicalScale <= 0.0f)
    {
        physicalScale = physicalScaleOf (owner);
        subPixelOffset = subPixelOffsetOf (owner);
    }

    // Both edges are rounded and the size is their difference, so the bounds meet the grid's
    // pixels. At scale 1.25 a 102 unit wide plot is 128 pixels wide at x = 9 (11 to 139) but 127
    // at x = 11 (14 to 141).
    const auto left = juce::roundToInt ((float) x * physicalScale + subPixelOffset.x);
    const auto top = juce::roundToInt ((float) y * physicalScale + subPixelOffset.y);
    const auto right = juce::roundToInt ((float) (x + w) * physicalScale + subPixelOffset.x);
    const auto bottom = juce::roundToInt ((float) (y + h) * physicalScale + subPixelOffset.y);
    traceBounds = { left, top, right - left, bottom - top };
    if (traceBounds.getWidth() <= 0 || traceBounds.getHeight() <= 0)
        return;

    // An image of the right size is wiped and reused, which saves an allocation; a new one is
    // created already transparent.
    if (traceImage.isValid() && traceImage.getWidth() == traceBounds.getWidth() && traceImage.getHeight() == traceBounds.getHeight())
        traceImage.clear (traceImage.getBounds());
    else
        traceImage = juce::Image (juce::Image::ARGB, std::max (1, traceBounds.getWidth()), std::max (1, traceBounds.getHeight()), true);

    plotImageStale = true;
    // Needs the image in place, because mapTraceColumns takes its dimensions from it.
    drawColumns (0, capture.getValidExtent());
    // Runs after the drawing, since drawColumns takes no account of the loop and would fill these
    // columns again.
    clearOutsideLoop();
    // Reset last: the early returns above leave it set, so a later paint tries again.
    traceDirty = false;
}

bool OscilloscopeTraceImages::clearTraces()
{
    // The result tells whether there was an image to wipe, not whether it held visible traces.
    if (! traceImage.isValid())
        return false;

    traceImage.clear (traceImage.getBounds());
    plotImageStale = true;
    return true;
}

void OscilloscopeTraceImages::columnsChanged (int c0, int c1)
{
    const juce::Range<int> columns (c0, c1);
    // One range is kept, spanning both: 10 to 20 and 90 to 100 become 10 to 100. That may
    // recompose untouched columns but misses none.
    changedColumns = changedColumns.isEmpty() ? columns : changedColumns.getUnionWith (columns);
}

void OscilloscopeTraceImages::updatePlotImage()
{
    const auto iw = traceImage.getWidth(), ih = traceImage.getHeight();
    if (plotImage.isNull() || plotImage.getWidth() != iw || plotImage.getHeight() != ih)
    {
        plotImage = juce::Image (juce::Image::RGB, iw, ih, false);
        plotImageStale = true;
    }

    // A stale image is recomposed as a whole, otherwise just the reported columns over the full
    // height.
    const auto area = plotImageStale ? plotImage.getBounds()
                                     : juce::Rectangle<int> (changedColumns.getStart(), 0, changedColumns.getLength(), ih);
    plotImageStale = false;
    changedColumns = {};
    if (area.isEmpty())
        return;

    // Both images are in device pixels: the plot's part of the grid lies at the trace bounds.
    juce::Graphics g (plotImage);
    g.reduceClipRegion (area);
    // The opaque grid goes first and overwrites the old pixels. Without it the translucent trace
    // would blend over its previous state.
    g.drawImageAt (gridImage, -traceBounds.getX(), -traceBounds.getY());
    g.drawImageAt (traceImage, 0, 0);
}

//==============================================================================
bool OscilloscopeTraceImages::mapTraceColumns (ColumnSpan& span) const
{
    const auto w = capture.getDisplayLength();
    if (traceImage.isNull() || w <= 0 || traceImage.getWidth() <= 0 || traceImage.getHeight() <= 0)
        return false;

    // Fills in the visible samples, the image size and the scale between them; c0, c1 and end are
    // left to drawColumns.
    const auto visible = visibleSamples (w, zoomScroll.getZoom(), zoomScroll.getScrollPosition());
    span.vs = visible.start;
    span.ve = visible.end;
    // A single visible sample gives no trace to draw.
    if (span.ve - span.vs <= 1)
        return false;

    span.imageWidth = traceImage.getWidth();
    span.imageHeight = traceImage.getHeight();
    // 24000 visible samples on 800 pixels give 30 per column. Zoomed in far enough the value drops
    // below 1.
    span.samplesPerColumn = (float) (span.ve - span.vs) / (float) span.imageWidth;
    return span.samplesPerColumn > 0.0f;
}

void OscilloscopeTraceImages::drawColumns (int startSample, int endSample)
{
    ColumnSpan span;
    if (startSample >= endSample || ! mapTraceColumns (span))
        return;

    // The capture draws only what lies in its buffers, and all of them have the display length.
    jassert (startSample >= 0 && endSample <= capture.getDisplayLength());
    jassert (capture.getSecondary().size() == capture.getPrimary().size() && capture.getPrimaryHue().size() == capture.getPrimary().size());

    const auto iw = span.imageWidth, ih = span.imageHeight;
    // Lets the envelope stop at the last sample of the range, even in the middle of a column.
    span.end = endSample;
    // The start is rounded down and the end up, so partly covered columns are redrawn whole. At 30
    // samples per column, samples 100 to 200 give c0 = 3 and c1 = 7, and the clamp cuts off what
    // is scrolled out of view.
    span.c0 = juce::jlimit (0, iw, (int) ((float) (startSample - span.vs) / span.samplesPerColumn));
    span.c1 = juce::jlimit (0, iw, (int) std::ceil ((float) (endSample - span.vs) / span.samplesPerColumn));
    if (span.c0 >= span.c1)
        return;

    // The traces are translucent, so drawing over old content would make these columns denser with
    // each pass.
    traceImage.clear ({ span.c0, 0, span.c1 - span.c0, ih });
    // A stroke's mitred corners reach up to three pixels beyond the range (the stroker's miter limit).
    columnsChanged (std::max (0, span.c0 - 4), std::min (iw, span.c1 + 4));
    juce::Graphics g (traceImage);

    const auto& colours = settings.colours;
    // A greyish tint of the theme's dim text colour.
    const auto tint = colours.ghostTintBase;
    const auto referenceColour = juce::Colour (tint.getHue(), 0.15f, tint.getBrightness(), tint.getAlpha());
    // Without hue data the flat trace colours are used, even when spectral colouring is switched
    // on.
    const bool spectral = settings.spectralColouring && ! capture.getPrimaryHue().empty();

    // Later kinds are painted over earlier ones, so the last entry ends up in front.
    for (const auto kind : settings.traceOrder)
    {
        switch (kind)
        {
            case TraceKind::Primary:
                if (! settings.primaryVisible)
                    break;
                if (spectral)
                    drawSpectralTrace (g, capture.getPrimary(), capture.getPrimaryHue(), false, 1.0f, span);
                else
                    drawEnvelopeTrace (g, capture.getPrimary(), false, colours.primary, 1.0f, span);
                break;

            case TraceKind::Secondary:
                if (! settings.secondaryVisible)
                    break;
                if (spectral)
                    drawSpectralTrace (g, capture.getSecondary(), capture.getSecondaryHue(), true, 0.7f, span);
                else
                    drawEnvelopeTrace (g, capture.getSecondary(), true, colours.secondary, 0.7f, span);
                break;

            case TraceKind::Reference:
                if (! settings.referenceShown() || capture.getReferencePrimary().empty())
                    break;
                // The reference is never spectrally coloured.
                if (settings.primaryVisible)
                    drawEnvelopeTrace (g, capture.getReferencePrimary(), false, referenceColour, 0.45f, span);
                if (settings.secondaryVisible)
                    drawEnvelopeTrace (g, capture.getReferenceSecondary(), true, referenceColour, 0.3f, span);
                break;
        }
    }
}

void OscilloscopeTraceImages::drawEnvelopeTrace (juce::Graphics& g, const std::vector<float>& buffer, bool secondHalf,
                                                 juce::Colour colour, float factor, const ColumnSpan& span) const
{
    // The lane starts at 0 because drawing is relative to the trace image, not to the component.
    const auto lane = laneOf (settings.splitView, secondHalf, 0.0f, (float) span.imageHeight);
    const auto verticalScale = settings.verticalScale;
    const auto size = (int) buffer.size();

    struct Column
    {
        float x, top, bottom;
    };
    std::vector<Column> columns;
    columns.reserve ((size_t) (span.c1 - span.c0));

    for (int x = span.c0; x < span.c1; ++x)
    {
        // Boundaries come from the column index alone, so neighbouring columns share one and a
        // partial redraw picks the same samples as a full one.
        const auto s0 = span.vs + (int) (span.samplesPerColumn * (float) x);
        const auto s1 = std::min ({ span.vs + (int) (span.samplesPerColumn * (float) (x + 1)), span.ve, span.end });
        // Skips columns without samples. At 0.5 samples per column, column 0 covers 0 to 0 and is
        // left out, column 1 covers 0 to 1 and is drawn; the path later bridges the gap.
        if (! (s0 < s1 && s0 >= 0 && s1 <= size))
            continue;

        // Taking both extremes keeps a one-sample peak visible however many samples share a
        // column.
        const auto [mn, mx] = std::minmax_element (buffer.begin() + s0, buffer.begin() + s1);
        const auto y1 = amplitudeToY (*mx, lane, verticalScale);
        const auto y2 = amplitudeToY (*mn, lane, verticalScale);
        const auto top = std::min (y1, y2);
        // The bottom lies at least one pixel under the top, so a constant signal still encloses an
        // area to fill.
        columns.push_back ({ (float) x, top, std::max ({ top + 1.0f, y1, y2 }) });
    }

    if (columns.empty())
        return;

    juce::Path path;
    // The outline runs left to right along the tops and back along the bottoms, forming one closed
    // shape.
    path.startNewSubPath (columns.front().x, columns.front().top);
    for (size_t i = 1; i < columns.size(); ++i)
        path.lineTo (columns[i].x, columns[i].top);
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        path.lineTo (it->x, it->bottom);
    path.closeSubPath();

    g.setColour (traceColour (colour, factor, settings.brightness));
    g.fillPath (path);
    // The stroke widens the filled shape by half a pixel on each side, which keeps thin stretches
    // readable.
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void OscilloscopeTraceImages::drawSpectralTrace (juce::Graphics& g, const std::vector<float>& buffer, const std::vector<float>& hues,
                                                 bool secondHalf, float factor, const ColumnSpan& span) const
{
    const auto lane = laneOf (settings.splitView, secondHalf, 0.0f, (float) span.imageHeight);
    const auto verticalScale = settings.verticalScale;
    const auto size = (int) buffer.size();
    const auto hueCount = (int) hues.size();
    bool joined = false;
    float previousLo = 0.0f, previousHi = 0.0f;

    // Each column is filled on its own, because a single path could carry only one colour and the
    // hue changes from column to column.
    for (int x = span.c0; x < span.c1; ++x)
    {
        const auto s0 = span.vs + (int) ((float) x * span.samplesPerColumn);
        const auto s1 = std::min (span.vs + (int) ((float) (x + 1) * span.samplesPerColumn), span.ve);
        if (! (s0 < s1 && s0 >= 0 && s1 <= size) || hueCount <= 0)
            continue;

        const auto [mn, mx] = std::minmax_element (buffer.begin() + s0, buffer.begin() + s1);
        const auto y1 = amplitudeToY (*mx, lane, verticalScale);
        const auto y2 = amplitudeToY (*mn, lane, verticalScale);
        const auto lo = std::min (y1, y2), hi = std::max (y1, y2);
        // Join the column to its neighbour when the signal jumps.
        const auto top = joined ? std::min (lo, previousHi) : lo;
        // y grows downwards, so lo is the upper edge. After a column from 10 to 20, one from 40 to
        // 50 is extended to 20 to 50 and closes the gap.
        const auto bottom = joined ? std::max (hi, previousLo) : hi;
        joined = true;
        // Stores the column's own edges and not the extended ones, or one jump would stretch the
        // columns after it as well.
        previousLo = lo;
        previousHi = hi;

        // Uses the hue at the middle of the column's samples; the clamp covers a hue buffer
        // shorter than the trace.
        const auto hue = hues[(size_t) juce::jlimit (0, hueCount - 1, (s0 + s1) / 2)];
        g.setColour (traceColour (juce::Colour (hue, 0.85f, 0.95f, (juce::uint8) 255), factor, settings.brightness));
        // Two pixels wide, so it overlaps the next column, and at least two high, so silence still
        // shows as a line.
        g.fillRect (juce::Rectangle<float> ((float) x, top, 2.0f, std::max (2.0f, bottom - top)));
    }
}

void OscilloscopeTraceImages::clearColumns (int startSample, int endSample)
{
    ColumnSpan span;
    if (startSample >= endSample || ! mapTraceColumns (span))
        return;

    const auto iw = span.imageWidth;
    const auto c0 = juce::jlimit (0, iw, (int) ((float) (startSample - span.vs) / span.samplesPerColumn));
    // Rounded down, unlike in drawColumns, so a column that also holds samples after the range
    // keeps its trace: at 30 samples per column, 100 to 200 clears columns 3 to 5 and leaves 6.
    const auto c1 = juce::jlimit (0, iw, (int) ((float) (endSample - span.vs) / span.samplesPerColumn));
    if (c0 < c1)
    {
        traceImage.clear ({ c0, 0, c1 - c0, span.imageHeight });
        columnsChanged (c0, c1);
    }
}

void OscilloscopeTraceImages::clearOutsideLoop()
{
    const auto w = capture.getDisplayLength();
    const auto loopStart = capture.getLoopStartPosition();
    const auto loopLength = capture.getLoopLengthSamples();
    // With no loop, or one at least as long as the window, there is nothing to blank out.
    if (! (loopLength > 0 && loopLength < w))
        return;

    // Only the part of the window inside the host loop keeps a trace.
    const auto loopEnd = loopStart + loopLength;
    if (loopEnd > w)
    {
        // The loop wraps round the window's end: with 1000 samples, start 800 and length 400 it
        // covers 800 to 1000 and 0 to 200, so 200 to 800 is cleared.
        clearColumns (loopEnd - w, loopStart);
    }
    else
    {
        // Without a wrap there is one gap on each side; start 200 and length 300 clear 0 to 200
        // and 500 to 1000. An empty gap is ignored by clearColumns.
        clearColumns (0, loopStart);
        clearColumns (loopEnd, w);
    }
}

//==============================================================================
void OscilloscopeTraceImages::drawWriteMarker (juce::Graphics& g, juce::Rectangle<float> plotBounds) const
{
    const auto plot = plotBounds.toNearestInt();
    const auto n = (int) capture.getPrimary().size();
    const auto writePosition = capture.getWritePosition();
    // At either end of the buffer there is no boundary between new and old data inside the window,
    // so no marker is drawn.
    if (plot.isEmpty() || ! (writePosition > 0 && writePosition < n))
        return;

    const auto visible = visibleSamples (n, zoomScroll.getZoom(), zoomScroll.getScrollPosition());
    const auto f = (float) writePosition / (float) n;
    const auto fs = (float) visible.start / (float) n, fe = (float) visible.end / (float) n;
    if (! (fs <= f && f <= fe) || fe <= fs)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Keeps the erase band from running past the plot's right edge when the marker is close to it.
    g.reduceClipRegion (plot);
    g.setOrigin (plot.getTopLeft());

    const auto pw = plotBounds.getWidth(), ph = plotBounds.getHeight();
    // Rescales from the buffer to the visible part: position 600 of 1000 with 500 to 750 visible
    // gives 0.1 / 0.25, so the marker stands at 40 percent of the width.
    const auto x = (f - fs) / (fe - fs) * pw;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 204));
    g.fillRect (juce::Rectangle<float> (std::trunc (x), 0.0f, 1.0f, ph));

    // A fading erase band just ahead of the write position, where the oldest data stands.
    const auto background = settings.colours.background;
    // The background colour fades to transparent at 2 percent of the plot width, so on an 800 unit
    // plot the band runs from 1 to 16 units past the marker.
    g.setGradientFill (juce::ColourGradient (withAlpha (background, 178), x + 1.0f, 0.0f,
                                             withAlpha (background, 0), x + 0.02f * pw, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, 0.0f, 0.02f * pw, ph));
}
