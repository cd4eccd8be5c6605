/*
 * Feeds synthetic stereo signals to a correlation analyzer and checks its smoothed broadband
 * value, its ten octave band values and the static helpers that map bands to FFT bins and time
 * constants. A pair of ring buffers holds exactly one FFT window, and the same window is passed
 * again on each call, so between calls nothing but the analyzer's smoothing state moves. That
 * makes the expected values closed formulas of the call count. Since this state carries over, each
 * signal case starts with a new analyzer, while the decay and recovery tests reuse one on purpose.
 */
#include "panels/StereoCorrelationAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using Analyzer = StereoCorrelationAnalyzer;
    constexpr int n = Analyzer::fftSize;
    constexpr int tick = 768; // one 16 ms tick at 48 kHz
    constexpr double rate = 48000.0;
    // Index of the 1 kHz band; at 48 kHz its bins run from 121 to 241, and a 1 kHz tone falls near
    // bin 170.7.
    constexpr int band1k = 5;

    // Stereo ring buffer whose writePos is the index of the oldest sample. With writePos at 0,
    // time order equals index order, which is why some tests assign the vectors directly. Left as
    // constructed, it is silence.
    struct Rings
    {
        std::vector<float> left = std::vector<float> ((size_t) n, 0.0f);
        std::vector<float> right = std::vector<float> ((size_t) n, 0.0f);
        int writePos = 0;

        /** Sets the sample that is t-th oldest. */
        void set (int t, float l, float r)
        {
            // Wraps past the end: with writePos 3000, t = 5192 lands on index 0.
            const auto k = (size_t) ((writePos + t) % n);
            left[k] = l;
            right[k] = r;
        }
    };

    // A fixed seed gives the same samples on each run. The distribution's exact output may differ
    // between standard libraries, so checks on noise need tolerances, not recorded values.
    std::vector<float> noise (unsigned seed, float amplitude = 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    float sineAt (int t, double frequency, double phase = 0.0, double amplitude = 0.5)
    {
        return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * t / rate + phase));
    }

    // Repeats process on an unchanged ring. newSamples and sampleRate tell the analyzer how much
    // time passes per call, although no sample is replaced.
    void run (Analyzer& a, const Rings& rings, int calls, int newSamples = tick, double sampleRate = rate)
    {
        for (int i = 0; i < calls; ++i)
            a.process (rings.left.data(), rings.right.data(), n, rings.writePos, newSamples, sampleRate);
    }

    struct BroadbandCase
    {
        const char* name;
        float instant; // the unsmoothed correlation of the signal
        std::function<void (Rings&)> fill;
    };

    // The value is normalised by level, so a half-level copy still gives 1, and the mean is not
    // removed, so two constant signals also give 1. If either channel is silent the result must be
    // 0, not the outcome of a division by zero.
    TEST (StereoCorrelationAnalyzer, BroadbandAgainstKnownSignals)
    {
        const auto a = noise (1), b = noise (2);
        const BroadbandCase cases[] = {
            { "identical noise", 1.0f, [&] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, a[(size_t) t], a[(size_t) t]); } },
            { "inverted", -1.0f, [&] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, a[(size_t) t], -a[(size_t) t]); } },
            { "half-level right", 1.0f, [&] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, a[(size_t) t], 0.5f * a[(size_t) t]); } },
            { "left silent", 0.0f, [&] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, 0.0f, a[(size_t) t]); } },
            { "right silent", 0.0f, [&] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, a[(size_t) t], 0.0f); } },
            { "both silent", 0.0f, [] (Rings&) {} },
            { "DC on both", 1.0f, [] (Rings& r) { for (int t = 0; t < n; ++t) r.set (t, 0.1f, 0.3f); } },
        };

        for (const auto& c : cases)
        {
            Rings rings;
            rings.writePos = 3000;
            c.fill (rings);
            Analyzer analyzer;
            for (int calls = 1; calls <= 30; ++calls)
            {
                run (analyzer, rings, 1);
                // Smoothing starts at 0 and closes 15% of the remaining gap per call: for a signal
                // of 1 that is 0.15 after one call and 0.2775 after two.
                const auto expected = c.instant * (1.0 - std::pow (0.85, calls));
                ASSERT_NEAR (analyzer.getCorrelation(), expected, 1e-5) << c.name << " after " << calls;
            }
        }
    }

    TEST (StereoCorrelationAnalyzer, IndependentNoiseIsNearZero)
    {
        Rings rings;
        rings.left = noise (11);
        rings.right = noise (12);
        Analyzer analyzer;
        // After 60 calls 0.85^60 is below 0.0001, so smoothing no longer hides the raw value. For
        // 8192 independent samples chance correlation is around 0.011, well under the limit.
        run (analyzer, rings, 60);
        EXPECT_LT (std::abs (analyzer.getCorrelation()), 0.05f);
    }

    struct BandCase
    {
        const char* name;
        double phase;
        float expected;
        float tolerance;
    };

    // Checks both the first smoothing step and the settled value, for a right channel shifted by
    // 0, 90 and 180 degrees.
    TEST (StereoCorrelationAnalyzer, OctaveBandsWithAOneKilohertzSine)
    {
        const BandCase cases[] = {
            { "same", 0.0, 1.0f, 1e-3f },
            { "90 degrees", juce::MathConstants<double>::halfPi, 0.0f, 0.05f },
            { "180 degrees", juce::MathConstants<double>::pi, -1.0f, 1e-3f },
        };
        for (const auto& c : cases)
        {
            Rings rings;
            rings.writePos = 1234;
            for (int t = 0; t < n; ++t)
                rings.set (t, sineAt (t, 1000.0), sineAt (t, 1000.0, c.phase));

            Analyzer analyzer;
            run (analyzer, rings, 1);
            // One step of the 50 ms time constant.
            const auto step = 1.0 - std::exp (-(double) tick / rate / 0.05);
            EXPECT_NEAR (analyzer.getOctaveCorrelation()[band1k], c.expected * step, c.tolerance * step + 1e-4) << c.name;

            run (analyzer, rings, 100);
            const auto& bands = analyzer.getOctaveCorrelation();
            EXPECT_NEAR (bands[band1k], c.expected, c.tolerance) << c.name;
            // These bands must be exactly 0. The little window leakage they receive comes from the
            // same sine in both channels, so normalising it would show a strong correlation where
            // there is no signal. Bands 4 and 6 border the tone's band and are left out.
            for (int b : { 0, 1, 2, 3, 7, 8, 9 })
                EXPECT_EQ (bands[(size_t) b], 0.0f) << c.name << " band " << b;
        }
    }

    // The values fit six periods of the frequency, held between 0.05 and 0.3 s: 6 / 31.5 is
    // 0.1905, 6 / 125 would be 0.048 and is raised to 0.05, and 6 / 1 is cut to 0.3.
    TEST (StereoCorrelationAnalyzer, TimeConstants)
    {
        EXPECT_NEAR (Analyzer::bandTimeConstant (31.5f), 0.1905f, 1e-4f);
        EXPECT_NEAR (Analyzer::bandTimeConstant (63.0f), 0.0952f, 1e-4f);
        EXPECT_FLOAT_EQ (Analyzer::bandTimeConstant (125.0f), 0.05f);
        EXPECT_FLOAT_EQ (Analyzer::bandTimeConstant (1.0f), 0.3f);
    }

    TEST (StereoCorrelationAnalyzer, BandBinTable)
    {
        // Low and high bin per band, one row per sample rate. The limits are the centre divided
        // and multiplied by the square root of 2: for 1 kHz at 48 kHz, 707.1 Hz gives bin 120.7,
        // so 121, and 1414.2 Hz gives 241.4, so 241. The last band at 44.1 kHz would reach bin
        // 4203 and is cut to 4096.
        const int expected[3][Analyzer::numBands][2] = {
            { { 4, 8 }, { 8, 17 }, { 16, 33 }, { 33, 66 }, { 66, 131 }, { 131, 263 }, { 263, 525 }, { 525, 1051 }, { 1051, 2102 }, { 2102, 4096 } },
            { { 4, 8 }, { 8, 15 }, { 15, 30 }, { 30, 60 }, { 60, 121 }, { 121, 241 }, { 241, 483 }, { 483, 965 }, { 965, 1931 }, { 1931, 3862 } },
            { { 2, 4 }, { 4, 8 }, { 8, 15 }, { 15, 30 }, { 30, 60 }, { 60, 121 }, { 121, 241 }, { 241, 483 }, { 483, 965 }, { 965, 1931 } },
        };
        const double rates[] = { 44100.0, 48000.0, 96000.0 };
        for (int r = 0; r < 3; ++r)
            for (int b = 0; b < Analyzer::numBands; ++b)
            {
                const auto bins = Analyzer::bandBins (Analyzer::octaveCentres[(size_t) b], rates[r]);
                EXPECT_EQ (bins.lo, expected[r][b][0]) << rates[r] << " band " << b;
                EXPECT_EQ (bins.hi, expected[r][b][1]) << rates[r] << " band " << b;
            }
    }

    TEST (StereoCorrelationAnalyzer, BinRoundingAndClamps)
    {
        // Halves round to the even neighbour: 2.5 goes down but 3.5 goes up.
        EXPECT_EQ (Analyzer::roundBin (2.5), 2);
        EXPECT_EQ (Analyzer::roundBin (3.5), 4);
        EXPECT_EQ (Analyzer::roundBin (130.5), 130);
        // NaN needs a defined answer, since converting it to an integer is undefined behaviour in
        // C++.
        EXPECT_EQ (Analyzer::roundBin (std::numeric_limits<double>::quiet_NaN()), 0);

        // The limits come to about 0.24 and 0.48, so both round to 0. Just the low one is raised
        // to 1, which leaves an empty range with hi below lo.
        const auto lowest = Analyzer::bandBins (31.5f, 768000.0);
        EXPECT_EQ (lowest.lo, 1); // raised to the first bin
        EXPECT_LT (lowest.hi, lowest.lo);

        // Here lo is about 4203, past the Nyquist bin, and is not clamped, while hi is. The band
        // is again empty.
        const auto top = Analyzer::bandBins (16000.0f, 22050.0);
        EXPECT_EQ (top.hi, Analyzer::nyquistBin);
        EXPECT_LT (top.hi, top.lo);
    }

    TEST (StereoCorrelationAnalyzer, BandAboveNyquistReadsZeroAtLowRates)
    {
        Rings rings;
        rings.left = noise (3);
        rings.right = rings.left;
        Analyzer analyzer;
        // 368 samples at 22050 Hz are about 16.7 ms. Band 9 is empty at this rate; band 8 is cut
        // at Nyquist but still has bins to read.
        run (analyzer, rings, 50, 368, 22050.0);
        EXPECT_EQ (analyzer.getOctaveCorrelation()[9], 0.0f);
        EXPECT_GT (analyzer.getOctaveCorrelation()[8], 0.9f);

        Analyzer atGateEnd;
        // Nyquist is 500 Hz here, so the bands from 1 kHz up lie wholly above it. Just finite
        // values within -1 to 1 are required.
        run (atGateEnd, rings, 50, 16, 1000.0);
        for (auto v : atGateEnd.getOctaveCorrelation())
            EXPECT_TRUE (std::isfinite (v) && v >= -1.0f && v <= 1.0f);
    }

    TEST (StereoCorrelationAnalyzer, WindowRunsInTimeOrderFromTheWritePosition)
    {
        // Correlated in the middle of the window in time, anti-correlated at both ends, with the
        // write position mid-ring: read from index 0 the window's middle would hold the ends.
        Rings rings;
        rings.writePos = n / 2;
        for (int t = 0; t < n; ++t)
        {
            const auto l = sineAt (t, 1000.0);
            // True for t from 2048 to 6143. A Hann window puts roughly 92% of its squared weight
            // on this middle half, so the correlation should come out near 0.85; reading from
            // index 0 would turn it negative.
            const auto middle = t >= n / 4 && t < 3 * n / 4;
            rings.set (t, l, middle ? l : -l);
        }
        Analyzer analyzer;
        run (analyzer, rings, 100);
        EXPECT_GT (analyzer.getOctaveCorrelation()[band1k], 0.5f);
    }

    TEST (StereoCorrelationAnalyzer, DecayAfterSilence)
    {
        Rings rings;
        rings.left = noise (5);
        rings.right = rings.left;
        Analyzer analyzer;
        run (analyzer, rings, 200);
        ASSERT_NEAR (analyzer.getCorrelation(), 1.0f, 1e-4f);

        // This has to be a copy: the analyzer goes on to change its bands in the silent calls
        // below.
        const auto bandsBefore = analyzer.getOctaveCorrelation();
        Rings silent;
        const auto before = analyzer.getCorrelation();
        run (analyzer, silent, 3);
        EXPECT_NEAR (analyzer.getCorrelation(), before * std::pow (0.85f, 3.0f), 1e-5f);
        for (int b = 0; b < Analyzer::numBands; ++b)
        {
            const auto tau = Analyzer::bandTimeConstant (Analyzer::octaveCentres[(size_t) b]);
            // Silence counts as a target of 0 and neither freezes nor resets the bands. Three
            // ticks are 48 ms, so a band with a 0.05 s constant keeps exp(-0.96), about 38%, and
            // the slower lowest band about 78%.
            const auto expected = bandsBefore[(size_t) b] * std::exp (-3.0 * tick / rate / tau);
            EXPECT_NEAR (analyzer.getOctaveCorrelation()[(size_t) b], expected, 1e-4) << b;
        }
    }

    // Zero energy in both channels must give exact zeros; a plain 0 / 0 would give NaN.
    TEST (StereoCorrelationAnalyzer, NothingButZerosReadsZero)
    {
        Rings rings;
        Analyzer analyzer;
        run (analyzer, rings, 10);
        EXPECT_EQ (analyzer.getCorrelation(), 0.0f);
        for (auto v : analyzer.getOctaveCorrelation())
            EXPECT_EQ (v, 0.0f);
    }

    // In recursive smoothing a single NaN would stay in the state for good. The first half
    // requires finite, bounded results while bad samples are present, the second that the same
    // analyzer recovers once they are gone.
    TEST (StereoCorrelationAnalyzer, BadSamplesNeverStickTheResults)
    {
        Rings rings;
        rings.left = noise (7);
        rings.right = rings.left;
        rings.left[100] = std::numeric_limits<float>::quiet_NaN();
        rings.right[200] = std::numeric_limits<float>::infinity();
        rings.left[300] = -std::numeric_limits<float>::infinity();
        // Finite, but its square is far beyond the float range, so it tests overflow separately
        // from the infinities above.
        rings.right[400] = 3.0e38f;
        rings.left[400] = 3.0e38f;

        Analyzer analyzer;
        run (analyzer, rings, 20);
        EXPECT_TRUE (std::isfinite (analyzer.getCorrelation()));
        for (auto v : analyzer.getOctaveCorrelation())
            EXPECT_TRUE (std::isfinite (v) && v >= -1.0f && v <= 1.0f);

        // Replaces both channels completely, so any remaining trouble could come only from the
        // analyzer's own state.
        rings.left = noise (8);
        rings.right = rings.left;
        run (analyzer, rings, 200);
        EXPECT_NEAR (analyzer.getCorrelation(), 1.0f, 1e-3f);
        EXPECT_NEAR (analyzer.getOctaveCorrelation()[band1k], 1.0f, 1e-3f);
    }

    TEST (StereoCorrelationAnalyzer, WindowIsNormalisedHann)
    {
        Analyzer analyzer;
        // Hann scaled to sum 8192: energy = 8192^2 * sum(w^2) / (sum w)^2 = 8192 * 1.5 (approximately).
        EXPECT_NEAR (analyzer.getWindowEnergy(), 1.5 * n, 2.0);
    }
}
