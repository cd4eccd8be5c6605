#pragma once

#include "ui/HintManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PresetManager;

/** The top bar. This form paints the bar and keeps what the editor hands it; its pills, preset
    menu and help menu are still to come. Message thread. */
class HeaderBar : public juce::Component
{
public:
    HeaderBar (std::function<void()> onPreferencesToggle, std::function<void()> onCalibrationToggle);

    void setPresetManager (PresetManager* manager);
    void refreshPresetLabel();
    void setUpdateAvailable (bool available, const juce::String& version);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    const juce::String& getPresetLabel() const noexcept { return presetLabel; }

    void paint (juce::Graphics&) override;

private:
    std::function<void()> preferencesToggle;
    std::function<void()> calibrationToggle;
    PresetManager* presetManager = nullptr;
    HintManager* hintManager = nullptr;
    juce::String presetLabel;
    bool updateAvailable = false;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
