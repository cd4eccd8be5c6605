#pragma once

#include "IDSPProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Routes the six processing parameters to the engine, converting each for it. Message thread. */
class ParameterListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterListener (juce::AudioProcessorValueTreeState& parameters, IDSPProcessor& engine);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Pushes the six current values into the engine, skipping any the tree lacks. */
    void syncAllParameters();

    /** The ids this listener is registered for, in registration order. */
    static const juce::StringArray& processingParameterIds();

private:
    juce::AudioProcessorValueTreeState& parameters;
    IDSPProcessor& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterListener)
};
