#pragma once

#include "PreferenceTab.h"
#include "panels/StereoMeteringPanel.h"
#include "services/AppSettings.h"

#include <functional>

/**
    The "Meters" page: the loudness scale's range, the relative-readout target, reset on play and the
    goniometer display. Each setting is written at once (a slider drag at its end) and sent to the
    editor through the panel's callbacks; Cancel writes back and re-sends the opening values.
    Message thread.
*/
class MetersTab : public PreferenceTab
{
public:
    MetersTab (std::function<void (float, float)>& onLufsScaleChange, std::function<void (float)>& onLufsTargetChange,
               std::function<void (bool)>& onResetOnPlayChange, std::function<void (GoniometerMode)>& onGoniometerModeChange);
    ~MetersTab() override;

    void applyThemeColours() override;
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    /** Each stores one setting from its control and fires its callback. */
    void applyScale();
    void applyTarget();
    void applyResetOnPlay();
    void applyGoniometerMode();

private:
    friend struct TestAccess<MetersTab>;

    void setAll (float scaleMin, float scaleMax, float target, bool resetOnPlay, int goniometerMode);

    std::function<void (float, float)>* onLufsScaleChange;
    std::function<void (float)>* onLufsTargetChange;
    std::function<void (bool)>* onResetOnPlayChange;
    std::function<void (GoniometerMode)>* onGoniometerModeChange;

    float savedScaleMin = AppSettings::defaultLufsScaleMin, savedScaleMax = AppSettings::defaultLufsScaleMax,
          savedTarget = AppSettings::defaultLufsTarget;
    bool savedResetOnPlay = false;
    int savedGoniometerMode = 0;

    juce::Label scaleHeading;
    juce::Slider scaleMinSlider, scaleMaxSlider;
    juce::Label scaleMinLabel, scaleMaxLabel;
    juce::Label relativeHeading;
    juce::Slider targetSlider;
    juce::Label targetLabel;
    juce::Label goniometerHeading;
    juce::ComboBox goniometerModeBox;
    juce::Label goniometerModeLabel;
    juce::Label measurementHeading;
    juce::ToggleButton resetOnPlayToggle;
    juce::Label resetOnPlayLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersTab)
};
