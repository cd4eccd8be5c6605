#pragma once

#include "ReferenceBuffer.h"

#include <atomic>
#include <memory>

/**
    Placeholder player until the real one lands: accepts no buffer and renders nothing.
    Carries the interface the block processing and the processor call.
*/
class ReferencePlayer
{
public:
    ReferencePlayer() = default;

    // message thread
    void setBuffer (std::unique_ptr<ReferenceBuffer>) {}
    void clear() {}
    void collectRetired() {}
    double getPositionSeconds() const { return 0.0; }

    /** While no block is processed. */
    void prepare (double newSampleRate) { sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0; }

    /** Audio thread: true when a usable buffer is loaded (silence while paused). */
    bool render (juce::AudioBuffer<float>&, int) { return false; }

    std::atomic<bool> playing { false };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<bool> hasBuffer { false };

private:
    double sampleRate = 44100.0;
};
