#pragma once

#include "ui/HintManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The test-signal overlay. This form is an empty panel with its close callback; its controls are
    still to come. Message thread. */
class CalibrationPanel : public juce::Component
{
public:
    explicit CalibrationPanel (juce::AudioProcessorValueTreeState& parameters);
    ~CalibrationPanel() override;

    std::function<void()> onClose;

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    HintManager* hintManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};
