/*
 * Draws a scrolling spectrogram of the live signal and, in split view, of a reference signal below
 * it. On a tick, processNewData counts new samples into hops, computeColumns turns the latest
 * frame into one level per pixel column, and appendRows writes these as coloured rows into a ring
 * image. Painting copies the ring in two pieces, newest row on top, then adds grid and labels.
 * Beside its image a pane keeps the colour index of each pixel, so a change of scheme can recolour
 * the history. Changes of axis, mode or frame size clear the history, since old rows would no
 * longer match.
 */
#include "views/waterfall/WaterfallView.h"

#include "views/shared/ViewHelpers.h"
#include "views/spectrum/SpectrumBackground.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
    // A point of a colour gradient, with position in 0..1 and channels in 0..255. The channels are
    // int so that differences between two stops can be negative.
    struct Stop
    {
        float position;
        int red, green, blue;
    };

    // The lists must ascend in position, start at 0 and end at 1, because gradientColour searches
    // them in order and mixes neighbouring stops. They are built on first use and then shared.
    const std::vector<Stop>& stopsOf (WaterfallColourScheme scheme)
    {
        static const std::vector<Stop> jet { { 0.0f, 0, 0, 0 }, { 0.15f, 0, 0, 160 }, { 0.35f, 0, 190, 200 },
                                             { 0.55f, 0, 200, 40 }, { 0.75f, 235, 220, 0 }, { 0.9f, 235, 40, 0 },
                                             { 1.0f, 255, 255, 255 } };
        static const std::vector<Stop> fire { { 0.0f, 0, 0, 4 }, { 0.2f, 40, 11, 84 }, { 0.4f, 101, 21, 110 },
                                              { 0.6f, 159, 42, 99 }, { 0.75f, 212, 72, 66 }, { 0.88f, 245, 130, 32 },
                                              { 0.96f, 250, 187, 74 }, { 1.0f, 252, 255, 164 } };
        static const std::vector<Stop> virid { { 0.0f, 68, 1, 84 }, { 0.25f, 59, 82, 139 }, { 0.5f, 33, 145, 140 },
                                               { 0.75f, 94, 201, 98 }, { 1.0f, 253, 231, 37 } };
        static const std::vector<Stop> mono { { 0.0f, 0, 0, 0 }, { 1.0f, 255, 255, 255 } };

        switch (scheme)
        {
            case WaterfallColourScheme::Fire: return fire;
            case WaterfallColourScheme::Virid: return virid;
            case WaterfallColourScheme::Mono: return mono;
            case WaterfallColourScheme::Jet:
            default: return jet;
        }
    }

    // The level of silence and of columns without data; it becomes axis.minDb and maps to colour
    // index 0.
    constexpr float floorDb = -100.0f;

    // Stored indices outside 0..3 read as JET.
    WaterfallColourScheme colourSchemeFromInt (int scheme) noexcept
    {
        return scheme >= 0 && scheme <= 3 ? static_cast<WaterfallColourScheme> (scheme) : WaterfallColourScheme::Jet;
    }
}

WaterfallView::WaterfallView()
    : AudioVisualizerBase (16384, 4096)
{
    for (auto* channel : { &live, &reference })
    {
        channel->engine.channelMode = static_cast<int> (ChannelMode::MidSide);
        channel->engine.decay = 0.0f; // every row shows its own frame
    }

    // The axis must be filled in before setFftOrder runs, because that passes minDb on to the
    // engines and their buffers. The octaves follow from the limits: 20000 / 20 = 1000.
    axis.minFrequency = 20.0f;
    axis.maxFrequency = 20000.0f;
    axis.octaves = std::log2 (1000.0f);
    axis.minDb = floorDb;
    axis.maxDb = 0.0f;
    axis.frequencyScale = FrequencyAxis::logarithmic;

    backgroundColour = ThemePalette::background;
    labelColour = ThemePalette::textDim;
    gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);

    setOpaque (true);
    buildColourTable();
    setFftOrder (12);
    clearHistory();
}

WaterfallView::~WaterfallView()
{
    // Stopped first, so that no tick runs while the members are being destroyed.
    stopTimer();
}

void WaterfallView::pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock)
{
    // The samples just wait here; processNewData moves them into the history or discards them.
    referenceFifo.write (referenceBlock);
}

//==============================================================================
void WaterfallView::prepareChannel (Channel& channel)
{
    channel.engine.setOrder (order, axis.minDb);
    channel.engine.setSampleRate (sampleRate);
    channel.reassignment.prepare (order, sampleRate, axis.minDb);
    // One entry per bin; computeColumns takes its last valid bin from this size.
    channel.primaryDb.assign ((size_t) numBins, axis.minDb);
    channel.secondaryDb.assign ((size_t) numBins, axis.minDb);
}

// Accepts orders 11 to 13, that is 2048 to 8192 samples, and does nothing when the order is
// unchanged. Otherwise it rebuilds what depends on the frame length and starts with an empty
// history.
void WaterfallView::setFftOrder (int newOrder)
{
    newOrder = juce::jlimit (11, 13, newOrder);
    if (newOrder == order)
        return;

    // The sizes come first because the steps below read them. Order 12 gives 4096 samples and 2049
    // bins, including 0 Hz and half the sample rate.
    order = newOrder;
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    updateHopSize();

    prepareChannel (live);
    prepareChannel (reference);

    // The rings hold exactly one frame so that the engines read it oldest first from the write position.
    for (auto* f : { &fifo, &referenceFifo })
    {
        f->resizeHistory (fftSize);
        // Two frames reach exactly 16384 at order 13, so the larger term matters only if the order
        // limit is raised.
        f->reset (std::max (2 * fftSize, 16384));
    }

    // Holds back rows until a whole frame of new samples has arrived, as the rings were just
    // reset.
    warmUpSamples = fftSize;
    samplesSinceRow = 0;
    updateFrequencyRange();
    clearHistory();
}

// Samples between two rows: 48000 Hz at 50 rows per second gives 960. The upper limit is one
// frame, so at order 12 a speed of 1 still yields about 11.7 rows per second. The lower limit of 1
// also covers a sample rate of 0 and keeps the division in processNewData valid.
void WaterfallView::updateHopSize()
{
    const auto hop = std::lround (sampleRate / std::max (1, scrollSpeed));
    hopSize = hop > 0 ? (int) std::min ((long) fftSize, hop) : 1;
}

void WaterfallView::setScrollSpeed (int rowsPerSecond)
{
    scrollSpeed = juce::jlimit (1, 1000, rowsPerSecond);
    updateHopSize();
    // Drops the partial hop counted against the old size; rows already drawn stay.
    samplesSinceRow = 0;
}

void WaterfallView::setColourScheme (int index)
{
    // An index outside the range goes to the nearest end here, so 7 becomes 3, whereas
    // colourSchemeFromInt would give Jet.
    const auto scheme = static_cast<WaterfallColourScheme> (juce::jlimit (0, 3, index));
    if (scheme == colourScheme)
        return;

    colourScheme = scheme;
    // The table must be rebuilt before the panes, which look their colours up in it.
    buildColourTable();
    recolourPane (livePane);
    recolourPane (referencePane);
    repaint();
}

// The layout comes first because it creates or releases the reference pane's image; clearing then
// starts both panes together.
void WaterfallView::setSplitView (bool split)
{
    if (split == splitView)
        return;

    splitView = split;
    updateLayout();
    clearHistory();
}

void WaterfallView::setFollowNyquist (bool follow)
{
    if (follow == followNyquist)
        return;

    followNyquist = follow;
    // The columns now stand for other frequencies, so the old rows cannot stay.
    updateFrequencyRange();
    clearHistory();
}

void WaterfallView::setChannelMode (int stored)
{
    const auto mode = channelModeFromInt (stored);
    if (mode == channelMode)
        return;

    // The mode is held in three places that must agree: the engines use their own copy, while
    // computeColumns tests the view's copy to choose the method.
    channelMode = mode;
    live.engine.channelMode = static_cast<int> (mode);
    reference.engine.channelMode = static_cast<int> (mode);
    clearHistory();
}

void WaterfallView::setReassignmentEnabled (bool enabled)
{
    if (enabled == reassignmentEnabled)
        return;

    reassignmentEnabled = enabled;
    clearHistory();
}

// Takes effect on rows appended from now on. The stored indices already contain the brightness of
// their time, so older rows keep their look.
void WaterfallView::setBrightness (float newBrightness)
{
    // A NaN would turn every later row into undefined colour indices.
    brightness = std::isfinite (newBrightness) ? juce::jlimit (0.0f, 2.0f, newBrightness) : 1.0f;
    repaint();
}

void WaterfallView::refreshThemeColours()
{
    backgroundColour = ThemePalette::background;
    labelColour = ThemePalette::textDim;
    gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    // The old background is already in the image pixels, so new colours need a fresh start.
    clearHistory();
}

void WaterfallView::clearHistory()
{
    for (auto* pane : { &livePane, &referencePane })
    {
        if (pane->image.isValid())
            pane->image.clear (pane->image.getBounds(), backgroundColour);
        // -1 marks a pixel without data, which recolourPane paints in the background colour.
        std::fill (pane->levelIndices.begin(), pane->levelIndices.end(), (int16_t) -1);
        pane->writeRow = 0;
    }

    repaint();
}

void WaterfallView::sampleRateChanged()
{
    for (auto* channel : { &live, &reference })
    {
        // The frame length is unchanged, so the buffers stay and just the rate is passed on. Hop
        // size and axis are derived from the rate and must follow.
        channel->engine.setSampleRate (sampleRate);
        channel->reassignment.sampleRate = sampleRate;
    }

    updateHopSize();
    updateFrequencyRange();
    clearHistory();
}

// Fits the axis to what the current rate and frame length can show. At 192000 Hz and order 11 a
// bin is 93.75 Hz wide, so the axis starts no lower than that. With following on, the top is half
// the sample rate.
void WaterfallView::updateFrequencyRange()
{
    auto binHz = (float) sampleRate / (float) fftSize;
    // Written as a negation so that NaN also takes the fallback.
    if (! (binHz > 0.0f))
        binHz = requestedLowest;
    axis.minFrequency = std::max (requestedLowest, binHz);

    auto top = followNyquist && sampleRate > 0.0 ? (float) (sampleRate * 0.5) : requestedHighest;
    if (! std::isfinite (top))
        top = 20000.0f;
    top = std::min (top, 400000.0f);

    // At least 1 Hz of span keeps the octave count above zero, even if the requested top lies
    // below the bottom.
    axis.maxFrequency = std::max (top, axis.minFrequency + 1.0f);
    axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);
}

//==============================================================================
void WaterfallView::processNewData (int n)
{
    // repaintNewFrame reads this, so a tick without new rows leaves the plot alone.
    rowsAdded = false;
    if (frozen || ! isVisible())
    {
        // While frozen or hidden, pending reference samples are thrown away so that they do not
        // queue up for the next active tick.
        referenceFifo.discardPending();
        return;
    }

    // Done before the test of n, so the reference advances even when no live samples came.
    referenceFifo.drainToHistory();

    if (n <= 0)
        return;

    // With 4096 samples to wait for and ticks of 3000, the first tick leaves 1096 and returns; the
    // second goes below zero and carries on.
    if (warmUpSamples > 0)
    {
        warmUpSamples -= n;
        if (warmUpSamples > 0)
            return;
    }

    samplesSinceRow += n;
    if (samplesSinceRow < hopSize)
        return;

    // With a hop of 960 and 2000 samples counted, two rows are due and 80 samples carry over.
    const auto hops = samplesSinceRow / hopSize;
    samplesSinceRow %= hopSize;

    // The analysis runs once per tick, however many hops have passed; the rows added below repeat
    // its result.
    computeColumns (live, fifo);
    if (splitView)
        computeColumns (reference, referenceFifo);

    // Rows beyond maxRowsPerTick are dropped, not postponed, since the counter has already been
    // reduced.
    for (int i = 0; i < std::min (hops, maxRowsPerTick); ++i)
    {
        appendRows (livePane, live.columns);
        if (splitView)
            appendRows (referencePane, reference.columns);
    }
    rowsAdded = true;
}

void WaterfallView::repaintNewFrame()
{
    // New rows scroll the panes; the frequency labels below the plot stay as they are.
    if (rowsAdded)
        repaint (plotBounds);
}

// Fills channel.columns with one level in dB per device pixel column, either by reassignment or by
// interpolating between FFT bins. The live pane's width serves both channels, as updateLayout
// gives both panes the same left edge and width.
void WaterfallView::computeColumns (Channel& channel, const StereoSampleFifo& source)
{
    if (! livePane.image.isValid())
        return;

    const auto columns = livePane.image.getWidth();

    // TonalTransient goes through the engine even when reassignment is on.
    if (reassignmentEnabled && channelMode != ChannelMode::TonalTransient)
    {
        channel.reassignment.process (source.historyLeft, source.historyRight, source.historyWritePos, static_cast<int> (channelMode),
                                      columns, axis, channel.columns);
        return;
    }

    channel.engine.process (source.historyLeft, source.historyRight, source.historyWritePos,
                            channel.primaryDb, channel.secondaryDb);
    // Set to the floor first, so that without a valid sample rate the rows show silence.
    channel.columns.assign ((size_t) columns, axis.minDb);

    const auto binHz = (float) sampleRate / (float) fftSize;
    if (! (binHz > 0.0f))
        return;

    // Only the primary spectrum is drawn; the secondary one is filled by the engine but not read
    // here.
    const auto& primary = channel.primaryDb;
    const auto lastBin = (int) primary.size() - 1;
    for (int i = 0; i < columns; ++i)
    {
        // A position in fractional bins. With bins of 11.72 Hz, 1000 Hz lies at 85.33, so the
        // level is a third of the way from bin 85 to bin 86. At the last bin both neighbours are
        // the same.
        const auto p = axis.positionToFrequency ((float) i, (float) columns) / binHz;
        const auto k = juce::jlimit (0, lastBin, (int) std::floor (p));
        const auto t = juce::jlimit (0.0f, 1.0f, p - (float) k);
        const auto a = primary[(size_t) k];
        const auto b = primary[(size_t) std::min (k + 1, lastBin)];
        channel.columns[(size_t) i] = a + (b - a) * t;
    }
}

void WaterfallView::appendRows (WaterfallPane& pane, const std::vector<float>& levels)
{
    // The width test matters because the loop below reads one level per pixel column.
    if (! pane.image.isValid() || pane.image.getHeight() <= 0 || (int) levels.size() != pane.image.getWidth())
        return;

    const auto width = pane.image.getWidth();
    const auto height = pane.image.getHeight();

    // One call scrolls by one logical pixel, and the fraction carries over. At a scale of 1.5 the
    // first call writes one row and keeps 0.5; the next writes two.
    const auto a = physicalScale + pane.rowAccumulator;
    const auto rows = std::min ((int) a, height);
    pane.rowAccumulator = a - (float) rows;
    if (rows < 1)
        return;

    const auto range = axis.maxDb - axis.minDb;
    const auto keepIndices = pane.levelIndices.size() == (size_t) width * (size_t) height;

    juce::Image::BitmapData bitmap (pane.image, juce::Image::BitmapData::writeOnly);
    for (int r = 0; r < rows; ++r)
    {
        // The ring fills upwards, so the newest row has the lowest position and older ones follow
        // it. Adding height avoids a negative remainder: in 100 rows, 0 is followed by 99.
        pane.writeRow = (pane.writeRow - 1 + height) % height;
        auto* line = bitmap.getLinePointer (pane.writeRow);

        for (int i = 0; i < width; ++i)
        {
            // A level of -40 dB on a range of -100 to 0 gives 0.6 and index 153 at brightness 1.
            // At brightness 2 it gives 1.2, which is capped to index 255.
            const auto t = range > 0.0f ? (levels[(size_t) i] - axis.minDb) / range * brightness : 0.0f;
            // NaN counts as the lowest level: it must not become an undefined index.
            const auto index = ! (t >= 0.0f) ? 0 : juce::jlimit (0, 255, (int) (std::min (t, 1.0f) * 255.0f + 0.5f));

            if (keepIndices)
                pane.levelIndices[(size_t) pane.writeRow * (size_t) width + (size_t) i] = (int16_t) index;

            reinterpret_cast<juce::PixelRGB*> (line + i * bitmap.pixelStride)->set (colourTable[(size_t) index].getPixelARGB());
        }
    }
}

//==============================================================================
juce::Colour WaterfallView::gradientColour (int scheme, float x)
{
    return gradientColour (colourSchemeFromInt (scheme), x);
}

// Finds the first stop at or above x and mixes it with the one before. In Jet, 0.25 lies halfway
// between the stops at 0.15 and 0.35 and gives 0, 95, 180.
juce::Colour WaterfallView::gradientColour (WaterfallColourScheme scheme, float x)
{
    const auto& stops = stopsOf (scheme);
    x = juce::jlimit (0.0f, 1.0f, x);

    for (size_t j = 1; j < stops.size(); ++j)
    {
        if (stops[j].position >= x)
        {
            const auto& lo = stops[j - 1];
            const auto& hi = stops[j];
            const auto span = hi.position - lo.position;
            const auto t = span > 0.0f ? (x - lo.position) / span : 0.0f;
            const auto mix = [t] (int c0, int c1)
            { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((float) c0 + (float) (c1 - c0) * t)); };
            return juce::Colour (mix (lo.red, hi.red), mix (lo.green, hi.green), mix (lo.blue, hi.blue));
        }
    }

    // As the last stop is at 1, this is reached when x is NaN and no comparison succeeds.
    const auto& last = stops.back();
    return juce::Colour ((juce::uint8) last.red, (juce::uint8) last.green, (juce::uint8) last.blue);
}

// Index 255 is exactly 1.0, the last stop. With the table, drawing a pixel costs a lookup instead
// of a gradient search.
void WaterfallView::buildColourTable()
{
    for (int i = 0; i < 256; ++i)
        colourTable[(size_t) i] = gradientColour (colourScheme, (float) i / 255.0f);
}

// Repaints the image from the stored indices without new analysis. Indices and image share the
// same row order, so writeRow plays no part.
void WaterfallView::recolourPane (WaterfallPane& pane)
{
    if (! pane.image.isValid())
        return;

    const auto width = pane.image.getWidth();
    const auto height = pane.image.getHeight();
    if (pane.levelIndices.size() != (size_t) width * (size_t) height)
        return;

    juce::Image::BitmapData bitmap (pane.image, juce::Image::BitmapData::writeOnly);
    const auto background = backgroundColour.getPixelARGB();

    for (int y = 0; y < height; ++y)
    {
        auto* line = bitmap.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            const auto index = pane.levelIndices[(size_t) y * (size_t) width + (size_t) x];
            jassert (index < (int) colourTable.size()); // appendRows stores table indices or -1
            reinterpret_cast<juce::PixelRGB*> (line + x * bitmap.pixelStride)
                ->set (index < 0 ? background : colourTable[(size_t) index].getPixelARGB());
        }
    }
}

//==============================================================================
void WaterfallView::resized()
{
    updateLayout();
    updateFrequencyRange();
}

void WaterfallView::updateLayout()
{
    // Scale and offset are read first because resizePane converts with them.
    physicalScale = physicalScaleOf (*this);
    subPixelOffset = subPixelOffsetOf (*this);

    plotBounds = { plotLeft, plotTop, std::max (0, getWidth() - plotLeft - plotRightMargin),
                   std::max (0, getHeight() - plotTop - plotBottomMargin) };

    if (! splitView)
    {
        resizePane (livePane, plotBounds);
        // An empty area releases the reference image.
        resizePane (referencePane, {});
        return;
    }

    const auto plotHeight = plotBounds.getHeight();
    // The halves share what the gap leaves, and an odd pixel goes to the live pane: with a height
    // of 301 and a gap of 4, the reference gets 148 and the live pane 149. The limits keep heights
    // from going negative when the plot is smaller than the gap.
    const auto ref = std::min (plotHeight, std::max (0, (plotHeight - paneGap) / 2));
    const auto rest = plotHeight - ref;
    resizePane (livePane, { plotLeft, plotTop, plotBounds.getWidth(), rest - std::min (rest, paneGap) });
    resizePane (referencePane, { plotLeft, plotTop + rest, plotBounds.getWidth(), ref });
}

void WaterfallView::resizePane (WaterfallPane& pane, juce::Rectangle<int> logical)
{
    pane.logicalBounds = logical;

    juce::Rectangle<int> physical;
    if (logical.getWidth() >= 1 && logical.getHeight() >= 1)
    {
        // The edges are rounded, not the size, so the image ends on the device pixels nearest to
        // its logical edges. At a scale of 1.25 without offset, 9 to 19 becomes 11 to 24, which is
        // 13 pixels wide.
        const auto x0 = juce::roundToInt ((float) logical.getX() * physicalScale + subPixelOffset.x);
        const auto y0 = juce::roundToInt ((float) logical.getY() * physicalScale + subPixelOffset.y);
        const auto x1 = juce::roundToInt ((float) logical.getRight() * physicalScale + subPixelOffset.x);
        const auto y1 = juce::roundToInt ((float) logical.getBottom() * physicalScale + subPixelOffset.y);
        physical = { x0, y0, x1 - x0, y1 - y0 };
    }
    pane.physicalBounds = physical;

    const auto w = physical.getWidth();
    const auto h = physical.getHeight();
    // The product is taken in 64 bits because two large sides could overflow an int.
    const auto tooLarge = w > maxPaneSide || h > maxPaneSide || (juce::int64) w * h > maxPanePixels;

    // A pane that merely moved keeps its image and history.
    if (pane.image.isValid() && pane.image.getWidth() == w && pane.image.getHeight() == h && ! tooLarge)
        return;

    if (w < 1 || h < 1 || tooLarge)
    {
        // An invalid image means the pane is off; the drawing and filling methods test for that
        // first.
        pane.image = {};
        pane.levelIndices.clear();
    }
    else
    {
        // The RGB format is required by the PixelRGB writes in appendRows and recolourPane. The
        // image is created uncleared because the next line fills it.
        pane.image = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        pane.image.clear (pane.image.getBounds(), backgroundColour);
        pane.levelIndices.assign ((size_t) w * (size_t) h, (int16_t) -1);
    }

    // The old position could lie outside the new height.
    pane.writeRow = 0;
}

void WaterfallView::render (juce::Graphics& g)
{
    // When the scale has changed the second call is skipped, which does no harm because
    // updateLayout reads both values again.
    if (updatePhysicalScale (*this, physicalScale) || updateSubPixelOffset (*this, subPixelOffset))
    {
        updateLayout();
        repaint(); // this paint may cover only what a frame changed
    }

    {
        // The panes' opaque images cover their areas (to within half a device pixel at a scale of
        // 1 or more): filling under them only costs time, most of a paint in software.
        const juce::Graphics::ScopedSaveState state (g);
        // The exclusion leaves a rim of two units that is still filled, as rounded image edges may
        // fall slightly inside the logical ones. The saved state ends with this block, so the
        // panes can draw there afterwards.
        if (physicalScale >= 1.0f)
        {
            if (livePane.image.isValid())
                g.excludeClipRegion (livePane.logicalBounds.reduced (2));
            if (splitView && referencePane.image.isValid())
                g.excludeClipRegion (referencePane.logicalBounds.reduced (2));
        }
        g.fillAll (backgroundColour);
    }

    drawPane (g, livePane);

    if (splitView && referencePane.image.isValid())
    {
        drawPane (g, referencePane);
        g.setColour (ThemePalette::accentBlue);
        g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale));
        g.drawText ("REF", referencePane.logicalBounds.getX() + 4, referencePane.logicalBounds.getY() + 2, 40, 14,
                    juce::Justification::centredLeft, false);
    }

    if (plotBounds.getWidth() >= 1 && plotBounds.getHeight() >= 1)
        drawGridAndLabels (g);
}

void WaterfallView::drawPane (juce::Graphics& g, const WaterfallPane& pane) const
{
    if (! pane.image.isValid() || pane.logicalBounds.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    // From here on one unit is one device pixel, so the image is copied without resampling.
    g.addTransform (physicalTransform (physicalScale, subPixelOffset).inverted());
    g.reduceClipRegion (pane.physicalBounds);

    const auto& image = pane.image;
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    const auto x = pane.physicalBounds.getX();
    const auto y = pane.physicalBounds.getY();
    // With 100 rows and writeRow at 30, rows 30 to 99 go to the top 70 lines and rows 0 to 29
    // below them. At 0 the first copy covers everything and the second is skipped.
    const auto top = pane.writeRow;

    // The ring in two sections: the newest row (writeRow) first, at the top.
    g.drawImage (image, x, y, w, h - top, 0, top, w, h - top);
    if (top >= 1)
        g.drawImage (image, x, y + h - top, w, top, 0, 0, w, top);
}

void WaterfallView::drawGridAndLabels (juce::Graphics& g) const
{
    const auto x0 = (float) plotBounds.getX();
    const auto y0 = plotBounds.getY();
    const auto w = (float) plotBounds.getWidth();
    const auto h = plotBounds.getHeight();

    // Lines are one logical pixel wide and run the full plot height, through both panes and the
    // gap in split view.
    const auto lineAt = [&] (float position) { g.fillRect ((int) std::lround (position), y0, 1, h); };

    // Minor lines get 72 percent of the grid's alpha: 128 becomes 92.
    g.setColour (gridColour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (gridColour.getAlpha() * 0.72f))));
    for (auto f : minorFrequencyGridLines (axis))
        lineAt (axis.frequencyToPosition (f, w) + x0);

    g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale));
    for (const auto& line : frequencyGridLines (axis, { x0, (float) y0, w, (float) h }))
    {
        g.setColour (gridColour);
        // These positions already include the plot's left edge, passed in with the rectangle,
        // unlike the minor ones above, which have x0 added.
        lineAt (line.position);

        g.setColour (labelColour);
        // The box is 36 wide and starts 18 to the left, which centres the label on its line.
        g.drawText (line.label, (int) line.position - 18, y0 + h + 2, 36, 14, juce::Justification::centred, false);
    }
}
