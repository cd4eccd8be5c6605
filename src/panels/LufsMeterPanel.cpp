#include "LufsMeterPanel.h"

#include "ui/ThemePalette.h"

#include <cmath>

LufsMeterPanel::LufsMeterPanel (ILufsSource& lufsSource)
    : AudioVisualizerBase (8192, 1024), source (lufsSource)
{
}

LufsMeterPanel::~LufsMeterPanel() = default;

void LufsMeterPanel::setTargetLufs (float target)
{
    targetLufs = std::isfinite (target) ? juce::jlimit (-40.0f, 0.0f, target) : -7.0f;
}

void LufsMeterPanel::setScaleRange (float minLufs, float maxLufs)
{
    scaleMinLufs = std::isfinite (minLufs) ? juce::jlimit (-60.0f, 6.0f, minLufs) : -15.0f;
    scaleMaxLufs = std::isfinite (maxLufs) ? maxLufs : 2.0f;
    scaleMaxLufs = scaleMaxLufs < scaleMinLufs + 6.0f ? scaleMinLufs + 6.0f : juce::jmin (scaleMaxLufs, 12.0f);
    repaint();
}

void LufsMeterPanel::applyRelativeMode (bool relative)
{
    relativeMode = relative;
    repaint();
}

void LufsMeterPanel::render (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}
