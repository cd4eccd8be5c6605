#include "views/oscilloscope/OscilloscopeView.h"

#include "views/shared/CurveOrderText.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"

#include <algorithm>
#include <cmath>

using namespace OscilloscopeMath;

OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (8192, 1048576)
{
    primaryColour = ThemePalette::accentGreen;
    secondaryColour = ThemePalette::accentYellow;
    ghostPrimaryColour = ThemePalette::accentBlue;
    ghostSecondaryColour = ThemePalette::accentPink;

    refreshThemeColours();
    setOpaque (true);
    loadTraceOrder();
}

OscilloscopeView::~OscilloscopeView()
{
    stopTimer();
    activeHint.release();
}

//==============================================================================
void OscilloscopeView::setTransportState (double ppqAtBlockEnd, bool playing, double loopLength, double loopStart)
{
    transportPpq.store (ppqAtBlockEnd, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_relaxed);
    loopLengthPpq.store (loopLength, std::memory_order_relaxed);
    loopStartPpq.store (loopStart, std::memory_order_relaxed);
}

void OscilloscopeView::pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock)
{
    ghostFifo.write (referenceBlock);
}

//==============================================================================
void OscilloscopeView::redraw()
{
    traceDirty = true;
    repaint();
}

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    redraw();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    redraw();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    redraw();
}

void OscilloscopeView::setChannelMode (int mode)
{
    if (mode != 1 && mode != 2 && mode != 3)
        mode = 0;

    // What the buffers hold stays split under the old mode until it is overwritten.
    liveSplitState = {};
    ghostSplitState = {};
    channelMode = mode;
    redraw();
}

void OscilloscopeView::setGhostSourceAvailable (bool available)
{
    if (available == ghostSourceAvailable)
        return;

    ghostSourceAvailable = available;
    redraw();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    // A NaN would pass the clamp and put every trace point at NaN.
    verticalScale = std::isfinite (scale) ? juce::jlimit (0.1f, 5.0f, scale) : 0.75f;
    traceDirty = true;
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::setTimeDivision (int index)
{
    timeDivisionIndex = juce::jlimit (0, numDivisions - 1, index);
    updateWindowLength();
    clearDisplay();
}

void OscilloscopeView::setTimeOffset (double beats)
{
    const auto a = wrapTimeOffset (beats);
    if (a == timeOffsetBeats)
        return;

    const auto w = displayLength;
    if (w > 0 && sampleRate > 0.0 && tempoBpm > 0.0)
    {
        // Slide the picture by the change at once instead of waiting for the next pass.
        const auto f = positiveModulo (a - timeOffsetBeats, beatsOfDivision (timeDivisionIndex));
        const auto samples = std::llround (f * 60.0 * sampleRate / tempoBpm);
        const auto shift = (int) (((samples % w) + w) % w);
        if (shift != 0)
            rotateDisplay (shift);
    }

    timeOffsetBeats = a;
    traceDirty = true;
    repaint();
}

void OscilloscopeView::setTempoBpm (double bpm)
{
    const auto t = sanitiseTempo (bpm);
    if (std::abs (t - tempoBpm) < 0.01)
        return;

    tempoBpm = t;
    updateWindowLength();
}

void OscilloscopeView::setSpectralColouring (bool on)
{
    spectralColouring = on;
    redraw();
}

void OscilloscopeView::setSplitView (bool on)
{
    splitView = on;
    traceDirty = true;
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::setDbCursorEnabled (bool on)
{
    dbCursorEnabled = on;
    if (! on)
        cursorActive = false;
    repaint();
}

void OscilloscopeView::setBrightness (float newBrightness)
{
    brightness = std::isfinite (newBrightness) ? juce::jlimit (0.0f, 2.0f, newBrightness) : 1.0f;
    redraw();
}

void OscilloscopeView::setTraceColours (juce::Colour primary, juce::Colour secondary,
                                        juce::Colour ghostPrimary, juce::Colour ghostSecondary)
{
    primaryColour = primary;
    secondaryColour = secondary;
    ghostPrimaryColour = ghostPrimary;
    ghostSecondaryColour = ghostSecondary;
    redraw();
}

void OscilloscopeView::setTraceOrder (const std::vector<int>& curveOrder)
{
    traceOrder = keepCurveKinds (curveOrder, 2);
    redraw();
}

void OscilloscopeView::loadTraceOrder()
{
    traceOrder = parseTraceOrder (AppSettings::getCurveDrawOrder());
}

//==============================================================================
void OscilloscopeView::updateWindowLength()
{
    windowLengthMs = OscilloscopeMath::windowLengthMs (tempoBpm, timeDivisionIndex);
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::clearDisplay()
{
    for (auto* buffer : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace, &primaryHue, &secondaryHue })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    hueProgress = writePosition = validExtent = loopStartPosition = loopLengthSamples = samplesSinceClear = 0;

    if (traceImage.isValid())
    {
        traceImage.clear (traceImage.getBounds());
        plotImageStale = true;
    }

    repaint();
}

void OscilloscopeView::rotateDisplay (int shift)
{
    const auto w = displayLength;
    for (auto* buffer : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace, &primaryHue, &secondaryHue })
        if ((int) buffer->size() == w)
            std::rotate (buffer->begin(), buffer->begin() + shift, buffer->end());

    writePosition = positiveModulo (writePosition - shift, w);
    loopStartPosition = positiveModulo (loopStartPosition - shift, w);
    if (validExtent > 0)
        validExtent = w;
    hueProgress = 0;
}

//==============================================================================
std::pair<float, float> OscilloscopeView::splitSample (int mode, float left, float right, SplitEnvelope& state) noexcept
{
    // Non-finite input counts as silence, so it can neither poison the envelopes nor the traces.
    if (! std::isfinite (left))
        left = 0.0f;
    if (! std::isfinite (right))
        right = 0.0f;

    const auto m = (left + right) * 0.5f;

    switch (mode)
    {
        case 1:
            return { left, right };
        case 3:
            return { m, m };
        case 2:
        {
            // Per-sample coefficients, whatever the sample rate.
            const auto a = std::abs (m);
            state.fastEnvelope += (a - state.fastEnvelope) * 0.02f;
            state.slowEnvelope += (a - state.slowEnvelope) * 0.0003f;
            auto t = 0.0f;
            if (state.fastEnvelope > 0.000001f)
                t = juce::jlimit (0.0f, 1.0f, (state.fastEnvelope - state.slowEnvelope) / state.fastEnvelope);
            return { t * m, (1.0f - t) * m };
        }
        default:
            return { m, (left - right) * 0.5f };
    }
}

void OscilloscopeView::processNewData (int numNewSamples)
{
    if (frozen || ! isVisible() || numNewSamples == 0)
    {
        ghostFifo.discardPending();
        return;
    }

    ghostFifo.drainToHistory();

    if (sampleRate <= 0.0)
        return;

    const auto windowSamples = (double) windowLengthMs * sampleRate / 1000.0;
    const auto historyLength = fifo.historyLength;
    if (! (windowSamples > 0.0) || historyLength <= 0)
        return;

    if (samplesSinceClear < historyLength)
        samplesSinceClear += numNewSamples;

    const auto w = (int) std::min ((double) historyLength, windowSamples);
    if (w != displayLength)
    {
        displayLength = w;
        for (auto* buffer : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace, &primaryHue, &secondaryHue })
            buffer->assign ((size_t) w, 0.0f);
        hueProgress = writePosition = validExtent = loopStartPosition = loopLengthSamples = 0;
        traceDirty = true;
    }

    if (displayLength <= 0)
        return;

    if (transportPlaying.load (std::memory_order_relaxed))
    {
        hasSeenPlayback = true;
        captureSynchronised();
    }
    else if (! hasSeenPlayback)
    {
        captureFreeRunning (numNewSamples);
    }
}

void OscilloscopeView::captureSynchronised()
{
    const auto w = displayLength;
    const auto historyLength = fifo.historyLength;
    const auto division = beatsOfDivision (timeDivisionIndex);

    const auto position = positiveModulo (transportPpq.load (std::memory_order_relaxed) - timeOffsetBeats, division);
    auto end = std::min (juce::jlimit (0, w, beatsToSamples (position, sampleRate, tempoBpm)), samplesSinceClear);

    loopStartPosition = 0;
    loopLengthSamples = 0;
    // A loop whose end lies before its start has a negative length and counts as no loop.
    if (const auto loopLength = loopLengthPpq.load (std::memory_order_relaxed); loopLength > 0.0)
    {
        const auto length = beatsToSamples (loopLength, sampleRate, tempoBpm);
        if (length > 0 && length < w)
        {
            loopLengthSamples = length;
            const auto start = positiveModulo (loopStartPpq.load (std::memory_order_relaxed) - timeOffsetBeats, division);
            loopStartPosition = juce::jlimit (0, w - 1, beatsToSamples (start, sampleRate, tempoBpm));
        }
    }

    const auto old = writePosition;
    writePosition = end;
    // History index of display position 0: the newest sample lands at end - 1.
    const auto base = positiveModulo (fifo.historyWritePos - end, historyLength);

    auto start = 0;
    auto readFrom = base;
    if (end > old)
    {
        start = old;
        readFrom = (base + old) % historyLength;
    }
    else if (old - end <= std::max (64, (int) (sampleRate * 0.01)))
    {
        // A small step back is host jitter: keep the pass as it is.
        writePosition = old;
        start = end = old;
    }
    else if (channelMode == 2 && traceImage.isValid())
    {
        traceImage.clear (traceImage.getBounds());
        plotImageStale = true;
        validExtent = 0;
    }

    for (int i = start, u = readFrom; i < end; ++i)
    {
        std::tie (primaryTrace[(size_t) i], secondaryTrace[(size_t) i])
            = splitSample (channelMode, fifo.historyLeft[(size_t) u], fifo.historyRight[(size_t) u], liveSplitState);
        if (++u == historyLength)
            u = 0;
    }

    const auto ghostLength = ghostFifo.historyLength;
    if (ghostVisible && ghostSourceAvailable && start < end && ghostLength > 0)
        splitGhost (start, end - start, positiveModulo (start + positiveModulo (ghostFifo.historyWritePos - end, ghostLength), ghostLength));

    if (start < end)
        drawTraceColumns (start, end);

    validExtent = std::max (validExtent, writePosition);
    clearOutsideLoop();

    if (spectralColouring && end >= 1)
    {
        if (end < hueProgress)
            hueProgress = 0;

        while (hueProgress < end)
        {
            const auto chunkEnd = std::min (end, hueProgress + 512);
            const auto centre = (hueProgress + chunkEnd) / 2;
            const auto hp = centroidAnalyzer.computeHue (primaryTrace.data(), end, centre, sampleRate);
            const auto hs = centroidAnalyzer.computeHue (secondaryTrace.data(), end, centre, sampleRate);
            std::fill (primaryHue.begin() + hueProgress, primaryHue.begin() + chunkEnd, hp);
            std::fill (secondaryHue.begin() + hueProgress, secondaryHue.begin() + chunkEnd, hs);
            hueProgress = chunkEnd;
        }
    }
}

void OscilloscopeView::captureFreeRunning (int numNewSamples)
{
    const auto w = displayLength;
    const auto historyLength = fifo.historyLength;
    const auto k = std::min (numNewSamples, w);
    const auto old = positiveModulo (writePosition, w);

    auto p = old;
    for (int j = 0, u = positiveModulo (fifo.historyWritePos - k, historyLength); j < k; ++j)
    {
        std::tie (primaryTrace[(size_t) p], secondaryTrace[(size_t) p])
            = splitSample (channelMode, fifo.historyLeft[(size_t) u], fifo.historyRight[(size_t) u], liveSplitState);
        if (++p == w)
            p = 0;
        if (++u == historyLength)
            u = 0;
    }
    writePosition = p;

    const auto ghostLength = ghostFifo.historyLength;
    if (ghostVisible && ghostSourceAvailable && k > 0 && ghostLength > 0)
        splitGhost (old, k, positiveModulo (ghostFifo.historyWritePos - k, ghostLength));

    if (k <= 0)
        return;

    if (writePosition > old)
    {
        drawTraceColumns (old, writePosition);
        validExtent = std::max (validExtent, writePosition);
    }
    else
    {
        // Wrapped, or came back to where it started because the block filled the window.
        drawTraceColumns (old, w);
        if (writePosition > 0)
            drawTraceColumns (0, writePosition);
        validExtent = w;
    }

    if (spectralColouring)
    {
        for (int j = 0; j < k; j += 512)
        {
            const auto length = std::min (512, k - j);
            const auto chunkStart = (old + j) % w;
            const auto centre = (chunkStart + length / 2) % w;
            const auto hp = centroidAnalyzer.computeHue (primaryTrace.data(), w, centre, sampleRate);
            const auto hs = centroidAnalyzer.computeHue (secondaryTrace.data(), w, centre, sampleRate);
            for (int t = 0; t < length; ++t)
            {
                const auto i = (size_t) ((chunkStart + t) % w);
                primaryHue[i] = hp;
                secondaryHue[i] = hs;
            }
        }
    }
}

void OscilloscopeView::splitGhost (int start, int count, int ghostIndex)
{
    const auto w = displayLength;
    const auto ghostLength = ghostFifo.historyLength;
    if (count <= 0 || w <= 0 || ghostLength <= 0)
        return;

    auto d = positiveModulo (start, w);
    auto g = positiveModulo (ghostIndex, ghostLength);
    for (int j = 0; j < count; ++j)
    {
        std::tie (ghostPrimaryTrace[(size_t) d], ghostSecondaryTrace[(size_t) d])
            = splitSample (channelMode, ghostFifo.historyLeft[(size_t) g], ghostFifo.historyRight[(size_t) g], ghostSplitState);
        if (++d == w)
            d = 0;
        if (++g == ghostLength)
            g = 0;
    }
}

void OscilloscopeView::sampleRateChanged()
{
    // The window in samples follows on the next capture.
    rebuildGridImage();
}

//==============================================================================
// Mouse: level cursor, wheel zoom, scrolling, and the time-offset gestures while Alt is held.

bool OscilloscopeView::isInsidePlot (juce::Point<float> position) const noexcept
{
    return position.x >= plotBounds.getX() && position.x < plotBounds.getRight()
        && position.y >= plotBounds.getY() && position.y < plotBounds.getBottom();
}

void OscilloscopeView::showHint (bool altHeld)
{
    if (hintManager == nullptr)
        return;

    activeHint = altHeld ? hintManager->push ("CLICK | DRAG", "Click: Set start  |  Drag: Slide  |  Dbl: Reset", 20)
                         : hintManager->push ("KEY | SCROLL", "X: Split  |  Wheel: Zoom  |  Alt: Offset", 20);
}

void OscilloscopeView::updateCursor (juce::Point<float> position)
{
    if (dbCursorEnabled && isInsidePlot (position))
    {
        if (cursorActive && position.getDistanceFrom (cursorPosition) < 0.0001f)
            return;

        cursorPosition = position;
        cursorActive = true;
        repaint();
    }
    else if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::zoomOrScrollChanged()
{
    traceDirty = true;
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    updateCursor (e.position);
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    showHint (e.mods.isAltDown());
    updateCursor (e.position);
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    activeHint = {};
    if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (isMouseOver (false))
        showHint (mods.isAltDown());
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    const auto track = getScrollbarTrack();
    if (! track.isEmpty() && track.contains (e.position))
    {
        scrollbarDragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        if (! getScrollbarThumb().contains (e.position))
        {
            scrollPosition = scrollAfterTrackPress (e.position.x, plotBounds, zoom);
            zoomOrScrollChanged();
        }
        scrollbarStartScroll = scrollPosition;
        scrollbarStartX = e.x;
        return;
    }

    if (! isInsidePlot (e.position))
        return;

    if (e.mods.isAltDown())
    {
        offsetDragging = true;
        offsetStartBeats = timeOffsetBeats;
        offsetStartX = e.x;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else if (zoom > 1.0f)
    {
        panDragging = true;
        panStartScroll = scrollPosition;
        panStartX = e.x;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    if (offsetDragging)
    {
        if (e.mouseWasDraggedSinceMouseDown())
            setTimeOffset (offsetAfterDrag (offsetStartBeats, e.x - offsetStartX, plotBounds.getWidth(), zoom, timeDivisionIndex));
    }
    else if (scrollbarDragging)
    {
        scrollPosition = scrollAfterThumbDrag (scrollbarStartScroll, e.x - scrollbarStartX, plotBounds, zoom);
        zoomOrScrollChanged();
    }
    else if (panDragging)
    {
        scrollPosition = scrollAfterPan (panStartScroll, e.x - panStartX, plotBounds.getWidth(), zoom);
        zoomOrScrollChanged();
    }
}

void OscilloscopeView::mouseUp (const juce::MouseEvent& e)
{
    if (offsetDragging)
    {
        offsetDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);

        // A click that slipped into a drag does not set the start.
        if (! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() < 2 && plotBounds.getWidth() > 0.0f)
            setTimeOffset (offsetAfterClick (timeOffsetBeats, e.position.x, plotBounds, { zoom, scrollPosition }, timeDivisionIndex));
        return;
    }

    if (scrollbarDragging)
    {
        scrollbarDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }

    if (panDragging)
    {
        panDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && isInsidePlot (e.position))
        setTimeOffset (0.0);
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isInsidePlot (e.position))
        return;

    // X11 sends no horizontal wheel: Shift turns the vertical wheel into the horizontal one.
    auto deltaX = wheel.deltaX, deltaY = wheel.deltaY;
    if (e.mods.isShiftDown() && deltaX == 0.0f)
        std::swap (deltaX, deltaY);

    const auto before = ZoomState { zoom, scrollPosition };
    scrollPosition = scrollAfterHorizontalWheel (before, deltaX);

    if (std::abs (deltaY) >= 0.001f)
    {
        const auto u = (e.position.x - plotBounds.getX()) / plotBounds.getWidth();
        const auto zoomed = zoomAt ({ zoom, scrollPosition }, deltaY, u);
        zoom = zoomed.zoom;
        scrollPosition = zoomed.scroll;
    }

    if (zoom != before.zoom || scrollPosition != before.scroll)
        zoomOrScrollChanged();
}
