/*
 * Supplies the outline, colours and SVG icon steps for hand-painted widgets. Each icon is paired
 * with a colour variable kept by the caller; loadSvgIcon does not touch it, so after a new icon is
 * loaded the caller must set it back to the source's black before drawRecolouredIcon runs.
 */
#include "ui/WidgetPainting.h"

namespace WidgetPainting
{
    juce::Rectangle<float> pillBounds (int width, int height) noexcept
    {
        return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
    }

    juce::Colour dimmed (juce::Colour c) noexcept
    {
        return c.withAlpha ((juce::uint8) 0x4c);
    }

    juce::ColourGradient hoverGradient (juce::Colour controlBackground, int height)
    {
        const auto top = controlBackground.brighter (0.1f);
        return { top, 0.0f, 0.0f, top.darker (1.0f), 0.0f, (float) juce::jmax (0, height - 1), false };
    }

    bool loadSvgIcon (const juce::String& svgText, std::unique_ptr<juce::Drawable>& icon)
    {
        const auto xml = juce::parseXML (svgText);

        if (xml == nullptr)
            return false;

        icon = juce::Drawable::createFromSVG (*xml);
        return true;
    }

    void drawRecolouredIcon (juce::Graphics& g, juce::Drawable& icon, juce::Colour& currentColour,
                             juce::Colour colour, juce::Rectangle<float> area)
    {
        if (colour != currentColour)
        {
            // Only parts in exactly currentColour are replaced, so a variable out of step with the
            // drawable leaves the icon in its old colour.
            icon.replaceColour (currentColour, colour);
            currentColour = colour;
        }

        icon.drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }
}
