/*
 * Checks the engine that turns a ring of stereo samples into two spectra in decibels. Frame builds
 * the input and EngineFixture owns a configured engine plus the primary and secondary curves,
 * which process both reads as the previous state and overwrites. The expected levels come from
 * sources outside the engine: the window's own transform, a double-precision DFT and simple
 * decibel arithmetic. Later tests cover channel routing, decay, tilt, smoothing, ring order,
 * recovery from non-finite samples and allocation. Most run at 4 Hz per bin, which puts the 1 kHz
 * tone on bin 250.
 */
#include "views/analysis/OctaveSmoothingStrategy.h"
#include "views/analysis/SpectrumEngine.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // 8192 points at 32768 Hz: 4 Hz per bin, so 500 Hz, 1 kHz and 2 kHz sit on bin centres.
    constexpr int order = 13;
    constexpr int size = 1 << order;
    constexpr double rate = 32768.0;
    constexpr double binHz = rate / size;

    // Starts silent, and each sine call adds to what is there and returns the frame, so calls can
    // be chained.
    struct Frame
    {
        std::vector<float> left = std::vector<float> (size, 0.0f);
        std::vector<float> right = std::vector<float> (size, 0.0f);

        Frame& sine (double hz, double amplitude, bool onLeft = true, bool onRight = true, double sign = 1.0)
        {
            const auto tone = Signals::sine (rate, hz, amplitude, size, 0, 0.3);
            for (size_t i = 0; i < tone.size(); ++i)
            {
                if (onLeft)
                    left[i] += tone[i];
                // The sign touches the right channel alone: with -1 and both channels on, the sum
                // cancels and just the side signal is left.
                if (onRight)
                    right[i] += (float) sign * tone[i];
            }
            return *this;
        }
    };

    struct EngineFixture
    {
        // A decay of 0 makes a single run show its result without any trace of earlier levels.
        EngineFixture (int channelMode = 0, float decay = 0.0f)
        {
            engine.setSampleRate (rate);
            engine.setOrder (order, -90.0f);
            engine.channelMode = channelMode;
            engine.decay = decay;
            // Has to follow setOrder, which decides the bin count, here 8192 / 2 + 1 = 4097. The
            // curves start at the same floor that the engine was given.
            primary.assign ((size_t) engine.getNumBins(), -90.0f);
            secondary.assign ((size_t) engine.getNumBins(), -90.0f);
        }

        // The curves are kept between calls, so repeated runs build on each other when decay is
        // above 0.
        void run (const Frame& f, int start = 0) { engine.process (f.left, f.right, start, primary, secondary); }

        float peakDb (const std::vector<float>& v, double hz) const
        {
            // Taking the largest of three bins finds a tone that sits between two of them. It
            // needs a neighbour on each side, so it cannot be used for bin 0 or the last bin.
            const auto k = (int) std::lround (hz / binHz);
            return std::max ({ v[(size_t) k - 1], v[(size_t) k], v[(size_t) k + 1] });
        }

        SpectrumEngine engine;
        std::vector<float> primary, secondary;
    };

    // Level of the window's response at a fractional bin offset, from its transform.
    double windowResponseDb (double binOffset)
    {
        std::complex<double> sum, dc;
        for (int i = 0; i < size; ++i)
        {
            const auto a = twoPi * i / size;
            // Window from the four cosine terms, periodic over size. It is 0.00006 at i = 0 and 1
            // in the middle, where the terms add up.
            const auto w = 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2 * a) - 0.01168 * std::cos (3 * a);
            // Correlates the window with a tone binOffset bins away. Dividing by the plain sum
            // below makes the result relative to a tone on the bin centre, which gives 0 dB.
            sum += w * std::polar (1.0, -twoPi * binOffset * i / size);
            dc += w;
        }
        return 20.0 * std::log10 (std::abs (sum) / std::abs (dc));
    }
}

struct AccuracyCase
{
    double levelDb;
    double binOffset; // tone frequency minus the bin centre, in bins
};

class EngineAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P (EngineAccuracy, ReadsTheToneLevelIncludingTheWindowScalloping)
{
    const auto c = GetParam();
    EngineFixture fx;
    // 1000 Hz is bin 250, so an offset of 0.5 gives 250.5 * 4 = 1002 Hz.
    const auto hz = (1000.0 / binHz + c.binOffset) * binHz;
    fx.run (Frame().sine (hz, std::pow (10.0, c.levelDb / 20.0)));

    // At -20 dB and half a bin this expects about -20.83 dB.
    const auto expected = c.levelDb + windowResponseDb (c.binOffset);
    EXPECT_NEAR (fx.peakDb (fx.primary, 1000.0), expected, 0.05);
}

INSTANTIATE_TEST_SUITE_P (SpectrumEngine, EngineAccuracy,
                          ::testing::Values (AccuracyCase { 0.0, 0.0 },
                                             AccuracyCase { -20.0, 0.0 },
                                             AccuracyCase { 0.0, 0.5 },
                                             AccuracyCase { 0.0, 0.25 },
                                             AccuracyCase { -20.0, 0.5 }));

TEST (SpectrumEngine, EveryBinReadsTheLevelOfItsWindowedTransform)
{
    // Reference: a double-precision DFT of the windowed frame, for every bin within 60 dB of the
    // loudest one (below that single-precision transforms lose digits).
    constexpr int n = 2048;
    // No fixture here, since the direct DFT takes n steps for each bin and 2048 points keep that
    // short.
    SpectrumEngine engine;
    engine.setSampleRate (48000.0);
    // A floor this low cannot hide any of the bins compared below.
    engine.setOrder (11, -200.0f);
    engine.decay = 0.0f;
    // Mode 1 sends left to primary and right to secondary, so each curve can be checked against
    // its own input.
    engine.channelMode = 1;

    // A fixed seed gives the same noise on each run.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    // With the rate set to n, the frequency counts cycles per frame.
    const auto tone = Signals::sine (n, 101.3, 1.0, n); // 101.3 cycles in the frame
    std::vector<float> left (n), right (n);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = dist (rng) + 0.3f * tone[(size_t) i];
        // The right channel is kept far quieter than the left, so leakage from left to right would
        // stand out.
        right[(size_t) i] = 0.01f * dist (rng);
    }

    std::vector<float> primary (1025, -200.0f), secondary (1025, -200.0f);
    engine.process (left, right, 0, primary, secondary);

    std::vector<std::complex<double>> twiddle (n);
    for (int i = 0; i < n; ++i)
        twiddle[(size_t) i] = std::polar (1.0, -twoPi * i / n);

    const auto referenceDb = [&] (const std::vector<float>& x, int k)
    {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += (double) x[(size_t) i] * (double) SpectrumEngine::windowCoefficient (i, n) * twiddle[(size_t) ((k * i) % n)];
        // 5.5749 is 2 / 0.35875. A unit sine on a bin centre sums to n * 0.35875 / 2, because half
        // its amplitude falls on the positive frequency and 0.35875 is the window's mean; the
        // factor brings that to 1, or 0 dB. The twiddle index may wrap at n since the phase
        // repeats there, and k * i stays near 2.1 million, well inside an int.
        return 20.0 * std::log10 (std::abs (sum) * 5.5749 / n);
    };

    for (const auto* channel : { &primary, &secondary })
    {
        const auto& x = channel == &primary ? left : right;
        std::vector<double> reference (1025);
        for (int k = 0; k <= n / 2; ++k)
            reference[(size_t) k] = referenceDb (x, k);
        const auto loudest = *std::max_element (reference.begin(), reference.end());

        for (int k = 0; k <= n / 2; ++k)
        {
            if (reference[(size_t) k] > loudest - 60.0)
            {
                ASSERT_NEAR ((*channel)[(size_t) k], reference[(size_t) k], 0.01) << "bin " << k;
            }
        }
    }
}

TEST (SpectrumEngine, WindowScallopingIsThatOfTheFourTermWindow)
{
    // Guards the reference above: the 4-term Blackman-Harris loses about 0.83 dB at half a bin.
    EXPECT_NEAR (windowResponseDb (0.5), -0.83, 0.02);
    // At offset 0 the two sums are the same, so their ratio is 1 and its logarithm 0.
    EXPECT_NEAR (windowResponseDb (0.0), 0.0, 1.0e-9);
}

TEST (SpectrumEngine, BinCentreReadsZeroAndMinusTwentyExactly)
{
    for (double level : { 0.0, -20.0 })
    {
        EngineFixture fx;
        fx.run (Frame().sine (1000.0, std::pow (10.0, level / 20.0)));
        // Reads bin 250 itself and not the best of three, so a result shifted by one bin would
        // fail.
        EXPECT_NEAR (fx.primary[1000 / 4], level, 0.05);
    }
}

TEST (SpectrumEngine, FloorHoldsBeyondAFewBinsFromTheTone)
{
    EngineFixture fx;
    fx.run (Frame().sine (1000.0, 1.0));
    const int k0 = 250;

    for (int k = 0; k < fx.engine.getNumBins(); ++k)
    {
        // The sidelobes of this window lie about 92 dB down, just under the floor of -90. From
        // five bins away the level must therefore equal the floor exactly.
        if (std::abs (k - k0) >= 5)
        {
            ASSERT_EQ (fx.primary[(size_t) k], -90.0f) << "bin " << k;
        }
    }

    EXPECT_GT (fx.primary[(size_t) k0 + 3], -90.0f); // the main lobe is 4 bins wide on each side
}

TEST (SpectrumEngine, SilenceGivesTheFloorEverywhere)
{
    EngineFixture fx;
    fx.run (Frame());
    // The logarithm of zero would be minus infinity; the floor has to replace it.
    EXPECT_EQ (fx.primary, std::vector<float> (fx.primary.size(), -90.0f));
    EXPECT_EQ (fx.secondary, std::vector<float> (fx.secondary.size(), -90.0f));
}

// The tone has amplitude 1, so a curve that receives all of it reads 0 dB and one that receives
// half reads -6.02 dB.
struct RoutingCase
{
    int channelMode;
    bool onLeft, onRight;
    double rightSign;
    float primaryDb, secondaryDb; // at the tone; -90 is the floor
};

class EngineRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P (EngineRouting, RoutesChannelsByMode)
{
    const auto c = GetParam();
    EngineFixture fx (c.channelMode);
    fx.run (Frame().sine (1000.0, 1.0, c.onLeft, c.onRight, c.rightSign));

    EXPECT_NEAR (fx.peakDb (fx.primary, 1000.0), c.primaryDb, 0.05);
    EXPECT_NEAR (fx.peakDb (fx.secondary, 1000.0), c.secondaryDb, 0.05);
}

// In mode 0 the primary is (left + right) / 2 and the secondary (left - right) / 2. Left alone
// thus puts half its amplitude into both, and 20 * log10 (0.5) = -6.02. Mode 3 shows the same
// -6.02 twice, as both curves carry the mono sum, and an unknown mode acts like 0.
INSTANTIATE_TEST_SUITE_P (SpectrumEngine, EngineRouting,
                          ::testing::Values (RoutingCase { 0, true, true, 1.0, 0.0f, -90.0f },     // mid only
                                             RoutingCase { 0, true, true, -1.0, -90.0f, 0.0f },    // side only
                                             RoutingCase { 0, true, false, 1.0, -6.02f, -6.02f },
                                             RoutingCase { 1, true, false, 1.0, 0.0f, -90.0f },    // left only
                                             RoutingCase { 1, false, true, 1.0, -90.0f, 0.0f },
                                             RoutingCase { 3, true, false, 1.0, -6.02f, -6.02f },  // mono sum twice
                                             RoutingCase { 7, true, true, -1.0, -90.0f, 0.0f })); // unknown: mid/side

TEST (SpectrumEngine, TonalModeSettlesOnTheToneAndLetsTheTransientFall)
{
    // In mode 2 the secondary carries the tonal part and the primary the transient part.
    EngineFixture fx (2);
    const auto frame = Frame().sine (1000.0, 1.0);
    // The split needs time: a tone counts as steady after many equal frames, and the transient
    // level needs them to fall. The fixture's decay is 0, so this settling comes from the mode
    // itself.
    for (int i = 0; i < 120; ++i)
        fx.run (frame);

    EXPECT_NEAR (fx.secondary[250], 0.0f, 0.05f);
    EXPECT_LT (fx.primary[250], -60.0f);
}

struct DecayCase
{
    float previousDb; // decay state at the tone bin, the tone reads 0 dB
    float expectedDb;
};

class EngineDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P (EngineDecay, RisesAboveHalfADecibelPassAndTheRestIsSmoothed)
{
    const auto c = GetParam();
    EngineFixture fx (0, 0.95f);
    // Overwrites the state that the next run reads as its previous level.
    fx.primary[250] = c.previousDb;
    fx.run (Frame().sine (1000.0, 1.0));
    EXPECT_NEAR (fx.primary[250], c.expectedDb, 0.01f);
}

// With a decay of 0.95 a smoothed step keeps 95 % of the old level. From -0.4 towards 0 that gives
// -0.38, and from 10 it gives 9.5. The rise of 1 dB skips the smoothing and lands on 0 at once.
INSTANTIATE_TEST_SUITE_P (SpectrumEngine, EngineDecay,
                          ::testing::Values (DecayCase { -1.0f, 0.0f },          // rise of 1 dB: jumps
                                             DecayCase { -0.4f, -0.38f },        // rise of 0.4 dB: 5 % of the way
                                             DecayCase { 10.0f, 9.5f },          // fall: 5 % of the way
                                             DecayCase { -90.0f, 0.0f }));

struct TiltCase
{
    float slope;
    double hz; // 0 is the DC bin
    float expectedChangeDb;
};

class EngineTilt : public ::testing::TestWithParam<TiltCase> {};

TEST_P (EngineTilt, TiltsAboutOneKilohertz)
{
    const auto c = GetParam();
    Frame frame;
    // Bin 0 needs a constant signal, as it has no cycle within the frame.
    if (c.hz > 0.0)
    {
        // At -20 dB the tone stays clear of the -90 floor even after a tilt of -9 dB, so the
        // difference between the runs is the tilt alone.
        frame.sine (c.hz, 0.1);
    }
    else
    {
        std::fill (frame.left.begin(), frame.left.end(), 0.1f);
        std::fill (frame.right.begin(), frame.right.end(), 0.1f);
    }

    EngineFixture flat, tilted;
    tilted.engine.slopeDbPerOctave = c.slope;
    // Setting the slope is followed by updateTilt, which rebuilds the gains for the next run.
    tilted.engine.updateTilt();
    flat.run (frame);
    tilted.run (frame);

    const auto k = (size_t) std::lround (c.hz / binHz);
    EXPECT_NEAR (tilted.primary[k] - flat.primary[k], c.expectedChangeDb, 0.01f);
}

// The change is the slope times the distance from 1 kHz in octaves: 4 kHz is two octaves up, so
// -4.5 gives -9 dB, and 500 Hz is one down, so 3 gives -3 dB. For 0 Hz the octave distance would
// be infinite, hence the exception for bin 0.
INSTANTIATE_TEST_SUITE_P (SpectrumEngine, EngineTilt,
                          ::testing::Values (TiltCase { 3.0f, 2000.0, 3.0f },
                                             TiltCase { 3.0f, 500.0, -3.0f },
                                             TiltCase { 3.0f, 1000.0, 0.0f },
                                             TiltCase { -4.5f, 4000.0, -9.0f },
                                             TiltCase { 3.0f, 0.0, 0.0f },       // bin 0 never tilts
                                             TiltCase { 0.0005f, 2000.0, 0.0f })); // below the threshold

namespace
{
    // A range runs from i / factor to i * factor, so its full width in octaves is twice log2
    // (factor).
    struct RangeCase
    {
        int mode;
        float factor;
    };

    class EngineSmoothingRanges : public ::testing::TestWithParam<RangeCase> {};
}

TEST_P (EngineSmoothingRanges, AverageOverTheFractionOfAnOctave)
{
    const auto c = GetParam();
    EngineFixture fx;
    fx.engine.setSmoothingMode (c.mode);
    const auto& ranges = fx.engine.getSmoothingRanges();

    // Bin 0 averages over itself alone.
    EXPECT_EQ (ranges[0].first, 0);
    EXPECT_EQ (ranges[0].last, 0);
    for (int i : { 1, 2, 10, 100, 1000, 4000, 4096 })
    {
        const auto r = ranges[(size_t) i];
        EXPECT_GE (r.first, 1) << i;
        // Both ends are cut to whole bins. For bin 100 and factor 1.122462 the range is 89 to 112.
        // Bin 1 would start at 0 and is raised to 1, which keeps DC out of the averages, and the
        // upper end stops at the last bin, 4096.
        EXPECT_EQ (r.first, std::max (1, (int) ((float) i / c.factor))) << i;
        EXPECT_EQ (r.last, std::min (4096, (int) ((float) i * c.factor))) << i;
    }
}

// The factors are 2^(1/6), 2^(1/12) and 2^(1/24), so modes 1, 2 and 3 average over a third, a
// sixth and a twelfth of an octave.
INSTANTIATE_TEST_SUITE_P (SpectrumEngine, EngineSmoothingRanges,
                          ::testing::Values (RangeCase { 1, 1.122462f }, RangeCase { 2, 1.059463f }, RangeCase { 3, 1.029302f }));

TEST (SpectrumEngine, SmoothedBinIsTheMeanOfItsRangeAndBinZeroKeepsItsValue)
{
    Frame noise;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    // The added 0.2 gives bin 0 a level of its own, so mixing it with its neighbours would be
    // noticed.
    for (int i = 0; i < size; ++i)
        noise.left[(size_t) i] = noise.right[(size_t) i] = dist (rng) + 0.2f;

    // Both engines see the same noise; the raw one supplies the values to average by hand.
    EngineFixture raw, smooth;
    smooth.engine.setSmoothingMode (1);
    raw.run (noise);
    smooth.run (noise);

    const auto& ranges = smooth.engine.getSmoothingRanges();
    EXPECT_EQ (smooth.primary[0], raw.primary[0]);
    for (int i : { 1, 3, 50, 777, 4096 })
    {
        const auto r = ranges[(size_t) i];
        double sum = 0.0;
        for (int k = r.first; k <= r.last; ++k)
            sum += raw.primary[(size_t) k];
        // The mean is taken over decibels, not over power. For bin 777 the range is 692 to 872,
        // which makes 181 values.
        EXPECT_NEAR (smooth.primary[(size_t) i], sum / (r.last - r.first + 1), 0.02) << i;
    }
}

TEST (SpectrumEngine, UnknownSmoothingModeKeepsTheStrategyAndModeZeroChangesNothing)
{
    EngineFixture fx;
    fx.engine.setSmoothingMode (2);
    const auto* before = fx.engine.getSmoothingStrategy();
    fx.engine.setSmoothingMode (5);
    // Mode 5 is stored as the current mode, yet the strategy object of mode 2 stays in place.
    EXPECT_EQ (fx.engine.getSmoothingStrategy(), before);
    EXPECT_EQ (fx.engine.getSmoothingMode(), 5);

    // plain keeps the smoothing it was built with, so exact equality shows that mode 0 does the
    // same as the default.
    EngineFixture plain, none;
    none.engine.setSmoothingMode (0);
    const auto frame = Frame().sine (1234.0, 0.5);
    plain.run (frame);
    none.run (frame);
    EXPECT_EQ (plain.primary, none.primary);
}

TEST (SpectrumEngine, StartIsTheOldestSampleOfTheRing)
{
    // The same frame rotated in its ring and read from the rotated start gives the same spectrum.
    const auto frame = Frame().sine (700.0, 0.7);
    Frame rotated;
    const int shift = 3001;
    for (int i = 0; i < size; ++i)
    {
        // Sample 0 moves to slot 3001, and sample 5191 wraps to slot 0.
        rotated.left[(size_t) ((i + shift) % size)] = frame.left[(size_t) i];
        rotated.right[(size_t) ((i + shift) % size)] = frame.right[(size_t) i];
    }

    EngineFixture a, b;
    a.run (frame, 0);
    b.run (rotated, shift);
    // Both runs transform the same samples in the same order, so even the last bit must agree.
    EXPECT_EQ (a.primary, b.primary);
}

TEST (SpectrumEngine, NonFiniteSamplesLeaveNoStuckLevels)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (int mode : { 0, 2 })
        {
            // With decay above 0 the old level feeds into the new one, so a single NaN in the
            // curves would otherwise stay for good.
            EngineFixture fx (mode, 0.95f);
            auto broken = Frame().sine (1000.0, 0.5);
            // Placed at different samples in the two channels, so the bad values do not meet when
            // the channels are summed or subtracted.
            broken.left[100] = bad;
            broken.right[200] = -bad;
            fx.run (broken);
            for (auto v : fx.primary)
                ASSERT_TRUE (std::isfinite (v));

            const auto clean = Frame().sine (1000.0, 0.5);
            // After 200 frames 0.95^200 is about 0.000035, so even an error of 90 dB has shrunk to
            // 0.003 dB.
            for (int i = 0; i < 200; ++i)
                fx.run (clean);
            for (auto v : fx.primary)
                ASSERT_TRUE (std::isfinite (v));
            for (auto v : fx.secondary)
                ASSERT_TRUE (std::isfinite (v));
            // The steady tone shows up in the primary in mode 0 and in the secondary in mode 2.
            if (mode == 0)
                EXPECT_NEAR (fx.primary[250], -6.02f, 0.05f);
            else
                EXPECT_NEAR (fx.secondary[250], -6.02f, 0.1f);
        }
    }
}

TEST (SpectrumEngine, ProcessAllocatesNothingAfterPreparing)
{
    for (int mode : { 0, 2 })
    {
        EngineFixture fx (mode, 0.5f);
        fx.engine.setSmoothingMode (2);
        fx.engine.slopeDbPerOctave = 3.0f;
        fx.engine.updateTilt();
        const auto frame = Frame().sine (1000.0, 0.5);
        // One run before counting, so buffers that are set up on first use are not counted.
        fx.run (frame);

        AllocationCounter::Scope scope;
        // Starts at 0, 17, 34 and 51, so the wrapped read of the ring is covered too.
        for (int i = 0; i < 4; ++i)
            fx.run (frame, i * 17);
        EXPECT_EQ (scope.allocations(), 0u);
    }
}

TEST (SpectrumEngine, SetOrderRebuildsTheSizes)
{
    SpectrumEngine engine;
    // The engine has a usable size of 2^13 before setOrder is called.
    EXPECT_EQ (engine.getFftSize(), 8192);
    engine.setOrder (11, -100.0f);
    EXPECT_EQ (engine.getFftSize(), 2048);
    EXPECT_EQ (engine.getNumBins(), 1025);
    EXPECT_EQ (engine.getFloorDb(), -100.0f);
    // Gains and ranges hold one entry per bin, so they have to be rebuilt along with the size:
    // 2048 / 2 + 1 = 1025.
    EXPECT_EQ (engine.getTiltGains().size(), 1025u);
    EXPECT_EQ (engine.getSmoothingRanges().size(), 1025u);
}
