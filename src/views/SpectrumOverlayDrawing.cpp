/*
 * Works out the trace colours for a given brightness and paints the analyser's gradient strips,
 * subsonic glow and band highlights. Brightness acts in two ways: up to 1 it changes only the
 * opacity, above 1 it also lightens the colour, and it is limited to 2. The band functions share
 * one helper that cuts a band to the displayed frequencies and reports when nothing of it is left.
 */
#include "SpectrumOverlayDrawing.h"

#include "ui/ThemePalette.h"
#include "views/DrawingHelpers.h"

#include <cmath>

namespace SpectrumColours
{
    namespace
    {
        // NaN brightness draws nothing rather than undefined alphas.
        float usable (float brightness) noexcept
        {
            return std::isfinite (brightness) ? juce::jlimit (0.0f, 2.0f, brightness) : 0.0f;
        }

        juce::Colour brightened (juce::Colour c, float factor) noexcept
        {
            return factor > 1.0f ? c.withBrightness (std::min (1.0f, c.getBrightness() * factor)) : c;
        }
    }

    juce::Colour shown (juce::Colour trace, float brightness) noexcept
    {
        // The lower limit of 1 keeps a dimmed trace from changing its colour; the callers lower
        // the alpha instead.
        return brightened (trace, std::max (usable (brightness), 1.0f));
    }

    juce::Colour line (juce::Colour trace, float brightness) noexcept
    {
        // Scales the trace's own alpha: 255 at brightness 0.4 gives 102, and 200 at 1.5 would give
        // 300 and stops at 255.
        const auto alpha = std::min (255, juce::roundToInt ((float) trace.getAlpha() * usable (brightness)));
        return shown (trace, brightness).withAlpha ((juce::uint8) alpha);
    }

    juce::Colour solidFill (juce::Colour trace, float brightness) noexcept
    {
        // Half opaque at brightness 1, fully opaque at 2.
        return shown (trace, brightness).withAlpha (alphaToByte (std::min (1.0f, 0.5f * usable (brightness))));
    }

    juce::Colour gradientTop (juce::Colour trace, float brightness) noexcept
    {
        return shown (trace, brightness).withAlpha (alphaToByte (std::min (1.0f, 0.3f * usable (brightness))));
    }

    juce::Colour peak (juce::Colour trace, float brightness) noexcept
    {
        const auto b = usable (brightness);
        // Mixed 45 percent towards white, so a peak trace stands out from the live curve of the
        // same colour. Its alpha reaches 1 at brightness 1.25.
        const auto base = trace.interpolatedWith (juce::Colours::white, 0.45f);
        return brightened (base, std::max (1.0f, b)).withAlpha (alphaToByte (std::min (1.0f, 0.8f * b)));
    }
}

juce::Image makeGradientStrip (juce::Colour trace, float brightness, int height)
{
    const auto h = std::max (1, height);
    // The width is only a tile size: drawGradientFill reads it from the image and repeats the
    // strip across the plot.
    juce::Image strip (juce::Image::ARGB, 64, h, true, juce::SoftwareImageType());

    juce::Graphics g (strip);
    g.setGradientFill (juce::ColourGradient (SpectrumColours::gradientTop (trace, brightness), 0.0f, 0.0f,
                                             trace.withAlpha ((juce::uint8) 0), 0.0f, (float) h, false));
    g.fillAll();
    return strip;
}

void drawSubsonicGlow (juce::Graphics& g, juce::Rectangle<float> plot, float level)
{
    // The negated comparison also rejects NaN.
    if (! (level > 0.001f) || plot.isEmpty())
        return;

    level = std::min (level, 1.0f);
    // Width and opacity both grow with the level: at 0.5 on a plot 1000 wide, the glow reaches 90
    // in and starts at an alpha of 0.225.
    const auto w = plot.getWidth() * 0.18f * level;
    const auto colour = SpectrumColours::subsonicGlow;

    g.setGradientFill (juce::ColourGradient (colour.withAlpha (alphaToByte (0.45f * level)), plot.getX(), 0.0f,
                                             colour.withAlpha ((juce::uint8) 0), plot.getX() + w, 0.0f, false));
    g.fillRect (plot.withWidth (w));
}

namespace
{
    // The band's edges limited to the displayed range, as x relative to the plot; false when nothing is shown.
    bool bandSpan (const FrequencyAxis& axis, float plotWidth, float lowHz, float highHz, float& lo, float& hi,
                   float& x0, float& x1) noexcept
    {
        // On an axis from 20 to 20000 Hz, a band from 10 to 60 Hz becomes 20 to 60. A band wholly
        // outside ends with lo not below hi and is refused. The positions are then left unset, so
        // callers must not use them after false.
        lo = std::max (axis.minFrequency, lowHz);
        hi = std::min (axis.maxFrequency, highHz);
        if (! (lo < hi))
            return false;

        x0 = axis.frequencyToPosition (lo, plotWidth);
        x1 = axis.frequencyToPosition (hi, plotWidth);
        return std::isfinite (x0) && std::isfinite (x1);
    }
}

void drawHoveredBand (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float lowHz, float highHz)
{
    float lo, hi, x0, x1;
    if (! bandSpan (axis, plot.getWidth(), lowHz, highHz, lo, hi, x0, x1))
        return;

    g.setColour (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 0x2e));
    // The mark has a fixed height and distance from the top of the component; only its x follows
    // the plot.
    g.fillRect (plot.getX() + x0, 3.0f, x1 - x0, 16.0f);
}

void drawHeldBand (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float lowHz, float highHz,
                   bool notch)
{
    float lo, hi, x0, x1;
    if (plot.isEmpty() || ! bandSpan (axis, plot.getWidth(), lowHz, highHz, lo, hi, x0, x1))
        return;

    // bandSpan works relative to the plot, so the positions are moved into component coordinates
    // before drawing.
    x0 += plot.getX();
    x1 += plot.getX();
    const auto c = notch ? SpectrumColours::notchBand : ThemePalette::accentBlueDeep;

    g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0x26), 0.0f, plot.getY(),
                                             c.withAlpha ((juce::uint8) 0), 0.0f, plot.getBottom(), false));
    g.fillRect (x0, plot.getY(), x1 - x0, plot.getHeight());

    g.setColour (c.withAlpha ((juce::uint8) 0x99));
    const auto edge = [&] (float x)
    {
        if (notch)
        {
            const float dashes[] = { 4.0f, 3.0f };
            g.drawDashedLine ({ x, plot.getY(), x, plot.getBottom() }, dashes, 2, 1.0f);
        }
        else
        {
            // Dropping the fraction puts the one-unit line on a whole coordinate, which keeps it
            // from being smeared over two columns at a scale of 1.
            g.fillRect ((float) (int) x, plot.getY(), 1.0f, plot.getHeight());
        }
    };

    // An edge is drawn only where the band really ends inside the view. A band from 10 to 60 Hz on
    // an axis starting at 20 gets just the right edge, because its left side is cut off by the
    // axis.
    if (lo > axis.minFrequency)
        edge (x0);
    if (hi < axis.maxFrequency)
        edge (x1);
}
