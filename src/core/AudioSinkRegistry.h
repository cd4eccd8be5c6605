#pragma once

#include "TestAccess.h"

#include "IAudioDataSink.h"
#include "IGhostDataSink.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What an audio sink receives: the input as analysed, or the block as monitored. */
namespace AudioSinkKind
{
    enum : int
    {
        Input = 0,
        Monitor = 1 // any other value counts as Input
    };
}

/**
    The processor's lists of audio and ghost sinks, under one spin lock.

    Message thread: registration and setSampleRateAll take the lock blocking.
    Audio thread: each delivery tries the lock exactly once and skips that delivery when it is busy.
    Sinks are called with the lock held: they must return quickly and never call the registry.
*/
class AudioSinkRegistry
{
public:
    struct AudioSinkEntry
    {
        IAudioDataSink* sink = nullptr;
        int kind = AudioSinkKind::Input;
    };

    AudioSinkRegistry();

    // message thread
    void addAudioSink (IAudioDataSink* sink, int kind);
    void removeAudioSink (IAudioDataSink* sink);
    void addGhostSink (IGhostDataSink* sink);
    void removeGhostSink (IGhostDataSink* sink);

    /** From prepareToPlay, while no block runs. */
    void setSampleRateAll (double sampleRate);

    // audio thread; each returns false when the lock was busy and nothing was delivered
    bool deliverAudio (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& monitor);
    bool deliverAudio (const juce::AudioBuffer<float>& block);
    bool deliverTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq);
    bool deliverGhost (const juce::AudioBuffer<float>& referenceBlock, bool referenceActive);

    /** Exposed so tests can hold the lock the way a registration does. */
    juce::SpinLock& getLock() noexcept { return lock; }

private:
    friend struct TestAccess<AudioSinkRegistry>;

    juce::SpinLock lock;
    std::vector<AudioSinkEntry> audioSinks;
    std::vector<IGhostDataSink*> ghostSinks;

    JUCE_DECLARE_NON_COPYABLE (AudioSinkRegistry)
};
