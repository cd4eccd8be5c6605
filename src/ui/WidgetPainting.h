#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Drawing pieces shared by the pill-shaped widgets. Message thread. */
namespace WidgetPainting
{
    constexpr float cornerSize = 4.0f;

    /** The pill outline: half a pixel in, so 1 px strokes land on whole pixels. */
    juce::Rectangle<float> pillBounds (int width, int height) noexcept;

    /** Alpha byte 4c, the look of disabled widgets. */
    juce::Colour dimmed (juce::Colour) noexcept;

    /** The hover fill: c brighter(0.1) at the top fading to c with each channel halved at the bottom. */
    juce::ColourGradient hoverGradient (juce::Colour controlBackground, int height);

    /** Parses SVG text into icon. Text that is no XML keeps the icon and returns false; XML that
        yields no drawable clears it. Returns true when the icon was replaced. */
    bool loadSvgIcon (const juce::String& svgText, std::unique_ptr<juce::Drawable>& icon);

    /** Recolours an icon drawn black in its source from the colour it carries now, remembers the
        new colour and draws it centred in area at full opacity. */
    void drawRecolouredIcon (juce::Graphics&, juce::Drawable& icon, juce::Colour& currentColour,
                             juce::Colour colour, juce::Rectangle<float> area);
}
