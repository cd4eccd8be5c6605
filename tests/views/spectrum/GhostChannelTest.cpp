/*
 * Checks how stereo samples become overlapping analysis windows and how the resulting spectra turn
 * into displayed curves. A numbered ramp is pushed into the channel's fifo; analysis drains it,
 * counts hops and hands a window per executed hop to a callback, so the sample numbers in a window
 * show exactly which stretch of the stream it covers. The hop counter lives on between calls and
 * carries unfinished hops over. reset() has to come first because it sizes the spectra and display
 * curves, and easing then moves the display curves towards the spectra.
 */
#include "views/spectrum/GhostChannel.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
    // Left carries the running sample number from 1, right its negative.
    struct RampSource
    {
        // Carries on across block() calls, so sample numbers count the whole stream and not one
        // block. Whole numbers this small are exact in float, which lets the tests compare with
        // ==.
        float next = 1.0f;

        juce::AudioBuffer<float> block (int n)
        {
            juce::AudioBuffer<float> b (2, n);
            for (int i = 0; i < n; ++i)
            {
                b.setSample (0, i, next);
                b.setSample (1, i, -next);
                next += 1.0f;
            }
            return b;
        }
    };

    // The window of fftSize samples ending with sample number end (zeros before the first).
    std::vector<float> windowEndingAt (int end, int fftSize)
    {
        std::vector<float> w ((size_t) fftSize);
        // With end 16 and fftSize 64, index 63 holds 16, index 48 holds 1, and the 48 entries
        // before it are zero.
        for (int i = 0; i < fftSize; ++i)
            w[(size_t) i] = (float) std::max (0, end - fftSize + 1 + i);
        return w;
    }

    // Stands in for the transform: it copies each left window in call order, checks that the right
    // one is its negative, and writes the newest sample number into bin 0 so a test can tell which
    // window wrote the spectrum last.
    struct Recorder
    {
        std::vector<std::vector<float>> windows;
        bool rightMirrorsLeft = true;

        void operator() (const std::vector<float>& l, const std::vector<float>& r, int start,
                         std::vector<float>& primary, std::vector<float>&)
        {
            EXPECT_EQ (start, 0);
            std::vector<float> w (l.begin(), l.end());
            for (size_t i = 0; i < w.size(); ++i)
                rightMirrorsLeft = rightMirrorsLeft && r[i] == -l[i];
            windows.push_back (w);
            primary[0] = w.back(); // marks the spectrum as written
        }
    };
}

struct PlanCase
{
    int newSamples, hopSize, counter;
    int numDue, numRun, firstDue, counterAfter;
};

class HopPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P (HopPlan, CountsOneHopPerHopSizeSamples)
{
    const auto c = GetParam();
    const auto s = HopWindowReader::plan (c.newSamples, c.hopSize, c.counter);
    EXPECT_EQ (s.numDue, c.numDue);
    EXPECT_EQ (s.numRun, c.numRun);
    // Without a due hop there is no first position, so firstDue is left unchecked.
    if (c.numDue > 0)
    {
        EXPECT_EQ (s.firstDue, c.firstDue);
    }
    EXPECT_EQ (s.counterAfter, c.counterAfter);
}

// firstDue is the zero-based index of the new sample that completes the first hop. With 705
// already counted, 2048 - 705 = 1343 more are needed, hence index 1342; of 1400 new samples 57 are
// then left over. numDue counts all completed hops, numRun at most 8 of them. A counter of 40 with
// hop 16 fires at once on index 0 and leaves 9 of the 10 samples.
INSTANTIATE_TEST_SUITE_P (Schedule, HopPlan,
                          ::testing::Values (PlanCase { 0, 2048, 5, 0, 0, 0, 5 },         // empty tick keeps the count
                                             PlanCase { 705, 2048, 0, 0, 0, 0, 705 },     // no hop yet
                                             PlanCase { 1343, 2048, 705, 1, 1, 1342, 0 }, // hop on the last sample
                                             PlanCase { 1400, 2048, 705, 1, 1, 1342, 57 },
                                             PlanCase { 8192, 2048, 0, 4, 4, 2047, 0 },   // four per window
                                             PlanCase { 100, 1, 0, 100, 8, 0, 0 },        // hop 1 never 0
                                             PlanCase { 20 * 16 + 3, 16, 0, 20, 8, 15, 3 }, // stall: newest 8 of 20
                                             PlanCase { 10, 16, 40, 1, 1, 0, 9 }));        // counter past a shrunk hop

class GhostAnalysis : public ::testing::Test
{
protected:
    void SetUp() override { ghost.reset (64, -90.0f); }

    // One display tick with 64-sample windows and a hop of 16; the result tells whether a window
    // was analysed. std::ref keeps the recordings in the fixture, since a copied Recorder would
    // take them with it.
    bool tick (int samples)
    {
        if (samples > 0)
            ghost.push (source.block (samples));
        return ghost.analyseNewSamples (64, 16, std::ref (recorder));
    }

    GhostChannel ghost;
    RampSource source;
    Recorder recorder;
};

TEST (GhostChannel, ResetSizesTheCurvesAndSnaps)
{
    GhostChannel ghost;
    EXPECT_TRUE (ghost.primarySpectrum.empty());
    EXPECT_TRUE (ghost.snapDisplay);

    ghost.hopCounter = 7;
    ghost.snapDisplay = false;
    ghost.reset (64, -90.0f);

    // A transform of 64 samples has 64 / 2 + 1 = 33 bins.
    for (const auto* v : { &ghost.primarySpectrum, &ghost.secondarySpectrum, &ghost.primaryDisplay, &ghost.secondaryDisplay })
        EXPECT_EQ (*v, std::vector<float> (33, -90.0f));
    EXPECT_EQ (ghost.hopCounter, 0);
    EXPECT_TRUE (ghost.snapDisplay);
    EXPECT_EQ (ghost.fifo.historyWritePos, 0);
    EXPECT_GE (ghost.fifo.historyLength, 64);
}

TEST_F (GhostAnalysis, EveryHopAnalysesItsOwnWindowOldestFirst)
{
    // 100 = 6 * 16 + 4: six windows ending at samples 16, 32 up to 96, and 4 samples left in the
    // counter. Bin 0 therefore ends up as 96, written by the last window.
    EXPECT_TRUE (tick (100));

    ASSERT_EQ (recorder.windows.size(), 6u);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ (recorder.windows[k], windowEndingAt (16 * ((int) k + 1), 64)) << k;
    EXPECT_TRUE (recorder.rightMirrorsLeft);
    EXPECT_EQ (ghost.hopCounter, 4);
    EXPECT_EQ (ghost.primarySpectrum[0], 96.0f);
}

TEST_F (GhostAnalysis, AfterAStallOnlyTheNewestEightHopsAreAnalysed)
{
    // 325 samples complete 20 hops with 5 left over. Hops 13 to 20 are analysed, so the windows
    // end at samples 208 to 320; the skipped hops still count, which is why the counter is 5.
    tick (20 * 16 + 5);

    ASSERT_EQ (recorder.windows.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (recorder.windows[k], windowEndingAt (16 * (13 + (int) k), 64)) << k;
    EXPECT_EQ (ghost.hopCounter, 5); // the schedule itself is kept
}

TEST_F (GhostAnalysis, ReferenceThatStopsMidTickKeepsItsCountUntilMoreArrives)
{
    EXPECT_TRUE (tick (40));
    EXPECT_EQ (recorder.windows.size(), 2u);
    EXPECT_EQ (ghost.hopCounter, 8);

    // Nothing arrives: no transform, no change.
    EXPECT_FALSE (tick (0));
    EXPECT_EQ (recorder.windows.size(), 2u);
    EXPECT_EQ (ghost.hopCounter, 8);

    // A few samples that do not finish a hop.
    EXPECT_FALSE (tick (5));
    EXPECT_EQ (ghost.hopCounter, 13);

    // 13 + 3 = 16 finishes the hop, and the window ends at stream sample 40 + 5 + 3 = 48.
    EXPECT_TRUE (tick (3));
    ASSERT_EQ (recorder.windows.size(), 3u);
    EXPECT_EQ (recorder.windows.back(), windowEndingAt (48, 64));
}

TEST_F (GhostAnalysis, DiscardAndFifoResetDropWhatWaits)
{
    ghost.push (source.block (50));
    ghost.discardPending();
    // The 50 samples would have completed three hops, so false shows they are gone.
    EXPECT_FALSE (tick (0));

    ghost.push (source.block (50));
    ghost.resetFifo (16384);
    EXPECT_EQ (ghost.fifo.getCapacity(), 16384);
    EXPECT_FALSE (tick (0));
    EXPECT_TRUE (recorder.windows.empty());
}

TEST (HopWindowReader, ReadsTheNewestWindowWhenTheRingNoLongerHoldsTheExactOne)
{
    constexpr int fftSize = 64;
    StereoSampleFifo ring (256, 1);
    ring.resizeHistory (HopWindowReader::historyLengthFor (fftSize, 16));
    HopWindowReader reader;
    reader.prepare (fftSize);

    RampSource source;
    ring.write (source.block (48));
    const auto m = ring.drainToHistory();
    ASSERT_EQ (m, 48);

    int counter = 0;
    std::vector<std::vector<float>> windows;
    // Hops fall due at samples 16, 32 and 48. The window ending at 32 has 16 newer samples behind
    // it and still fits; only the first falls back to the newest window, which thus appears twice.
    reader.run (ring, m, fftSize, 16, counter,
                [&] (const std::vector<float>& l, const std::vector<float>&, int) { windows.emplace_back (l); });

    // The first hop's window was overwritten (32 newer samples exceed the 16 of room): newest instead.
    ASSERT_EQ (windows.size(), 3u);
    EXPECT_EQ (windows[0], windowEndingAt (48, fftSize));
    EXPECT_EQ (windows[1], windowEndingAt (32, fftSize));
    EXPECT_EQ (windows[2], windowEndingAt (48, fftSize));
}

struct EaseCase
{
    const char* name;
    bool snap, computed;
    float e, threshold;
    bool changed;
    float expectedPrimary, expectedSecondary;
};

class GhostEase : public ::testing::TestWithParam<EaseCase> {};

TEST_P (GhostEase, SnapsOnceThenEases)
{
    const auto& c = GetParam();
    GhostChannel ghost;
    ghost.reset (4, -90.0f); // three bins
    ghost.primarySpectrum.assign (3, -10.0f);
    ghost.secondarySpectrum.assign (3, -50.0f);
    ghost.snapDisplay = c.snap;

    EXPECT_EQ (ghost.easeDisplay (c.e, c.computed, c.threshold), c.changed);
    EXPECT_FLOAT_EQ (ghost.primaryDisplay[2], c.expectedPrimary);
    EXPECT_FLOAT_EQ (ghost.secondaryDisplay[2], c.expectedSecondary);
    // The snap request survives until a spectrum has been computed, and is cleared once it has
    // been honoured.
    EXPECT_EQ (ghost.snapDisplay, c.snap && ! c.computed);
}

// The display starts at -90 dB from reset(). A fraction of 0.25 moves the primary a quarter of the
// 80 dB to -10, giving -70, and the secondary a quarter of the 40 dB to -50, giving -80. In the
// last case the largest step, 20 dB, is under the threshold of 30: the curves still move, but no
// change is reported.
INSTANTIATE_TEST_SUITE_P (
    Easing, GhostEase,
    ::testing::Values (EaseCase { "SnapOnComputed", true, true, 0.25f, 0.001f, true, -10.0f, -50.0f },
                       EaseCase { "SnapWaitsForASpectrum", true, false, 0.25f, 0.001f, true, -70.0f, -80.0f },
                       EaseCase { "EasesByTheFraction", false, true, 0.25f, 0.001f, true, -70.0f, -80.0f },
                       EaseCase { "FullStep", false, false, 1.0f, 0.001f, true, -10.0f, -50.0f },
                       EaseCase { "StepBelowThreshold", false, false, 0.25f, 30.0f, false, -70.0f, -80.0f }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (GhostChannel, SeedDisplayCopiesTheSpectra)
{
    GhostChannel ghost;
    ghost.reset (4, -90.0f);
    ghost.primarySpectrum = { -1.0f, -2.0f, -3.0f };
    ghost.secondarySpectrum = { -4.0f, -5.0f, -6.0f };
    ghost.seedDisplay();
    EXPECT_EQ (ghost.primaryDisplay, ghost.primarySpectrum);
    EXPECT_EQ (ghost.secondaryDisplay, ghost.secondarySpectrum);
}

TEST (GhostChannel, BuildPathsMovesOnlyTheSecondaryBySplitOffset)
{
    GhostChannel ghost;
    ghost.reset (4, -90.0f);
    std::vector<std::pair<const juce::Path*, float>> calls;

    // The rectangle gives both paths some content, without which the isEmpty() checks after
    // clearPaths() would prove nothing. The recorded address tells which path was built with which
    // offset.
    ghost.buildPaths ([&] (juce::Path& p, const std::vector<float>& curve, float w, float h, float offset)
                      {
                          EXPECT_EQ (curve.size(), 3u);
                          p.addRectangle (0.0f, offset, w, h);
                          calls.emplace_back (&p, offset);
                      },
                      100.0f, 50.0f, 50.0f);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_pair ((const juce::Path*) &ghost.primaryPath, 0.0f));
    EXPECT_EQ (calls[1], std::make_pair ((const juce::Path*) &ghost.secondaryPath, 50.0f));

    ghost.clearPaths();
    EXPECT_TRUE (ghost.primaryPath.isEmpty());
    EXPECT_TRUE (ghost.secondaryPath.isEmpty());
}

TEST (GhostChannel, AnalysisAndEasingAllocateNothingOnceReset)
{
    GhostChannel ghost;
    ghost.reset (1024, -90.0f);
    RampSource source;
    const auto block = source.block (4096);
    ghost.push (block);

    int transforms = 0;
    // Counting starts only after reset(), the sample block and a first push, which may allocate.
    // The callback is a bare counter because Recorder would allocate for its window copies.
    AllocationCounter::Scope scope;
    for (int tick = 0; tick < 4; ++tick)
    {
        ghost.push (block);
        ghost.analyseNewSamples (1024, 256, [&] (const std::vector<float>&, const std::vector<float>&, int,
                                                 std::vector<float>&, std::vector<float>&) { ++transforms; });
        ghost.easeDisplay (0.3f, true, 0.001f);
    }
    EXPECT_EQ (scope.allocations(), 0u);
    // Guards against a pass in which no analysis ran at all.
    EXPECT_GT (transforms, 0);
}
