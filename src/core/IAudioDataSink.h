#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Receives live blocks from the audio thread. Registered with the processor's sink registry. */
class IAudioDataSink
{
public:
    virtual ~IAudioDataSink() = default;

    /** Audio thread. The buffer is valid only during the call; channels 0 and 1 are the stereo pair. */
    virtual void pushSamples (const juce::AudioBuffer<float>& block) = 0;

    /** Called from prepareToPlay with the rate exactly as the host passed it. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** Audio thread, once per block: position in quarter notes at the block end, and the loop. */
    virtual void setTransportState (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq) = 0;
};
