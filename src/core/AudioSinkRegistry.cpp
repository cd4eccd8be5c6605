/*
 * Passes audio, transport and reference blocks on to the registered sinks. Registration and the
 * rate change wait for the lock, while a delivery that finds it busy returns false before calling
 * a sink. The lists hold plain pointers and own nothing, so a sink has to be removed before it is
 * destroyed.
 */
#include "AudioSinkRegistry.h"

#include <algorithm>

AudioSinkRegistry::AudioSinkRegistry()
{
    // Room for the first 8 and 4 entries, so that adding them does not allocate while the spin
    // lock is held.
    audioSinks.reserve (8);
    ghostSinks.reserve (4);
}

void AudioSinkRegistry::addAudioSink (IAudioDataSink* sink, int kind)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    // Duplicates are kept: a sink added twice gets each delivered block twice, once per entry and
    // its kind.
    audioSinks.push_back ({ sink, kind });
}

void AudioSinkRegistry::removeAudioSink (IAudioDataSink* sink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Drops every entry of the sink, whatever its kind. Deliveries hold the lock for their whole
    // loop, so none is still inside the sink once this returns.
    audioSinks.erase (std::remove_if (audioSinks.begin(), audioSinks.end(),
                                      [sink] (const AudioSinkEntry& e) { return e.sink == sink; }),
                      audioSinks.end());
}

void AudioSinkRegistry::addGhostSink (IGhostDataSink* sink)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    ghostSinks.push_back (sink);
}

void AudioSinkRegistry::removeGhostSink (IGhostDataSink* sink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    ghostSinks.erase (std::remove (ghostSinks.begin(), ghostSinks.end(), sink), ghostSinks.end());
}

void AudioSinkRegistry::setSampleRateAll (double sampleRate)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto& entry : audioSinks)
        entry.sink->setSampleRate (sampleRate);
}

bool AudioSinkRegistry::deliverAudio (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& monitor)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    for (auto& entry : audioSinks)
        entry.sink->pushSamples (entry.kind == AudioSinkKind::Monitor ? monitor : input);

    return true;
}

bool AudioSinkRegistry::deliverAudio (const juce::AudioBuffer<float>& block)
{
    return deliverAudio (block, block);
}

bool AudioSinkRegistry::deliverTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    // The lock is tried anew for each kind of delivery, so a sink can miss the transport of a
    // block whose audio it received.
    for (auto& entry : audioSinks)
        entry.sink->setTransportState (ppqAtBlockEnd, playing, loopLengthPpq, loopStartPpq);

    return true;
}

bool AudioSinkRegistry::deliverGhost (const juce::AudioBuffer<float>& referenceBlock, bool referenceActive)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return false;

    // An inactive reference still returns true: false only ever means a busy lock.
    if (referenceActive)
        for (auto* sink : ghostSinks)
            sink->pushGhostSamples (referenceBlock);

    return true;
}
