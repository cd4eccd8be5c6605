/*
 * Pushes samples through a two-channel queue and into its history rings, then checks what arrives.
 * write fills the queue, drainToHistory moves the queued samples to historyLeft and historyRight,
 * and newest reads them back from historyWritePos. A test therefore has to drain before it can
 * look at samples. Ramps of distinct whole numbers make a lost, repeated or reordered sample show
 * up as a wrong value. The last test puts writer and reader on two threads, with the resets coming
 * from the reader.
 */
#include "views/StereoSampleFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

namespace
{
    // Whole numbers of this size are exact in float, so results can be compared with EXPECT_EQ.
    // ramp (3, 7) gives 7, 8, 9.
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
        // In C++ the remainder of a negative number is negative, hence the second wrap: with
        // writePos 2, len 10 and i 5, -3 % 10 is -3, and adding 10 gives slot 7. A count above the
        // ring length would read slots twice.
        for (int i = count; i > 0; --i)
            out.push_back (ring[(size_t) (((writePos - i) % len + len) % len)]);
        return out;
    }
}

// A ring stores at most capacity - 1 samples, so expectedAppended is the smaller of blockSize and
// capacity - 1 - alreadyStored. For 8, 5 and 4 that is min (4, 2) = 2.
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

    // Starting at 1000 keeps these samples apart from the block's, which count from 1.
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
        // Opposite signs expose a swap of the channels as well as a mix, which would read 0.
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

    // One drain covers the six calls above, since any accepted sample would raise the count.
    EXPECT_EQ (fifo.drainToHistory(), 0);
}

TEST (StereoSampleFifo, WrapsRoundBothRingsInTimeOrder)
{
    // The queue holds 15 samples and each round drains its 6 before the next write, so nothing is
    // dropped. Seven rounds pass 42 samples, more than either ring holds.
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

    // The drain reports 0 although 8 samples were queued; the readable count afterwards shows that
    // they were consumed.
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

    // A request beyond the 32 allocated slots is held at 32, and further down a request for 0
    // becomes 1.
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
    // Leaves non-zero samples and a moved write position behind, so the resize has something to
    // clear.
    fifo.drainToHistory();

    fifo.resizeHistory (12);
    EXPECT_EQ (fifo.historyLength, 12);
    EXPECT_EQ (fifo.historyWritePos, 0);
    EXPECT_EQ (fifo.historyLeft, std::vector<float> (12, 0.0f));
    EXPECT_EQ (fifo.historyRight, std::vector<float> (12, 0.0f));
}

// The producer writes a running counter; the consumer drains and resets. Every sample the
// consumer sees must be newer than everything it saw before, across every reset: a writer that
// published its index over a reset would hand over stale slots.
TEST (StereoSampleFifo, ProducerConsumerWithResetsStress)
{
    constexpr int capacity = 4096;
    // History as long as the queue, so one drain cannot overwrite samples it has just delivered.
    StereoSampleFifo fifo (capacity, capacity);
    std::atomic<bool> stop { false }, producerDone { false };

    std::thread producer ([&]
    {
        std::vector<float> block (64);
        float counter = 1.0f;
        // Floats count exactly up to 2^24.
        while (! stop.load() && counter < 1.6e7f)
        {
            for (auto& s : block)
                s = counter++;
            fifo.write (block.data(), block.data(), (int) block.size());
            std::this_thread::yield();
        }
        producerDone.store (true);
    });

    float lastSeen = 0.0f;
    // Kept as a flag because a fatal assertion would return with the thread still joinable, which
    // terminates the program.
    bool ordered = true;
    int drained = 0, resets = 0;

    // Runs until 200000 samples and 300 resets have both been reached, unless the order breaks,
    // the producer finishes or the rounds run out first.
    for (int round = 0; round < 200000 && ordered && ! producerDone.load() && (drained < 200000 || resets < 300); ++round)
    {
        const auto n = fifo.drainToHistory();
        drained += n;
        const auto got = newest (fifo.historyLeft, fifo.historyWritePos, n);
        const auto gotRight = newest (fifo.historyRight, fifo.historyWritePos, n);
        for (size_t i = 0; i < got.size(); ++i)
        {
            // Samples that don't fit are dropped, so gaps are legal and the test is for greater,
            // not for the next number.
            ordered = ordered && got[i] > lastSeen && got[i] == gotRight[i];
            lastSeen = got[i];
        }

        // Spreads the resets over the run: with drains of 64, totals of 64 and 128 leave a
        // remainder, 192 does not.
        if (n > 0 && drained % 3 == 0)
        {
            fifo.reset (capacity);
            ++resets;
        }
        std::this_thread::yield();
    }

    stop.store (true);
    producer.join();

    EXPECT_TRUE (ordered);
    // Without any samples or resets the order check would have passed on nothing.
    EXPECT_GT (drained, 0);
    EXPECT_GT (resets, 0);
}
