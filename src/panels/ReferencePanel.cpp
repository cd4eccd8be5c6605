#include "ReferencePanel.h"

#include "ui/ThemePalette.h"

ReferencePanel::ReferencePanel (ReferencePlayer& referencePlayer, ILufsSource& loudness)
    : sidechainButton ("SC", ThemePalette::accentBlueDeep, 12.0f),
      fileSourceButton ("FILE", ThemePalette::accentBlueDeep, 12.0f),
      player (referencePlayer), mixLoudness (loudness)
{
}

ReferencePanel::~ReferencePanel() = default;

void ReferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}
