/*
 * Samples travel from the ring that write() fills to the history rings that drainToHistory()
 * extends, coordinated by two atomic indices. The producer publishes writeIndex after copying and
 * the consumer publishes readIndex after reading, so each side meets finished data. A write that
 * finds ready false drops its block. The constructor raises ready last, and reset() lowers it
 * while it changes the capacity and both indices.
 */
#include "views/analysis/StereoSampleFifo.h"

#include <algorithm>
#include <thread>

StereoSampleFifo::StereoSampleFifo (int capacityToUse, int historyLengthToUse)
    : capacity (std::max (1, capacityToUse))
{
    bufferLeft.assign ((size_t) capacity, 0.0f);
    bufferRight.assign ((size_t) capacity, 0.0f);
    resizeHistory (historyLengthToUse);
    ready.store (true, std::memory_order_release);
}

void StereoSampleFifo::write (const juce::AudioBuffer<float>& block) noexcept
{
    const auto channels = block.getNumChannels();
    if (block.getNumSamples() <= 0 || channels <= 0)
        return;

    const auto* left = block.getReadPointer (0);
    const auto* right = channels > 1 ? block.getReadPointer (1) : left;
    write (left, right, block.getNumSamples());
}

void StereoSampleFifo::write (const float* left, const float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;

    // Announce the write before looking at ready: reset() clears ready and then waits for this
    // flag, so either we see ready false or reset sees us and waits until we are done.
    writing.store (true, std::memory_order_seq_cst);

    // The store above and this load are both seq_cst because weaker orders would let the load
    // overtake the store, and then this thread and reset() could each miss the other's flag.
    if (ready.load (std::memory_order_seq_cst))
    {
        const auto cap = capacity;
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto r = readIndex.load (std::memory_order_acquire);
        const auto free = r == w ? cap : ((r - w) % cap + cap) % cap;
        // With cap 8, w 6 and r 3, free is 5 and at most 4 samples go in: 2 at the end of the ring
        // and 2 at its front, leaving writeIndex at 2. Filling the last slot too would make the
        // indices equal, which reads as empty.
        const auto n = std::min (count, free - 1);

        if (n > 0)
        {
            const auto first = std::min (n, cap - w);
            const auto second = std::min (n - first, r);
            const auto allocated = (int) bufferLeft.size();

            if (w + first <= allocated)
            {
                std::copy (left, left + first, bufferLeft.begin() + w);
                std::copy (right, right + first, bufferRight.begin() + w);
            }

            if (second > 0 && second <= allocated)
            {
                std::copy (left + first, left + first + second, bufferLeft.begin());
                std::copy (right + first, right + first + second, bufferRight.begin());
            }

            // Has to follow both copies: the release order makes them visible to a consumer that
            // acquires this index.
            writeIndex.store ((w + first + second) % cap, std::memory_order_release);
        }
    }

    writing.store (false, std::memory_order_release);
}

int StereoSampleFifo::getNumReadable() const noexcept
{
    const auto w = writeIndex.load (std::memory_order_acquire);
    const auto r = readIndex.load (std::memory_order_relaxed);
    // Adding the capacity handles a wrapped write index: w 2 and r 6 with capacity 8 give 4, not
    // -4.
    return ((w - r) % capacity + capacity) % capacity;
}

int StereoSampleFifo::drainToHistory() noexcept
{
    const auto readable = getNumReadable();
    if (readable <= 0)
        return 0;

    // Without a usable history ring the pending samples are thrown away, so the FIFO does not stay
    // full and cut later blocks.
    if (historyLength <= 0 || historyWritePos < 0 || historyWritePos >= historyLength)
    {
        discardPending();
        return 0;
    }

    const auto r = readIndex.load (std::memory_order_relaxed);
    const auto first = std::min (readable, capacity - r);
    // When the readable range wraps, writeIndex is the number of samples at the front. The
    // producer may have moved it on since, so the count taken above stays the limit.
    const auto second = std::min (readable - first, writeIndex.load (std::memory_order_relaxed));

    appendToHistory (r, first);
    appendToHistory (0, second);

    // Comes after both copies, since the producer may overwrite these slots as soon as it sees the
    // new index.
    readIndex.store ((r + first + second) % capacity, std::memory_order_release);
    return first + second;
}

int StereoSampleFifo::appendToHistory (int start, int count) noexcept
{
    if (count <= 0 || start + count > (int) bufferLeft.size())
        return 0;

    auto pos = historyWritePos;
    // A count above historyLength goes round the ring more than once and leaves the newest
    // historyLength samples.
    for (int i = 0; i < count; ++i)
    {
        historyLeft[(size_t) pos] = bufferLeft[(size_t) (start + i)];
        historyRight[(size_t) pos] = bufferRight[(size_t) (start + i)];
        if (++pos == historyLength)
            pos = 0;
    }

    historyWritePos = pos;
    return count;
}

void StereoSampleFifo::discardPending() noexcept
{
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
}

void StereoSampleFifo::reset (int newCapacity) noexcept
{
    ready.store (false, std::memory_order_seq_cst);

    // A writer that saw ready before we cleared it is still copying: let it finish so that it
    // cannot publish its write index over the reset ones. It holds us for one block copy at most.
    while (writing.load (std::memory_order_seq_cst))
        std::this_thread::yield();

    // The consumer may write writeIndex here because ready is false and no writer is inside. The
    // release store of ready below publishes the indices and the capacity together.
    readIndex.store (0, std::memory_order_relaxed);
    writeIndex.store (0, std::memory_order_relaxed);
    capacity = juce::jlimit (1, (int) bufferLeft.size(), newCapacity);
    readIndex.store (0, std::memory_order_relaxed);
    writeIndex.store (0, std::memory_order_relaxed);
    ready.store (true, std::memory_order_release);
}

void StereoSampleFifo::resizeHistory (int length)
{
    // A length of 0 leaves empty rings, which makes drainToHistory() discard what it finds.
    historyLength = std::max (0, length);
    historyLeft.assign ((size_t) historyLength, 0.0f);
    historyRight.assign ((size_t) historyLength, 0.0f);
    historyWritePos = 0;
}
