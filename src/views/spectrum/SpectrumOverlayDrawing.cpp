/*
 * Turns a trace colour and a brightness factor into the colours for lines, fills and peaks, and
 * paints the low-end glow, the hovered and held bands, the cursor readout and the piano key mark.
 * The functions keep no state between calls: geometry, axis and values come in as arguments.
 * Frequencies become x through the axis and levels become y through paneY, and results that are
 * not finite or lie outside the displayed range are mostly dropped before drawing. The readout is
 * measured first, then placed by readoutBoxFor, then drawn.
 */
#include "views/spectrum/SpectrumOverlayDrawing.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/shared/DrawingHelpers.h"
#include "views/spectrum/PianoKeys.h"
#include "views/spectrum/SpectrumBackground.h"
#include "views/spectrum/SpectrumReadout.h"

#include <cmath>

namespace SpectrumColours
{
    namespace
    {
        // NaN brightness draws nothing rather than undefined alphas.
        float usable (float brightness) noexcept
        {
            // Infinities are treated like NaN and give 0. The ceiling of 2 is where a solid fill,
            // at half the brightness, reaches full alpha.
            return std::isfinite (brightness) ? juce::jlimit (0.0f, 2.0f, brightness) : 0.0f;
        }

        juce::Colour brightened (juce::Colour c, float factor) noexcept
        {
            // Factors up to 1 leave the colour alone, because dimming is done through alpha by the
            // callers.
            return factor > 1.0f ? c.withBrightness (std::min (1.0f, c.getBrightness() * factor)) : c;
        }
    }

    juce::Colour shown (juce::Colour trace, float brightness) noexcept
    {
        return brightened (trace, std::max (usable (brightness), 1.0f));
    }

    juce::Colour line (juce::Colour trace, float brightness) noexcept
    {
        // The limit must come before the cast: alpha 200 at brightness 1.5 gives 300, which would
        // wrap to 44 in a uint8.
        const auto alpha = std::min (255, juce::roundToInt ((float) trace.getAlpha() * usable (brightness)));
        return shown (trace, brightness).withAlpha ((juce::uint8) alpha);
    }

    juce::Colour solidFill (juce::Colour trace, float brightness) noexcept
    {
        // Here the trace's own alpha is replaced, not scaled as in line().
        return shown (trace, brightness).withAlpha (alphaToByte (std::min (1.0f, 0.5f * usable (brightness))));
    }

    juce::Colour gradientTop (juce::Colour trace, float brightness) noexcept
    {
        return shown (trace, brightness).withAlpha (alphaToByte (std::min (1.0f, 0.3f * usable (brightness))));
    }

    juce::Colour peak (juce::Colour trace, float brightness) noexcept
    {
        const auto b = usable (brightness);
        // Whitening comes before brightening, so the brightness factor acts on the already paler
        // colour. Alpha is 0.4 at brightness 0.5 and full from 1.25 up.
        const auto base = trace.interpolatedWith (juce::Colours::white, 0.45f);
        return brightened (base, std::max (1.0f, b)).withAlpha (alphaToByte (std::min (1.0f, 0.8f * b)));
    }
}

juce::Rectangle<float> subsonicGlowArea (juce::Rectangle<float> plot, float level) noexcept
{
    // Written as a negated comparison so that a NaN level also ends here.
    if (! (level > 0.001f) || plot.isEmpty())
        return {};

    // The glow widens with the level up to 18 % of the plot: on a plot 1000 wide, level 0.5 gives
    // 90 and any level from 1 up gives 180.
    return plot.withWidth (plot.getWidth() * 0.18f * std::min (level, 1.0f));
}

void drawSubsonicGlow (juce::Graphics& g, juce::Rectangle<float> plot, float level)
{
    const auto area = subsonicGlowArea (plot, level);
    if (area.isEmpty())
        return;

    // subsonicGlowArea limits only its own copy, so the level is limited again here before it
    // scales the alpha.
    level = std::min (level, 1.0f);
    const auto colour = SpectrumColours::subsonicGlow;

    // The gradient ends at the right edge of the filled area, so the glow fades out fully there
    // instead of stopping at a visible border.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (alphaToByte (0.45f * level)), plot.getX(), 0.0f,
                                             colour.withAlpha ((juce::uint8) 0), area.getRight(), 0.0f, false));
    g.fillRect (area);
}

namespace
{
    // The band's edges limited to the displayed range, as x relative to the plot; false when nothing is shown.
    bool bandSpan (const FrequencyAxis& axis, float plotWidth, float lowHz, float highHz, float& lo, float& hi,
                   float& x0, float& x1) noexcept
    {
        // lo and hi are written even when the result is false; x0 and x1 only once the clipped
        // band is known to have width. On an axis from 30 Hz, a band of 20 to 60 Hz becomes 30 to
        // 60, while one of 10 to 20 Hz ends with lo above hi and is refused.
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
    // Only x follows the plot. The strip's vertical place is fixed at y 3 to 19 in the coordinates
    // of g.
    g.fillRect (plot.getX() + x0, 3.0f, x1 - x0, 16.0f);
}

void drawHeldBand (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float lowHz, float highHz,
                   bool notch)
{
    float lo, hi, x0, x1;
    if (plot.isEmpty() || ! bandSpan (axis, plot.getWidth(), lowHz, highHz, lo, hi, x0, x1))
        return;

    // bandSpan measures from the plot's left edge, so both positions are moved into the
    // coordinates of g before anything is drawn.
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
            // Truncating x starts the line on a whole unit rather than between two.
            g.fillRect ((float) (int) x, plot.getY(), 1.0f, plot.getHeight());
        }
    };

    // A band that was cut at the display limit has lo equal to minFrequency, so the strict
    // comparison leaves out an edge that isn't really there. The upper edge works the same way.
    if (lo > axis.minFrequency)
        edge (x0);
    if (hi < axis.maxFrequency)
        edge (x1);
}

namespace
{
    // y of a level in a pane; the pane's top when the range is empty.
    float paneY (float db, const FrequencyAxis& axis, float paneTop, float paneHeight) noexcept
    {
        // The result isn't limited to the pane, and a NaN or infinite level passes through, so
        // callers check it. With a range of -90 to 0 dB, -45 lands halfway down.
        const auto range = axis.maxDb - axis.minDb;
        return range != 0.0f ? paneTop + (1.0f - (db - axis.minDb) / range) * paneHeight : paneTop;
    }
}

ReadoutBox readoutBoxFor (const CursorReadout& r, int widestText, int fontHeight) noexcept
{
    ReadoutBox box;
    box.lineHeight = fontHeight;
    // Either way this is the box width less 20 of padding: text 130 wide gives a box of 150, text
    // 100 wide gets the minimum box of 146 and a column of 126.
    box.textWidth = widestText + 20 > 146 ? widestText : 126;

    const auto bw = (float) std::max (widestText + 20, 146);
    // Three lines, each 4 taller than the font, plus 7 above and 7 below: a font height of 17
    // gives 77.
    const auto bh = (float) (3 * fontHeight + 26);
    const auto& plot = r.plot;

    // The box sits right of the cursor and flips to the left when it would cross the plot's edge.
    // With the cursor at 700, a box of 146 and the edge at 800, 712 + 146 is too far, so x becomes
    // 542.
    auto x = r.position.x + 12.0f;
    if (x + bw > plot.getRight())
        x = r.position.x - bw - 12.0f;
    // The left and top limits win when the plot is smaller than the box.
    x = std::max (plot.getX(), std::min (x, plot.getRight() - bw));

    auto y = r.position.y - bh - 8.0f;
    y = std::max (plot.getY(), std::min (y, plot.getBottom() - bh));

    box.bounds = { x, y, bw, bh };
    return box;
}

void drawCursorReadout (juce::Graphics& g, const CursorReadout& r)
{
    const auto& plot = r.plot;
    const auto& axis = r.axis;
    const auto split = r.splitSpectrum;
    const auto paneHeight = split ? plot.getHeight() * 0.5f : plot.getHeight();
    // Without a split both panes share the same top, so the two markers are measured on one scale.
    const auto secondTop = split ? plot.getY() + paneHeight : plot.getY();

    g.setColour (ThemePalette::textDim.withAlpha ((juce::uint8) 0x66));
    g.fillRect ((float) (int) r.position.x, plot.getY(), 1.0f, plot.getHeight());

    const auto horizontal = [&] (float y)
    {
        if (std::isfinite (y))
            g.fillRect (plot.getX(), (float) (int) y, plot.getWidth(), 1.0f);
    };

    if (split)
    {
        // A split plot shows the cursor's level at the matching height in both panes; otherwise
        // the line goes straight through the cursor.
        horizontal (paneY (r.levelDb, axis, plot.getY(), paneHeight));
        horizontal (paneY (r.levelDb, axis, secondTop, paneHeight));
    }
    else
    {
        horizontal (r.position.y);
    }

    if (! r.showTooltip)
        return;

    // A negative index would turn into a huge size_t, which the size check in marker rejects.
    const auto index = (size_t) readoutBinIndex (r.frequency, r.sampleRate, r.fftSize, r.numBins);
    const auto marker = [&] (const std::vector<float>* spectrum, float paneTop, juce::Colour colour)
    {
        if (spectrum == nullptr || index >= spectrum->size())
            return;

        const auto y = paneY ((*spectrum)[index], axis, paneTop, paneHeight);
        // A bin at minus infinity dB has no place on the scale and gets no marker.
        if (! std::isfinite (y))
            return;

        g.setColour (colour.withAlpha ((juce::uint8) 0xe6));
        g.fillEllipse (r.position.x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    };

    if (r.primaryVisible)
        marker (r.primarySpectrum, plot.getY(), r.midColour);
    if (r.secondaryVisible)
        marker (r.secondarySpectrum, secondTop, r.sideColour);

    const juce::String texts[] = { readoutFrequencyText (r.frequency), levelText (r.levelDb),
                                   noteNameForFrequency (r.frequency) };
    const auto font = Typography::getMonoFont (14.0f * ThemePalette::textScale);
    const auto fontHeight = (int) std::ceil (font.getHeight());

    // The widest text decides the box width, and with it the side of the cursor it lands on, so
    // measuring comes before placing.
    int widest = 0;
    for (const auto& text : texts)
        widest = std::max (widest, measureTextWidth (font, text));

    const auto box = readoutBoxFor (r, widest, fontHeight);

    g.setColour (ThemePalette::background.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (box.bounds, 4.0f);
    g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (box.bounds, 4.0f, 1.0f);

    g.setFont (font);
    const auto tx = (int) box.bounds.getX() + 10;
    const auto top = (int) box.bounds.getY();
    // The line tops below are also fontHeight + 4 apart, so the text rows meet without
    // overlapping.
    const auto lineHeight = fontHeight + 4;
    const auto line = [&] (const juce::String& text, int y, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (text, tx, y, box.textWidth, lineHeight, juce::Justification::centredLeft, true);
    };

    line (texts[0], top + 7, ThemePalette::text);
    line (texts[1], top + fontHeight + 11, ThemePalette::text);
    line (texts[2], top + 2 * fontHeight + 15, ThemePalette::accentGreen);
}

void drawPianoKeyHighlight (juce::Graphics& g, juce::Rectangle<float> strip, const FrequencyAxis& axis, float hz,
                            juce::Colour colour)
{
    // The negated tests also refuse a NaN frequency and an axis with no range.
    if (strip.isEmpty() || ! (axis.minFrequency < axis.maxFrequency) || ! (hz >= axis.minFrequency && hz <= axis.maxFrequency))
        return;

    const auto note = nearestNote (hz);
    const auto x0 = frequencyToClampedX (axis, strip, keyLowerEdge (note));
    // Keys narrower than 2 are widened to stay visible; the intersection below trims what then
    // sticks out of the strip.
    const auto w = std::max (2.0f, frequencyToClampedX (axis, strip, keyUpperEdge (note)) - x0);
    const auto keyHeight = isBlackKey (note) ? strip.getHeight() * blackKeyHeightRatio : strip.getHeight();

    g.setColour (colour.withAlpha ((juce::uint8) 140));
    g.fillRect (juce::Rectangle<float> (x0, strip.getY(), w, keyHeight).getIntersection (strip));

    g.setColour (colour);
    g.fillRect ((float) juce::roundToInt (frequencyToClampedX (axis, strip, hz)), strip.getY(), 1.0f, strip.getHeight());
}
