/*
 * Dims what lies beneath and draws a rounded frame with the message centred over it, sized from
 * the current bounds at each paint.
 */
#include "DropOverlay.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

DropOverlay::DropOverlay (const juce::String& text) : message (text)
{
    setInterceptsMouseClicks (false, false);
}

void DropOverlay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // 0x99 is 153 of 255, a 60% cover that leaves the content visible.
    g.fillAll (ThemePalette::background.withAlpha ((juce::uint8) 0x99));

    // Inset by 6 px a side: 200 px wide gives 188. Below 12 px the size stops at 0 instead of
    // turning negative.
    const juce::Rectangle<float> frame (6.0f, 6.0f, juce::jmax (w - 12.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f));
    g.setColour (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 0x14));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (ThemePalette::accentBlueDeep);
    g.drawRoundedRectangle (frame, 4.0f, 2.0f);

    g.setColour (ThemePalette::textBright);
    g.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale).boldened());
    g.drawText (message, getLocalBounds(), juce::Justification::centred, true);
}
