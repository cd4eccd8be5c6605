#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The processor's saved state: a "PluginState" tree with "version" 1, the parameter tree and the
    Display tree, stored as JUCE binary XML (magic, text length, XML text in JUCE's default text
    format, a zero byte). Message thread in the standalone build.
*/
namespace PluginState
{
    /** Identifier of the legacy view-settings child that older states carry instead of "Display". */
    extern const juce::Identifier legacyDisplayType;

    /**
        Makes every "value" of a saved parameter tree (one child per parameter with "id" and "value")
        safe to apply: a value that is not finite becomes the parameter's default, any other is held
        inside the parameter's range. JUCE would pass a stored "nan" through to the audio.
    */
    void sanitiseParameterValues (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& savedParameters);

    /** Replaces the content of destData with the blob of the current parameters and displayState. */
    void writePluginState (juce::AudioProcessorValueTreeState& parameters,
                           const juce::ValueTree& displayState,
                           juce::MemoryBlock& destData);

    /**
        Applies a blob. Returns true exactly when the parameter tree was replaced; on false nothing
        has changed. Restored values that are not finite take the parameter's default, the others
        are held inside the parameter's range.
    */
    bool readPluginState (juce::AudioProcessorValueTreeState& parameters,
                          juce::ValueTree& displayState,
                          const void* data,
                          int sizeInBytes);
}
