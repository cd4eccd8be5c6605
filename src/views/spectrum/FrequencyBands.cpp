/*
 * Holds the band table, looks up the band under a frequency and draws the labelled strip above the
 * plot. The strip clips each band to the axis of the given style and places its edges with that
 * axis, so labels and dividers follow the displayed range.
 */
#include "views/spectrum/FrequencyBands.h"

#include "ui/ThemePalette.h"
#include "views/spectrum/SpectrumBackground.h"

// Bands ascend and each highHz equals the next lowHz; the strip relies on this when it draws one
// divider per shared edge.
const FrequencyBand frequencyBands[numFrequencyBands] = {
    { "Sub", 20.0f, 80.0f },        { "Low", 80.0f, 300.0f },     { "Low-Mid", 300.0f, 600.0f },
    { "Mid", 600.0f, 2000.0f },     { "Hi-Mid", 2000.0f, 6000.0f }, { "High", 6000.0f, 12000.0f },
    { "Air", 12000.0f, 20000.0f },
};

int findBandAt (float hz) noexcept
{
    for (int i = 0; i < numFrequencyBands; ++i)
        if (hz >= frequencyBands[i].lowHz && hz < frequencyBands[i].highHz)
            return i;

    return -1;
}

void drawBandStrip (juce::Graphics& g, const BackgroundStyle& style)
{
    constexpr int top = 3, height = 16;
    const auto& axis = style.axis;
    const auto& plot = style.plotArea;
    auto xOf = [&] (float hz) { return plot.getX() + axis.frequencyToPosition (hz, plot.getWidth()); };

    for (int i = 0; i < numFrequencyBands; ++i)
    {
        const auto& band = frequencyBands[i];
        // On an axis from 100 Hz, Low shrinks to 100..300, while Sub gets lo = 100 and hi = 80 and
        // is skipped.
        const auto lo = std::max (axis.minFrequency, band.lowHz);
        const auto hi = std::min (axis.maxFrequency, band.highHz);
        if (lo >= hi)
            continue;

        const auto x0 = xOf (lo);
        const auto x1 = xOf (hi);
        const auto active = i == style.activeBand;

        if (active)
        {
            g.setColour (ThemePalette::accentBlueDeep);
            if (lo > axis.minFrequency)
                g.fillRect ((int) x0, top, 1, height);
            if (hi < axis.maxFrequency)
                g.fillRect ((int) x1, top, 1, height);
        }

        g.setColour (style.labelColour);
        g.drawText (band.name, (int) x0, top, (int) (x1 - x0), height, juce::Justification::centred, false);

        // The active band leaves out its grid divider, which would cover the accent line at its
        // upper edge. At its lower edge the accent line is painted over the divider of the band
        // before.
        if (! active && band.highHz > axis.minFrequency && band.highHz < axis.maxFrequency)
        {
            g.setColour (style.gridColour);
            g.fillRect ((int) xOf (band.highHz), top, 1, height);
        }
    }

    if (plot.getWidth() > 0.0f)
    {
        g.setColour (style.gridColour);
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (top + height), plot.getWidth(), 1.0f));
    }
}
