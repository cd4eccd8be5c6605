#pragma once

#include "PreferenceTab.h"

#include <functional>

/**
    The "System" page: analytics consent, high-resolution spectrum and the renderer. Each choice is
    written at once; Cancel leaves them (no revert). The renderer choice is stored and shown, but
    on Linux JUCE renders in software only. Message thread.
*/
class SystemTab : public PreferenceTab
{
public:
    SystemTab (std::function<void (bool)>* onHighDpiSpectrumChange, std::function<void (bool)>* onRendererChange);
    ~SystemTab() override;

    void applyThemeColours() override;
    void resetToDefaults() override;
    void reloadStoredSettings() override;
    void resized() override;

private:
    friend struct TestAccess<SystemTab>;

    std::function<void (bool)>* onHighDpiSpectrumChange;
    std::function<void (bool)>* onRendererChange; // true: the software renderer

    juce::ComboBox analyticsBox;
    juce::Label analyticsLabel;
    juce::ComboBox highDpiBox;
    juce::Label highDpiLabel;
    juce::ComboBox rendererBox;
    juce::Label rendererLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemTab)
};
