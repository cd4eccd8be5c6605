#include "views/analysis/StereoSampleFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <thread>

namespace
{
    std::vector<float> ramp (int count, float first = 1.0f)
    {
        std::vector<float> v ((size_t) count);
        std::iota (v.begin(), v.end(), first);
        return v;
    }

    // The newest count samples of a history ring, oldest first.
    std::vector<float> newest (const std::vector<float>& ring, int writePos, int count)
    {
        std::vector<float> out;
        const auto len = (int) ring.size();
        for (int i = count; i > 0; --i)
            out.push_back (ring[(size_t) (((writePos - i) % len + len) % len)]);
        return out;
    }
}

struct OverflowCase
{
    int capacity;
    int alreadyStored;
    int blockSize;
    int expectedAppended;
};

class FifoOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P (FifoOverflow, KeepsWhatFitsAndDropsTheNewest)
{
    const auto c = GetParam();
    StereoSampleFifo fifo (c.capacity, 64);

    const auto before = ramp (c.alreadyStored, 1000.0f);
    fifo.write (before.data(), before.data(), c.alreadyStored);

    const auto block = ramp (c.blockSize);
    fifo.write (block.data(), block.data(), c.blockSize);

    EXPECT_EQ (fifo.drainToHistory(), c.alreadyStored + c.expectedAppended);

    // What was kept is the oldest part of the block, in order.
    const auto kept = newest (fifo.historyLeft, fifo.historyWritePos, c.expectedAppended);
    EXPECT_EQ (kept, std::vector<float> (block.begin(), block.begin() + c.expectedAppended));
}

INSTANTIATE_TEST_SUITE_P (StereoSampleFifo, FifoOverflow,
                          ::testing::Values (OverflowCase { 8, 0, 10, 7 },  // larger than capacity - 1
                                             OverflowCase { 8, 0, 7, 7 },   // exactly what fits
                                             OverflowCase { 8, 5, 4, 2 },   // partly full
                                             OverflowCase { 8, 7, 3, 0 },   // full
                                             OverflowCase { 1, 0, 3, 0 })); // a one-slot ring holds nothing

TEST (StereoSampleFifo, MonoBlockFillsBothChannels)
{
    StereoSampleFifo fifo (64, 16);
    juce::AudioBuffer<float> mono (1, 8);
    for (int i = 0; i < 8; ++i)
        mono.setSample (0, i, (float) i + 1.0f);

    fifo.write (mono);
    ASSERT_EQ (fifo.drainToHistory(), 8);
    EXPECT_EQ (newest (fifo.historyLeft, fifo.historyWritePos, 8), ramp (8));
    EXPECT_EQ (newest (fifo.historyRight, fifo.historyWritePos, 8), ramp (8));
}

TEST (StereoSampleFifo, StereoBlockKeepsChannelsApart)
{
    StereoSampleFifo fifo (64, 16);
    juce::AudioBuffer<float> stereo (2, 4);
    for (int i = 0; i < 4; ++i)
    {
        stereo.setSample (0, i, 1.0f);
        stereo.setSample (1, i, -1.0f);
    }

    fifo.write (stereo);
    ASSERT_EQ (fifo.drainToHistory(), 4);
    EXPECT_EQ (newest (fifo.historyLeft, fifo.historyWritePos, 4), std::vector<float> (4, 1.0f));
    EXPECT_EQ (newest (fifo.historyRight, fifo.historyWritePos, 4), std::vector<float> (4, -1.0f));
}

TEST (StereoSampleFifo, IgnoresEmptyAndInvalidBlocks)
{
    StereoSampleFifo fifo (64, 16);
    const float sample = 1.0f;

    fifo.write (juce::AudioBuffer<float> (2, 0));
    fifo.write (juce::AudioBuffer<float> (0, 16));
    fifo.write (nullptr, &sample, 1);
    fifo.write (&sample, nullptr, 1);
    fifo.write (&sample, &sample, 0);
    fifo.write (&sample, &sample, -5);

    EXPECT_EQ (fifo.drainToHistory(), 0);
}

TEST (StereoSampleFifo, WrapsRoundBothRingsInTimeOrder)
{
    StereoSampleFifo fifo (16, 10);
    float next = 1.0f;
    std::vector<float> all;

    // Several writes and drains so that both the FIFO and the history ring wrap.
    for (int round = 0; round < 7; ++round)
    {
        const auto block = ramp (6, next);
        next += 6.0f;
        all.insert (all.end(), block.begin(), block.end());
        fifo.write (block.data(), block.data(), 6);
        ASSERT_EQ (fifo.drainToHistory(), 6);
    }

    EXPECT_EQ (newest (fifo.historyLeft, fifo.historyWritePos, 10), std::vector<float> (all.end() - 10, all.end()));
    // The write position is also the oldest sample.
    EXPECT_EQ (fifo.historyLeft[(size_t) fifo.historyWritePos], all[all.size() - 10]);
}

TEST (StereoSampleFifo, ZeroHistoryDiscardsWhatItDrains)
{
    StereoSampleFifo fifo (64, 0);
    const auto block = ramp (8);
    fifo.write (block.data(), block.data(), 8);

    EXPECT_EQ (fifo.drainToHistory(), 0);
    EXPECT_EQ (fifo.getNumReadable(), 0);
}

TEST (StereoSampleFifo, DiscardPendingMarksEverythingRead)
{
    StereoSampleFifo fifo (64, 16);
    const auto block = ramp (8);
    fifo.write (block.data(), block.data(), 8);
    fifo.discardPending();

    EXPECT_EQ (fifo.drainToHistory(), 0);
    EXPECT_EQ (fifo.historyLeft, std::vector<float> (16, 0.0f));
}

TEST (StereoSampleFifo, ResetEmptiesAndNeverGrowsPastTheAllocation)
{
    StereoSampleFifo fifo (32, 16);
    const auto block = ramp (20);
    fifo.write (block.data(), block.data(), 20);

    fifo.reset (1 << 20);
    EXPECT_EQ (fifo.getNumReadable(), 0);
    EXPECT_EQ (fifo.getCapacity(), 32);

    fifo.reset (0);
    EXPECT_EQ (fifo.getCapacity(), 1);

    fifo.reset (16);
    fifo.write (block.data(), block.data(), 20);
    EXPECT_EQ (fifo.drainToHistory(), 15);
}

TEST (StereoSampleFifo, ResizeHistoryZeroesTheRings)
{
    StereoSampleFifo fifo (64, 8);
    const auto block = ramp (5);
    fifo.write (block.data(), block.data(), 5);
    fifo.drainToHistory();

    fifo.resizeHistory (12);
    EXPECT_EQ (fifo.historyLength, 12);
    EXPECT_EQ (fifo.historyWritePos, 0);
    EXPECT_EQ (fifo.historyLeft, std::vector<float> (12, 0.0f));
    EXPECT_EQ (fifo.historyRight, std::vector<float> (12, 0.0f));
}

// The producer numbers its samples; the consumer drains and resets. Every sample the consumer
// sees must be newer than everything it saw before, across every reset: a writer that published
// its index over a reset would hand over stale slots. Blocks are long so that resets often land
// while a copy is in progress. A sample carries its block number on the left and its place in
// the block on the right, as float bit patterns (integers below 2^31 are finite floats), so the
// numbers never run out however many blocks a full FIFO drops.
TEST (StereoSampleFifo, ProducerConsumerWithResetsStress)
{
    constexpr int capacity = 16384, blockSize = 2048;
    StereoSampleFifo fifo (capacity, capacity);
    std::atomic<bool> stop { false };

    const auto toFloat = [] (uint32_t v) { float f; std::memcpy (&f, &v, sizeof f); return f; };
    const auto toNumber = [] (float f) { uint32_t v; std::memcpy (&v, &f, sizeof v); return v; };

    std::thread producer ([&]
    {
        std::vector<float> blockNumbers (blockSize), places (blockSize);
        for (int i = 0; i < blockSize; ++i)
            places[(size_t) i] = toFloat ((uint32_t) i);

        for (uint32_t block = 1; ! stop.load() && block < (1u << 31); ++block)
        {
            std::fill (blockNumbers.begin(), blockNumbers.end(), toFloat (block));
            fifo.write (blockNumbers.data(), places.data(), blockSize);
        }
    });

    uint64_t lastSeen = 0;
    bool ordered = true;
    int drained = 0, resets = 0;

    for (int round = 0; ordered && (drained < 500000 || resets < 4000); ++round)
    {
        const auto n = fifo.drainToHistory();
        drained += n;
        // The n newest history samples, oldest first (the ring is as long as the FIFO).
        for (int i = 0, pos = (fifo.historyWritePos - n + capacity) % capacity; i < n; ++i, pos = (pos + 1) % capacity)
        {
            const auto number = ((uint64_t) toNumber (fifo.historyLeft[(size_t) pos]) << 32)
                                | toNumber (fifo.historyRight[(size_t) pos]);
            ordered = ordered && number > lastSeen;
            lastSeen = number;
        }

        if (n > 0 && (round & 1) == 0)
        {
            fifo.reset (capacity);
            ++resets;
        }
    }

    stop.store (true);
    producer.join();

    EXPECT_TRUE (ordered) << "stale samples after " << resets << " resets";
    EXPECT_GT (drained, 0);
}
