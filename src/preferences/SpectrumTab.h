#pragma once

#include "PreferenceTab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

struct ISpectrumDisplaySettings;

/**
    The "Analyzer" page: level and frequency range, following the Nyquist frequency, frequency scale,
    interpolation, curve simplification and the "transientLength" parameter. Acts on the live analyser
    at once and writes no settings key (the panel's Save or Reset writes the analyser block).
    Message thread.
*/
class SpectrumTab : public PreferenceTab
{
public:
    SpectrumTab (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& parameters,
                 std::function<void (bool)>* onFollowNyquistChange);
    ~SpectrumTab() override;

    void applyThemeColours() override;
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    /** Max Hz is enabled only while To Nyquist is off and shows the Nyquist frequency while it is on. */
    void updateMaxFrequencyControl();

private:
    friend struct TestAccess<SpectrumTab>;

    struct Captured
    {
        float minDb, maxDb, minHz, maxHz;
        int frequencyScale;
        bool interpolation, curveSimplify;
        float transientLengthMs;
        bool followNyquist;
    };

    void applyFrequencyRange();
    void fireFollowNyquist (bool follow);
    void setTransientLength (float ms);

    ISpectrumDisplaySettings& settings;
    juce::AudioProcessorValueTreeState& parameters;
    std::function<void (bool)>* onFollowNyquistChange;
    const Captured captured;

    juce::Label frequencyHeading, levelHeading;
    juce::Slider minDbSlider, maxDbSlider;
    juce::Label minDbLabel, maxDbLabel;
    juce::Slider minHzSlider, maxHzSlider;
    juce::Label minHzLabel, maxHzLabel;
    juce::ToggleButton toNyquistToggle;
    juce::Label toNyquistLabel;
    juce::ComboBox frequencyScaleBox;
    juce::Label frequencyScaleLabel;
    juce::ToggleButton interpolationToggle;
    juce::Label interpolationLabel;
    juce::ToggleButton simplifyToggle;
    juce::Label simplifyLabel;
    juce::Slider transientLengthSlider;
    juce::Label transientLengthLabel;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> transientLengthAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumTab)
};
