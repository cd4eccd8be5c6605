#pragma once

#include "ReferenceBuffer.h"

#include <array>
#include <atomic>
#include <memory>

/**
    Plays a decoded reference loop on the audio thread.

    Hand-over between the message thread (reference panel, processor) and the audio thread:
    buffers come in through the pending slot (exchanged on both sides) and go back through the
    retire slot (the audio thread fills it only when empty, the message thread empties it). While
    the retire slot is taken, the audio thread parks returned buffers in four slots of its own and
    offers one per render. A buffer is owned by exactly one place at a time, and only the message
    thread deletes buffers. While every hand-back place is full, a new buffer waits in the pending
    slot.
*/
class ReferencePlayer
{
public:
    ReferencePlayer() = default;
    /** Message thread, while the audio thread does not render. */
    ~ReferencePlayer();

    //==============================================================================
    /** Message thread: hands a buffer over (null clears the pending one); frees a retired one. */
    void setBuffer (std::unique_ptr<ReferenceBuffer> buffer);
    /** Message thread: forgets every buffer; the audio thread goes silent at its next render. */
    void clear();
    /** Message thread: frees the buffer waiting in the retire slot, if any. */
    void collectRetired();
    /** Message thread: play position in seconds from the start of the file. */
    double getPositionSeconds() const;

    /** While no block is processed. A rate that is not positive becomes 44100. */
    void prepare (double newSampleRate);

    //==============================================================================
    /**
        Audio thread: renders n samples into channels 0 and 1 of out. True when a usable buffer is
        current, also while paused (out then holds silence). Allocates and frees nothing.
    */
    bool render (juce::AudioBuffer<float>& out, int n);

    /** Audio thread: hands a buffer back to the message thread; false when every slot is full. */
    bool retireBuffer (ReferenceBuffer* buffer);

    //==============================================================================
    std::atomic<bool> playing { false };         // written by the reference panel
    std::atomic<float> gainDb { 0.0f };          // written by the reference panel
    std::atomic<bool> hasBuffer { false };       // message thread: handed over and not cleared
    std::atomic<int> lengthSamples { 0 };        // message thread: length of the last buffer handed over
    std::atomic<float> loudnessLufs { -100.0f }; // message thread: loudness of the last buffer handed over
    std::atomic<int> positionSamples { 0 };      // audio thread: play position after the last render
    std::atomic<double> startOffsetSeconds { 0.0 }; // audio thread: start of the loop in play, in the file

    static constexpr int numParkingSlots = 4;

private:
    friend struct ReferencePlayerTestAccess;

    static bool isUsable (const ReferenceBuffer* buffer) noexcept;
    static float linearGain (float db) noexcept;
    int freeHandBackSlots() const noexcept; // audio thread

    std::atomic<ReferenceBuffer*> pendingBuffer { nullptr };
    std::atomic<bool> dropAll { false };
    std::atomic<ReferenceBuffer*> retiredBuffer { nullptr };

    // Audio thread only.
    ReferenceBuffer* currentBuffer = nullptr;
    ReferenceBuffer* nextBuffer = nullptr;
    std::array<ReferenceBuffer*, numParkingSlots> parkedBuffers {};
    int readPosition = 0;
    bool switchPending = false;

    std::atomic<double> sampleRate { 44100.0 }; // written by prepare, read by getPositionSeconds
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> onOffRamp { 0.0f }; // 10 ms play/pause fade
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 0.0f };  // 50 ms gain ramp

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePlayer)
};
