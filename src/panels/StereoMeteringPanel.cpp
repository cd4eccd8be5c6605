/*
 * Shows stereo audio as a goniometer plot, a correlation bar and ten octave bars. New samples
 * update the analyser and either the polar bins or the Lissajous trace image. render takes a
 * snapshot of the visible state, compares it with the one last drawn, redraws the differing areas
 * of a cached frame and copies that frame out. The same comparison narrows the repaint requests
 * made during a timer tick. Whatever is drawn therefore has to be reflected both in FrameState and
 * in changedAreas, or it goes stale on screen.
 */
#include "panels/StereoMeteringPanel.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/shared/DrawingHelpers.h"
#include "views/shared/ViewHelpers.h"

#include <cmath>
#include <cstring>

namespace
{
    const juce::Colour negativeRed { 0xffcc4444 };

    juce::Font panelFont() { return Typography::getMonoFont (14.0f * ThemePalette::textScale); }

    juce::Colour correlationColour (float v) { return v >= 0.0f ? ThemePalette::accentGreen : negativeRed; }

    // Compares bytes, so an unchanged NaN counts as unchanged, which == would deny; in return 0
    // and -0 count as different. Suits types without padding, whose bytes are all part of the
    // value.
    template <typename T>
    bool sameBits (const T& a, const T& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    bool nearInteger (float v) noexcept
    {
        return std::abs (v - std::round (v)) < 1.0e-3f;
    }

    // How far a band bar of barHeight reaches from its centre line; at half a pixel or less it is
    // not drawn.
    float bandBarReach (float v, int barHeight) noexcept
    {
        // The sign is dropped here, and the drawing code picks the direction from v. A value of
        // -0.5 in a bar 40 px high reaches 10 px.
        return std::abs (juce::jlimit (-1.0f, 1.0f, v)) * ((float) barHeight / 2.0f);
    }

    // Used both for drawing the bar and for the snapshot in currentFrameState, so that the two
    // agree on when the bar is visible.
    bool correlationBarDrawn (float c, int barHeight) noexcept
    {
        return std::abs (c) > 0.01f && barHeight > 0;
    }
}

/** Sees every repaint request of the panel. Inside a tick the base's request for the whole panel
    becomes requests for the areas that changed; everything else passes. Paints as if absent. */
class StereoMeteringPanel::RepaintGate : public juce::CachedComponentImage
{
public:
    explicit RepaintGate (StereoMeteringPanel& p) : panel (p) {}

    void paint (juce::Graphics& g) override { panel.paintEntireComponent (g, false); }
    // Returning false tells the component that the request has been dealt with and goes no
    // further.
    bool invalidateAll() override { return panel.passWholeRepaint(); }
    // Has to let areas through: passWholeRepaint issues its narrowed requests as area repaints,
    // which arrive here.
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    StereoMeteringPanel& panel;
};

const juce::StringArray StereoMeteringPanel::octaveLabels { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

StereoMeteringPanel::StereoMeteringPanel() : AudioVisualizerBase (8192, 8192)
{
    setOpaque (true);
    // The component takes ownership of the gate.
    setCachedComponentImage (new RepaintGate (*this));
}

juce::String StereoMeteringPanel::formatCorrelation (float value)
{
    // A value decaying toward zero from below would otherwise read -0.00.
    auto text = juce::String (value, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    stopTimer();
    setCachedComponentImage (nullptr); // the gate calls back into this panel
    activeHint.release();
}

void StereoMeteringPanel::setGoniometerMode (GoniometerMode mode)
{
    if (mode == goniometerMode)
        return;

    // Just the active mode's picture is kept up to date by processNewData, so both are emptied on
    // a switch; otherwise the newly shown one would start with leftovers from its last use.
    goniometerMode = mode;
    polarBins.fill (0.0f);
    clearImage();
    repaint();
}

void StereoMeteringPanel::clearImage()
{
    if (goniometerImage.isNull())
        return;
    goniometerImage.clear (goniometerImage.getBounds(), ThemePalette::background);
    imageBackground = ThemePalette::background;
    // FrameState holds this count in place of the image's pixels. A change to the pixels at the
    // same size and scale has to raise it, or changedAreas leaves the plot as it was.
    ++traceGeneration;
}

int StereoMeteringPanel::ringStart (int count) const noexcept
{
    const auto length = fifo.historyLength;
    // The remainder of a negative number is negative in C++, hence the added length. With length
    // 10, write position 3 and count 5, -2 becomes 8. The length must not be zero.
    return ((fifo.historyWritePos - count) % length + length) % length;
}

void StereoMeteringPanel::processNewData (int numNewSamples)
{
    // A hidden panel skips the analysis, so its readings hold their last values. The length check
    // also protects ringStart from a remainder by zero and meets the analyser's need for a full
    // transform's worth of history.
    if (numNewSamples <= 0 || ! isVisible() || fifo.historyLength < StereoCorrelationAnalyzer::fftSize)
        return;

    const auto dt = (double) numNewSamples / juce::jmax (sampleRate, 1.0);
    const auto* left = fifo.historyLeft.data();
    const auto* right = fifo.historyRight.data();
    const auto length = fifo.historyLength;

    if (goniometerMode == GoniometerMode::Polar)
    {
        const auto targets = Goniometer::polarTargets (left, right, length, ringStart (Goniometer::samplesPerUpdate),
                                                       Goniometer::samplesPerUpdate);
        Goniometer::smoothPolarBins (polarBins, targets, dt);
    }
    else if (goniometerImage.isValid())
    {
        // A theme change shows as a trace cleared to the new background.
        if (ThemePalette::background != imageBackground)
            clearImage();
        // A trace that faded to its rest and gets its dots where they were stays as it was.
        if (Goniometer::drawLissajous (goniometerImage, imageBackground, ThemePalette::accentGreen, left, right, length,
                                       ringStart (Goniometer::samplesPerUpdate)))
            ++traceGeneration;
    }

    // Runs in both modes, since the bars are shown under either plot. It takes the write position
    // itself and works out its own start.
    analyzer.process (left, right, length, fifo.historyWritePos, numNewSamples, sampleRate);
}

void StereoMeteringPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The goniometer takes what the 62 px correlation strip and 96 px for the octaves leave, but
    // is no taller than the panel is wide. At 300 x 500 it gets 300, and the octaves get 138. At a
    // height of 200 it gets 60, and the octaves shrink to 78.
    const auto g = h - 158 < 60 ? 60 : juce::jmin (w, h - 158);

    goniometerBounds = { 0, 0, w, juce::jmin (h, g) };
    correlationBounds = { 0, g, w, juce::jmin (juce::jmax (0, h - g), 62) };
    octaveBounds = { 0, g + 62, w, juce::jmax (0, h - g - 62) };

    // The plot is a square below the 20 px title, centred in what remains: at 300 x 500 it is 280
    // wide, at x = 10 and y = 20. The lower limit of 1 keeps the trace image from having no size.
    const auto d = juce::jmax (1, juce::jmin (w, g - 20));
    plotBounds = { (w - d) / 2, 20 + (juce::jmax (0, juce::jmin (h, g) - 20) - d) / 2, d, d };

    rebuildGoniometerImage();
}

void StereoMeteringPanel::rebuildGoniometerImage()
{
    const auto d = plotBounds.getWidth();
    if (d <= 0)
        return;

    const auto s = physicalScaleOf (*this);
    // With size and scale unchanged the image is kept, since each pass through the stretch below
    // would soften the trace.
    if (goniometerImage.isValid() && imageSize == d && std::abs (s - imageScale) <= 1.0e-6f * juce::jmax (1.0f, s))
        return;

    imageScale = s;
    imageSize = d;
    // Sized in device pixels, so that the trace can be copied without resampling: a plot of 280 at
    // scale 1.5 gets 420 pixels.
    const auto n = juce::jmax (1, (int) std::nearbyint ((double) d * (double) s));

    // A software image keeps its pixels in memory, and copyTraceIntoFrame reads them there as
    // ARGB. It starts out uncleared, hence the fill.
    juce::Image fresh (juce::Image::ARGB, n, n, false, juce::SoftwareImageType());
    fresh.clear (fresh.getBounds(), ThemePalette::background);
    // The old trace is stretched into the new image, so the picture survives a resize instead of
    // starting again from nothing.
    if (goniometerImage.isValid())
    {
        juce::Graphics g (fresh);
        g.drawImage (goniometerImage, fresh.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    imageBackground = ThemePalette::background;
    goniometerImage = fresh;
}

void StereoMeteringPanel::timerCallback()
{
    // The flag holds for the duration of the base call and is then restored, so repaint requests
    // made outside a tick still cover the whole panel.
    const juce::ScopedValueSetter<bool> tick (filteringRepaints, true);
    AudioVisualizerBase::timerCallback();
}

StereoMeteringPanel::FrameState StereoMeteringPanel::currentFrameState() const
{
    FrameState state;
    state.width = getWidth();
    state.height = getHeight();
    state.scale = physicalScaleOf (*this);
    state.offset = subPixelOffsetOf (*this);
    // A new colour shows all over the panel, so changedAreas treats any difference in this list as
    // a change of layout.
    state.colours = { ThemePalette::background.getARGB(), ThemePalette::grid.getARGB(), ThemePalette::border.getARGB(),
                      ThemePalette::textDim.getARGB(), ThemePalette::text.getARGB(), ThemePalette::accentGreen.getARGB() };
    state.textScale = ThemePalette::textScale;
    state.mode = goniometerMode;
    state.traceGeneration = traceGeneration;
    state.polarBins = polarBins;
    // The readings as drawn: a band too short to draw looks like any other, and without its bar
    // the correlation shows only its text.
    const auto c = getCorrelation();
    // Without a bar the state takes the value of the rounded text: 0.004 and -0.003 both become 0,
    // so jitter below what can be seen asks for no repaint.
    state.correlation = correlationBarDrawn (c, correlationBarArea().getHeight()) ? c : formatCorrelation (c).getFloatValue();
    const auto barHeight = octaveBars().getHeight();
    for (size_t i = 0; i < state.octaveCorrelation.size(); ++i)
    {
        const auto v = getOctaveCorrelation()[i];
        // Has to use the same limit as drawOctaveSection. In a bar 40 px high, values up to 0.025
        // in size reach no more than half a pixel and are stored as 0.
        state.octaveCorrelation[i] = bandBarReach (v, barHeight) > 0.5f ? v : 0.0f;
    }
    return state;
}

StereoMeteringPanel::Areas StereoMeteringPanel::changedAreas (const FrameState& before, const FrameState& after) const
{
    const auto sameLayout = before.width == after.width && before.height == after.height
                         && sameBits (before.scale, after.scale) && sameBits (before.offset, after.offset)
                         && before.colours == after.colours && sameBits (before.textScale, after.textScale)
                         && before.mode == after.mode;
    // A difference in size, scale, offset, colours, text size or mode can touch any pixel, so the
    // whole panel is returned and the finer checks are skipped.
    if (! sameLayout)
        return { getLocalBounds() };

    // Areas may overlap. Parts that follow from the layout alone, such as titles and grid lines,
    // need no check here: they are redrawn wherever a returned area crosses them.
    Areas areas;
    const auto add = [&] (juce::Rectangle<int> area)
    {
        // Clipped to the panel, and left out when nothing remains, as happens to the lower
        // sections of a very small panel.
        if (! (area = area.getIntersection (getLocalBounds())).isEmpty())
            areas.push_back (area);
    };
    if (before.traceGeneration != after.traceGeneration || ! sameBits (before.polarBins, after.polarBins))
        add (plotBounds);
    if (! sameBits (before.correlation, after.correlation))
        add (correlationValueArea());
    if (! sameBits (before.octaveCorrelation, after.octaveCorrelation))
        add (octaveBarArea());
    return areas;
}

bool StereoMeteringPanel::passWholeRepaint()
{
    // requestedState is what repaints have been asked for, while frameState is what the frame
    // holds. They are kept apart because several ticks may pass before a paint; each tick asks for
    // its own changes, and updateFrame later catches up on all of them at once.
    const auto current = currentFrameState();
    // While the retro amount or its target is above zero, requests for the whole panel pass
    // unfiltered.
    const auto filter = filteringRepaints && getRetroAmount() <= 0.0f && getRetroTarget() <= 0.0f;
    const auto areas = filter ? changedAreas (requestedState, current) : Areas();
    // Updated on unfiltered requests too, so that the next tick compares with a state whose
    // repaint has already been asked for.
    requestedState = current;
    if (! filter)
        return true;

    // With no areas the request is dropped altogether, which is what makes an unchanged tick free
    // of painting.
    for (const auto& area : areas)
        repaint (area);
    return false;
}

bool StereoMeteringPanel::frameCanServe (const juce::Graphics& g, const FrameState& state) const
{
    // Other scales (a snapshot at twice the size) are drawn directly.
    const auto targetScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The product is taken in 64 bits so that large sizes cannot overflow, and its limit bounds
    // the memory the frame takes. The scale is compared with a tolerance because both sides are
    // rounded floats.
    return state.width > 0 && state.height > 0
        && (juce::int64) state.width * state.height <= maxRetroImagePixels
        && std::abs (targetScale - state.scale) <= 1.0e-4f * juce::jmax (1.0f, state.scale);
}

void StereoMeteringPanel::updateFrame (const FrameState& state)
{
    const auto size = PixelAlignedCachedImage::physicalImageSize (state.width, state.height, state.scale, state.offset);
    Areas areas;
    // A new image holds no usable picture, so all of it has to be drawn whatever the states say.
    if (frameImage.isNull() || frameImage.getWidth() != size.x || frameImage.getHeight() != size.y)
    {
        frameImage = juce::Image (juce::Image::RGB, size.x, size.y, false, juce::SoftwareImageType());
        areas = { getLocalBounds() };
    }
    else
    {
        areas = changedAreas (frameState, state);
    }
    // Stored after the comparison, which needs the old state, and before the drawing, because
    // traceFramePixels reads the scale and offset from it.
    frameState = state;

    // Each area is drawn whole under its own rectangular clip: on whole device pixels, so that
    // the clip cuts no pixel, and one more on each side, since a path that reaches the right edge
    // of the clip loses a sliver of its last pixel there. Overlaps are drawn twice, alike.
    // The fill covers the whole clip, so a pixel that the panel's edge cuts holds the picture in
    // full; the clip of the paint that copies the frame out takes the part the panel covers.
    const auto toDevice = physicalTransform (state.scale, state.offset);
    for (const auto& area : areas)
    {
        // At scale 1.5 with no offset, an area from x = 11 to 20 covers 16.5 to 30; it grows to
        // whole pixels, 16 to 30, and then to 15 to 31.
        const auto pixels = area.toFloat().transformedBy (toDevice).getSmallestIntegerContainer().expanded (1)
                                .getIntersection (frameImage.getBounds());
        if (pixels.isEmpty())
            continue;

        juce::Graphics g (frameImage);
        // The clip is in frame pixels, so it has to be set before the transform makes the
        // coordinates logical ones.
        g.reduceClipRegion (pixels);
        g.addTransform (toDevice);
        drawScene (g, &pixels);
    }
}

void StereoMeteringPanel::render (juce::Graphics& g)
{
    // The scale can change without a call to resized, for instance when the window moves to
    // another display, so it is checked again on painting.
    if (goniometerImage.isValid() && std::abs (physicalScaleOf (*this) - imageScale) > 0.01f)
        rebuildGoniometerImage();

    const auto state = currentFrameState();
    if (! frameCanServe (g, state))
    {
        // Drawing directly leaves the frame and its state untouched, so the next ordinary paint
        // still compares with what the frame really holds. Without frame pixels the trace goes
        // through the normal image drawing.
        drawScene (g, nullptr);
        return;
    }

    updateFrame (state);
    // The frame lies on whole device pixels: a plain copy, never a resampling.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    drawCachedImage (g, frameImage, state.scale, state.offset);
}

void StereoMeteringPanel::drawScene (juce::Graphics& g, const juce::Rectangle<int>* framePixels)
{
    // Where the trace lands on whole frame pixels at its own size, it replaces what lies under
    // it: that is left out, and the trace is copied.
    const auto trace = framePixels != nullptr ? traceFramePixels() : juce::Rectangle<int>();
    const auto d = plotBounds.getWidth();

    {
        const juce::Graphics::ScopedSaveState underTrace (g);
        // The exclusion ends with this block, so the grid and letters can be drawn over the trace
        // afterwards.
        if (! trace.isEmpty())
            g.excludeClipRegion (plotBounds);

        g.fillAll (ThemePalette::background);
        g.setFont (panelFont());
        g.setColour (ThemePalette::textDim);
        g.drawText ("Goniometer", goniometerBounds.getX(), goniometerBounds.getY(), goniometerBounds.getWidth(), 20,
                    juce::Justification::centred, false);

        g.setColour (ThemePalette::background);
        g.fillRect (plotBounds);

        // The shape's stroke is built before its clip test: left out where the plot is not drawn
        // (the stroke reaches at most a pixel past it).
        if (goniometerMode == GoniometerMode::Polar && g.clipRegionIntersects (plotBounds.expanded (1)))
            drawPolarShape (g, plotCentre(), 0.9f * plotRadius());
        else if (goniometerMode == GoniometerMode::Lissajous && trace.isEmpty())
            drawImageInRect (g, goniometerImage, plotBounds.getX(), plotBounds.getY(), d, d);
    }

    // The copy writes to the frame's memory and bypasses the clip of g, so the limits are applied
    // by hand. It has to come after the background and before the overlay, which lies on top.
    if (! trace.isEmpty())
        copyTraceIntoFrame (framePixels->getIntersection (trace), trace);

    g.setFont (panelFont());
    if (g.clipRegionIntersects (plotBounds.expanded (6))) // the letters' boxes reach 6 px past the plot
        drawGoniometerOverlay (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, goniometerBounds.getBottom() - 1, getWidth(), 1);

    drawCorrelationSection (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, correlationBounds.getBottom() - 1, getWidth(), 1);

    drawOctaveSection (g);
}

juce::Point<float> StereoMeteringPanel::plotCentre() const noexcept
{
    const auto d = plotBounds.getWidth();
    return { (float) (plotBounds.getX() + d / 2), (float) (plotBounds.getY() + d / 2) };
}

float StereoMeteringPanel::plotRadius() const noexcept
{
    return (float) (plotBounds.getWidth() / 2);
}

void StereoMeteringPanel::drawGoniometerOverlay (juce::Graphics& g)
{
    const auto d = plotBounds.getWidth();
    const auto centre = plotCentre();
    const auto cx = centre.x, cy = centre.y;
    const auto r = plotRadius();
    const auto polar = goniometerMode == GoniometerMode::Polar;

    const auto faintGrid = ThemePalette::grid.withAlpha ((juce::uint8) 153);
    const auto left = (float) plotBounds.getX(), right = (float) plotBounds.getRight();
    const auto top = (float) plotBounds.getY(), bottom = (float) plotBounds.getBottom();

    if (polar)
    {
        g.setColour (ThemePalette::grid);
        g.drawLine (cx, top, cx, cy, 1.0f);
        g.setColour (faintGrid);
        g.drawLine (left, cy, right, cy, 0.5f);
        // Places the ends of the diagonals on the circle of 0.9 r: for r = 100 the offset is 63.6
        // each way, a length of 90.
        const auto c = 0.9f * r / std::sqrt (2.0f);
        g.drawLine (cx, cy, cx - c, cy - c, 0.5f);
        g.drawLine (cx, cy, cx + c, cy - c, 0.5f);
    }
    else
    {
        g.setColour (faintGrid);
        g.drawLine (cx, top, cx, bottom, 0.5f);
        g.drawLine (left, cy, right, cy, 0.5f);
    }
    g.setColour (faintGrid);
    g.drawEllipse (cx - 0.9f * r, cy - 0.9f * r, 1.8f * r, 1.8f * r, 0.5f);

    const auto px = plotBounds.getX(), py = plotBounds.getY();
    const auto icy = (int) cy;
    g.setColour (ThemePalette::textDim);
    g.drawText ("M", px, py - 6, d, 18, juce::Justification::centred, false);
    g.drawText ("R", px - 6, icy - 9, 18, 18, juce::Justification::centred, false);
    g.drawText ("L", px + d - 12, icy - 9, 18, 18, juce::Justification::centred, false);
    g.drawText (polar ? "Polar" : "S", px, py + d - 18, d, 18, juce::Justification::centred, false);
}

juce::Rectangle<int> StereoMeteringPanel::traceFramePixels() const
{
    // The renderer blits an image that lands on whole pixels at its own size and opacity (the
    // plot's opaque background colour is current when the trace is drawn); the trace is opaque.
    if (goniometerMode != GoniometerMode::Lissajous || ! goniometerImage.isValid() || ! ThemePalette::background.isOpaque())
        return {};

    // The stretch is how many device pixels one image pixel would cover. A plot of 280 at scale
    // 1.5 with 420 image pixels gives exactly 1. A plot of 181 at scale 1.25 needs 226.25 but has
    // 226, so the stretch is 1.0011, the result is empty and the trace is drawn with resampling.
    const auto n = goniometerImage.getWidth();
    const auto stretch = frameState.scale * (float) plotBounds.getWidth() / (float) n;
    const auto x = (float) plotBounds.getX() * frameState.scale + frameState.offset.x;
    const auto y = (float) plotBounds.getY() * frameState.scale + frameState.offset.y;
    if (std::abs (stretch - 1.0f) > 1.0e-5f || ! nearInteger (x) || ! nearInteger (y))
        return {};

    return juce::Rectangle<int> ((int) std::round (x), (int) std::round (y), n, goniometerImage.getHeight())
        .getIntersection (frameImage.getBounds());
}

void StereoMeteringPanel::copyTraceIntoFrame (juce::Rectangle<int> pixels, juce::Rectangle<int> trace)
{
    const juce::Image::BitmapData src (goniometerImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (frameImage, juce::Image::BitmapData::readWrite);
    for (int row = pixels.getY(); row < pixels.getBottom(); ++row)
    {
        // The casts rely on the formats the images are created with, ARGB for the trace and RGB
        // for the frame; a change there has to be matched here. Source positions count from the
        // trace's top left corner, frame positions from the frame's.
        const auto* from = reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (pixels.getX() - trace.getX(), row - trace.getY()));
        auto* to = reinterpret_cast<juce::PixelRGB*> (dst.getPixelPointer (pixels.getX(), row));
        for (int i = 0; i < pixels.getWidth(); ++i)
        {
            // The blend of an opaque pixel is its copy.
            if (from[i].getAlpha() == 255)
                to[i].set (from[i]);
            else
                to[i].blend (from[i]);
        }
    }
}

void StereoMeteringPanel::drawPolarShape (juce::Graphics& g, juce::Point<float> centre, float radius) const
{
    const auto cx = centre.x, cy = centre.y;
    if (! (radius > 0.0f))
        return;

    bool any = false;
    // With no positive bin the outline would collapse to a point at the centre, so nothing is
    // drawn.
    for (auto b : polarBins)
        any = any || b > 0.0f;
    if (! any)
        return;

    juce::Path shape;
    shape.startNewSubPath (cx, cy);
    for (int i = 0; i < Goniometer::numPolarBins; ++i)
    {
        // Spreads 120 steps over half a turn: bin 0 points left, bin 60 straight up, and each step
        // is 1.5 degrees. The path starts and closes at the centre, which makes the shape a filled
        // fan.
        const auto a = (float) i / 120.0f * juce::MathConstants<float>::pi - juce::MathConstants<float>::halfPi;
        const auto rho = radius * polarBins[(size_t) i];
        shape.lineTo (cx + std::sin (a) * rho, cy - std::cos (a) * rho);
    }
    shape.closeSubPath();

    g.setColour (ThemePalette::accentGreen.withAlpha ((juce::uint8) 89));
    g.fillPath (shape);
    g.setColour (ThemePalette::accentGreen);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void StereoMeteringPanel::drawCorrelationSection (juce::Graphics& g)
{
    const auto [x, y, w, h] = std::tuple (correlationBounds.getX(), correlationBounds.getY(), correlationBounds.getWidth(),
                                          correlationBounds.getHeight());
    const auto t = juce::jmin (h, 20);
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation", x, y, w, t, juce::Justification::centred, false);

    // Title and labels claim up to 20 px each before the bar gets any, and shrink when the section
    // is lower than that.
    const auto lr = juce::jmin (h - t, 20);
    const auto labelY = y + h - lr;
    const auto barArea = correlationBarArea();
    const auto bh = barArea.getHeight();
    g.setColour (ThemePalette::background);
    g.fillRect (barArea);

    const auto c = getCorrelation();
    const auto bx = (float) barArea.getX(), bw = (float) barArea.getWidth();
    const auto ox = bx + bw / 2.0f;
    // Maps -1..1 onto the bar's width, with 0 at the middle: for a bar from x = 4 and 100 wide,
    // 0.5 lands at 79 and the middle is 54.
    const auto px = bx + (c + 1.0f) / 2.0f * bw;
    const auto colour = correlationColour (c);

    if (correlationBarDrawn (c, bh))
    {
        // The fill fades in from nothing at the middle to its strongest at the value. The gradient
        // runs from ox to px, so it turns round by itself for negative values, while the rectangle
        // needs its left edge and width sorted out.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0), ox, 0.0f, colour.withAlpha ((juce::uint8) 76), px, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (juce::jmin (ox, px), (float) barArea.getY(), std::abs (px - ox), (float) bh));
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (px - 0.5f, (float) barArea.getY(), 1.0f, (float) bh));
    }

    if (bh > 0)
    {
        g.setColour (ThemePalette::textDim);
        g.fillRect (juce::roundToInt (ox), barArea.getY(), 1, bh);
    }

    const auto font = g.getCurrentFont();
    // Both end labels get the width of the wider one, rounded up with a pixel to spare, so that
    // neither is cut.
    const auto lw = (int) std::ceil (juce::jmax (font.getStringWidthFloat ("+1"), font.getStringWidthFloat ("-1"))) + 1;
    g.setColour (ThemePalette::textDim);
    g.drawText ("-1", x, labelY, lw, lr, juce::Justification::centredLeft, false);
    g.drawText ("0", x, labelY, w, lr, juce::Justification::centred, false);
    g.drawText ("+1", x + w - lw, labelY, lw, lr, juce::Justification::centredRight, false);

    g.setColour (ThemePalette::text);
    g.drawText (formatCorrelation (c), barArea, juce::Justification::centred, false);
}

juce::Rectangle<int> StereoMeteringPanel::correlationBarArea() const noexcept
{
    const auto h = correlationBounds.getHeight();
    const auto t = juce::jmin (h, 20);
    const auto f = h - t;
    // At the full 62 px the title takes 20, the labels 20 and the margins 4, leaving 18 for the
    // bar. At 30 px nothing is left and the height is 0, not negative.
    const auto bh = juce::jmax (0, f - juce::jmin (f, 20) - 4);
    return { correlationBounds.getX() + 4, correlationBounds.getY() + t + 2, juce::jmax (0, correlationBounds.getWidth() - 8), bh };
}

juce::Rectangle<int> StereoMeteringPanel::correlationValueArea() const
{
    // The marker reaches half a pixel past the bar; the value is centred on it and may be larger.
    const auto bar = correlationBarArea();
    const auto fontHeight = (int) std::ceil (panelFont().getHeight());
    // Spans the panel's full width because the text may be wider than a narrow bar, and reaches a
    // font height and 2 px above and below the bar's middle. If it were too small, remains of the
    // old number would stay in the frame.
    const juce::Rectangle<int> text (0, bar.getCentreY() - fontHeight - 2, getWidth(), 2 * fontHeight + 4);
    return bar.expanded (1).getUnion (text);
}

juce::Rectangle<int> StereoMeteringPanel::octaveBars() const noexcept
{
    const auto h = octaveBounds.getHeight();
    const auto t = juce::jmin (h, 20);
    // Same split as for the correlation bar: a section 138 px high leaves 94 for the bars,
    // starting 22 px below its top.
    const auto bh = juce::jmax (0, (h - t) - juce::jmin (h - t, 20) - 4);
    return { octaveBounds.getX() + 4, octaveBounds.getY() + t + 2, juce::jmax (0, octaveBounds.getWidth() - 8), bh };
}

juce::Rectangle<int> StereoMeteringPanel::octaveBarArea() const noexcept
{
    // Covers all ten bars together, as the bands are compared as one block; the extra pixel takes
    // in edges that fall between device pixels.
    return octaveBars().expanded (1);
}

void StereoMeteringPanel::drawOctaveSection (juce::Graphics& g)
{
    const auto x = octaveBounds.getX(), y = octaveBounds.getY(), w = octaveBounds.getWidth(), h = octaveBounds.getHeight();
    const auto t = juce::jmin (h, 20);
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation / Oct", x, y + 2, w, juce::jmax (0, t - 2), juce::Justification::centred, false);

    const auto labelY = y + t + (h - t) - juce::jmin (h - t, 20);
    const auto bh = octaveBars().getHeight();
    const auto barTop = (float) octaveBars().getY();
    // Ten equal slots, kept as fractions so that rounding does not pile up toward the right: a
    // width of 300 gives 29.2 px each.
    const auto sw = (float) juce::jmax (0, w - 8) / 10.0f;
    const auto& values = getOctaveCorrelation();

    for (int i = 0; i < StereoCorrelationAnalyzer::numBands; ++i)
    {
        const auto v = values[(size_t) i];
        const auto slotX = (float) (x + 4) + (float) i * sw;
        const auto colour = correlationColour (v);

        g.setColour (ThemePalette::background);
        g.fillRect (juce::Rectangle<float> (slotX + 1.0f, barTop, juce::jmax (0.0f, sw - 2.0f), (float) bh));

        const auto centre = barTop + (float) bh / 2.0f;
        const auto m = bandBarReach (v, bh);
        if (m > 0.5f)
        {
            // y grows downward, so a positive value ends above the centre. With 94 px and a value
            // of 0.5 the bar reaches 23.5 px up.
            const auto endY = v >= 0.0f ? centre - m : centre + m;
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 76), 0.0f, endY,
                                                     colour.withAlpha ((juce::uint8) 0), 0.0f, centre, false));
            g.fillRect (juce::Rectangle<float> (slotX + 1.0f, juce::jmin (endY, centre), juce::jmax (0.0f, sw - 2.0f), m));
            g.setColour (colour);
            // The solid cap lies inside the bar's end, below endY for a positive value and above
            // it for a negative one, so a full bar does not spill over its area.
            g.fillRect (juce::Rectangle<float> (slotX + 1.0f, v >= 0.0f ? endY : endY - 1.0f, juce::jmax (0.0f, sw - 2.0f), 1.0f));
        }

        // Every second band is labelled, from 31 to 8k, in a box two slots wide, which leaves room
        // for the text in a narrow panel.
        if (i % 2 == 0)
        {
            g.setColour (ThemePalette::textDim);
            g.drawText (octaveLabels[i], juce::Rectangle<float> (slotX, (float) labelY, 2.0f * sw, 20.0f),
                        juce::Justification::centred, false);
        }
    }

    if (w - 8 > 0)
    {
        g.setColour (ThemePalette::textDim);
        // Drawn after the bars so that the centre line stays visible across them; the 2 matches
        // the bars' top margin.
        g.fillRect (x + 4, y + t + bh / 2 + 2, w - 8, 1);
    }
}

void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    // The manager may be absent. The hint is held in activeHint until the pointer leaves or the
    // panel is destroyed, both of which release it.
    if (hintManager != nullptr)
        activeHint = hintManager->push ("DRAG", "Divider resize  |  Gonio  |  Correlation / Octave", 20);
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&)
{
    activeHint.release();
}
