/*
 * Drives a spectrum analyzer with synthetic audio and checks what it computes tick by tick.
 * Samples are pushed into a live or a reference (ghost) FIFO; a tick takes them out, counts them
 * towards the next hop, transforms the windows that fall due and updates the spectrum, display,
 * peak-hold and subsonic values. Live and reference have separate hop counters, but reference
 * samples are analysed only on a tick that also brings live samples, and only after the warm-up.
 * The fixture's feed pushes and ticks together, while Access reads private state. With default
 * settings the transform has 8192 points and the hop is 2048 samples.
 */
#include "support/AllocationCounter.h"
#include "support/PumpUntil.h"
#include "support/SpectrumAnalyzerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    // Width of one bin in Hz, for example 48000 / 8192 = 5.86. It changes with both sample rate
    // and FFT order, so call it again after changing either.
    float binHz (const SpectrumAnalyzer& view) { return (float) view.getSampleRate() / (float) view.getFftSize(); }
}

//==============================================================================
class SpectrumAnalyzerAccuracy : public ::testing::TestWithParam<double>
{
};

TEST_P (SpectrumAnalyzerAccuracy, SineShowsAtItsBinAndLevelWithASkirtBelowTheFloor)
{
    // Giving the frequency in bins instead of Hz lets the same expectations hold at each sample
    // rate.
    struct Tone
    {
        float bin;         // frequency in bins of the default 8192-point transform
        float maxLossDb;   // window scalloping between bin centres
    };
    // The first tone sits exactly on a bin centre and loses almost nothing. The second lies 0.3
    // bins off centre, so its peak must round to bin 371 and may read up to 0.9 dB low.
    const Tone tones[] = { { 100.0f, 0.05f }, { 371.3f, 0.9f } };

    for (const auto& tone : tones)
    {
        SpectrumAnalyzerFixture f (GetParam());
        // Bin 100 becomes 538.3 Hz at 44100 Hz and 585.9 Hz at 48000 Hz.
        const auto hz = tone.bin * binHz (f.view);
        // Ticks of 1500 samples put most hops in the middle of a tick.
        f.feed (hz, 0.5f, 6 * f.view.getFftSize(), 1500);

        const auto& primary = Access::primarySpectrum (f.view);
        const auto peak = SpectrumAnalyzerFixture::peakBin (primary);
        EXPECT_EQ (peak, (int) std::lround (tone.bin)) << hz;
        // Amplitude 0.5 is 20 * log10 (0.5) = -6.02 dB. For the off-centre tone the lower limit is
        // therefore -6.02 - 0.9 - 0.05 = -6.97 dB.
        EXPECT_NEAR (primary[(size_t) peak], -6.02f, tone.maxLossDb + 0.05f) << hz;
        EXPECT_GT (primary[(size_t) peak], -6.02f - tone.maxLossDb - 0.05f) << hz;

        // Spectrum values stop at the view's minimum level, so "no energy" means equal to that
        // floor and not minus infinity. Six bins from the peak the window's skirt must already
        // have reached it.
        const auto floor = f.view.getMinDb();
        for (int offset : { -8, -6, 6, 8 })
            EXPECT_LE (primary[(size_t) (peak + offset)], floor + 0.01f) << hz << " Hz, bin offset " << offset;

        // Identical channels leave nothing in the side component.
        EXPECT_LE (*std::max_element (Access::secondarySpectrum (f.view).begin(), Access::secondarySpectrum (f.view).end()),
                   floor + 0.01f);
        // Without interpolation the display takes over the whole spectrum on each update, so the
        // two vectors must match exactly.
        EXPECT_EQ (Access::primaryDisplay (f.view), primary);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, SpectrumAnalyzerAccuracy, ::testing::Values (44100.0, 48000.0, 96000.0));

//==============================================================================
TEST (SpectrumAnalyzer, WarmUpSkipsAnFftLengthThenCountsTheWholeTickTowardsTheFirstHop)
{
    SpectrumAnalyzerFixture f;
    const auto floor = f.view.getMinDb();
    ASSERT_EQ (Access::warmUpSamples (f.view), 8192);

    // 8192 - 8000 leaves 192 samples of warm-up, and none of the 8000 count towards a hop.
    f.feed (1000.0, 0.5f, 8000, 8000);
    EXPECT_EQ (Access::warmUpSamples (f.view), 192);
    EXPECT_EQ (Access::hopCounter (f.view), 0);

    // The warm-up ends inside this tick; all of its samples count, so a hop falls due at 2048.
    f.feed (1000.0, 0.5f, 2047, 2047);
    EXPECT_EQ (Access::warmUpSamples (f.view), 0);
    // Only 192 of these samples were needed to end the warm-up, yet the counter holds all 2047 and
    // not 1855.
    EXPECT_EQ (Access::hopCounter (f.view), 2047);
    EXPECT_EQ (Access::primarySpectrum (f.view)[10], floor) << "no transform yet";

    f.feed (1000.0, 0.5f, 100, 100);
    // 2047 + 100 = 2147 passes the hop of 2048 once and leaves 99. This is the first transform, so
    // a spectrum must now be present.
    EXPECT_EQ (Access::hopCounter (f.view), 99);
    EXPECT_GT (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), -7.0f);
    EXPECT_EQ (Access::primaryDisplay (f.view), Access::primarySpectrum (f.view)) << "the first spectrum is shown at once";
}

TEST (SpectrumAnalyzer, HopCounterFollowsTheScheduleAcrossTicks)
{
    // The hop is 2^order / overlap, and counterAfter is the sum of the ticks modulo that hop.
    struct Row
    {
        int order, overlap;
        std::vector<int> ticks;
        int counterAfter;
    };
    // In the first two rows the sums are 2047 and 2048, one sample either side of the point where
    // a hop falls due. In the third, 5000 - 2 * 2048 = 904.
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
        // Order and overlap are set before finishWarmUp because a new FFT order starts a new
        // warm-up. The counter must begin at 0 for the sums in the table to hold.
        f.view.setFftOrder (row.order);
        f.view.setOverlapFactor (row.overlap);
        f.finishWarmUp();
        ASSERT_EQ (Access::hopCounter (f.view), 0);

        for (auto n : row.ticks)
            f.feedConstant (0.1f, n);
        EXPECT_EQ (Access::hopCounter (f.view), row.counterAfter) << row.order << "/" << row.overlap;
    }
}

TEST (SpectrumAnalyzer, AfterAStallOnlyTheNewestEightHopsAreAnalysed)
{
    SpectrumAnalyzerFixture f;
    f.view.setOverlapFactor (64); // hop 128: a full FIFO holds 127 hops
    // Peak hold keeps a trace of each window that was analysed. The plain spectrum would show only
    // the latest state and could not prove that the older windows were skipped.
    f.view.setInfinitePeakHold (true);
    f.finishWarmUp();

    // One late tick: a quiet 3 kHz throughout, a loud 500 Hz only in its first 4000 samples. The
    // newest eight windows start after sample 6900 and so never saw the 500 Hz.
    double quietPhase = 0.0, loudPhase = 0.0;
    // 16000 samples are 125 hops of 128. The eighth-newest window ends at 16000 - 7 * 128 = 15104
    // and starts 8192 earlier, at 6912, well after the loud tone stops at 4000.
    auto block = f.makeSine (3000.0, 0.05f, 16000, quietPhase);
    const auto early = f.makeSine (500.0, 0.5f, 4000, loudPhase);
    for (int ch = 0; ch < 2; ++ch)
        block.addFrom (ch, 0, early, ch, 0, 4000);
    f.push (block);
    f.tick();

    const auto& held = Access::peakHold (f.view).livePrimary;
    const auto bin = [&] (double hz) { return (size_t) std::lround (hz / binHz (f.view)); };
    // Amplitude 0.05 is -26.02 dB, so -27 leaves about 1 dB for a tone that falls between two
    // bins.
    EXPECT_GT (held[bin (3000.0)], -27.0f) << "the newest windows were analysed";
    EXPECT_EQ (held[bin (500.0)], f.view.getMinDb()) << "the windows that held 500 Hz were skipped";
    // The counter advances over skipped hops as well, so the remainder is that of all 16000
    // samples, which is 0.
    EXPECT_EQ (Access::hopCounter (f.view), 16000 % 128) << "the schedule itself is kept";
}

TEST (SpectrumAnalyzer, FrozenOrHiddenDiscardsTheReferenceAndKeepsTheCounters)
{
    // Hiding the view and freezing it must have the same effect on the data, so both go through
    // the same checks.
    for (bool hide : { false, true })
    {
        SpectrumAnalyzerFixture f;
        f.view.setGhostVisible (true);
        f.finishWarmUp();
        f.feed (1000.0, 0.5f, 3000, 3000);
        // This tick brings no live samples, so the 2100 reference samples are still queued and the
        // ghost counter is still 0 when the view is frozen or hidden. They are dropped along with
        // what follows.
        f.feed (2000.0, 0.5f, 2100, 2100, true);
        const auto counter = Access::hopCounter (f.view);
        const auto ghostCounter = Access::ghost (f.view).hopCounter;
        // Plain auto makes copies here. References would follow the live state, and the
        // comparisons below would then compare a vector with itself.
        const auto spectrum = Access::primarySpectrum (f.view);
        const auto ghostDisplay = Access::ghost (f.view).primaryDisplay;

        if (hide)
            f.view.setVisible (false);
        else
            f.view.setFrozen (true);
        // Hiding stops the analysis without setting the frozen flag.
        EXPECT_EQ (f.view.isFrozen(), ! hide);

        f.feed (4000.0, 0.5f, 1000, 1000, true);
        EXPECT_EQ (Access::ghost (f.view).fifo.getNumReadable(), 0) << "reference dropped, also on a tick without live samples";
        f.feed (4000.0, 0.5f, 5000, 5000);
        EXPECT_EQ (Access::hopCounter (f.view), counter);
        EXPECT_EQ (Access::primarySpectrum (f.view), spectrum);
        EXPECT_EQ (Access::ghost (f.view).primaryDisplay, ghostDisplay);

        // Both states are undone whichever one was used, so the rest of the loop body serves both
        // cases.
        f.view.setVisible (true);
        f.view.setFrozen (false);
        // The live counter stood at 3000 - 2048 = 952, so ten more samples must give 962. Nothing
        // from the 5000 discarded samples may be added.
        f.feedConstant (0.0f, 10);
        EXPECT_EQ (Access::hopCounter (f.view), counter + 10) << "the schedule resumes where it was";
        f.feed (2000.0, 0.5f, 10, 10, true);
        // The ten reference samples wait in their FIFO until a tick has live input, and this
        // single sample provides it.
        f.feedConstant (0.0f, 1);
        EXPECT_EQ (Access::ghost (f.view).hopCounter, ghostCounter + 10);
    }
}

TEST (SpectrumAnalyzer, TickWithoutLiveSamplesLeavesTheReferenceWaiting)
{
    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 3000, 3000, true);
    EXPECT_EQ (Access::ghost (f.view).fifo.getNumReadable(), 3000);
    // One live sample is enough to release the whole queue: all 3000 reference samples are taken
    // in this tick, one hop is done and 952 remain on the counter.
    f.feedConstant (0.0f, 1);
    EXPECT_EQ (Access::ghost (f.view).fifo.getNumReadable(), 0);
    EXPECT_EQ (Access::ghost (f.view).hopCounter, 3000 - 2048);
}

TEST (SpectrumAnalyzer, WarmUpHoldsBackTheReferenceToo)
{
    SpectrumAnalyzerFixture f;
    f.feed (1000.0, 0.5f, 4096, 4096, true);
    // Half of the 8192-sample warm-up is still to go, so even a tick with live samples must leave
    // the reference queued.
    f.feedConstant (0.0f, 4096);
    EXPECT_EQ (Access::ghost (f.view).hopCounter, 0);
    EXPECT_EQ (Access::ghost (f.view).fifo.getNumReadable(), 4096);
}

//==============================================================================
TEST (SpectrumAnalyzer, CurveEasingIsTheShareOfAHopThatOneFrameShows)
{
    // The expected value is the number of samples in one frame at 60 frames per second divided by
    // the hop, capped at 1. With interpolation off it is 1, which means the curve jumps straight
    // to its target.
    struct Row
    {
        bool interpolation;
        double rate;
        int order;
        int overlap;
        float expected;
    };
    // At 48000 Hz a frame is 48000 / 60 = 800 samples, at 44100 Hz it is 735 and at 96000 Hz it is
    // 1600. Order 11 with overlap 4 has a hop of 512, so 800 / 512 is cut to 1.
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
        EXPECT_FLOAT_EQ (Access::curveEasing (f.view), row.expected) << row.rate << " " << row.order;
    }
}

TEST (SpectrumAnalyzer, InterpolatedCurvesMoveByTheEasingOnEveryTickWithAudio)
{
    SpectrumAnalyzerFixture f;
    f.view.setInterpolation (true);
    // Without decay the spectrum drops as soon as the tone leaves the window, so the only
    // smoothing left to observe is the easing of the display.
    f.view.setCurveDecay (0.0f);
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 2048, 2048); // snap to the first spectrum
    const auto e = Access::curveEasing (f.view);
    const auto bin = (size_t) std::lround (1000.0 / binHz (f.view));

    for (int t = 0; t < 12; ++t)
    {
        // The value must be read before the tick, since easing starts from what was last shown.
        const auto before = Access::primaryDisplay (f.view)[bin];
        // A tick of 1000 samples is shorter than the hop, so some ticks bring no new transform.
        // The display must still move towards the unchanged target on those.
        f.feedConstant (0.0f, 1000);
        const auto target = Access::primarySpectrum (f.view)[bin];
        EXPECT_NEAR (Access::primaryDisplay (f.view)[bin], before + (target - before) * e, 1.0e-3f) << t;
    }
    // Twelve ticks carry 12000 silent samples, more than one window, so the tone is gone from the
    // target and the display must have followed it down.
    EXPECT_LT (Access::primaryDisplay (f.view)[bin], -40.0f);
}

//==============================================================================
TEST (SpectrumAnalyzer, LevelRangeTable)
{
    struct Row
    {
        float minDb, maxDb;
        float expectedMin, expectedMax;
    };
    // The maximum is raised to at least one dB above the minimum: -60 with -60.5 becomes -60 to
    // -59. If either value is not finite the whole call is ignored, so the valid -50 in the last
    // row is not applied either.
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
        // The engine clamps its spectra at this floor, so it has to move together with the lower
        // end of the axis.
        EXPECT_EQ (Access::engine (f.view).getFloorDb(), row.expectedMin);
        EXPECT_GE (f.view.getMaxDb(), f.view.getMinDb() + 1.0f);
    }
}

TEST (SpectrumAnalyzer, FrequencyRangeTable)
{
    // expectedTop is what the axis shows, while expectedRequestedMax is what getMaxFrequency
    // returns. The request is kept as given even when the axis cannot use it.
    struct Row
    {
        bool followNyquist;
        double rate;
        float minHz, maxHz;
        float expectedMin, expectedTop, expectedRequestedMax;
    };
    // Following Nyquist replaces the requested top in both directions: 30000 becomes 24000 at 48
    // kHz, and 20000 becomes 48000 at 96 kHz. Otherwise the top is limited to 400000 and at least
    // min + 1, which is why a minimum of 1e9 ends at 399999. An unusable maximum shows 20000, but
    // a NaN minimum rejects the call.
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
        const auto& axis = Access::axis (f.view);
        EXPECT_EQ (f.view.getMinFrequency(), row.expectedMin) << row.minHz << " " << row.maxHz;
        EXPECT_EQ (f.view.getDisplayedMaxFrequency(), row.expectedTop) << row.minHz << " " << row.maxHz;
        // NaN does not compare equal to itself, so EXPECT_EQ could not confirm that row.
        if (std::isnan (row.expectedRequestedMax))
            EXPECT_TRUE (std::isnan (f.view.getMaxFrequency()));
        else
            EXPECT_EQ (f.view.getMaxFrequency(), row.expectedRequestedMax);
        // The octave count is stored next to the limits and must be updated with them: 20 to 20000
        // Hz is log2 (1000), about 9.97 octaves.
        EXPECT_FLOAT_EQ (axis.octaves, std::log2 (axis.maxFrequency / axis.minFrequency));
        EXPECT_GE (axis.maxFrequency, axis.minFrequency + 1.0f);
    }
}

TEST (SpectrumAnalyzer, BinPositionsFollowTheAxisAndTheScale)
{
    SpectrumAnalyzerFixture f (48000.0, 800, 500);
    // This fixes the margins for an 800 by 500 view: 40 on the left, 24 at the top, 22 on the
    // right and 26 at the bottom.
    ASSERT_EQ (Access::plotArea (f.view), juce::Rectangle<float> (40.0f, 24.0f, 738.0f, 450.0f));
    const auto& positions = Access::binPositions (f.view);
    ASSERT_EQ ((int) positions.size(), Access::numBins (f.view));

    const auto width = Access::plotArea (f.view).getWidth();
    const auto hzOf = [&] (int i) { return (float) i * binHz (f.view); };
    EXPECT_NEAR (positions[100], Access::axis (f.view).frequencyToPosition (hzOf (100), width), 1.0e-3f);
    // Bin 1 is at 5.86 Hz, below the 20 Hz start of the axis, so its position is negative and not
    // clamped to the edge.
    EXPECT_LT (positions[1], 0.0f) << "bins below the range lie left of the plot";

    f.view.setFrequencyScale (FrequencyAxis::linear);
    // Bin 4096 is half of the 8192-point transform and therefore Nyquist, which is also the top of
    // the axis here.
    EXPECT_NEAR (Access::binPositions (f.view)[4096], width, 0.01f) << "Nyquist at the right edge";
    f.view.setSampleRate (96000.0);
    // The tick lets the view take up the new rate before the axis is read. Bin frequencies and the
    // top of the axis double together, so bin 4096 stays at the right edge.
    f.tick();
    EXPECT_EQ (f.view.getDisplayedMaxFrequency(), 48000.0f);
    EXPECT_NEAR (Access::binPositions (f.view)[4096], width, 0.01f);
}

//==============================================================================
TEST (SpectrumAnalyzer, SubsonicLevelRisesFastAndFallsSlowly)
{
    struct Row
    {
        float dc;     // a constant c reads about 2c in bin 0
        float target; // about (level + 20) / 19, within 0..1
    };
    // A constant 0.25 reads as 0.5 or -6.02 dB, and (-6.02 + 20) / 19 is about 0.74, within the
    // tolerance of 0.72. A constant 0.05 reads -20 dB and gives 0, while 0.5 reads 0 dB and 20 /
    // 19 is cut to 1.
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
            const auto& spectrum = Access::primarySpectrum (f.view);
            // At 48 kHz, 20 / 5.86 = 3.4 rounds up to 4, so bins 0 to 4 count. The extra 1 below
            // is there because the end iterator is exclusive.
            const auto k = (std::ptrdiff_t) std::ceil (20.0f / binHz (f.view));
            const auto level = std::max (-20.0f, *std::max_element (spectrum.begin(), spectrum.begin() + k + 1));
            return juce::jlimit (0.0f, 1.0f, (level + 20.0f) / 19.0f);
        };
        EXPECT_NEAR (measuredTarget(), row.target, 0.02f) << row.dc;

        // All 8192 samples arrive in one tick, so the level has been updated once, from 0, and
        // covers 60 % of the way.
        auto expected = measuredTarget() * 0.6f;
        EXPECT_NEAR (Access::subsonicLevel (f.view), expected, 1.0e-4f) << row.dc;
        for (int i = 0; i < 3; ++i)
        {
            f.feedConstant (row.dc, 2048); // one transform and one update per tick
            // Each update closes 60 % of the remaining gap. With a target of 1 the level goes 0.6,
            // 0.84, 0.936, 0.974.
            expected += (measuredTarget() - expected) * 0.6f;
            EXPECT_NEAR (Access::subsonicLevel (f.view), expected, 1.0e-4f) << row.dc;
        }
    }

    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feedConstant (0.5f, 8192);
    // Decay is switched off so that the spectrum itself drops at once. Otherwise its slow fall
    // would keep the target above 0 and hide the level's own release.
    f.view.setCurveDecay (0.0f);
    f.feedConstant (0.0f, 8192); // the last window holds no DC
    auto level = Access::subsonicLevel (f.view);
    for (int i = 0; i < 3; ++i)
    {
        f.feedConstant (0.0f, 2048);
        // A falling level loses 5 % per update, so after three ticks it is at 0.95^3, about 0.857
        // of where it started. That is far slower than the 60 % steps on the way up.
        level *= 0.95f;
        EXPECT_NEAR (Access::subsonicLevel (f.view), level, 1.0e-4f) << i;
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

        // Decay works on the height above the floor and not on the dB value itself, so the floor
        // is subtracted before the comparison.
        auto previous = Access::primarySpectrum (f.view)[bin] - floor;
        for (int hop = 0; hop < 4; ++hop)
        {
            f.feedConstant (0.0f, 2048);
            const auto above = Access::primarySpectrum (f.view)[bin] - floor;
            // With a decay of 0.5, a bin 40 dB above the floor goes to 20, 10 and 5 on the
            // following hops. With 0 it is on the floor straight away.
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
    // Without decay the live and ghost curves return to the floor once a tone ends, so any level
    // still seen afterwards comes from the hold.
    f.view.setCurveDecay (0.0f);

    f.feed (hzOf (170), 0.5f, 8192, 2048);
    f.feed (hzOf (680), 0.25f, 8192, 2048, true);
    // The reference blocks above were only queued; this live sample gets them analysed.
    f.feedConstant (0.0f, 1);
    f.feed (hzOf (340), 0.5f, 16384, 2048);
    f.feed (hzOf (680), 0.0f, 16384, 2048, true);
    f.feedConstant (0.0f, 1);

    // A reference, so the checks after each switch below see the current contents.
    const auto& held = Access::peakHold (f.view);
    EXPECT_NEAR (held.livePrimary[170], -6.02f, 0.05f) << "held after the tone left";
    EXPECT_NEAR (held.livePrimary[340], -6.02f, 0.05f);
    EXPECT_EQ (Access::primarySpectrum (f.view)[170], floor);
    // Amplitude 0.25 is -12.04 dB. The reference has its own held curve, separate from the live
    // one.
    EXPECT_NEAR (held.ghostPrimary[680], -12.04f, 0.05f);
    EXPECT_EQ (Access::ghost (f.view).primarySpectrum[680], floor);
    for (size_t i = 0; i < held.livePrimary.size(); ++i)
        ASSERT_GE (held.livePrimary[i], Access::primarySpectrum (f.view)[i]) << i;

    // Switching off wipes the held levels immediately, without waiting for a tick.
    f.view.setInfinitePeakHold (false);
    EXPECT_FALSE (f.view.isInfinitePeakHold());
    EXPECT_EQ (held.livePrimary[170], floor);
    f.feed (hzOf (170), 0.5f, 8192, 2048);
    f.feed (hzOf (680), 0.25f, 8192, 2048, true);
    f.feedConstant (0.0f, 1);
    EXPECT_EQ (held.livePrimary[170], floor) << "nothing is held while off";
    EXPECT_EQ (held.ghostPrimary[680], floor);

    f.view.setInfinitePeakHold (true);
    // Switching on also clears the running spectra and restarts the reference schedule, so levels
    // from before the switch cannot enter the new hold.
    EXPECT_EQ (Access::primarySpectrum (f.view)[170], floor) << "switching clears the curves";
    EXPECT_EQ (Access::ghost (f.view).primarySpectrum[680], floor);
    EXPECT_EQ (Access::ghost (f.view).hopCounter, 0);
}

//==============================================================================
TEST (SpectrumAnalyzer, SettersApplyTheirLimits)
{
    // Each row changes a fresh view and reads one value back. All results are converted to float
    // so that integer, float and colour settings fit one table; the colour is converted the same
    // way on both sides, so both round alike.
    struct Row
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> apply;
        std::function<float (const SpectrumAnalyzer&)> read;
        float expected;
    };
    using A = SpectrumAnalyzer;
    // Numeric settings are clamped, for example order -40 to 8, which gives 256 / 2 + 1 = 129
    // bins. The FIFO holds two transforms but at least 16384 samples, so order 10 gets 16384 and
    // order 16 gets 131072. Unknown channel modes become 0, whereas fill mode, smoothing and
    // frequency scale are kept as given. A NaN decay leaves the previous 0.95 in place.
    const Row rows[] = {
        { "overlap 1", [] (A& a) { a.setOverlapFactor (1); }, [] (const A& a) { return (float) a.getOverlapFactor(); }, 2.0f },
        { "overlap 100", [] (A& a) { a.setOverlapFactor (100); }, [] (const A& a) { return (float) a.getOverlapFactor(); }, 64.0f },
        { "hop at order 12 overlap 64", [] (A& a) { a.setFftOrder (12); a.setOverlapFactor (64); }, [] (const A& a) { return (float) a.getHopSize(); }, 64.0f },
        { "decay 1.5", [] (A& a) { a.setCurveDecay (1.5f); }, [] (const A& a) { return a.getCurveDecay(); }, 1.0f },
        { "decay -0.1", [] (A& a) { a.setCurveDecay (-0.1f); }, [] (const A& a) { return Access::engine (a).decay; }, 0.0f },
        { "decay NaN", [] (A& a) { a.setCurveDecay (std::nanf ("")); }, [] (const A& a) { return Access::engine (a).decay; }, 0.95f },
        { "slope 12", [] (A& a) { a.setSlopeDb (12.0f); }, [] (const A& a) { return Access::engine (a).slopeDbPerOctave; }, 9.0f },
        { "slope -20", [] (A& a) { a.setSlopeDb (-20.0f); }, [] (const A& a) { return a.getSlopeDb(); }, -9.0f },
        { "brightness 3", [] (A& a) { a.setBrightness (3.0f); }, [] (const A& a) { return a.getBrightness(); }, 2.0f },
        { "brightness -1", [] (A& a) { a.setBrightness (-1.0f); }, [] (const A& a) { return a.getBrightness(); }, 0.0f },
        { "order 99", [] (A& a) { a.setFftOrder (99); }, [] (const A& a) { return (float) a.getFftSize(); }, 65536.0f },
        { "order 7", [] (A& a) { a.setFftOrder (7); }, [] (const A& a) { return (float) a.getFftOrder(); }, 8.0f },
        { "order -40", [] (A& a) { a.setFftOrder (-40); }, [] (const A& a) { return (float) Access::numBins (a); }, 129.0f },
        { "order 16 capacity", [] (A& a) { a.setFftOrder (16); }, [] (const A& a) { return (float) Access::fifoCapacity (a); }, 131072.0f },
        { "order 14 capacity", [] (A& a) { a.setFftOrder (14); }, [] (const A& a) { return (float) Access::fifoCapacity (a); }, 32768.0f },
        { "order 10 capacity", [] (A& a) { a.setFftOrder (10); }, [] (const A& a) { return (float) Access::fifoCapacity (a); }, 16384.0f },
        { "order 12 bins", [] (A& a) { a.setFftOrder (12); }, [] (const A& a) { return (float) Access::numBins (a); }, 2049.0f },
        { "channel mode 7", [] (A& a) { a.setChannelMode (7); }, [] (const A& a) { return (float) Access::engine (a).channelMode; }, 0.0f },
        { "channel mode -1", [] (A& a) { a.setChannelMode (-1); }, [] (const A& a) { return (float) Access::channelMode (a); }, 0.0f },
        { "channel mode 3", [] (A& a) { a.setChannelMode (3); }, [] (const A& a) { return (float) Access::channelMode (a); }, 3.0f },
        { "fill mode 5 kept", [] (A& a) { a.setFillMode (5); }, [] (const A& a) { return (float) a.getFillMode(); }, 5.0f },
        { "smoothing 9 kept", [] (A& a) { a.setSmoothingMode (9); }, [] (const A& a) { return (float) a.getSmoothingMode(); }, 9.0f },
        { "smoothing 9 leaves the engine", [] (A& a) { a.setSmoothingMode (2); a.setSmoothingMode (9); }, [] (const A& a) { return (float) Access::engine (a).getSmoothingMode(); }, 9.0f },
        { "frequency scale 3 kept", [] (A& a) { a.setFrequencyScale (3); }, [] (const A& a) { return (float) a.getFrequencyScale(); }, 3.0f },
        { "line slope 20", [] (A& a) { a.setSlope (0, 20.0f); }, [] (const A& a) { return a.getSlope (0); }, 12.0f },
        { "line slope -15", [] (A& a) { a.setSlope (0, -15.0f); }, [] (const A& a) { return a.getSlope (0); }, -12.0f },
        { "line anchor -200", [] (A& a) { a.setAnchorDb (0, -200.0f); }, [] (const A& a) { return a.getAnchorDb (0); }, -200.0f },
        { "line slope out of range", [] (A& a) { a.setSlope (4, 5.0f); }, [] (const A& a) { return Access::referenceLineSlot (a, 4).slope; }, 0.0f },
        { "lines -3", [] (A& a) { a.setNumLines (-3); }, [] (const A& a) { return (float) a.getNumLines(); }, 0.0f },
        { "lines 9", [] (A& a) { a.setNumLines (9); }, [] (const A& a) { return (float) a.getNumLines(); }, 6.0f },
        { "colour of a line not in use", [] (A&) {}, [] (const A& a) { return (float) a.getColour (5).getARGB(); }, (float) 0xff808080u },
    };

    for (const auto& row : rows)
    {
        // A new view per row keeps one row's settings from reaching the next.
        SpectrumAnalyzer view;
        view.stopTimer();
        row.apply (view);
        EXPECT_EQ (row.read (view), row.expected) << row.name;
    }
}

TEST (SpectrumAnalyzer, FreshGuidelinesAreTheFourPresetsWithTwoGenericSlotsBehind)
{
    SpectrumAnalyzer view;
    view.stopTimer();
    EXPECT_EQ (view.getNumLines(), 4);
    EXPECT_EQ (view.getLabel (1), "Pink");
    EXPECT_FALSE (view.isEnabled (0));
    EXPECT_EQ (view.getLabel (4), "") << "slot 4 is not in use";
    // The public getter hides a slot beyond the line count, but the slot already holds the label
    // it will show once addLine brings it into use.
    EXPECT_EQ (Access::referenceLineSlot (view, 4).label, "Line 5");
    EXPECT_EQ (view.addLine(), 4);
    EXPECT_EQ (view.getLabel (4), "Line 5");
    EXPECT_EQ (view.addLine(), 5);
    // addLine returns the index of the new line, or -1 when all six slots are taken.
    EXPECT_EQ (view.addLine(), -1);
    view.removeLine (1);
    // Removing a line moves the later ones down by one, so an index kept from before the call now
    // names a different line.
    EXPECT_EQ (view.getLabel (1), "Beige");
    EXPECT_EQ (view.getNumLines(), 5);
}

TEST (SpectrumAnalyzer, ChannelModeAndVisibilityResetOrKeepTheCurves)
{
    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 8192, 2048);
    const auto floor = f.view.getMinDb();
    ASSERT_GT (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), -10.0f);

    f.view.setPrimaryVisible (false);
    f.view.setSecondaryVisible (false);
    EXPECT_FALSE (Access::isPrimaryVisible (f.view));
    EXPECT_GT (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), -10.0f)
        << "hiding a component keeps measuring it";

    f.view.setCurveDecay (0.0f);
    f.view.setChannelMode (1);
    // No tick has run since the mode change, so setChannelMode itself must clear the curves.
    // Levels measured for one pair of components mean nothing for another.
    EXPECT_EQ (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), floor);
    EXPECT_EQ (*std::max_element (Access::primaryDisplay (f.view).begin(), Access::primaryDisplay (f.view).end()), floor);

    // Left/right: a tone on the left only shows in the primary curve.
    juce::AudioBuffer<float> block (2, 8192);
    double phase = 0.0;
    block = f.makeSine (1000.0, 0.5f, 8192, phase);
    // Only the left channel carries the tone now. A side component, being the difference of the
    // channels, would show it too, so a secondary curve at the floor proves that the channels are
    // analysed separately.
    block.clear (1, 0, 8192);
    f.push (block);
    f.tick();
    EXPECT_GT (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), -7.5f);
    EXPECT_EQ (*std::max_element (Access::secondarySpectrum (f.view).begin(), Access::secondarySpectrum (f.view).end()), floor);
}

TEST (SpectrumAnalyzer, ShowingTheReferenceSeedsItsCurvesOnce)
{
    SpectrumAnalyzerFixture f;
    // Interpolation is needed here because without it display and spectrum are equal and seeding
    // could not be told apart from a normal update.
    f.view.setInterpolation (true);
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 8192, 8192, true);
    f.feedConstant (0.0f, 1);
    const auto& ghost = Access::ghost (f.view);
    EXPECT_EQ (*std::max_element (ghost.primaryDisplay.begin(), ghost.primaryDisplay.end()), f.view.getMinDb())
        << "hidden reference curves are not eased";

    f.view.setGhostVisible (true);
    // Becoming visible copies the spectrum into the display at once, with no tick in between, so
    // the curve does not rise slowly from the floor.
    EXPECT_EQ (ghost.primaryDisplay, ghost.primarySpectrum);

    for (double hz : { 3000.0, 5000.0 }) // the first computed spectrum snaps, the next one eases
    {
        f.feed (hz, 0.5f, 8192, 8192, true);
        f.feedConstant (0.0f, 1);
    }
    // Kept as a copy, because ghost is a reference and its display could change in the second
    // call.
    const auto eased = ghost.primaryDisplay;
    // If the display had already reached the spectrum, a second seeding would change nothing and
    // the last check would pass without proving anything.
    ASSERT_NE (eased, ghost.primarySpectrum);
    f.view.setGhostVisible (true);
    EXPECT_EQ (ghost.primaryDisplay, eased) << "a second call does not seed again";
}

TEST (SpectrumAnalyzer, CallbacksAndTheFullscreenButton)
{
    SpectrumAnalyzer view;
    view.stopTimer();
    view.setBandFilter (true, 1000.0f, 2.0f, false); // no callback: nothing happens

    std::vector<juce::String> seen;
    view.onBandFilter = [&] (bool active, float hz, float q, bool notch)
    { seen.push_back (juce::String ((int) active) + " " + juce::String (hz) + " " + juce::String (q) + " " + juce::String ((int) notch)); };
    view.onFullscreenChange = [&] (bool on) { seen.push_back ("fs " + juce::String ((int) on)); };

    view.setBandFilter (true, 440.0f, 1.5f, true);
    // The fullscreen button is expected to be the view's first child, so adding another child
    // before it breaks this lookup.
    auto* button = dynamic_cast<juce::Button*> (view.getChildComponent (0));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "FS");
    button->triggerClick();
    // triggerClick only posts the click, so messages must be pumped until the callback has run.
    EXPECT_TRUE (pumpUntil ([&seen] { return seen.size() >= 2; }));
    // This puts the button back to off, so the next click reports on again. That is why the
    // expected list ends with "fs 1" twice and has no "fs 0".
    view.setFullscreenButtonState (false); // no callback for a state set by the owner
    button->triggerClick();
    EXPECT_TRUE (pumpUntil ([&seen] { return seen.size() >= 3; }));

    EXPECT_EQ (seen, (std::vector<juce::String> { "1 440 1.5 1", "fs 1", "fs 1" }));
}

//==============================================================================
TEST (SpectrumAnalyzer, ReferenceThatStopsMidTickKeepsItsScheduleAndLastSpectrum)
{
    SpectrumAnalyzerFixture f;
    f.view.setGhostVisible (true);
    f.view.setCurveDecay (0.0f);
    f.finishWarmUp();
    const auto binOf = [&] (double hz) { return (size_t) std::lround (hz / binHz (f.view)); };

    f.feed (1000.0, 0.5f, 8192 + 1000, 9192, true); // stops 1000 samples into the next hop
    // The live hop releases the queued 9192 reference samples: four hops use 8192 and 1000 stay on
    // the counter.
    f.feedConstant (0.0f, 2048);
    const auto& ghost = Access::ghost (f.view);
    EXPECT_EQ (ghost.hopCounter, 1000);
    // A copy of the last spectrum, to be compared after ticks in which the reference is silent.
    const auto shown = ghost.primarySpectrum;
    EXPECT_NEAR (shown[binOf (1000.0)], -6.0f, 1.0f);

    for (int i = 0; i < 5; ++i)
        f.feedConstant (0.0f, 2048); // live goes on, no reference arrives
    // Live hops must not advance the reference counter or let its curve decay, even though decay
    // is set to 0 and any new update would drop it at once.
    EXPECT_EQ (ghost.hopCounter, 1000);
    EXPECT_EQ (ghost.primarySpectrum, shown);

    // It comes back: the next transform falls due after the missing 1048 samples.
    f.feed (2000.0, 0.5f, 1047, 1047, true);
    f.feedConstant (0.0f, 1);
    // 1000 + 1047 = 2047 is one short of a hop, so the old spectrum must still be there. The
    // single sample that follows completes it.
    EXPECT_EQ (ghost.hopCounter, 2047);
    EXPECT_EQ (ghost.primarySpectrum, shown);
    f.feed (2000.0, 0.5f, 1, 1, true);
    f.feedConstant (0.0f, 1);
    EXPECT_EQ (ghost.hopCounter, 0);
    EXPECT_NE (ghost.primarySpectrum, shown);
}

TEST (SpectrumAnalyzer, SampleRateChangeWithAReferenceMeasuresAtTheNewRate)
{
    SpectrumAnalyzerFixture f (48000.0);
    f.view.setGhostVisible (true);
    f.view.setCurveDecay (0.0f);
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 8192, 8192, true);
    f.feedConstant (0.0f, 1);
    f.feed (1000.0, 0.5f, 3000, 3000, true); // waiting when the rate changes

    f.setRate (96000.0);
    // The view follows Nyquist, so the displayed top must become half of the new rate.
    EXPECT_EQ (f.view.getDisplayedMaxFrequency(), 48000.0f);
    EXPECT_EQ (Access::engine (f.view).getSampleRate(), 96000.0);

    // The tone after the change is a new signal, so its phase starts again at 0.
    f.referencePhase = 0.0;
    f.feed (3000.0, 0.5f, 16384, 16384, true);
    f.feedConstant (0.0f, 1);
    const auto& ghost = Access::ghost (f.view);
    // At 96 kHz a bin is 11.72 Hz wide and 3000 Hz falls on bin 256. Bins still measured with the
    // old rate would put it at 512.
    EXPECT_EQ (SpectrumAnalyzerFixture::peakBin (ghost.primarySpectrum), (int) std::lround (3000.0 / binHz (f.view)));
    for (auto v : ghost.primarySpectrum)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ ((int) Access::binPositions (f.view).size(), Access::numBins (f.view));
}

TEST (SpectrumAnalyzer, FftOrderChangeWithAReferenceResizesEverything)
{
    SpectrumAnalyzerFixture f;
    f.finishWarmUp();
    f.feed (1000.0, 0.5f, 5000, 5000, true);
    f.view.setInfinitePeakHold (true);

    f.view.setFftOrder (12);
    // Taken after the resize and read directly, since the order change must have finished its work
    // before setFftOrder returns.
    const auto& ghost = Access::ghost (f.view);
    EXPECT_EQ (ghost.fifo.getNumReadable(), 0) << "reference samples of the old size are dropped";
    EXPECT_EQ (ghost.fifo.getCapacity(), 16384);
    // 4096 / 2 + 1 = 2049 bins. Live, ghost and held curves are indexed together, so one of them
    // left at the old 4097 would no longer match the others.
    for (const auto* v : { &Access::primarySpectrum (f.view), &Access::secondaryDisplay (f.view), &ghost.primarySpectrum,
                           &ghost.secondaryDisplay, &Access::peakHold (f.view).livePrimary, &Access::peakHold (f.view).ghostSecondary })
        EXPECT_EQ ((int) v->size(), 2049);
    EXPECT_EQ (Access::warmUpSamples (f.view), 4096);
    EXPECT_EQ ((int) Access::binPositions (f.view).size(), 2049);

    f.feed (1000.0, 0.5f, 3000, 3000, true);
    // The first 4096 samples end the new warm-up, and only then may the queued reference be
    // analysed. With overlap 4 the hop is 1024, so 3000 leaves 952.
    f.feedConstant (0.0f, 4096 + 1024);
    EXPECT_EQ (ghost.hopCounter, 3000 % 1024);
}

TEST (SpectrumAnalyzer, NonFiniteSamplesLeaveFiniteCurves)
{
    SpectrumAnalyzerFixture f;
    f.view.setGhostVisible (true);
    f.view.setInfinitePeakHold (true);
    f.finishWarmUp();

    juce::AudioBuffer<float> bad (2, 4096);
    // The channels get different kinds of bad value at different intervals, so NaN alone, infinity
    // alone and, at multiples of 15, both together reach the mix of the two channels.
    for (int i = 0; i < 4096; ++i)
    {
        bad.setSample (0, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
        bad.setSample (1, i, i % 5 == 0 ? std::numeric_limits<float>::infinity() : -0.5f);
    }
    // The reference is pushed first and then the live block, so that one tick analyses both.
    f.push (bad, true);
    f.push (bad);
    f.tick();
    // These 4096 good samples fill only half a window, so the newest transform still contains bad
    // input from the block before.
    f.feed (1000.0, 0.5f, 4096, 2048);

    const auto& ghost = Access::ghost (f.view);
    const auto& held = Access::peakHold (f.view);
    // Display and held curves are checked as well as spectra, because a single NaN could stay in
    // values that are carried over from tick to tick.
    for (const auto* v : { &Access::primarySpectrum (f.view), &Access::secondarySpectrum (f.view), &Access::primaryDisplay (f.view),
                           &ghost.primarySpectrum, &ghost.secondaryDisplay, &held.livePrimary, &held.ghostSecondary })
        for (auto x : *v)
            ASSERT_TRUE (std::isfinite (x));
    EXPECT_TRUE (std::isfinite (Access::subsonicLevel (f.view)));
}

//==============================================================================
TEST (SpectrumAnalyzer, TicksAllocateNothingOncePrepared)
{
    struct Row
    {
        bool reference;
        int smoothing;
        bool interpolation;
    };
    // The rows combine reference, smoothing and interpolation so that the different paths through
    // a tick are covered.
    const Row rows[] = { { false, 0, false }, { true, 0, false }, { true, 1, true }, { false, 3, true } };

    for (const auto& row : rows)
    {
        SpectrumAnalyzerFixture f;
        f.view.setSmoothingMode (row.smoothing);
        f.view.setInterpolation (row.interpolation);
        f.view.setGhostVisible (row.reference);
        f.view.setInfinitePeakHold (true);
        f.finishWarmUp();

        double livePhase = 0.0, referencePhase = 0.0;
        // The blocks are made beforehand, since building a buffer allocates and would be counted
        // if it happened inside the measured loop.
        std::vector<juce::AudioBuffer<float>> live, reference;
        for (int i = 0; i < 24; ++i)
        {
            // The frequency moves with each block, so the curves keep changing and the measured
            // ticks have real work to do.
            live.push_back (f.makeSine (200.0 + 100.0 * i, 0.5f, 1500, livePhase));
            reference.push_back (f.makeSine (3000.0 - 100.0 * i, 0.3f, 1300, referencePhase));
        }
        for (int i = 0; i < 8; ++i) // settle: paths and scratch reach their sizes
        {
            f.push (live[(size_t) i]);
            if (row.reference)
                f.push (reference[(size_t) i], true);
            f.tick();
        }

        // Counting starts here, after eight settling ticks. The sixteen blocks left may only be
        // pushed and analysed within this scope.
        AllocationCounter::Scope scope;
        for (size_t i = 8; i < live.size(); ++i)
        {
            f.push (live[i]);
            if (row.reference)
                f.push (reference[i], true);
            f.tick();
        }
        EXPECT_EQ (scope.allocations(), 0u) << row.reference << " " << row.smoothing << " " << row.interpolation;
    }
}

//==============================================================================
TEST (SpectrumAnalyzerStress, AudioThreadPushesWhileTheMessageThreadAnalysesAndResizes)
{
    SpectrumAnalyzerFixture f;
    f.view.setGhostVisible (true);
    f.view.setInfinitePeakHold (true);

    // Besides the view itself, these two atomics are all that the threads share.
    std::atomic<bool> stop { false };
    std::atomic<int> pushed { 0 };
    std::thread audio ([&]
    {
        // The buffer belongs to the audio thread and is filled once before the loop, so the pushes
        // only read it.
        juce::AudioBuffer<float> block (2, 256);
        Signals::fillNoise (block, 0.5f); // the channels differ, so both components carry content
        while (! stop.load())
        {
            f.view.pushSamples (block);
            f.view.pushGhostSamples (block);
            if (pushed.fetch_add (1) % 64 == 0)
                f.view.setSampleRate (pushed.load() % 128 == 0 ? 44100.0 : 48000.0);
            std::this_thread::yield();
        }
    });

    // The orders go down as well as up, so buffers both shrink and grow while samples are
    // arriving.
    const int orders[] = { 11, 8, 12, 10, 13 };
    for (int i = 0; i < 150; ++i)
    {
        f.tick();
        // 150 ticks give ten changes, so the list is used twice and the last one leaves order 13.
        if (i % 15 == 0)
            f.view.setFftOrder (orders[(i / 15) % 5]);
        if (i % 20 == 0)
            f.view.setChannelMode (i / 20);
    }

    // The thread must be joined before the curves are read and before any ASSERT can leave the
    // test, because destroying a thread that is still joinable ends the program.
    stop.store (true);
    audio.join();
    EXPECT_GT (pushed.load(), 0);

    // Taken after the last resize: order 13 gives 4097 bins, and each curve must have that length
    // whatever sizes it had in between.
    const auto bins = (size_t) Access::numBins (f.view);
    const auto& ghost = Access::ghost (f.view);
    for (const auto* v : { &Access::primarySpectrum (f.view), &Access::secondaryDisplay (f.view), &ghost.primarySpectrum,
                           &ghost.secondaryDisplay, &Access::peakHold (f.view).livePrimary })
    {
        ASSERT_EQ (v->size(), bins);
        for (auto x : *v)
            ASSERT_TRUE (std::isfinite (x));
    }
}
