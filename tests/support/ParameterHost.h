/*
 * Supplies a minimal JUCE audio processor whose one working part is a parameter tree built from
 * createParameterLayout(). The tree needs a processor to belong to, so the remaining overrides are
 * there because the base class demands them; audio, programs and saved state are left alone.
 */
#pragma once

#include "core/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A processor that holds only the real parameter tree: for code that needs the parameters
    without the engine, the analytics sender or the update check.
*/
class ParameterHost : public juce::AudioProcessor
{
public:
    /* The null argument is the undo manager, so parameter changes made here cannot be undone. */
    ParameterHost() : parameters (*this, nullptr, "Parameters", createParameterLayout()) {}

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /* Null agrees with hasEditor() returning false. */
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Writes nothing, so a save and restore through the processor does not carry parameter values
       over. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /* Destroyed before the AudioProcessor base it refers to, as members go before bases. */
    juce::AudioProcessorValueTreeState parameters;
};
