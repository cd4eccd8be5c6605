#include "HeaderBar.h"

#include "services/PresetManager.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

HeaderBar::HeaderBar (std::function<void()> onPreferencesToggle, std::function<void()> onCalibrationToggle)
    : preferencesToggle (std::move (onPreferencesToggle)), calibrationToggle (std::move (onCalibrationToggle))
{
}

void HeaderBar::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    refreshPresetLabel();
}

void HeaderBar::refreshPresetLabel()
{
    if (presetManager == nullptr)
        return;

    const auto label = presetManager->getCurrentPresetName();
    if (label != presetLabel)
    {
        presetLabel = label;
        repaint();
    }
}

void HeaderBar::setUpdateAvailable (bool available, const juce::String& version)
{
    updateAvailable = available;
    latestVersion = version;
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textBright);
    g.setFont (Typography::getBoldMonoFont (14.0f));
    g.drawText ("ZANDREL", getLocalBounds().reduced (12, 0), juce::Justification::centredLeft, true);
    g.setColour (ThemePalette::text);
    g.drawText (presetLabel, getLocalBounds().reduced (12, 0), juce::Justification::centred, true);
}
