// The spectrum analyser's mouse: band strip (band solo), plot (readout, audition, clear, level zoom)
// and the cursor and audition state those gestures drive. Message thread only.
#include "views/spectrum/SpectrumAnalyzer.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumReadout.h"

#include <cmath>

namespace
{
    constexpr int hintPriority = 20;

    // Takes x in component coordinates, while the axis counts from the plot's left edge, hence the
    // subtraction. With the plot starting at 40, a pointer at x 140 is looked up at offset 100.
    float bandFrequencyAt (const FrequencyAxis& axis, juce::Rectangle<float> plot, float x) noexcept
    {
        return axis.positionToFrequency (x - plot.getX(), plot.getWidth());
    }

    // Created once, at first use, so that the width measured is the width drawn.
    const juce::Font& auditionLabelFont()
    {
        static const juce::Font font = Typography::getBoldMonoFont (12.0f);
        return font;
    }
}

//==============================================================================
void SpectrumAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The strip is tested first and excludes the plot, so one pointer position never counts as
    // both.
    const auto inStrip = SpectrumGeometry::isInBandStrip (plotArea, bandHintsVisible, p);
    const auto inPlot = ! inStrip && SpectrumGeometry::isInPlot (plotArea, p);

    if (inPlot)
    {
        // setCursor only stores the position; the repaint must follow it, and covers the whole
        // plot so that both the old and the new crosshair places are redrawn.
        setCursor (p.x, p.y);
        repaint (getCursorRepaintArea());
    }
    else if (cursorActive)
    {
        cursorActive = false;
        repaint (getCursorRepaintArea());
    }

    // 0 is neither area, 1 the band strip, 2 the plot. Hint and mouse cursor change only when the
    // zone does, so moving about inside one zone does not push a hint per event.
    const auto zone = inStrip ? 1 : (inPlot ? 2 : 0);
    if (zone != hoverZone)
    {
        hoverZone = zone;

        if (hintManager != nullptr)
        {
            if (zone == 1)
                hoverHint = hintManager->push ("CLICK | DRAG", "L: pass  R: reject  |  Cmd: keep", hintPriority);
            else if (zone == 2)
                hoverHint = hintManager->push ("R CLICK | DRAG", "Audition freq  |  Change Q", hintPriority);
            else
                hoverHint.release();
        }

        setMouseCursor (zone == 1 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    // -1 means no band, so leaving the strip clears the highlight through the same comparison that
    // moves it from band to band.
    const auto band = inStrip ? findBandAt (bandFrequencyAt (axis, plotArea, p.x)) : -1;
    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (SpectrumGeometry::bandStripArea (plotArea));
    }
}

void SpectrumAnalyzer::mouseExit (const juce::MouseEvent&)
{
    if (cursorActive)
    {
        cursorActive = false;
        repaint (getCursorRepaintArea());
    }

    // Zone 0 makes the next entry count as a change, so mouseMove pushes the hint again even if
    // the pointer returns to the zone it left.
    hoverZone = 0;
    if (hintManager != nullptr)
        hoverHint.release();

    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (hoveredBand != -1)
    {
        hoveredBand = -1;
        repaint (SpectrumGeometry::bandStripArea (plotArea));
    }
}

// A press on a band ends here; a press in the strip that finds no band falls through to the plot
// test. In the plot the right button starts the audition and every other button clears.
void SpectrumAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (SpectrumGeometry::isInBandStrip (plotArea, bandHintsVisible, p))
    {
        const auto band = findBandAt (bandFrequencyAt (axis, plotArea, p.x));
        if (band >= 0)
        {
            // Both flags must be set before holdBand, which hands bandNotch to the callback. A
            // later press without Command on a latched band clears the latch, so its mouseUp
            // releases the band.
            bandLatched = e.mods.isCommandDown();
            bandNotch = e.mods.isRightButtonDown();
            holdBand (band);
            return;
        }
    }

    if (p.x < plotArea.getX() || ! SpectrumGeometry::isInPlot (plotArea, p))
        return;

    if (! e.mods.isRightButtonDown())
    {
        releaseBandFilter();
        resetCurves();
        return;
    }

    // The readout stays hidden for the whole audition, since dragging does not call setCursor; the
    // next mouseMove over the plot brings it back. startAudition must precede the callback,
    // because it computes the frequency and Q passed there.
    cursorActive = false;
    startAudition (p);
    if (onAuditionFilter)
        onAuditionFilter (true, auditionFrequency, auditionQ);
    repaint();
}

void SpectrumAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (bandHintsVisible && activeBand >= 0 && SpectrumGeometry::isInBandStrip (plotArea, bandHintsVisible, p))
    {
        const auto band = findBandAt (bandFrequencyAt (axis, plotArea, p.x));
        // Re-holding the same band would render the background again on each drag event. The latch
        // and notch flags keep the values from the press.
        if (band >= 0 && band != activeBand)
            holdBand (band);
    }

    if (auditionActive)
    {
        // There is no bounds test here: updateAudition clamps the position, so a drag past the
        // edge stays at the plot's limit.
        updateAudition (p);
        if (onAuditionFilter)
            onAuditionFilter (true, auditionFrequency, auditionQ);
        repaint();
    }
}

void SpectrumAnalyzer::mouseUp (const juce::MouseEvent& e)
{
    if (activeBand >= 0 && ! bandLatched)
        releaseBandFilter();

    // An up event's button flags are those of the button just released.
    if (auditionActive && e.mods.isRightButtonDown())
    {
        stopAudition();
        if (onAuditionFilter)
            onAuditionFilter (false, 1000.0f, 0.5f);
        repaint();
    }
}

void SpectrumAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCommandDown() || ! SpectrumGeometry::isInPlot (plotArea, e.position))
    {
        // The base class passes the event on to the parent component, so an enclosing view can
        // still scroll.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto range = SpectrumGeometry::zoomLevelRange (axis.minDb, axis.maxDb, wheel.deltaY, wheel.isReversed);
    // Without a new range the wheel event is consumed, but neither the axis nor the settings are
    // touched.
    if (! range.has_value())
        return;

    setDbRange (range->getStart(), range->getEnd());
    if (onSettingsChanged)
        onSettingsChanged();
}

// The index is not checked here, so callers must pass a valid band. The members are set before
// updateLayout because the background is painted with activeBand.
void SpectrumAnalyzer::holdBand (int band)
{
    const auto& b = frequencyBands[band];
    activeBand = band;
    activeBandLow = b.lowHz;
    activeBandHigh = b.highHz;
    updateLayout();
    repaint();

    if (onBandFilter)
        onBandFilter (true, b.centreHz(), b.q(), bandNotch);
}

void SpectrumAnalyzer::releaseBandFilter()
{
    // With no band held this does nothing, so mouseDown can call it on every clearing press
    // without a needless layout or callback.
    if (activeBand < 0)
        return;

    activeBandLow = activeBandHigh = 0.0f;
    bandLatched = bandNotch = false;
    activeBand = -1;
    updateLayout();
    repaint();

    if (onBandFilter)
        onBandFilter (false, 1000.0f, 1.0f, false);
}

//==============================================================================
void SpectrumAnalyzer::setCursor (float x, float y)
{
    cursorPosition = { x, y };
    cursorFrequency = axis.positionToFrequency (x - plotArea.getX(), plotArea.getWidth());

    cursorDb = cursorLevelDb (y, plotArea, axis, splitSpectrum);
    cursorActive = true;
}

// Includes the piano strip, because render highlights the key under the cursor there.
juce::Rectangle<int> SpectrumAnalyzer::getCursorRepaintArea() const
{
    auto area = plotArea;
    if (pianoKeyboardVisible && plotArea.getWidth() > 0.0f)
        area = area.getUnion (getPianoStripArea());

    return { juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
             juce::roundToInt (area.getHeight()) };
}

void SpectrumAnalyzer::startAudition (juce::Point<float> position)
{
    // Must be set first: updateAudition returns at once while no audition is active.
    auditionActive = true;
    updateAudition (position);
}

void SpectrumAnalyzer::updateAudition (juce::Point<float> position)
{
    if (! auditionActive)
        return;

    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    // Clamped to the plot. With its left edge at 40 and a width of 800, a pointer at x 900 gives
    // 860, which becomes 800, the right edge.
    const auto offset = juce::jlimit (0.0f, w, position.x - plotArea.getX());

    auditionFrequency = w > 0.0f ? axis.positionToFrequency (offset, w) : axis.minFrequency;
    auditionQ = auditionQFromY (juce::jlimit (0.0f, h, position.y - plotArea.getY()), h);

    // Label and path are both derived from auditionFrequency, and the path from auditionQ too, so
    // they come after those are updated.
    updateAuditionLabel();
    rebuildAuditionPath (w, h);
}

void SpectrumAnalyzer::stopAudition()
{
    auditionActive = false;
    auditionPath.clear();
}

void SpectrumAnalyzer::updateAuditionLabel()
{
    auditionLabel = auditionFrequencyText (auditionFrequency);
    // The extra 8 units leave 4 on either side of the centred text.
    auditionLabelWidth = measureTextWidth (auditionLabelFont(), auditionLabel) + 8;
}

void SpectrumAnalyzer::rebuildAuditionPath (float width, float height)
{
    buildAuditionResponsePath (auditionPath, axis, auditionFrequency, auditionQ, width, height);
}

void SpectrumAnalyzer::drawAuditionOverlay (juce::Graphics& g)
{
    if (! auditionActive || auditionPath.isEmpty())
        return;

    // The path is built from width and height alone, in coordinates relative to the plot, and is
    // moved into place only here.
    const auto origin = juce::AffineTransform::translation (plotArea.getPosition());
    g.setColour (auditionColour.withAlpha ((juce::uint8) 0x26));
    g.fillPath (auditionPath, origin);
    g.setColour (auditionColour.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (auditionPath, juce::PathStrokeType (1.5f), origin);

    const auto range = axis.maxDb - axis.minDb;
    const auto cx = plotArea.getX() + axis.frequencyToPosition (auditionFrequency, plotArea.getWidth());
    // The height of 0 dB, with the plot top standing in when the range is zero. For -90 to 10 dB,
    // a top of 20 and a height of 400, 1 - 90 / 100 is 0.1, so y0 is 60; the label box then spans
    // 38 to 54, just above the line.
    const auto y0 = range != 0.0f ? plotArea.getY() + (1.0f - (0.0f - axis.minDb) / range) * plotArea.getHeight()
                                  : plotArea.getY();
    const juce::Rectangle<float> box (cx - (float) auditionLabelWidth * 0.5f, y0 - 22.0f, (float) auditionLabelWidth, 16.0f);

    g.setColour (ThemePalette::background.withAlpha ((juce::uint8) 0xbf));
    g.fillRoundedRectangle (box, 3.0f);

    g.setColour (auditionColour);
    g.setFont (auditionLabelFont());
    g.drawText (auditionLabel, (int) box.getX(), (int) box.getY(), auditionLabelWidth, 16, juce::Justification::centred, true);
}
