/*
 * Test doubles for the audio and the ghost sink: a delivered block raises a counter, and its shape
 * and the samples that fit are kept for the test to read back. The copy goes into a two-channel
 * buffer made in the constructor. blocks is atomic and can be polled from another thread, but it
 * goes up before the copy, so read the plain fields only once the delivering thread is done.
 */
#pragma once

#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"

#include <atomic>
#include <vector>

/**
    Records what the sink registry delivers. Storage is sized up front so that a delivery on the
    audio thread never allocates (the allocation-counting tests register these).
*/
class SpyAudioSink : public IAudioDataSink
{
public:
    /* A new AudioBuffer holds undefined samples; clearing it makes sample() read 0 before the
       first delivery. */
    explicit SpyAudioSink (int maxSamples = 8192) : last (2, maxSamples) { last.clear(); }

    void pushSamples (const juce::AudioBuffer<float>& block) override
    {
        ++blocks;
        lastChannels = block.getNumChannels();
        /* Cut to the storage, unlike lastChannels: with the default size a block of 10000 samples
           gives 8192. */
        lastSamples = juce::jmin (block.getNumSamples(), last.getNumSamples());
        /* A mono block leaves channel 1 as an earlier block left it. */
        for (int ch = 0; ch < juce::jmin (2, lastChannels); ++ch)
            last.copyFrom (ch, 0, block, ch, 0, lastSamples);
        /* For comparing addresses only: the block belongs to the caller and may be gone after the
           call. */
        lastData0 = block.getNumChannels() > 0 ? block.getReadPointer (0) : nullptr;
    }

    void setSampleRate (double rate) override
    {
        ++rateCalls;
        sampleRate = rate;
    }

    void setTransportState (double ppq, bool isPlaying, double loopLength, double loopStart) override
    {
        ++transportCalls;
        ppqAtBlockEnd = ppq;
        playing = isPlaying;
        loopLengthPpq = loopLength;
        loopStartPpq = loopStart;
    }

    float sample (int channel, int index) const { return last.getSample (channel, index); }

    std::atomic<int> blocks { 0 };
    int rateCalls = 0;
    double sampleRate = -1.0;
    int lastChannels = 0;
    int lastSamples = 0;
    const float* lastData0 = nullptr;
    int transportCalls = 0;
    double ppqAtBlockEnd = -1.0;
    bool playing = false;
    double loopLengthPpq = -1.0;
    double loopStartPpq = -1.0;

private:
    juce::AudioBuffer<float> last;
};

class SpyGhostSink : public IGhostDataSink
{
public:
    explicit SpyGhostSink (int maxSamples = 8192) : last (2, maxSamples) { last.clear(); }

    void pushGhostSamples (const juce::AudioBuffer<float>& block) override
    {
        ++blocks;
        lastChannels = block.getNumChannels();
        lastSamples = juce::jmin (block.getNumSamples(), last.getNumSamples());
        /* Copies two channels at most, while lastChannels keeps the delivered count. */
        for (int ch = 0; ch < juce::jmin (2, lastChannels); ++ch)
            last.copyFrom (ch, 0, block, ch, 0, lastSamples);
    }

    float sample (int channel, int index) const { return last.getSample (channel, index); }

    std::atomic<int> blocks { 0 };
    int lastChannels = 0;
    int lastSamples = 0;

private:
    juce::AudioBuffer<float> last;
};
