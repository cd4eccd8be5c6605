#include "HintBar.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

void HintBar::setHint (const HintManager::HintContent& hint)
{
    if (hint.action == currentHint.action && hint.description == currentHint.description)
        return;

    currentHint = hint;
    repaint();
}

void HintBar::setControlsVisible (bool visible)
{
    controlsVisible = visible;
    repaint();
}

void HintBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setFont (Typography::getMonoFont (11.0f * ThemePalette::textScale));
    g.setColour (ThemePalette::textDim);
    g.drawText (currentHint.action + "  " + currentHint.description, getLocalBounds().reduced (12, 0),
                juce::Justification::centredLeft, true);
}
