/*
 * Translates mouse events into a cursor readout, a band held from the strip and a right-button
 * audition. Positions are measured against the host's plot and axis as they are at the time of the
 * event, so no layout is cached here. A press starts a hold or an audition, a drag moves whichever
 * is running and a release ends it, except for a latched band. The state behind the getters is
 * updated before the host is told, so a host that reads it back from a callback gets the new
 * values.
 */
#include "views/spectrum/SpectrumGestures.h"

#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumReadout.h"

namespace
{
    constexpr int hintPriority = 20;
}

int SpectrumGestures::bandAt (float x) const
{
    const auto plot = host.gesturePlot();
    // The axis works from the plot's left edge, hence the subtraction. A negative result means no
    // band, which the callers test for.
    return findBandAt (host.gestureAxis().positionToFrequency (x - plot.getX(), plot.getWidth()));
}

//==============================================================================
void SpectrumGestures::mouseMove (const juce::MouseEvent& e)
{
    auto& view = host.gestureComponent();
    const auto plot = host.gesturePlot();
    const auto p = e.position;
    const auto inStrip = SpectrumGeometry::isInBandStrip (plot, host.gestureBandHintsVisible(), p);
    // The strip takes precedence, so a point belongs to one zone at most.
    const auto inPlot = ! inStrip && SpectrumGeometry::isInPlot (plot, p);

    if (inPlot)
    {
        setCursor (p.x, p.y);
        view.repaint (host.gestureCursorArea());
    }
    else
    {
        hideCursor();
    }

    const auto zone = inStrip ? HoverZone::BandStrip : (inPlot ? HoverZone::Plot : HoverZone::None);
    // Hints and the mouse cursor change with the zone alone; moves within a zone do not push the
    // hint again.
    if (zone != hoverZone)
    {
        hoverZone = zone;

        if (auto* hints = host.gestureHints())
        {
            if (zone == HoverZone::BandStrip)
                hoverHint = hints->push ("CLICK | DRAG", "L: pass  R: reject  |  Cmd: keep", hintPriority);
            else if (zone == HoverZone::Plot)
                hoverHint = hints->push ("R CLICK | DRAG", "Audition freq  |  Change Q", hintPriority);
            else
                hoverHint.release();
        }

        view.setMouseCursor (zone == HoverZone::BandStrip ? juce::MouseCursor::PointingHandCursor
                                                           : juce::MouseCursor::NormalCursor);
    }

    // Outside the strip the band becomes -1, which also clears the highlight when the pointer
    // slides from the strip into the plot.
    const auto band = inStrip ? bandAt (p.x) : -1;
    if (band != hoveredBand)
    {
        hoveredBand = band;
        view.repaint (SpectrumGeometry::bandStripArea (plot));
    }
}

void SpectrumGestures::mouseExit()
{
    auto& view = host.gestureComponent();
    hideCursor();

    // Resetting the zone makes the next move into the strip or plot count as a change and push its
    // hint again.
    hoverZone = HoverZone::None;
    if (host.gestureHints() != nullptr)
        hoverHint.release();

    view.setMouseCursor (juce::MouseCursor::NormalCursor);

    if (hoveredBand != -1)
    {
        hoveredBand = -1;
        view.repaint (SpectrumGeometry::bandStripArea (host.gesturePlot()));
    }
}

void SpectrumGestures::mouseDown (const juce::MouseEvent& e)
{
    const auto plot = host.gesturePlot();
    const auto p = e.position;

    if (SpectrumGeometry::isInBandStrip (plot, host.gestureBandHintsVisible(), p))
    {
        const auto band = bandAt (p.x);
        if (band >= 0)
        {
            // Both flags must be set before holdBand, which passes bandNotch to the host. A
            // latched band survives mouseUp; a left press in the plot ends it.
            bandLatched = e.mods.isCommandDown();
            bandNotch = e.mods.isRightButtonDown();
            holdBand (band);
            return;
        }
    }

    if (p.x < plot.getX() || ! SpectrumGeometry::isInPlot (plot, p))
        return;

    if (! e.mods.isRightButtonDown())
    {
        releaseBandFilter();
        host.clearRequested();
        return;
    }

    // Cleared directly instead of through hideCursor, because the whole component is repainted
    // below.
    cursorActive = false;
    startAudition (p);
    host.auditionFilterChanged (true, auditionFrequency, auditionQ);
    host.gestureComponent().repaint();
}

void SpectrumGestures::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto bandHints = host.gestureBandHintsVisible();

    // Leaving the strip or crossing a spot without a band keeps the last band. Latch and notch
    // stay as the press set them.
    if (bandHints && activeBand >= 0 && SpectrumGeometry::isInBandStrip (host.gesturePlot(), bandHints, p))
    {
        const auto band = bandAt (p.x);
        if (band >= 0 && band != activeBand)
            holdBand (band);
    }

    if (auditionActive)
    {
        updateAudition (p);
        host.auditionFilterChanged (true, auditionFrequency, auditionQ);
        host.gestureComponent().repaint();
    }
}

void SpectrumGestures::mouseUp (const juce::MouseEvent& e)
{
    // Tested separately from the audition, since a held band and an audition can be active
    // together.
    if (activeBand >= 0 && ! bandLatched)
        releaseBandFilter();

    // An up event's button flags are those of the button just released.
    if (auditionActive && e.mods.isRightButtonDown())
    {
        stopAudition();
        // With the filter off, fixed values are sent; the stored audition frequency and Q keep
        // their last values.
        host.auditionFilterChanged (false, 1000.0f, 0.5f);
        host.gestureComponent().repaint();
    }
}

bool SpectrumGestures::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCommandDown() || ! SpectrumGeometry::isInPlot (host.gesturePlot(), e.position))
        return false;

    const auto& axis = host.gestureAxis();
    const auto range = SpectrumGeometry::zoomLevelRange (axis.minDb, axis.maxDb, wheel.deltaY, wheel.isReversed);
    if (range.has_value())
        host.levelZoomRequested (*range);

    // The wheel step is consumed even when the zoom was dropped, so the parent does not act on it
    // at the end of the range.
    return true;
}

//==============================================================================
void SpectrumGestures::holdBand (int band)
{
    jassert (band >= 0 && band < numFrequencyBands); // findBandAt's result, checked by the caller

    const auto& b = frequencyBands[band];
    // Also called while another band is held: a drag moves straight to the new band without a
    // release in between.
    activeBand = band;
    activeBandLow = b.lowHz;
    activeBandHigh = b.highHz;
    host.heldBandChanged();
    host.bandFilterChanged (true, b.centreHz(), b.q(), bandNotch);
}

void SpectrumGestures::releaseBandFilter()
{
    // Makes repeated calls harmless to the host: without a held band it gets no callbacks.
    if (activeBand < 0)
        return;

    activeBandLow = activeBandHigh = 0.0f;
    bandLatched = bandNotch = false;
    activeBand = -1;
    host.heldBandChanged();
    host.bandFilterChanged (false, 1000.0f, 1.0f, false);
}

void SpectrumGestures::setCursor (float x, float y)
{
    const auto plot = host.gesturePlot();
    const auto& axis = host.gestureAxis();
    cursorPosition = { x, y };
    cursorFrequency = axis.positionToFrequency (x - plot.getX(), plot.getWidth());
    // The level under y depends on the split setting as well as on the axis.
    cursorDb = cursorLevelDb (y, plot, axis, host.gestureSplitSpectrum());
    cursorActive = true;
}

void SpectrumGestures::hideCursor()
{
    // Moves outside the plot arrive here repeatedly, and this saves their repaints.
    if (! cursorActive)
        return;

    cursorActive = false;
    host.gestureComponent().repaint (host.gestureCursorArea());
}

void SpectrumGestures::startAudition (juce::Point<float> position)
{
    // The flag comes first, because updateAudition returns at once while it is false.
    auditionActive = true;
    updateAudition (position);
}

void SpectrumGestures::updateAudition (juce::Point<float> position)
{
    if (! auditionActive)
        return;

    const auto plot = host.gesturePlot();
    const auto& axis = host.gestureAxis();
    const auto w = plot.getWidth();
    const auto h = plot.getHeight();
    // A drag may leave the plot; the audition then stays at the nearest edge. With the plot at x
    // 40 and 738 wide, x = 900 gives offset 738 and x = 20 gives 0.
    const auto offset = juce::jlimit (0.0f, w, position.x - plot.getX());

    // A plot without width has no position to convert, so the lowest frequency stands in.
    auditionFrequency = w > 0.0f ? axis.positionToFrequency (offset, w) : axis.minFrequency;
    auditionQ = auditionQFromY (juce::jlimit (0.0f, h, position.y - plot.getY()), h);
    host.auditionChanged();
}

void SpectrumGestures::stopAudition()
{
    auditionActive = false;
    host.auditionChanged();
}
