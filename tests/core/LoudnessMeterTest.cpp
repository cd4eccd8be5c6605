/*
 * Checks LoudnessMeter against known loudness figures and against its rules for windows, gates,
 * resets, histories, bad input, allocation and threads. Each test prepares a meter, feeds
 * generated signals through process and reads the getters, often together as a Snapshot. Live
 * readings change when a 100 ms block ends. Integrated loudness, range and peak-to-loudness ratio
 * refresh once in ten blocks, so tests call finishIntegration first when they need them up to
 * date. Long histories are tested at a 200 Hz rate to keep an hour of signal cheap.
 */
#include "core/LoudnessMeter.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr double referenceRate = 48000.0;

    // At 200 Hz both K-weighting stages stay stable and a block is 20 samples, so a Nyquist-rate
    // square gives every block the same energy: cheap hours of signal for the ring tests.
    constexpr double lowRate = 200.0;
    constexpr int lowRateBlock = 20;

    /** Feeds left/right (right may be null for mono) in chunks; onChunk sees the samples fed so far. */
    void feed (LoudnessMeter& meter, const std::vector<float>& left, const std::vector<float>* right,
               int chunk = 512, const std::function<void (int)>& onChunk = {})
    {
        const int total = static_cast<int> (left.size());
        for (int start = 0; start < total; start += chunk)
        {
            // The last chunk may be shorter, so total need not be a multiple of chunk.
            const int n = std::min (chunk, total - start);
            // A null right stays null for the meter and is not offset; this is how the tests feed
            // mono.
            meter.process (left.data() + start, right != nullptr ? right->data() + start : nullptr, n);
            if (onChunk)
                onChunk (start + n);
        }
    }

    // Passes the same vector for both channels, an in-phase stereo signal.
    void feedStereo (LoudnessMeter& meter, const std::vector<float>& signal, int chunk = 512,
                     const std::function<void (int)>& onChunk = {})
    {
        feed (meter, signal, &signal, chunk, onChunk);
    }

    /** Feeds whole blocks of a constant-magnitude Nyquist square at the low rate. */
    void feedLowRateBlocks (LoudnessMeter& meter, double amplitude, int blocks)
    {
        // At most 500 blocks are generated and reused. Each length is a multiple of 20 and so
        // even, which keeps the alternation of signs unbroken from call to call. For 1200 blocks
        // the loop sends 500, 500 and 200.
        const auto block = Signals::nyquist (amplitude, lowRateBlock * std::min (blocks, 500));
        while (blocks > 0)
        {
            const int now = std::min (blocks, 500);
            meter.process (block.data(), block.data(), now * lowRateBlock);
            blocks -= now;
        }
    }

    // Holds one copy of the meter's readings for comparison. The getters are read one after
    // another, so with a second thread processing, the fields may come from different blocks.
    struct Snapshot
    {
        // of() fills these by position and values() lists them in the same order; a new field has
        // to go into the same place in all three.
        float momentary, shortTerm, integrated, peak, psr, crest, range, maxMomentary, maxShortTerm, maxPeak, plr;

        static Snapshot of (const LoudnessMeter& m)
        {
            return { m.getMomentaryLufs(), m.getShortTermLufs(), m.getIntegratedLufs(), m.getPeakDb(),
                     m.getPeakToShortTermRatio(), m.getCrestFactorDb(), m.getLoudnessRange(),
                     m.getMaxMomentaryLufs(), m.getMaxShortTermLufs(), m.getMaxPeakDb(), m.getPeakToLoudnessRatio() };
        }

        std::vector<float> values() const
        {
            return { momentary, shortTerm, integrated, peak, psr, crest, range, maxMomentary, maxShortTerm, maxPeak, plr };
        }

        bool allFinite() const
        {
            const auto v = values();
            return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); });
        }
    };

    void expectSame (const Snapshot& a, const Snapshot& b)
    {
        // Compares exactly, with no tolerance; a NaN on either side would fail too.
        EXPECT_EQ (a.values(), b.values());
    }
}

//==============================================================================
// Published minimum-requirement cases (1 kHz sine, in phase on both channels, 48 kHz).
enum class Reading { Momentary, ShortTerm, Integrated, Range };

struct ReferenceCase
{
    std::string name;
    // Each segment is a level in dB and a duration in seconds, played one after another.
    std::vector<Signals::Segment> segments;
    Reading reading;
    float expected;
    float tolerance;
    double constantFromSeconds;   // < 0: checked once the whole signal is fed
};

class LoudnessReferenceCase : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P (LoudnessReferenceCase, ReadsWithinTolerance)
{
    const auto& c = GetParam();
    const auto signal = Signals::sineSegments (referenceRate, 1000.0, c.segments);

    LoudnessMeter meter;
    meter.prepare (referenceRate);

    const auto read = [&]
    {
        switch (c.reading)
        {
            case Reading::Momentary:  return meter.getMomentaryLufs();
            case Reading::ShortTerm:  return meter.getShortTermLufs();
            case Reading::Integrated: return meter.getIntegratedLufs();
            case Reading::Range:      return meter.getLoudnessRange();
        }
        // Reached by no listed reading. It lies far outside the tolerances, so an unhandled one
        // would fail.
        return -1000.0f;
    };

    // Starts at the expected value, so a case that skips the running check passes the last
    // expectation without effect.
    float worst = c.expected;
    feedStereo (meter, signal, 512, [&] (int fed)
    {
        // The start times allow the windows to fill: momentary is checked from 1 s and short-term
        // from 3 s.
        if (c.constantFromSeconds >= 0.0 && fed >= Signals::secondsToSamples (c.constantFromSeconds, referenceRate))
        {
            const float value = read();
            if (std::abs (value - c.expected) > std::abs (worst - c.expected))
                worst = value;
        }
    });

    // Integrated loudness and range refresh once a second, so this brings them up to the last
    // complete block.
    meter.finishIntegration();
    EXPECT_NEAR (read(), c.expected, c.tolerance);
    EXPECT_NEAR (worst, c.expected, c.tolerance) << "worst reading once it should be constant";
}

INSTANTIATE_TEST_SUITE_P (
    Tech3341And3342, LoudnessReferenceCase,
    ::testing::Values (
        ReferenceCase { "Case1Momentary",  { { -23.0, 20.0 } }, Reading::Momentary,  -23.0f, 0.1f, 1.0 },
        ReferenceCase { "Case1ShortTerm",  { { -23.0, 20.0 } }, Reading::ShortTerm,  -23.0f, 0.1f, 3.0 },
        ReferenceCase { "Case1Integrated", { { -23.0, 20.0 } }, Reading::Integrated, -23.0f, 0.1f, -1.0 },
        ReferenceCase { "Case2Momentary",  { { -33.0, 20.0 } }, Reading::Momentary,  -33.0f, 0.1f, 1.0 },
        ReferenceCase { "Case2ShortTerm",  { { -33.0, 20.0 } }, Reading::ShortTerm,  -33.0f, 0.1f, 3.0 },
        ReferenceCase { "Case2Integrated", { { -33.0, 20.0 } }, Reading::Integrated, -33.0f, 0.1f, -1.0 },
        ReferenceCase { "Case3RelativeGate", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } },
                        Reading::Integrated, -23.0f, 0.1f, -1.0 },
        ReferenceCase { "Case4BothGates",
                        { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } },
                        Reading::Integrated, -23.0f, 0.1f, -1.0 },
        ReferenceCase { "Case5", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } },
                        Reading::Integrated, -23.0f, 0.1f, -1.0 },
        ReferenceCase { "Case9ShortTermConstant", Signals::repeated ({ { -20.0, 1.34 }, { -30.0, 1.66 } }, 5),
                        Reading::ShortTerm, -23.0f, 0.1f, 3.0 },
        ReferenceCase { "Case12MomentaryConstant", Signals::repeated ({ { -20.0, 0.18 }, { -30.0, 0.22 } }, 25),
                        Reading::Momentary, -23.0f, 0.1f, 1.0 },
        ReferenceCase { "Range1", { { -20.0, 20.0 }, { -30.0, 20.0 } }, Reading::Range, 10.0f, 1.0f, -1.0 },
        ReferenceCase { "Range2", { { -20.0, 20.0 }, { -15.0, 20.0 } }, Reading::Range, 5.0f, 1.0f, -1.0 },
        ReferenceCase { "Range3", { { -40.0, 20.0 }, { -20.0, 20.0 } }, Reading::Range, 20.0f, 1.0f, -1.0 },
        ReferenceCase { "Range4", { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } },
                        Reading::Range, 15.0f, 1.0f, -1.0 }),
    [] (const ::testing::TestParamInfo<ReferenceCase>& row) { return row.param.name; });

//==============================================================================
// A full-scale 1 kHz sine: K-weighting adds about +0.7 dB at 1 kHz, so both channels read +0.01.
enum class Right { Same, Silent, Null };

struct ChannelCase
{
    const char* name;
    bool leftOn;
    Right right;
    float expectedLufs;
    float expectedCrestDb;
};

class LoudnessChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P (LoudnessChannels, FullScaleSine)
{
    const auto& c = GetParam();
    const int n = Signals::secondsToSamples (1.0, referenceRate);
    const auto tone = Signals::sine (referenceRate, 1000.0, 1.0, n);
    const auto quiet = Signals::silence (n);

    LoudnessMeter meter;
    meter.prepare (referenceRate);
    const auto& left = c.leftOn ? tone : quiet;
    // For Right::Null this picks quiet, but the next line then passes a null pointer instead.
    const auto& right = c.right == Right::Same ? tone : quiet;
    // A null right must read like the same tone on both channels, not like a silent right channel.
    feed (meter, left, c.right == Right::Null ? nullptr : &right);

    EXPECT_NEAR (meter.getMomentaryLufs(), c.expectedLufs, 0.02f);
    EXPECT_NEAR (meter.getShortTermLufs(), c.expectedLufs, 0.02f);
    EXPECT_NEAR (meter.getPeakDb(), 0.0f, 0.001f);
    // The crest factor uses the mean square over both channels. A sine on both has 0.5, so 3.01
    // dB; on one channel the mean is 0.25, so 6.02 dB. Loudness adds the channels up instead,
    // hence 3 dB less for one side.
    EXPECT_NEAR (meter.getCrestFactorDb(), c.expectedCrestDb, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (
    Sine, LoudnessChannels,
    ::testing::Values (ChannelCase { "BothChannels", true, Right::Same, 0.0f, 3.01f },
                       ChannelCase { "LeftOnly", true, Right::Silent, -3.0f, 6.02f },
                       ChannelCase { "RightOnly", false, Right::Same, -3.0f, 6.02f },
                       ChannelCase { "MonoCountsTwice", true, Right::Null, 0.0f, 3.01f }),
    [] (const ::testing::TestParamInfo<ChannelCase>& row) { return std::string (row.param.name); });

//==============================================================================
struct BlockSizeCase
{
    // A block is a tenth of a second. At 5 Hz that is half a sample, and the expected 1 shows that
    // a block holds at least one.
    double sampleRate;
    int blockSize;
};

class LoudnessBlockSize : public ::testing::TestWithParam<BlockSizeCase> {};

TEST_P (LoudnessBlockSize, FirstReadingAtTheEndOfTheFirstBlock)
{
    const auto [rate, expectedBlock] = GetParam();
    LoudnessMeter meter;
    meter.prepare (rate);

    const std::vector<float> half (static_cast<std::size_t> (expectedBlock), 0.5f);
    // One sample short of a block. For the 5 Hz case the count is 0, which the meter ignores.
    meter.process (half.data(), half.data(), expectedBlock - 1);
    // -100 is the level readings' mark for no value yet, compared exactly.
    EXPECT_EQ (meter.getPeakDb(), -100.0f) << "a block ended early";

    meter.process (half.data(), half.data(), 1);
    // A constant 0.5 peaks at -6.02 dB, so the reading can be told from the mark as soon as the
    // block ends.
    EXPECT_NEAR (meter.getPeakDb(), -6.02f, 0.01f) << "the block did not end at " << expectedBlock;
}

INSTANTIATE_TEST_SUITE_P (Rates, LoudnessBlockSize,
                          ::testing::Values (BlockSizeCase { 48000.0, 4800 }, BlockSizeCase { 44100.0, 4410 },
                                             BlockSizeCase { 22050.0, 2205 }, BlockSizeCase { 5.0, 1 }));

//==============================================================================
TEST (LoudnessMeter, WindowsAverageTheBlocksThereAre)
{
    // One loud block, then silence: each window divides by the blocks it holds.
    const int block = 4800;
    const auto loud = Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-20.0), block);
    const auto quiet = Signals::silence (block);

    LoudnessMeter meter;
    meter.prepare (referenceRate);
    meter.process (loud.data(), loud.data(), block);
    // With one block in both windows, momentary and short-term are the same average.
    const float first = meter.getMomentaryLufs();
    ASSERT_NEAR (first, -20.0f, 0.1f);
    EXPECT_NEAR (meter.getShortTermLufs(), first, 0.001f);

    // Goes one block past the 30 that the short-term window holds, to see the loud block leave it.
    // It leaves the momentary window, which holds 4, at block 5.
    for (int blocks = 2; blocks <= 31; ++blocks)
    {
        SCOPED_TRACE ("block " + std::to_string (blocks));
        meter.process (quiet.data(), quiet.data(), block);
        // The energy of one loud block spread over the blocks so far: 6.02 dB down after 4 blocks
        // and 14.77 dB down after 30.
        const float averaged = first - static_cast<float> (10.0 * std::log10 (blocks));

        // Once the loud block leaves a window only the filters' ring-down is left in it.
        if (blocks <= 4)
            EXPECT_NEAR (meter.getMomentaryLufs(), averaged, 0.01f);
        else
            EXPECT_LT (meter.getMomentaryLufs(), first - 40.0f);

        if (blocks <= 30)
            EXPECT_NEAR (meter.getShortTermLufs(), averaged, 0.01f);
        else
            EXPECT_LT (meter.getShortTermLufs(), first - 50.0f);
    }
}

TEST (LoudnessMeter, GatedReadingsStartLateAndRefreshOnceASecond)
{
    const int block = 4800;
    LoudnessMeter meter;
    meter.prepare (referenceRate);

    // The dummy entry at index 0 makes the index equal to the block number.
    std::vector<float> integrated (1, 0.0f), range (1, 0.0f), plr (1, 0.0f);
    for (int b = 1; b <= 70; ++b)
    {
        // The level rises after block 13 so that every refresh has something new to show.
        const double level = b <= 13 ? -23.0 : -23.0 + 0.2 * (b - 13);
        // Level examples: block 14 plays at -22.8 dB and block 70 at -11.4 dB. The last argument
        // is the block's position in the whole signal.
        const auto signal = Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (level), block,
                                           static_cast<long long> (b - 1) * block);
        meter.process (signal.data(), signal.data(), block);
        integrated.push_back (meter.getIntegratedLufs());
        range.push_back (meter.getLoudnessRange());
        plr.push_back (meter.getPeakToLoudnessRatio());
    }

    // The first four-block window is complete at block 4 and the tenth at block 13, where the
    // first integrated value appears. The next refresh follows ten blocks later, at 23.
    for (int b = 1; b <= 12; ++b)
        EXPECT_EQ (integrated[static_cast<std::size_t> (b)], -100.0f) << "block " << b;
    EXPECT_NEAR (integrated[13], -23.0f, 0.1f);
    EXPECT_NEAR (plr[13], 0.0f, 0.1f) << "peak -23 dBFS against -23 LUFS";

    // The first full short-term window ends at block 30 and the thirtieth at block 59, where the
    // range first appears; block 69 refreshes it.
    for (int b = 1; b <= 58; ++b)
        EXPECT_EQ (range[static_cast<std::size_t> (b)], -100.0f) << "block " << b;
    EXPECT_GT (range[59], 0.0f);

    // Between refreshes the gated readings hold still while the signal keeps rising.
    for (int b = 14; b <= 22; ++b)
    {
        EXPECT_EQ (integrated[static_cast<std::size_t> (b)], integrated[13]) << "block " << b;
        EXPECT_EQ (plr[static_cast<std::size_t> (b)], plr[13]) << "block " << b;
    }
    EXPECT_GT (integrated[23], integrated[13]);
    EXPECT_NE (plr[23], plr[13]);

    for (int b = 60; b <= 68; ++b)
        EXPECT_EQ (range[static_cast<std::size_t> (b)], range[59]) << "block " << b;
    EXPECT_NE (range[69], range[59]);
}

TEST (LoudnessMeter, RatiosFollowTheirNoValueRules)
{
    LoudnessMeter meter;
    meter.prepare (referenceRate);

    const auto quiet = Signals::silence (48000);
    feedStereo (meter, quiet);
    // Two kinds of no-value appear here: -100 for levels and 0 for ratios, so that a silent signal
    // does not show a ratio computed from -100.
    EXPECT_EQ (meter.getPeakDb(), -100.0f);
    EXPECT_EQ (meter.getPeakToShortTermRatio(), 0.0f);
    EXPECT_EQ (meter.getCrestFactorDb(), 0.0f);
    meter.finishIntegration();
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (meter.getPeakToLoudnessRatio(), 0.0f);

    // Left only: peak -20 dBFS, loudness 3 dB lower, RMS 6 dB lower.
    meter.prepare (referenceRate);
    // Four seconds, longer than the short-term window, so the peak-to-short-term ratio rests on
    // tone alone.
    const auto tone = Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-20.0), 4 * 48000);
    const auto none = Signals::silence (4 * 48000);
    feed (meter, tone, &none);
    meter.finishIntegration();
    EXPECT_NEAR (meter.getPeakDb(), -20.0f, 0.001f);
    EXPECT_NEAR (meter.getPeakToShortTermRatio(), 3.0f, 0.05f);
    EXPECT_NEAR (meter.getCrestFactorDb(), 6.02f, 0.01f);
    EXPECT_NEAR (meter.getMaxPeakDb(), -20.0f, 0.001f);
    EXPECT_NEAR (meter.getPeakToLoudnessRatio(), 3.0f, 0.05f);
}

//==============================================================================
struct HeadroomCase
{
    double peakDb;   // -100 and below: silence
    float expectedHeadroom;
};

class LoudnessHeadroom : public ::testing::TestWithParam<HeadroomCase> {};

TEST_P (LoudnessHeadroom, ProcessorReportsMinusThePeak)
{
    const auto [peak, expected] = GetParam();
    // The processing block equals one 100 ms meter block at 48 kHz, so each call below completes a
    // reading.
    ProcessorHarness harness (false, referenceRate, 4800);

    auto buffer = harness.makeBuffer (4800);
    double phase = 0.0;
    for (int b = 0; b < 5; ++b)
    {
        // The returned phase goes into the next call, so the sine runs on without a jump.
        // decibelsToGain returns exactly 0 at -100 dB and below, which makes the -200 case true
        // silence.
        phase = Signals::fillSine (buffer, 1000.0, referenceRate, juce::Decibels::decibelsToGain (static_cast<float> (peak)), phase);
        harness.process (buffer);
    }

    // Read through the ILufsSource interface, not through the meter itself.
    const ILufsSource& source = *harness.processor;
    EXPECT_NEAR (source.getHeadroomDb(), expected, 0.01f);
}

// Silence has no peak to negate, so it reports 0 and not 100. A peak of -3 dB leaves 3 dB.
INSTANTIATE_TEST_SUITE_P (Levels, LoudnessHeadroom,
                          ::testing::Values (HeadroomCase { -200.0, 0.0f }, HeadroomCase { -3.0, 3.0f }));

//==============================================================================
struct ResetCall
{
    const char* name;
    bool withLeft;
    int numSamples;
};

class LoudnessReset : public ::testing::TestWithParam<ResetCall> {};

// A reset clears what has built up over time: integrated loudness, range, maxima, ratio to
// loudness and the short-term history. The readings of the current windows stay.
TEST_P (LoudnessReset, KeepsLiveReadingsAndClearsTheRest)
{
    const auto& call = GetParam();
    LoudnessMeter meter;
    meter.prepare (referenceRate);

    // Seven seconds are 70 whole blocks, past block 59 where the range first appears, and no
    // partial block is left over.
    const auto loud = Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-20.0), 7 * 48000);
    feedStereo (meter, loud);
    float history[10] {};
    ASSERT_GT (meter.getShortTermHistory (history, 10), 0);
    const auto before = Snapshot::of (meter);
    ASSERT_NE (before.integrated, -100.0f);
    ASSERT_NE (before.range, -100.0f);

    // The request only sets a mark; the next process call carries it out.
    meter.requestReset();
    EXPECT_TRUE (meter.isResetPending());
    // A call with a null channel or no samples must still serve the reset, although it adds no
    // audio.
    meter.process (call.withLeft ? loud.data() : nullptr, loud.data(), call.numSamples);
    EXPECT_FALSE (meter.isResetPending());

    const auto after = Snapshot::of (meter);
    // Exact equality is possible because none of the three calls completes a block: the longest
    // valid one adds 100 of 4800 samples.
    EXPECT_EQ (after.momentary, before.momentary);
    EXPECT_EQ (after.shortTerm, before.shortTerm);
    EXPECT_EQ (after.peak, before.peak);
    EXPECT_EQ (after.psr, before.psr);
    EXPECT_EQ (after.crest, before.crest);
    EXPECT_EQ (after.integrated, -100.0f);
    EXPECT_EQ (after.range, -100.0f);
    EXPECT_EQ (after.maxMomentary, -100.0f);
    EXPECT_EQ (after.maxShortTerm, -100.0f);
    EXPECT_EQ (after.maxPeak, -100.0f);
    EXPECT_EQ (after.plr, 0.0f);
    EXPECT_EQ (meter.getShortTermHistory (history, 10), 0);
}

INSTANTIATE_TEST_SUITE_P (ServedBy, LoudnessReset,
                          ::testing::Values (ResetCall { "NullChannel", false, 512 },
                                             ResetCall { "EmptyBlock", true, 0 },
                                             ResetCall { "ShortBlock", true, 100 }),
                          [] (const ::testing::TestParamInfo<ResetCall>& row) { return std::string (row.param.name); });

TEST (LoudnessMeter, GatedReadingsAfterResetCoverOnlyWhatFollows)
{
    LoudnessMeter meter;
    meter.prepare (referenceRate);

    feedStereo (meter, Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-10.0), 5 * 48000));
    // Half a second is five blocks, more than the four of a momentary window. Without it the first
    // windows after the reset would still hold the -10 dB tone and spoil the maximum.
    feedStereo (meter, Signals::silence (24000));
    // Served by the first chunk of the next feed, before that audio is counted.
    meter.requestReset();
    feedStereo (meter, Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-30.0), 10 * 48000));
    meter.finishIntegration();

    EXPECT_NEAR (meter.getIntegratedLufs(), -30.0f, 0.1f);
    EXPECT_NEAR (meter.getMaxMomentaryLufs(), -30.0f, 0.1f);
    EXPECT_NEAR (meter.getMaxPeakDb(), -30.0f, 0.001f);
}

//==============================================================================
struct HistoryCase
{
    int blocks;
    int maxCount;
    int expectedCount;
};

class LoudnessShortTermHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P (LoudnessShortTermHistory, ReturnsTheLatestValuesOldestFirst)
{
    const auto [blocks, maxCount, expectedCount] = GetParam();
    LoudnessMeter meter;
    meter.prepare (lowRate);

    // A slowly rising level gives each block its own short-term value.
    std::vector<float> written;
    for (int b = 0; b < blocks; ++b)
    {
        // 0.1 percent of the starting amplitude is added per block, so neighbouring values differ
        // and a shifted copy would be noticed.
        feedLowRateBlocks (meter, 0.01 * (1.0 + 0.001 * b), 1);
        written.push_back (meter.getShortTermLufs());
    }

    // At least one element, so the pointer is valid even for a maxCount of 0 or -1. 12345 marks
    // places that were not written.
    std::vector<float> copy (static_cast<std::size_t> (std::max (maxCount, 1)), 12345.0f);
    const int count = meter.getShortTermHistory (copy.data(), maxCount);
    ASSERT_EQ (count, expectedCount);
    // With 3005 values and a count of 10, copy[0] must be written[2995] and copy[9] written[3004],
    // the newest.
    for (int j = 0; j < count; ++j)
        EXPECT_EQ (copy[static_cast<std::size_t> (j)], written[written.size() - static_cast<std::size_t> (count - j)])
            << "value " << j;
    // Checked just where the destination has room left; a full copy leaves no marked element.
    if (count < static_cast<int> (copy.size()))
    {
        EXPECT_EQ (copy[static_cast<std::size_t> (count)], 12345.0f) << "wrote past the count";
    }
}

// The history keeps at most 3000 values: after 3005 blocks, a request for 5000 returns 3000 and
// the oldest five are gone. A zero or negative request returns nothing.
INSTANTIATE_TEST_SUITE_P (Counts, LoudnessShortTermHistory,
                          ::testing::Values (HistoryCase { 0, 10, 0 }, HistoryCase { 5, 10, 5 },
                                             HistoryCase { 3005, 10, 10 }, HistoryCase { 3005, 5000, 3000 },
                                             HistoryCase { 5, 0, 0 }, HistoryCase { 5, -1, 0 }));

TEST (LoudnessMeter, ShortTermHistoryRefusesANullDestination)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    // Five values are waiting, so the zero below comes from the null pointer and not from an empty
    // history.
    feedLowRateBlocks (meter, 0.1, 5);
    EXPECT_EQ (meter.getShortTermHistory (nullptr, 10), 0);
}

//==============================================================================
TEST (LoudnessMeter, HistoryRingsWrapAtOneHourAndThirtyMinutes)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);

    const double loud = 0.1, quiet = 0.05;   // 6.02 dB apart, inside both relative gates
    // The first momentary window needs four blocks, so three extra ones give exactly as many
    // values as the ring holds.
    feedLowRateBlocks (meter, loud, LoudnessMeter::momentaryHistorySize + 3);
    const float loudLufs = meter.getMomentaryLufs();
    ASSERT_GT (loudLufs, -70.0f);

    // Half of the 30-minute ring quiet: the range spans the two levels.
    feedLowRateBlocks (meter, quiet, LoudnessMeter::shortTermHistorySize / 2);
    const float quietLufs = meter.getMomentaryLufs();
    // Half the amplitude is 20 * log10(2) = 6.02 dB less. By now the momentary window holds quiet
    // blocks alone.
    ASSERT_NEAR (loudLufs - quietLufs, 6.02f, 0.01f);
    meter.finishIntegration();
    EXPECT_NEAR (meter.getLoudnessRange(), 6.02f, 0.02f);

    // The 30-minute ring now holds only quiet blocks; the hour ring half and half.
    feedLowRateBlocks (meter, quiet, LoudnessMeter::shortTermHistorySize / 2);
    meter.finishIntegration();
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 0.01f);
    // Half the amplitude carries a quarter of the energy, so the mean is (1 + 0.25) / 2 = 0.625 of
    // the loud energy, or 2.04 dB below it.
    const float halfAndHalf = loudLufs + static_cast<float> (10.0 * std::log10 ((1.0 + 0.25) / 2.0));
    EXPECT_NEAR (meter.getIntegratedLufs(), halfAndHalf, 0.02f);

    // A full hour of quiet blocks leaves nothing of the loud hour.
    feedLowRateBlocks (meter, quiet, LoudnessMeter::momentaryHistorySize / 2);
    meter.finishIntegration();
    EXPECT_NEAR (meter.getIntegratedLufs(), quietLufs, 0.01f);
}

//==============================================================================
TEST (LoudnessMeter, FinishIntegrationCoversEveryCompleteBlock)
{
    struct Row
    {
        double seconds;
        float beforeFinish;
        float afterFinish;   // -100: no gating block yet
    };

    // 0.3 s is three blocks, too few for one gating window. 1.0 s and 1.29 s have windows, but end
    // before the first refresh at block 13, so just finishIntegration shows them. 2.55 s passes
    // the refreshes at blocks 13 and 23.
    for (const auto& row : { Row { 0.3, -100.0f, -100.0f }, Row { 1.0, -100.0f, -23.0f },
                             Row { 1.29, -100.0f, -23.0f }, Row { 2.55, -23.0f, -23.0f } })
    {
        SCOPED_TRACE ("seconds " + std::to_string (row.seconds));
        LoudnessMeter meter;
        meter.prepare (referenceRate);
        const auto tone = Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-23.0),
                                         Signals::secondsToSamples (row.seconds, referenceRate));
        // One call per file chunk, as a file loader feeds it.
        feedStereo (meter, tone, 32768);

        EXPECT_NEAR (meter.getIntegratedLufs(), row.beforeFinish, 0.1f);
        meter.finishIntegration();
        EXPECT_NEAR (meter.getIntegratedLufs(), row.afterFinish, 0.1f);
        // The ratio is maximum peak minus integrated loudness, here peak + 23; without an
        // integrated value it is 0.
        EXPECT_NEAR (meter.getPeakToLoudnessRatio(), row.afterFinish > -100.0f ? meter.getMaxPeakDb() + 23.0f : 0.0f, 0.1f);
    }
}

TEST (LoudnessMeter, FinishIntegrationBeforePrepareDoesNothing)
{
    LoudnessMeter meter;
    meter.finishIntegration();
    const float tone[4] { 0.5f, -0.5f, 0.5f, -0.5f };
    // Four valid samples, yet no reading changes, since the meter has no rate or block length
    // before prepare.
    meter.process (tone, tone, 4);
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (meter.getPeakDb(), -100.0f);
}

//==============================================================================
struct BadSampleCase
{
    const char* name;
    float value;
    // With 512 the burst falls in a short call. With 32768 it falls in the third call, samples
    // 65536 to 98303, which spans several blocks and has clean samples before and after the burst.
    int chunk;
};

class LoudnessBadSamples : public ::testing::TestWithParam<BadSampleCase> {};

TEST_P (LoudnessBadSamples, ReadingsRecoverOnceInputIsFinite)
{
    const auto& c = GetParam();
    LoudnessMeter meter;
    meter.prepare (referenceRate);

    const double level = juce::Decibels::decibelsToGain (-20.0);
    // Twelve seconds follow the burst, so the momentary and short-term windows hold clean blocks
    // alone at the end.
    auto left = Signals::sine (referenceRate, 1000.0, level, 14 * 48000);
    auto right = left;
    // A short burst of bad samples two seconds in, on one channel.
    for (int i = 0; i < 16; ++i)
        left[static_cast<std::size_t> (2 * 48000 + i)] = c.value;

    bool alwaysFinite = true;
    // Takes a snapshot after each chunk, so a reading that is non-finite for just a moment during
    // the burst fails as well.
    feed (meter, left, &right, c.chunk, [&] (int) { alwaysFinite = alwaysFinite && Snapshot::of (meter).allFinite(); });
    meter.finishIntegration();

    EXPECT_TRUE (alwaysFinite);
    EXPECT_NEAR (meter.getMomentaryLufs(), -20.0f, 0.1f);
    EXPECT_NEAR (meter.getShortTermLufs(), -20.0f, 0.1f);
    EXPECT_NEAR (meter.getIntegratedLufs(), -20.0f, 0.1f);
    EXPECT_NEAR (meter.getPeakDb(), -20.0f, 0.001f);
    // The maximum is kept until a reset, so an infinity accepted as a peak would still show here.
    EXPECT_NEAR (meter.getMaxPeakDb(), -20.0f, 0.001f);
    EXPECT_NEAR (meter.getCrestFactorDb(), 3.01f, 0.01f);
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P (
    Values, LoudnessBadSamples,
    ::testing::Values (BadSampleCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 512 },
                       BadSampleCase { "PlusInfinity", std::numeric_limits<float>::infinity(), 512 },
                       BadSampleCase { "MinusInfinity", -std::numeric_limits<float>::infinity(), 512 },
                       BadSampleCase { "NaNInALongCall", std::numeric_limits<float>::quiet_NaN(), 32768 },
                       BadSampleCase { "InfinityInALongCall", std::numeric_limits<float>::infinity(), 32768 }),
    [] (const ::testing::TestParamInfo<BadSampleCase>& row) { return std::string (row.param.name); });

struct IgnoredCall
{
    const char* name;
    bool withLeft;
    int numSamples;
};

class LoudnessIgnoredCall : public ::testing::TestWithParam<IgnoredCall> {};

TEST_P (LoudnessIgnoredCall, ChangesNothing)
{
    const auto& c = GetParam();
    LoudnessMeter meter;
    meter.prepare (referenceRate);
    // Ten whole blocks plus 4700 samples, which leaves the eleventh block 100 short of its end.
    const auto tone = Signals::sine (referenceRate, 1000.0, 0.1, 48000 + 4700);
    feedStereo (meter, tone);
    const auto before = Snapshot::of (meter);

    // The right pointer is valid in each case; a null left or a count of zero or less is what
    // makes the meter ignore the call.
    meter.process (c.withLeft ? tone.data() : nullptr, tone.data(), c.numSamples);
    expectSame (Snapshot::of (meter), before);

    // The block in progress was not disturbed: 100 more samples end it.
    const auto quiet = Signals::silence (100);
    // Had the ignored call added samples, the block would end within these 99 and the snapshot
    // would differ.
    meter.process (quiet.data(), quiet.data(), 99);
    expectSame (Snapshot::of (meter), before);
    meter.process (quiet.data(), quiet.data(), 1);
    // The block ends with 100 silent samples out of 4800 and replaces a full one in the window,
    // which lowers the momentary reading by about 0.02 dB.
    EXPECT_LT (meter.getMomentaryLufs(), before.momentary);
}

INSTANTIATE_TEST_SUITE_P (Calls, LoudnessIgnoredCall,
                          ::testing::Values (IgnoredCall { "NullLeft", false, 512 },
                                             IgnoredCall { "ZeroCount", true, 0 },
                                             IgnoredCall { "NegativeCount", true, -5 }),
                          [] (const ::testing::TestParamInfo<IgnoredCall>& row) { return std::string (row.param.name); });

TEST (LoudnessMeter, LongSilenceReadsNothingAndLeavesTheMeterUsable)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);

    // More than an hour of silence: every ring wraps with silent entries.
    feedLowRateBlocks (meter, 0.0, LoudnessMeter::momentaryHistorySize + 100);
    const auto silent = Snapshot::of (meter);
    EXPECT_EQ (silent.momentary, -100.0f);
    EXPECT_EQ (silent.shortTerm, -100.0f);
    EXPECT_EQ (silent.integrated, -100.0f);
    EXPECT_EQ (silent.peak, -100.0f);
    EXPECT_EQ (silent.range, -100.0f);
    EXPECT_EQ (silent.psr, 0.0f);
    EXPECT_EQ (silent.crest, 0.0f);
    EXPECT_EQ (silent.plr, 0.0f);
    float history[4];
    // Silent blocks enter no value in the display history, so the count is 0 even after more than
    // an hour.
    EXPECT_EQ (meter.getShortTermHistory (history, 4), 0);

    // The gates keep the silence out once a tone follows.
    feedLowRateBlocks (meter, 0.1, 1000);
    meter.finishIntegration();
    EXPECT_GT (meter.getMomentaryLufs(), -70.0f);
    // If silent entries counted towards the mean, the integrated value would lie far below the
    // momentary one.
    EXPECT_NEAR (meter.getIntegratedLufs(), meter.getMomentaryLufs(), 0.01f);
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 0.01f);
}

TEST (LoudnessMeter, SilenceAtTheDeviceRateThenATone)
{
    LoudnessMeter meter;
    meter.prepare (referenceRate);
    // Chunks of 4096 do not line up with the 4800-sample blocks, so blocks end in the middle of
    // calls.
    feedStereo (meter, Signals::silence (30 * 48000), 4096);
    EXPECT_EQ (meter.getShortTermLufs(), -100.0f);

    feedStereo (meter, Signals::sine (referenceRate, 1000.0, juce::Decibels::decibelsToGain (-23.0), 20 * 48000));
    meter.finishIntegration();
    EXPECT_NEAR (meter.getShortTermLufs(), -23.0f, 0.1f);
    EXPECT_NEAR (meter.getIntegratedLufs(), -23.0f, 0.1f);
}

//==============================================================================
TEST (LoudnessMeter, PrepareStartsAfreshWithoutReallocating)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    feedLowRateBlocks (meter, 0.1, 200);
    ASSERT_NE (meter.getIntegratedLufs(), -100.0f);

    {
        // Counts the allocations made while it is alive. The first prepare lies outside it; a
        // second one at the same rate has to manage with the memory it already has.
        const AllocationCounter::Scope scope;
        meter.prepare (lowRate);
        EXPECT_EQ (scope.allocations(), 0u);
    }

    const auto cleared = Snapshot::of (meter);
    // In the order of Snapshot::values: levels, range and maxima go back to -100, and the three
    // ratios, at positions 5, 6 and 11, to 0.
    EXPECT_EQ (cleared.values(), (std::vector<float> { -100, -100, -100, -100, 0, 0, -100, -100, -100, -100, 0 }));
    float history[4];
    EXPECT_EQ (meter.getShortTermHistory (history, 4), 0);
}

TEST (LoudnessMeter, ProcessAllocatesNothingThroughEveryRefresh)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    // Built before the scope, because creating the vector allocates.
    const auto block = Signals::nyquist (0.1, lowRateBlock * 100);

    const AllocationCounter::Scope scope;
    for (int i = 0; i < 10; ++i)   // 1000 blocks: integrated, range and history all refresh
        meter.process (block.data(), block.data(), static_cast<int> (block.size()));
    meter.requestReset();
    // Serves the reset and takes the mono path at once. Its 100 blocks are enough for a new range
    // value, which the last check reads.
    meter.process (block.data(), nullptr, static_cast<int> (block.size()));
    meter.finishIntegration();
    EXPECT_EQ (scope.allocations(), 0u);
    EXPECT_NE (meter.getLoudnessRange(), -100.0f);
}

TEST (LoudnessMeter, PrepareFiltersClearsOnlyTheFilters)
{
    // Two meters fed the same tone; one forgets its filter states before a silent block.
    LoudnessMeter cleared, ringing;
    cleared.prepare (referenceRate);
    ringing.prepare (referenceRate);
    const auto tone = Signals::sine (referenceRate, 1000.0, 0.1, 48000);
    feedStereo (cleared, tone);
    feedStereo (ringing, tone);

    // Drops the state of the weighting filters while the block history and the readings stay, as
    // the next comparison shows.
    cleared.prepareFilters (referenceRate);
    expectSame (Snapshot::of (cleared), Snapshot::of (ringing));

    // Without the filter tail the silent block adds exactly nothing.
    const auto quiet = Signals::silence (4800);
    feedStereo (cleared, quiet);
    feedStereo (ringing, quiet);
    // The other meter's filters still ring after the tone, which adds a little energy to its
    // silent block.
    EXPECT_LT (cleared.getMomentaryLufs(), ringing.getMomentaryLufs());
    // Three of the four blocks in the window are tone: 10 * log10(0.75) is -1.25, so the reading
    // is -21.25.
    EXPECT_NEAR (cleared.getMomentaryLufs(), -20.0f + static_cast<float> (10.0 * std::log10 (0.75)), 0.05f);
}

//==============================================================================
TEST (LoudnessMeterStress, ResetFromAnotherThreadWhileBlocksAreProcessed)
{
    LoudnessMeter meter;
    meter.prepare (referenceRate);
    // One second of tone in pieces of 480 samples. Each piece holds ten full cycles, so repeating
    // the second leaves no jump, and ten pieces make one block.
    const auto tone = Signals::sine (referenceRate, 1000.0, 0.25, 480 * 100);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        for (int round = 0; round < 20; ++round)
            for (int start = 0; start < static_cast<int> (tone.size()); start += 480)
                meter.process (tone.data() + start, tone.data() + start, 480);
        done.store (true);
    });

    // Results are gathered in a flag: a failing ASSERT inside the loop would return before join,
    // and destroying a joinable std::thread ends the program.
    bool sane = true;
    std::vector<float> history (LoudnessMeter::displayHistorySize);
    while (! done.load())
    {
        meter.requestReset();
        // Taken while the other thread writes, so each reading is judged on its own and not
        // against the others.
        const auto readings = Snapshot::of (meter);
        sane = sane && readings.allFinite() && readings.momentary >= -100.0f && readings.integrated >= -100.0f;
        // A reset may empty the history between two calls, so a count from 0 up to the full size
        // is accepted.
        const int count = meter.getShortTermHistory (history.data(), static_cast<int> (history.size()));
        sane = sane && count >= 0 && count <= LoudnessMeter::displayHistorySize;
        for (int j = 0; j < count; ++j)
            sane = sane && std::isfinite (history[static_cast<std::size_t> (j)]);
        std::this_thread::yield();
    }
    audio.join();

    EXPECT_TRUE (sane);
    // The last reset was served or is still pending; live readings never stopped.
    EXPECT_NEAR (meter.getMomentaryLufs(), -12.04f + 0.01f, 0.1f);
}
