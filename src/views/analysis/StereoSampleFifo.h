#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

/**
    Lock-free two-channel sample FIFO between the audio thread (the only producer) and the
    message thread (the only consumer), followed by two history rings that the consumer keeps.

    One slot always stays empty, so at most capacity - 1 samples are stored; a block that does
    not fit is cut short (its newest samples are dropped). reset() never mixes with a write in
    progress: it disables the FIFO and waits for a writer that already passed the check.
*/
class StereoSampleFifo
{
public:
    StereoSampleFifo (int capacity, int historyLength);

    // audio thread (producer)
    void write (const juce::AudioBuffer<float>& block) noexcept;
    void write (const float* left, const float* right, int count) noexcept;

    // message thread (consumer)
    /** Appends everything readable to the history rings; returns how many samples were appended. */
    int drainToHistory() noexcept;
    /** Marks everything readable as read without copying. */
    void discardPending() noexcept;
    /** Empties the FIFO and sets its ring size, at most the allocated size; never reallocates. */
    void reset (int newCapacity) noexcept;
    /** Allocates zeroed history rings of the given length; the write position goes to 0. */
    void resizeHistory (int length);

    int getCapacity() const noexcept { return capacity; }
    int getNumReadable() const noexcept;

    // message thread: oldest sample at historyWritePos, newest just before it
    std::vector<float> historyLeft, historyRight;
    int historyWritePos = 0;
    int historyLength = 0;

private:
    int appendToHistory (int start, int count) noexcept;

    std::atomic<bool> ready { false };
    std::atomic<bool> writing { false };
    int capacity = 1; // changed only while no writer is inside write()
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    std::vector<float> bufferLeft, bufferRight;

    JUCE_DECLARE_NON_COPYABLE (StereoSampleFifo)
};
