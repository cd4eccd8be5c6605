/*
 * Turns setter calls, ticks and mouse gestures into changes of one shared settings object and then
 * invalidates what each change touches. Trace-only changes go through redraw, which defers the
 * drawing to the next paint; changes that also affect the grid rebuild it at once. On a tick,
 * processNewData lets the capture draw into the cached images, and repaintNewFrame invalidates the
 * plot only if samples were taken. Mouse buttons and wheel go to the zoom and scroll part, whose
 * outcome apply carries out. Grid, painting and gestures all use plotBounds, which resized sets.
 */
#include "views/oscilloscope/OscilloscopeView.h"

#include "views/shared/CurveOrderText.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <algorithm>
#include <cmath>

using namespace OscilloscopeMath;

OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (8192, 1048576)
{
    auto& colours = settings.colours;
    colours.primary = ThemePalette::accentGreen;
    colours.secondary = ThemePalette::accentYellow;
    colours.ghostPrimary = ThemePalette::accentBlue;
    colours.ghostSecondary = ThemePalette::accentPink;

    // This reaches rebuildGrid while plotBounds is still empty; the grid gets its real area in
    // resized.
    refreshThemeColours();
    setOpaque (true);
    settings.traceOrder = traceKindsOf (parseTraceOrder (AppSettings::getCurveDrawOrder()));
}

OscilloscopeView::~OscilloscopeView()
{
    // The parts are destroyed before the base class, so the timer has to stop here, while
    // everything a tick uses still exists.
    stopTimer();
    activeHint.release();
}

//==============================================================================
void OscilloscopeView::setTransportState (double ppqAtBlockEnd, bool playing, double loopLength, double loopStart)
{
    capture.setTransportState (ppqAtBlockEnd, playing, loopLength, loopStart);
}

void OscilloscopeView::pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock)
{
    capture.pushReference (referenceBlock);
}

//==============================================================================
void OscilloscopeView::redraw()
{
    // Only sets a flag, so several setters called in a row cost one full trace drawing at the next
    // paint.
    images.markDirty();
    repaint();
}

void OscilloscopeView::redrawWithGrid()
{
    images.markDirty();
    images.rebuildGrid (plotBounds);
    repaint();
}

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    settings.primaryVisible = visible;
    redraw();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    settings.secondaryVisible = visible;
    redraw();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    settings.ghostVisible = visible;
    redraw();
}

void OscilloscopeView::setChannelMode (int mode)
{
    // What the buffers hold stays split under the old mode until it is overwritten.
    capture.resetSplitStates();
    settings.channelMode = channelModeFromInt (mode);
    redraw();
}

void OscilloscopeView::setGhostSourceAvailable (bool available)
{
    // Callers may repeat the same state freely; only a change costs a full redraw.
    if (available == settings.ghostSourceAvailable)
        return;

    settings.ghostSourceAvailable = available;
    redraw();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    // A NaN would pass the clamp and put every trace point at NaN.
    settings.verticalScale = std::isfinite (scale) ? juce::jlimit (0.1f, 5.0f, scale) : 0.75f;
    redrawWithGrid();
}

void OscilloscopeView::setTimeDivision (int index)
{
    // Out-of-range indices move to the nearest end: -1 becomes 0, and numDivisions becomes
    // numDivisions - 1.
    settings.timeDivisionIndex = juce::jlimit (0, numDivisions - 1, index);
    // Reads the index stored above, so it must come after that assignment.
    updateWindowLength();
    clearDisplay();
}

void OscilloscopeView::setTimeOffset (double beats)
{
    const auto a = wrapTimeOffset (beats);
    // Compares the wrapped value, so an offset that wraps onto the current one changes nothing.
    if (a == settings.timeOffsetBeats)
        return;

    // Slide the picture by the change at once instead of waiting for the next pass.
    capture.applyOffsetChange (a, sampleRate);
    // Stored only after the capture has applied the change: the capture refers to these same
    // settings and can still see the old offset until here.
    settings.timeOffsetBeats = a;
    redraw();
}

void OscilloscopeView::setTempoBpm (double bpm)
{
    const auto t = sanitiseTempo (bpm);
    // The comparison is with the last accepted tempo, not the last one received, so slow drift
    // still gets through: from 120.000, a report of 120.006 is ignored, but 120.012 is taken.
    if (std::abs (t - settings.tempoBpm) < 0.01)
        return;

    settings.tempoBpm = t;
    updateWindowLength();
}

void OscilloscopeView::setSpectralColouring (bool on)
{
    settings.spectralColouring = on;
    redraw();
}

void OscilloscopeView::setSplitView (bool on)
{
    settings.splitView = on;
    redrawWithGrid();
}

void OscilloscopeView::setDbCursorEnabled (bool on)
{
    dbCursor.setEnabled (on);
    // The level cursor is drawn over the cached images at every paint, so neither the traces nor
    // the grid need drawing again.
    repaint();
}

void OscilloscopeView::setBrightness (float newBrightness)
{
    // Infinities and NaN fall back to 1.0, while finite values are clamped, so 3.0 becomes 2.0.
    settings.brightness = std::isfinite (newBrightness) ? juce::jlimit (0.0f, 2.0f, newBrightness) : 1.0f;
    redraw();
}

void OscilloscopeView::setTraceColours (juce::Colour primary, juce::Colour secondary,
                                        juce::Colour ghostPrimary, juce::Colour ghostSecondary)
{
    auto& colours = settings.colours;
    colours.primary = primary;
    colours.secondary = secondary;
    colours.ghostPrimary = ghostPrimary;
    colours.ghostSecondary = ghostSecondary;
    redraw();
}

void OscilloscopeView::setTraceOrder (const std::vector<int>& curveOrder)
{
    settings.traceOrder = traceKindsOf (keepCurveKinds (curveOrder, 2));
    redraw();
}

void OscilloscopeView::refreshThemeColours()
{
    auto& colours = settings.colours;
    colours.ghostTintBase = ThemePalette::textDim;
    colours.background = ThemePalette::background;
    colours.grid = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    colours.label = ThemePalette::textDim;
    // The grid colours are baked into the cached grid image, so new colours show only once it is
    // rebuilt.
    redrawWithGrid();
}

//==============================================================================
void OscilloscopeView::updateWindowLength()
{
    settings.windowLengthMs = OscilloscopeMath::windowLengthMs (settings.tempoBpm, settings.timeDivisionIndex);
    images.rebuildGrid (plotBounds);
    repaint();
}

void OscilloscopeView::clearDisplay()
{
    capture.clear();
    images.clearTraces();
    repaint();
}

void OscilloscopeView::processNewData (int numNewSamples)
{
    // Reset on every tick, so the early return below leaves it false and repaintNewFrame then
    // requests nothing.
    captured = false;
    if (settings.frozen || ! isVisible() || numNewSamples == 0)
    {
        // The audio thread can keep writing the reference while nothing is captured, so it is
        // dropped here as well.
        capture.discardReference();
        return;
    }

    // The images are passed as the capture target: the capture calls back into them to draw new
    // columns or clear old ones during this call.
    capture.process (numNewSamples, fifo, sampleRate, images);
    captured = true;
}

void OscilloscopeView::repaintNewFrame()
{
    // The traces, the write marker, the scrollbar and the offset label lie in the plot; the
    // grid's labels around it stay as they are.
    if (captured)
        repaint (plotBounds.getSmallestIntegerContainer());
}

void OscilloscopeView::sampleRateChanged()
{
    // The window in samples follows on the next capture.
    images.rebuildGrid (plotBounds);
}

//==============================================================================
void OscilloscopeView::resized()
{
    // A 500 by 300 component gives a plot of 438 by 250. A component smaller than its margins
    // gives zero width or height, never a negative one.
    plotBounds = { (float) plotLeft, (float) plotTop,
                   (float) std::max (0, getWidth() - plotLeft - plotRightMargin),
                   (float) std::max (0, getHeight() - plotTop - plotBottomMargin) };

    // The buffers keep their data, but nothing is shown until new samples arrive.
    capture.forgetPositions();
    images.markDirty();
    images.rebuildGrid (plotBounds);
}

void OscilloscopeView::render (juce::Graphics& g)
{
    if (images.paint (g, plotBounds))
        repaint(); // this paint may cover only what a frame changed

    // Without display buffers there is nothing to scroll or offset; the level cursor below is
    // drawn regardless.
    if (! capture.getPrimary().empty())
    {
        zoomScroll.drawScrollbar (g, plotBounds, settings.colours);
        drawOffsetLabel (g);
    }

    dbCursor.draw (g, plotBounds, settings);
}

void OscilloscopeView::drawOffsetLabel (juce::Graphics& g) const
{
    const auto text = offsetLabelText (settings.timeOffsetBeats, settings.timeDivisionIndex, settings.tempoBpm);
    if (text.isEmpty())
        return;

    g.setFont (Typography::getLightMonoFont (12.0f));
    g.setColour (settings.colours.label);
    g.drawText (text, juce::Rectangle<float> (plotBounds.getX() + 6.0f, plotBounds.getY() + 4.0f, 120.0f, 14.0f),
                juce::Justification::centredLeft, true);
}

//==============================================================================
// Mouse: level cursor, wheel zoom, scrolling, and the time-offset gestures while Alt is held.

void OscilloscopeView::showHint (bool altHeld)
{
    if (hintManager == nullptr)
        return;

    activeHint = altHeld ? hintManager->push ("CLICK | DRAG", "Click: Set start  |  Drag: Slide  |  Dbl: Reset", 20)
                         : hintManager->push ("KEY | SCROLL", "X: Split  |  Wheel: Zoom  |  Alt: Offset", 20);
}

// The fields of an outcome are independent, and one gesture may set several of them.
void OscilloscopeView::apply (const OscilloscopeZoomScroll::Outcome& outcome)
{
    if (outcome.cursor.has_value())
        setMouseCursor (*outcome.cursor);
    if (outcome.zoomOrScrollChanged)
        redrawWithGrid();
    // Goes through the public setter, so offsets from gestures get the same wrapping and no-change
    // check as those from outside.
    if (outcome.timeOffset.has_value())
        setTimeOffset (*outcome.timeOffset);
    if (outcome.repaint)
        repaint();
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    if (dbCursor.moveTo (e.position, plotBounds))
        repaint();
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    showHint (e.mods.isAltDown());
    if (dbCursor.moveTo (e.position, plotBounds))
        repaint();
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    activeHint = {};
    if (dbCursor.hide())
        repaint();
}

void OscilloscopeView::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // False leaves child components out of the test, so the hint changes only while the pointer is
    // over the view itself.
    if (isMouseOver (false))
        showHint (mods.isAltDown());

    // The peer hands a bare modifier press to the component under the pointer; the editor's
    // Ctrl gesture needs it too.
    juce::Component::modifierKeysChanged (mods);
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    apply (zoomScroll.mouseDown (e, plotBounds, settings));
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    // JUCE sends mouseDrag instead of mouseMove while a button is held, so the level cursor stays
    // where the last move put it.
    apply (zoomScroll.mouseDrag (e, plotBounds, settings));
}

void OscilloscopeView::mouseUp (const juce::MouseEvent& e)
{
    apply (zoomScroll.mouseUp (e, plotBounds, settings));
}

void OscilloscopeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE calls this after the second click's mouseUp, so both clicks have already passed through
    // mouseDown and mouseUp.
    apply (zoomScroll.mouseDoubleClick (e, plotBounds));
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    apply (zoomScroll.mouseWheelMove (e, wheel, plotBounds));
}
