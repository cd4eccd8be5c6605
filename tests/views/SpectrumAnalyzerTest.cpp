/*
 * Feeds synthetic tones, constants and silence through a spectrum analyser view and checks the
 * state it exposes: spectra, displayed curves, peak hold, hop counters and axis. Samples enter
 * through the fixture's feed calls, whose last two numbers are the total and the tick size, and a
 * trailing true sends them to the reference (ghost) input instead of the live one. Most checks
 * finish the warm-up first, because no transform runs before it ends. Expected values follow from
 * the hop, which is the transform length divided by the overlap factor, so tick sizes are chosen
 * to land on or just beside hop boundaries.
 */
#include "support/SpectrumAnalyzerFixture.h"

#include <gtest/gtest.h>

namespace
{
    // Width of one bin in Hz, which turns a frequency into a bin index and back. At 48000 Hz and
    // 8192 points it is about 5.86 Hz, so 1000 Hz lies at bin 170.67 and rounds to 171.
    float binHz (const SpectrumAnalyzer& view) { return (float) view.getSampleRate() / (float) view.getFftSize(); }
}

//==============================================================================
class SpectrumAnalyzerAccuracy : public ::testing::TestWithParam<double>
{
};

// Runs once per sample rate. An amplitude of 0.5 is 20 * log10 (0.5) = -6.02 dB, the level the
// peak bin should show less the scalloping loss.
TEST_P (SpectrumAnalyzerAccuracy, SineShowsAtItsBinAndLevelWithASkirtBelowTheFloor)
{
    struct Tone
    {
        float bin;         // frequency in bins of the default 8192-point transform
        float maxLossDb;   // window scalloping between bin centres
    };
    // The first tone sits on a bin centre and loses almost nothing. The second lies 0.3 bins off
    // centre, so it must peak at bin 371 and may read up to 0.9 dB low.
    const Tone tones[] = { { 100.0f, 0.05f }, { 371.3f, 0.9f } };

    for (const auto& tone : tones)
    {
        SpectrumAnalyzerFixture f (GetParam());
        // The tone is defined in bins, so the expected peak index is the same at each rate while
        // the frequency moves: bin 100 is 585.9 Hz at 48000 Hz.
        const auto hz = tone.bin * binHz (f.view);
        // Ticks of 1500 samples put most hops in the middle of a tick.
        f.feed (hz, 0.5f, 6 * f.view.getFftSize(), 1500);

        const auto& primary = f.view.getPrimarySpectrum();
        const auto peak = SpectrumAnalyzerFixture::peakBin (primary);
        EXPECT_EQ (peak, (int) std::lround (tone.bin)) << hz;
        EXPECT_NEAR (primary[(size_t) peak], -6.02f, tone.maxLossDb + 0.05f) << hz;
        EXPECT_GT (primary[(size_t) peak], -6.02f - tone.maxLossDb - 0.05f) << hz;

        // Levels are clamped at the bottom of the dB range, so a skirt that has dropped out of
        // range reads as the floor itself. Six bins from the peak on either side must already be
        // there.
        const auto floor = f.view.getMinDb();
        for (int offset : { -8, -6, 6, 8 })
            EXPECT_LE (primary[(size_t) (peak + offset)], floor + 0.01f) << hz << " Hz, bin offset " << offset;

        // Identical channels leave nothing in the side component.
        EXPECT_LE (*std::max_element (f.view.getSecondarySpectrum().begin(), f.view.getSecondarySpectrum().end()),
                   floor + 0.01f);
        EXPECT_EQ (f.view.getPrimaryDisplay(), primary);
    }
}

// Bin widths at these rates are about 5.38, 5.86 and 11.72 Hz.
INSTANTIATE_TEST_SUITE_P (Rates, SpectrumAnalyzerAccuracy, ::testing::Values (44100.0, 48000.0, 96000.0));

//==============================================================================
TEST (SpectrumAnalyzer, WarmUpSkipsAnFftLengthThenCountsTheWholeTickTowardsTheFirstHop)
{
    // With the default 8192 points and an overlap of 4 the hop is 2048 samples.
    SpectrumAnalyzerFixture f;
    const auto floor = f.view.getMinDb();
    ASSERT_EQ (f.view.getWarmUpSamples(), 8192);

    // 8000 of the 8192 warm-up samples are used up, which leaves 192, and the hop counter does not
    // move meanwhile.
    f.feed (1000.0, 0.5f, 8000, 8000);
    EXPECT_EQ (f.view.getWarmUpSamples(), 192);
    EXPECT_EQ (f.view.getHopCounter(), 0);

    // The warm-up ends inside this tick; all of its samples count, so a hop falls due at 2048.
    f.feed (1000.0, 0.5f, 2047, 2047);
    EXPECT_EQ (f.view.getWarmUpSamples(), 0);
    // Only 192 samples were needed to end the warm-up, yet all 2047 are counted, which stops one
    // sample short of the first hop.
    EXPECT_EQ (f.view.getHopCounter(), 2047);
    EXPECT_EQ (f.view.getPrimarySpectrum()[10], floor) << "no transform yet";

    // 2047 + 100 = 2147 passes the hop at 2048 and leaves 99 on the counter.
    f.feed (1000.0, 0.5f, 100, 100);
    EXPECT_EQ (f.view.getHopCounter(), 99);
    // The tone reads -6.02 dB at best. The limit of -7 dB leaves about 1 dB for scalloping, as
    // 1000 Hz need not fall on a bin centre.
    EXPECT_GT (*std::max_element (f.view.getPrimarySpectrum().begin(), f.view.getPrimarySpectrum().end()), -7.0f);
    EXPECT_EQ (f.view.getPrimaryDisplay(), f.view.getPrimarySpectrum()) << "the first spectrum is shown at once";
}

// The counter must equal the samples fed modulo the hop, however they are split into ticks.
TEST (SpectrumAnalyzer, HopCounterFollowsTheScheduleAcrossTicks)
{
    struct Row
    {
        // The order is the base-2 logarithm of the transform length, so 13 means 8192 points.
        int order, overlap;
        std::vector<int> ticks;
        int counterAfter;
    };
    // Hop by hop: 8192 / 4 = 2048, so 2047 samples stay on the counter, 2048 wrap to 0 and 5000 -
    // 2 * 2048 leaves 904. With 2048 / 64 = 32 and 4096 / 64 = 64, 200 samples leave 8 in both
    // cases. With 256 / 64 = 4, ten samples leave 2.
    const Row rows[] = {
        { 13, 4, { 1000, 1000, 47 }, 2047 },
        { 13, 4, { 1000, 1000, 48 }, 0 },
        { 13, 4, { 5000 }, 904 },      // two hops inside one tick
        { 11, 64, { 100, 100 }, 8 },   // hop 32
        { 12, 64, { 200 }, 8 },        // hop 64
        { 8, 64, { 10 }, 2 },          // hop 4, the smallest transform
    };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f;
        // Order and overlap are set before the warm-up is finished, so that the row's ticks start
        // from a counter of 0 under its own schedule. The assertion below guards that starting
        // point.
        f.view.setFftOrder (row.order);
        f.view.setOverlapFactor (row.overlap);
        f.finishWarmUp();
        ASSERT_EQ (f.view.getHopCounter(), 0);

        for (auto n : row.ticks)
            f.feedConstant (0.1f, n);
        EXPECT_EQ (f.view.getHopCounter(), row.counterAfter) << row.order << "/" << row.overlap;
    }
}

TEST (SpectrumAnalyzer, AfterAStallOnlyTheNewestEightHopsAreAnalysed)
{
    // 16000 samples arriving in one tick make 125 hops of 128 due at once. The eight newest
    // windows end at samples 15104 to 16000, and the earliest of them starts at 15104 - 8192 =
    // 6912, well after the 500 Hz tone stops at 4000.
    SpectrumAnalyzerFixture f;
    f.view.setOverlapFactor (64); // hop 128: a full FIFO holds 127 hops
    // Peak hold keeps a trace of each analysed window, so a single window containing 500 Hz would
    // show up even if later ones did not contain it.
    f.view.setInfinitePeakHold (true);
    f.finishWarmUp();

    // One late tick: a quiet 3 kHz throughout, a loud 500 Hz only in its first 4000 samples. The
    // newest eight windows start after sample 6900 and so never saw the 500 Hz.
    double quietPhase = 0.0, loudPhase = 0.0;
    auto block = f.makeSine (3000.0, 0.05f, 16000, quietPhase);
    const auto early = f.makeSine (500.0, 0.5f, 4000, loudPhase);
    // Mixes the loud tone into the start of both channels, on top of the quiet one.
    for (int ch = 0; ch < 2; ++ch)
        block.addFrom (ch, 0, early, ch, 0, 4000);
    f.push (block);
    f.tick();

    const auto& held = f.view.getPeakHold().livePrimary;
    const auto bin = [&] (double hz) { return (size_t) std::lround (hz / binHz (f.view)); };
    // An amplitude of 0.05 is -26.02 dB, which leaves about 1 dB of margin.
    EXPECT_GT (held[bin (3000.0)], -27.0f) << "the newest windows were analysed";
    EXPECT_EQ (held[bin (500.0)], f.view.getMinDb()) << "the windows that held 500 Hz were skipped";
    // 16000 is exactly 125 * 128, so the expected counter is 0. Skipped hops count in the schedule
    // as if they had been analysed.
    EXPECT_EQ (f.view.getHopCounter(), 16000 % 128) << "the schedule itself is kept";
}

TEST (SpectrumAnalyzer, FrozenOrHiddenDiscardsTheReferenceAndKeepsTheCounters)
{
    // Freezing and hiding must have the same effect on the data, so both go through the same
    // steps.
    for (bool hide : { false, true })
    {
        SpectrumAnalyzerFixture f;
        f.view.setGhostVisible (true);
        f.finishWarmUp();
        f.feed (1000.0, 0.5f, 3000, 3000);
        // No live samples come with this reference audio, so it is still queued when the state is
        // captured below. Stopping the view must throw it away rather than analyse it later.
        f.feed (2000.0, 0.5f, 2100, 2100, true);
        const auto counter = f.view.getHopCounter();
        const auto ghostCounter = f.view.getGhost().hopCounter;
        const auto spectrum = f.view.getPrimarySpectrum();
        const auto ghostDisplay = f.view.getGhost().primaryDisplay;

        if (hide)
            f.view.setVisible (false);
        else
            f.view.setFrozen (true);
        EXPECT_EQ (f.view.isFrozen(), ! hide);

        f.feed (4000.0, 0.5f, 1000, 1000, true);
        EXPECT_EQ (f.view.getGhost().fifo.getNumReadable(), 0) << "reference dropped, also on a tick without live samples";
        f.feed (4000.0, 0.5f, 5000, 5000);
        // Live samples are dropped as well: 5000 of them would otherwise have moved the counter
        // and brought new transforms.
        EXPECT_EQ (f.view.getHopCounter(), counter);
        EXPECT_EQ (f.view.getPrimarySpectrum(), spectrum);
        EXPECT_EQ (f.view.getGhost().primaryDisplay, ghostDisplay);

        // Undoes both states, whichever of them this pass has set.
        f.view.setVisible (true);
        f.view.setFrozen (false);
        // Ten samples cannot reach the next hop, because the counter stood at 3000 - 2048 = 952. A
        // plain +10 shows that nothing fed while stopped was counted.
        f.feedConstant (0.0f, 10);
        EXPECT_EQ (f.view.getHopCounter(), counter + 10) << "the schedule resumes where it was";
        // The ten reference samples wait in the queue until the single live sample on the next
        // line brings a tick that reads them.
        f.feed (2000.0, 0.5f, 10, 10, true);
        f.feedConstant (0.0f, 1);
        EXPECT_EQ (f.view.getGhost().hopCounter, ghostCounter + 10);
    }
}

TEST (SpectrumAnalyzer, TickWithoutLiveSamplesLeavesTheReferenceWaiting)
{
    // Live audio drives the processing of both inputs. Reference samples that arrive alone stay
    // queued, and one live sample is enough to release all 3000.
    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 3000, 3000, true);
    EXPECT_EQ (f.view.getGhost().fifo.getNumReadable(), 3000);
    f.feedConstant (0.0f, 1);
    EXPECT_EQ (f.view.getGhost().fifo.getNumReadable(), 0);
    // The 3000 samples hold one full hop of 2048 and leave 952.
    EXPECT_EQ (f.view.getGhost().hopCounter, 3000 - 2048);
}

TEST (SpectrumAnalyzer, WarmUpHoldsBackTheReferenceToo)
{
    // 4096 live samples cover only half of the 8192-sample warm-up. Unlike after the warm-up, a
    // tick with live audio must therefore leave the reference queue untouched.
    SpectrumAnalyzerFixture f;
    f.feed (1000.0, 0.5f, 4096, 4096, true);
    f.feedConstant (0.0f, 4096);
    EXPECT_EQ (f.view.getGhost().hopCounter, 0);
    EXPECT_EQ (f.view.getGhost().fifo.getNumReadable(), 4096);
}

//==============================================================================
TEST (SpectrumAnalyzer, CurveEasingIsTheShareOfAHopThatOneFrameShows)
{
    struct Row
    {
        bool interpolation;
        double rate;
        int order;
        int overlap;
        float expected;
    };
    // One frame is a sixtieth of a second: 800 samples at 48000 Hz, 735 at 44100 and 1600 at
    // 96000. The easing is that number over the hop, limited to 1, so 800 / 512 gives 1. With
    // interpolation off it is 1 and the curve jumps straight to its target.
    const Row rows[] = {
        { false, 48000.0, 13, 4, 1.0f },
        { true, 48000.0, 13, 4, 800.0f / 2048.0f },
        { true, 44100.0, 13, 4, 735.0f / 2048.0f },
        { true, 48000.0, 11, 4, 1.0f },  // hop 512 is shorter than a frame
        { true, 96000.0, 14, 4, 1600.0f / 4096.0f },
    };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f (row.rate);
        f.view.setFftOrder (row.order);
        f.view.setOverlapFactor (row.overlap);
        f.view.setInterpolation (row.interpolation);
        EXPECT_FLOAT_EQ (f.view.getCurveEasing(), row.expected) << row.rate << " " << row.order;
    }
}

TEST (SpectrumAnalyzer, InterpolatedCurvesMoveByTheEasingOnEveryTickWithAudio)
{
    SpectrumAnalyzerFixture f;
    f.view.setInterpolation (true);
    // Without decay the spectrum drops as soon as the audio does, so any lag seen in the displayed
    // curve comes from the easing alone.
    f.view.setCurveDecay (0.0f);
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 2048, 2048); // snap to the first spectrum
    const auto e = f.view.getCurveEasing();
    const auto bin = (size_t) std::lround (1000.0 / binHz (f.view));

    // Ticks of 1000 samples do not line up with the hop of 2048, so some bring a new spectrum and
    // others only move the curve on towards the old one.
    for (int t = 0; t < 12; ++t)
    {
        const auto before = f.view.getPrimaryDisplay()[bin];
        f.feedConstant (0.0f, 1000);
        // The target is read after the tick, because a transform in that tick replaces it before
        // the curve moves.
        const auto target = f.view.getPrimarySpectrum()[bin];
        EXPECT_NEAR (f.view.getPrimaryDisplay()[bin], before + (target - before) * e, 1.0e-3f) << t;
    }
    // The tone has left the window after 8192 silent samples, which is in the ninth tick. The
    // remaining ticks pull the curve towards the floor.
    EXPECT_LT (f.view.getPrimaryDisplay()[bin], -40.0f);
}

//==============================================================================
TEST (SpectrumAnalyzer, LevelRangeTable)
{
    struct Row
    {
        float minDb, maxDb;
        float expectedMin, expectedMax;
    };
    // A maximum less than 1 dB above the minimum is raised to minimum + 1, so -60 and -60.5 give
    // -60 and -59. Minima are limited to 1.0e6, where floats are 0.0625 apart; at 1.0e30 adding 1
    // would change nothing. If either end is not finite the whole call is ignored, which is why
    // -50 is not kept in the last row.
    const Row rows[] = {
        { -90.0f, 3.0f, -90.0f, 3.0f },
        { -60.0f, -60.5f, -60.0f, -59.0f },
        { -60.0f, -70.0f, -60.0f, -59.0f },
        { -140.0f, 20.0f, -140.0f, 20.0f },
        { 1.0e30f, 2.0e30f, 1.0e6f, 1.0e6f + 1.0f }, // kept where +1 dB is still exact
        { std::nanf (""), 0.0f, -90.0f, 3.0f },       // ignored
        { -50.0f, INFINITY, -90.0f, 3.0f },
    };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f;
        f.view.setDbRange (row.minDb, row.maxDb);
        EXPECT_EQ (f.view.getMinDb(), row.expectedMin) << row.minDb << " " << row.maxDb;
        EXPECT_EQ (f.view.getMaxDb(), row.expectedMax) << row.minDb << " " << row.maxDb;
        // The engine clamps at the same level as the lower edge of the display, so both have to
        // change together.
        EXPECT_EQ (f.view.getEngine().getFloorDb(), row.expectedMin);
        EXPECT_GE (f.view.getMaxDb(), f.view.getMinDb() + 1.0f);
    }
}

TEST (SpectrumAnalyzer, FrequencyRangeTable)
{
    struct Row
    {
        bool followNyquist;
        double rate;
        float minHz, maxHz;
        float expectedMin, expectedTop, expectedRequestedMax;
    };
    // The minimum is kept within 1 and 399999 Hz and the top within minimum + 1 and 400000 Hz, so
    // 20 and 10 give a top of 21. Following Nyquist replaces the requested top by half the rate,
    // such as 24000 at 48000 Hz. A maximum that is not finite shows 20000 but is still reported as
    // requested, whereas a NaN minimum rejects the call.
    const Row rows[] = {
        { false, 48000.0, 0.0f, 30000.0f, 1.0f, 30000.0f, 30000.0f },
        { true, 48000.0, 0.0f, 30000.0f, 1.0f, 24000.0f, 30000.0f },
        { true, 96000.0, 20.0f, 20000.0f, 20.0f, 48000.0f, 20000.0f },
        { true, 768000.0, 20.0f, 20000.0f, 20.0f, 384000.0f, 20000.0f },
        { false, 48000.0, 20.0f, 500000.0f, 20.0f, 400000.0f, 500000.0f },
        { false, 48000.0, 20.0f, INFINITY, 20.0f, 20000.0f, INFINITY },
        { false, 48000.0, 20.0f, std::nanf (""), 20.0f, 20000.0f, std::nanf ("") },
        { false, 48000.0, 20.0f, 10.0f, 20.0f, 21.0f, 10.0f },
        { false, 48000.0, 1.0e9f, 2.0e9f, 399999.0f, 400000.0f, 2.0e9f },
        { false, 48000.0, std::nanf (""), 5000.0f, 20.0f, 20000.0f, 20000.0f }, // ignored
    };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f (row.rate);
        f.view.setFollowNyquist (row.followNyquist);
        f.view.setFrequencyRange (row.minHz, row.maxHz);
        const auto& axis = f.view.getAxis();
        EXPECT_EQ (f.view.getMinFrequency(), row.expectedMin) << row.minHz << " " << row.maxHz;
        EXPECT_EQ (f.view.getDisplayedMaxFrequency(), row.expectedTop) << row.minHz << " " << row.maxHz;
        // NaN never compares equal to itself, so it needs its own check.
        if (std::isnan (row.expectedRequestedMax))
            EXPECT_TRUE (std::isnan (f.view.getMaxFrequency()));
        else
            EXPECT_EQ (f.view.getMaxFrequency(), row.expectedRequestedMax);
        EXPECT_FLOAT_EQ (axis.octaves, std::log2 (axis.maxFrequency / axis.minFrequency));
        // At least 1 Hz between the ends keeps the ratio above 1 and the octave count above 0.
        EXPECT_GE (axis.maxFrequency, axis.minFrequency + 1.0f);
    }
}

TEST (SpectrumAnalyzer, BinPositionsFollowTheAxisAndTheScale)
{
    SpectrumAnalyzerFixture f (48000.0, 800, 500);
    // The position checks below depend on this plot width, so a changed layout stops the test
    // here.
    ASSERT_EQ (f.view.getPlotArea(), juce::Rectangle<float> (40.0f, 24.0f, 738.0f, 450.0f));
    const auto& positions = f.view.getBinPositions();
    ASSERT_EQ ((int) positions.size(), f.view.getNumBins());

    const auto width = f.view.getPlotArea().getWidth();
    const auto hzOf = [&] (int i) { return (float) i * binHz (f.view); };
    // Positions are measured from the left edge of the plot, not of the view.
    EXPECT_NEAR (positions[100], f.view.getAxis().frequencyToPosition (hzOf (100), width), 1.0e-3f);
    EXPECT_LT (positions[1], 0.0f) << "bins below the range lie left of the plot";

    f.view.setFrequencyScale (FrequencyAxis::linear);
    // Bin 4096 is half of 8192, which is 24000 Hz at this rate.
    EXPECT_NEAR (f.view.getBinPositions()[4096], width, 0.01f) << "Nyquist at the right edge";
    // Doubling the rate doubles the width of each bin. Bin 4096 now stands for 48000 Hz and must
    // stay at the right edge, because the axis top has moved with it.
    f.view.setSampleRate (96000.0);
    f.tick();
    EXPECT_EQ (f.view.getDisplayedMaxFrequency(), 48000.0f);
    EXPECT_NEAR (f.view.getBinPositions()[4096], width, 0.01f);
}

//==============================================================================
TEST (SpectrumAnalyzer, SubsonicLevelRisesFastAndFallsSlowly)
{
    struct Row
    {
        float dc;     // a constant c reads about 2c in bin 0
        float target; // about (level + 20) / 19, within 0..1
    };
    // A constant of 0.25 reads about 0.5 or -6 dB, and (-6 + 20) / 19 is about 0.74. At 0.05 the
    // level is about -20 dB, which gives 0, and at 0.5 it is about 0 dB, where 20 / 19 is limited
    // to 1.
    const Row rows[] = {
        { 0.25f, 0.72f },
        { 0.05f, 0.0f },
        { 0.5f, 1.0f },
        { 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f;
        f.finishWarmUp();
        f.feedConstant (row.dc, 8192); // the newest of its four windows is all DC

        // Bins 0 .. ceil (20 Hz / bin width) of the newest spectrum count, but never less than -20 dB.
        const auto measuredTarget = [&]
        {
            const auto& spectrum = f.view.getPrimarySpectrum();
            // At 48000 Hz this is ceil (3.41) = 4, so bins 0 to 4 are searched. The extra 1 below
            // is needed because the end of the range is exclusive.
            const auto k = (std::ptrdiff_t) std::ceil (20.0f / binHz (f.view));
            const auto level = std::max (-20.0f, *std::max_element (spectrum.begin(), spectrum.begin() + k + 1));
            return juce::jlimit (0.0f, 1.0f, (level + 20.0f) / 19.0f);
        };
        EXPECT_NEAR (measuredTarget(), row.target, 0.02f) << row.dc;

        // Four transforms ran in that tick but the level is updated once, from 0 by 60 % of the
        // way to the target. For a target of 1 the sequence is 0.6, 0.84, 0.936, 0.974.
        auto expected = measuredTarget() * 0.6f;
        EXPECT_NEAR (f.view.getSubsonicLevel(), expected, 1.0e-4f) << row.dc;
        for (int i = 0; i < 3; ++i)
        {
            f.feedConstant (row.dc, 2048); // one transform and one update per tick
            expected += (measuredTarget() - expected) * 0.6f;
            EXPECT_NEAR (f.view.getSubsonicLevel(), expected, 1.0e-4f) << row.dc;
        }
    }

    // The falling side uses a slower step: with a target of 0 each update keeps 95 % of the level.
    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feedConstant (0.5f, 8192);
    // Removes the decay from the spectrum, which would otherwise keep the target up and hide the
    // fall rate being measured.
    f.view.setCurveDecay (0.0f);
    f.feedConstant (0.0f, 8192); // the last window holds no DC
    auto level = f.view.getSubsonicLevel();
    for (int i = 0; i < 3; ++i)
    {
        f.feedConstant (0.0f, 2048);
        level *= 0.95f;
        EXPECT_NEAR (f.view.getSubsonicLevel(), level, 1.0e-4f) << i;
    }
}

//==============================================================================
TEST (SpectrumAnalyzer, DecayLetsTheCurveFallGeometricallyOverTime)
{
    for (float decay : { 0.0f, 0.5f, 0.95f })
    {
        SpectrumAnalyzerFixture f;
        f.view.setCurveDecay (decay);
        f.finishWarmUp();
        f.feed (1000.0, 0.5f, 8192, 2048);
        f.feedConstant (0.0f, 8192); // now every window is silent
        const auto bin = (size_t) std::lround (1000.0 / binHz (f.view));
        const auto floor = f.view.getMinDb();

        // Decay works on the distance above the floor, not on the dB value itself. With a decay of
        // 0.5 a bin 40 dB above the floor goes to 20 and then 10; with 0 it is on the floor at
        // once.
        auto previous = f.view.getPrimarySpectrum()[bin] - floor;
        for (int hop = 0; hop < 4; ++hop)
        {
            f.feedConstant (0.0f, 2048);
            const auto above = f.view.getPrimarySpectrum()[bin] - floor;
            EXPECT_NEAR (above, previous * decay, 1.0e-3f) << decay << " hop " << hop;
            previous = above;
        }
    }
}

TEST (SpectrumAnalyzer, InfinitePeakHoldKeepsTheHighestLevelsUntilSwitched)
{
    SpectrumAnalyzerFixture f;
    f.view.setGhostVisible (true);
    f.view.setInfinitePeakHold (true);
    f.finishWarmUp();
    const auto floor = f.view.getMinDb();

    const auto hzOf = [&] (int b) { return (double) b * binHz (f.view); }; // bin centres: no scalloping
    // Without decay a bin returns to the floor once its tone has left, so a high value in the held
    // curve can only come from the hold.
    f.view.setCurveDecay (0.0f);

    f.feed (hzOf (170), 0.5f, 8192, 2048);
    f.feed (hzOf (680), 0.25f, 8192, 2048, true);
    // A single live sample makes the view read the reference audio queued by the line above.
    f.feedConstant (0.0f, 1);
    // Two window lengths of a different tone push the first one out of the live window completely.
    f.feed (hzOf (340), 0.5f, 16384, 2048);
    f.feed (hzOf (680), 0.0f, 16384, 2048, true);
    f.feedConstant (0.0f, 1);

    // This is a reference, so the checks after each switch below see the current contents and not
    // a copy.
    const auto& held = f.view.getPeakHold();
    EXPECT_NEAR (held.livePrimary[170], -6.02f, 0.05f) << "held after the tone left";
    EXPECT_NEAR (held.livePrimary[340], -6.02f, 0.05f);
    EXPECT_EQ (f.view.getPrimarySpectrum()[170], floor);
    EXPECT_NEAR (held.ghostPrimary[680], -12.04f, 0.05f);
    EXPECT_EQ (f.view.getGhost().primarySpectrum[680], floor);
    for (size_t i = 0; i < held.livePrimary.size(); ++i)
        ASSERT_GE (held.livePrimary[i], f.view.getPrimarySpectrum()[i]) << i;

    f.view.setInfinitePeakHold (false);
    EXPECT_FALSE (f.view.isInfinitePeakHold());
    EXPECT_EQ (held.livePrimary[170], floor);
    // Repeats the tones that were held before, this time with the hold off.
    f.feed (hzOf (170), 0.5f, 8192, 2048);
    f.feed (hzOf (680), 0.25f, 8192, 2048, true);
    f.feedConstant (0.0f, 1);
    EXPECT_EQ (held.livePrimary[170], floor) << "nothing is held while off";
    EXPECT_EQ (held.ghostPrimary[680], floor);

    f.view.setInfinitePeakHold (true);
    EXPECT_EQ (f.view.getPrimarySpectrum()[170], floor) << "switching clears the curves";
    EXPECT_EQ (f.view.getGhost().primarySpectrum[680], floor);
    // The reference schedule restarts along with its curves.
    EXPECT_EQ (f.view.getGhost().hopCounter, 0);
}
