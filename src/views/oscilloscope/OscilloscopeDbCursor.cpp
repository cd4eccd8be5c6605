/*
 * Keeps the last mouse position over the plot and paints a level line with a two-row readout from
 * it. Mouse moves go through moveTo, which stores the position or falls through to hide, and both
 * return whether a repaint is needed. draw changes no state: it turns the stored height into an
 * amplitude and formats that one value as dB and as a linear number.
 */
#include "views/oscilloscope/OscilloscopeDbCursor.h"

#include "views/oscilloscope/OscilloscopeMath.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>
#include <utility>

using namespace OscilloscopeMath;

namespace
{
    int measureTextWidth (const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil (font.getStringWidthFloat (text));
    }
}

void OscilloscopeDbCursor::setEnabled (bool on) noexcept
{
    enabled = on;
    if (! on)
        active = false;
}

bool OscilloscopeDbCursor::moveTo (juce::Point<float> newPosition, juce::Rectangle<float> plot) noexcept
{
    if (enabled && isInsidePlot (newPosition, plot))
    {
        // A repeated position asks for no repaint, but the first move after hiding does, even at
        // the old position.
        if (active && newPosition.getDistanceFrom (position) < 0.0001f)
            return false;

        position = newPosition;
        active = true;
        return true;
    }

    return hide();
}

bool OscilloscopeDbCursor::hide() noexcept
{
    // Returns the old flag while clearing it, so a second call in a row gives false.
    return std::exchange (active, false);
}

void OscilloscopeDbCursor::draw (juce::Graphics& g, juce::Rectangle<float> plot, const OscilloscopeSettings& settings) const
{
    const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    if (! enabled || ! active || pw <= 0.0f || ph <= 0.0f)
        return;

    const auto& colours = settings.colours;
    const auto cy = juce::jlimit (py, py + ph, position.y);
    const auto a = cursorAmplitude (cy, plot, settings.splitView, settings.verticalScale);

    g.setColour (colours.label.withAlpha ((juce::uint8) 115));
    g.fillRect (juce::Rectangle<float> (px, std::trunc (cy), pw, 1.0f));

    const auto font = Typography::getMonoFont (14.0f * ThemePalette::textScale);
    const auto lineHeight = (float) std::ceil (font.getHeight());
    const auto first = formatDbValue (a);
    const auto second = formatAmplitude (a);

    const auto w = (float) std::max (measureTextWidth (font, first), measureTextWidth (font, second));
    // Eight units of padding on both sides of the wider text, with a floor of 64: a 60 unit text
    // gives 76, a 40 unit text gives 64.
    const auto bw = std::max (64.0f, w + 16.0f);
    const auto bh = 2.0f * lineHeight + 14.0f;
    const auto box = cursorBoxPosition (position, cy, bw, bh, plot);
    const auto bounds = juce::Rectangle<float> (box.x, box.y, bw, bh);

    g.setColour (colours.background.withAlpha ((juce::uint8) 230));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 128));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    // Equals bw - 16 in both cases, so the text area keeps the padding when the minimum width
    // applies.
    const auto tw = w + 16.0f > 64.0f ? w : 48.0f;
    const auto tx = std::trunc (box.x + 8.0f);
    g.setFont (font);
    g.setColour (ThemePalette::text);
    g.drawText (first, juce::Rectangle<float> (tx, std::trunc (box.y + 5.0f), tw, lineHeight + 2.0f), juce::Justification::centredLeft, true);
    g.setColour (colours.label);
    g.drawText (second, juce::Rectangle<float> (tx, std::trunc (box.y + 7.0f + lineHeight), tw, lineHeight + 2.0f),
                juce::Justification::centredLeft, true);
}
