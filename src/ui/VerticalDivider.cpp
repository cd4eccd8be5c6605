/*
 * Fills a one-unit-wide bar in the theme's border colour, and draws nothing once the vertical
 * insets use up the height.
 */
#include "ui/VerticalDivider.h"

#include "ui/ThemePalette.h"

void VerticalDivider::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::border);

    // The cast drops fractions: width 9 with insets of 4 gives 4.5, drawn at 4.
    const auto x = (int) (juce::jmax (0.0f, (float) getWidth() - 2.0f * horizontalInset) * 0.5f + horizontalInset);
    const auto top = verticalInset;
    const auto bottom = top + juce::jmax (0.0f, (float) getHeight() - 2.0f * verticalInset);

    if (top < bottom)
        g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top));
}
