#include "StereoMeteringPanel.h"

#include "ui/ThemePalette.h"

StereoMeteringPanel::StereoMeteringPanel() : AudioVisualizerBase (8192, 8192) {}

StereoMeteringPanel::~StereoMeteringPanel() = default;

void StereoMeteringPanel::render (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}
