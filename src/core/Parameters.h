#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter ids of the processor, in host order. */
namespace ParamIds
{
    inline constexpr const char* gain = "gain";
    inline constexpr const char* dryWet = "dryWet";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* outputPrimaryEnable = "outputPrimaryEnable";
    inline constexpr const char* outputSecondaryEnable = "outputSecondaryEnable";
    inline constexpr const char* transientLength = "transientLength";
    inline constexpr const char* testSignalEnable = "testSignalEnable";
    inline constexpr const char* testSignalType = "testSignalType";
    inline constexpr const char* testSignalFreq = "testSignalFreq";
    inline constexpr const char* testSignalLevelDb = "testSignalLevelDb";
    inline constexpr const char* testSignalStereoMode = "testSignalStereoMode";
    inline constexpr const char* testSignalSweepRate = "testSignalSweepRate";
    inline constexpr const char* testSignalDcOffset = "testSignalDcOffset";
}

/** The 13 host parameters: six that shape the audio, seven (not automatable) for the test signal. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
