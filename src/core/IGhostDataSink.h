#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Receives the reference signal (file playback or side-chain) while a reference is active. */
class IGhostDataSink
{
public:
    virtual ~IGhostDataSink() = default;

    /** Audio thread, once per block while a reference is active. */
    virtual void pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock) = 0;
};
