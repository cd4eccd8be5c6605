/*
 * Checks that the spectral centroid of a frame around a given sample becomes a hue between 0 and
 * 0.83. Pure tones have their centroid at their own frequency, so hueOf can predict the result.
 * Further tests cover input without a usable centroid, frames that reach past the start of the
 * data, and allocation.
 */
#include "views/analysis/SpectralCentroidAnalyzer.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    std::vector<float> sine (double hz, double rate, int count) { return Signals::sine (rate, hz, 1.0, count); }

    // Position within the log2 (1000) octaves from 20 Hz to 20 kHz, scaled to 0.83. For 1 kHz that
    // is 5.64 / 9.97 * 0.83 = 0.47.
    float hueOf (double hz) { return (float) (std::log2 (hz / 20.0) / std::log2 (1000.0) * 0.83); }
}

struct HueCase
{
    double toneHz;
    float expectedHue;
    float tolerance;
};

class CentroidHue : public ::testing::TestWithParam<HueCase> {};

TEST_P (CentroidHue, MapsTheCentroidLogarithmically)
{
    const auto c = GetParam();
    SpectralCentroidAnalyzer analyzer;
    const auto samples = sine (c.toneHz, 48000.0, 4096);
    EXPECT_NEAR (analyzer.computeHue (samples.data(), 4096, 2048, 48000.0), c.expectedHue, c.tolerance);
}

// hueOf (23000) would be about 0.847, so the last case needs the cap of 0.83 written out.
INSTANTIATE_TEST_SUITE_P (SpectralCentroidAnalyzer, CentroidHue,
                          ::testing::Values (HueCase { 1000.0, hueOf (1000.0), 0.01f },
                                             HueCase { 5000.0, hueOf (5000.0), 0.01f },
                                             HueCase { 200.0, hueOf (200.0), 0.02f },
                                             HueCase { 23000.0, 0.83f, 1.0e-6f })); // above 20 kHz: the top

TEST (SpectralCentroidAnalyzer, SilenceAndNonFiniteFramesGiveHueZero)
{
    SpectralCentroidAnalyzer analyzer;
    const std::vector<float> silence (4096, 0.0f);
    EXPECT_EQ (analyzer.computeHue (silence.data(), 4096, 2048, 48000.0), 0.0f);

    auto broken = sine (1000.0, 48000.0, 4096);
    broken[2000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (analyzer.computeHue (broken.data(), 4096, 2048, 48000.0), 0.0f);
    EXPECT_EQ (analyzer.computeHue (nullptr, 4096, 2048, 48000.0), 0.0f);
}

TEST (SpectralCentroidAnalyzer, CentreNearTheStartPadsWithZeros)
{
    SpectralCentroidAnalyzer analyzer;
    const auto x = sine (700.0, 48000.0, 3000);
    // Centre 100 moves to 100 + 924 = 1024, so both calls look at the same samples around their
    // centre, once with real zeros before them.
    std::vector<float> padded (924, 0.0f);
    padded.insert (padded.end(), x.begin(), x.end());

    const auto atStart = analyzer.computeHue (x.data(), 3000, 100, 48000.0);
    const auto explicitZeros = analyzer.computeHue (padded.data(), (int) padded.size(), 1024, 48000.0);
    EXPECT_EQ (atStart, explicitZeros);
    // Rules out that both calls agree merely because each gave up with 0.
    EXPECT_GT (atStart, 0.0f);
}

TEST (SpectralCentroidAnalyzer, ComputesAHueWithoutAllocating)
{
    SpectralCentroidAnalyzer analyzer;
    const auto samples = sine (1000.0, 48000.0, 4096);
    analyzer.computeHue (samples.data(), 4096, 2048, 48000.0);

    AllocationCounter::Scope scope;
    // Includes both ends of the data, where the frame is only partly covered by samples.
    for (int centre : { 0, 1000, 2048, 4095 })
        analyzer.computeHue (samples.data(), 4096, centre, 48000.0);
    EXPECT_EQ (scope.allocations(), 0u);
}
