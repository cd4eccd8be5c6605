/*
 * Turns a drag on the strip into a series of horizontal steps for onDrag, and draws a thin line
 * that lights up while hovered or dragged.
 */
#include "PanelDivider.h"

#include "ui/ThemePalette.h"

PanelDivider::PanelDivider()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

float PanelDivider::screenX (const juce::MouseEvent& e)
{
    // Screen coordinates stay steady when the strip itself moves during a drag, as local ones
    // would not. With a global scale of 2, raw x 300 gives 150.
    const float x = e.source.getRawScreenPosition().x;
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return juce::approximatelyEqual (scale, 1.0f) ? x : x / scale;
}

void PanelDivider::paint (juce::Graphics& g)
{
    g.setColour ((hovered || dragging) ? ThemePalette::accentGreen.withAlpha ((juce::uint8) 0x73) : ThemePalette::border);
    if (getHeight() > 0)
        g.fillRect (getWidth() / 2, 0, 1, getHeight());
}

void PanelDivider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PanelDivider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PanelDivider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    lastScreenX = screenX (e);
    repaint();
}

void PanelDivider::mouseDrag (const juce::MouseEvent& e)
{
    const float x = screenX (e);
    // Each call carries only the movement since the last event: going from 500 to 490 reports 10.
    if (onDrag)
        onDrag (lastScreenX - x);
    lastScreenX = x;
}

void PanelDivider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}
