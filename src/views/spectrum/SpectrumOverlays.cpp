/*
 * Decides which overlays a paint needs and hands their values to the drawing functions. The
 * audition's path and label are prepared ahead by setAudition and reused by each paint, while
 * gestures, curves and style are read afresh from the scene. Painting goes from the audition
 * through the bands to the cursor, so the readout ends up on top.
 */
#include "views/spectrum/SpectrumOverlays.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"
#include "views/spectrum/SpectrumReadout.h"

namespace
{
    // Created once, at first use, so that the width measured is the width drawn.
    const juce::Font& auditionLabelFont()
    {
        static const juce::Font font = Typography::getBoldMonoFont (12.0f);
        return font;
    }
}

void SpectrumOverlays::setAudition (const FrequencyAxis& axis, float hz, float q, float width, float height)
{
    auditionLabel = auditionFrequencyText (hz);
    // The extra 8 leaves 4 on each side of the centred text.
    auditionLabelWidth = measureTextWidth (auditionLabelFont(), auditionLabel) + 8;
    // Painting only translates this path and never rescales it, so a new plot size or axis range
    // needs another setAudition call.
    buildAuditionResponsePath (auditionPath, axis, hz, q, width, height);
}

void SpectrumOverlays::paint (juce::Graphics& g, const Scene& scene) const
{
    const auto& gestures = scene.gestures;

    if (gestures.isAuditionActive())
        paintAudition (g, scene);

    const auto hovered = gestures.getHoveredBand();
    const auto active = gestures.getActiveBand();
    // A held band suppresses the hover hint, and the index is checked against the table before it
    // is used.
    if (scene.style.bandHintsVisible && hovered >= 0 && hovered < numFrequencyBands && active < 0)
    {
        const auto& band = frequencyBands[hovered];
        drawHoveredBand (g, scene.plot, scene.axis, band.lowHz, band.highHz);
    }

    if (active >= 0)
    {
        // The range comes from the gestures rather than the band table, so it need not match a
        // table entry.
        const auto range = gestures.getActiveBandRange();
        drawHeldBand (g, scene.plot, scene.axis, range.getStart(), range.getEnd(), gestures.isBandNotch());
    }

    if (gestures.isCursorActive())
        paintCursor (g, scene);
}

void SpectrumOverlays::paintAudition (juce::Graphics& g, const Scene& scene) const
{
    // clearAudition empties only the path; this test keeps the leftover label from being drawn.
    if (auditionPath.isEmpty())
        return;

    const auto plot = scene.plot;
    const auto& axis = scene.axis;
    const auto colour = scene.style.auditionColour;
    const auto origin = juce::AffineTransform::translation (plot.getPosition());
    g.setColour (colour.withAlpha ((juce::uint8) 0x26));
    g.fillPath (auditionPath, origin);
    g.setColour (colour.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (auditionPath, juce::PathStrokeType (1.5f), origin);

    const auto range = axis.maxDb - axis.minDb;
    const auto cx = plot.getX() + axis.frequencyToPosition (scene.gestures.getAuditionFrequency(), plot.getWidth());
    // Height of the 0 dB line: with a range of -90 to 10 dB it lies a tenth of the way down. An
    // empty range falls back to the plot's top instead of dividing by zero.
    const auto y0 = range != 0.0f ? plot.getY() + (1.0f - (0.0f - axis.minDb) / range) * plot.getHeight() : plot.getY();
    // The label is centred on the audition frequency and ends 6 above the 0 dB line.
    const juce::Rectangle<float> box (cx - (float) auditionLabelWidth * 0.5f, y0 - 22.0f, (float) auditionLabelWidth, 16.0f);

    g.setColour (ThemePalette::background.withAlpha ((juce::uint8) 0xbf));
    g.fillRoundedRectangle (box, 3.0f);

    g.setColour (colour);
    g.setFont (auditionLabelFont());
    g.drawText (auditionLabel, (int) box.getX(), (int) box.getY(), auditionLabelWidth, 16, juce::Justification::centred, true);
}

void SpectrumOverlays::paintCursor (juce::Graphics& g, const Scene& scene) const
{
    const auto& gestures = scene.gestures;
    const auto& curves = scene.curves;
    const auto& style = scene.style;

    CursorReadout readout;
    readout.plot = scene.plot;
    readout.axis = scene.axis;
    readout.fftSize = curves.getFftSize();
    readout.numBins = curves.getNumBins();
    readout.sampleRate = scene.sampleRate;
    readout.splitSpectrum = style.splitSpectrum;
    // The readout points at the curves' own vectors without copying them, which works because it
    // is used up within this call.
    readout.primarySpectrum = &curves.getPrimarySpectrum();
    readout.secondarySpectrum = &curves.getSecondarySpectrum();
    readout.primaryVisible = style.primaryVisible;
    readout.secondaryVisible = style.secondaryVisible;
    readout.midColour = style.midColour;
    readout.sideColour = style.sideColour;
    readout.showTooltip = style.showTooltip;
    readout.position = gestures.getCursorPosition();
    readout.frequency = gestures.getCursorFrequency();
    readout.levelDb = gestures.getCursorDb();
    drawCursorReadout (g, readout);

    // The key mark depends on the keyboard being shown, not on showTooltip, so it stays when the
    // readout box is off.
    if (style.pianoKeyboardVisible)
        drawPianoKeyHighlight (g, scene.pianoStrip, scene.axis, gestures.getCursorFrequency(), ThemePalette::accentBlueDeep);
}
