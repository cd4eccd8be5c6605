#include "support/SpectrumAnalyzerFixture.h"

#include <gtest/gtest.h>

namespace
{
    float binHz (const SpectrumAnalyzer& view) { return (float) view.getSampleRate() / (float) view.getFftSize(); }
}

//==============================================================================
class SpectrumAnalyzerAccuracy : public ::testing::TestWithParam<double>
{
};

TEST_P (SpectrumAnalyzerAccuracy, SineShowsAtItsBinAndLevelWithASkirtBelowTheFloor)
{
    struct Tone
    {
        float bin;         // frequency in bins of the default 8192-point transform
        float maxLossDb;   // window scalloping between bin centres
    };
    const Tone tones[] = { { 100.0f, 0.05f }, { 371.3f, 0.9f } };

    for (const auto& tone : tones)
    {
        SpectrumAnalyzerFixture f (GetParam());
        const auto hz = tone.bin * binHz (f.view);
        // Ticks of 1500 samples put most hops in the middle of a tick.
        f.feed (hz, 0.5f, 6 * f.view.getFftSize(), 1500);

        const auto& primary = f.view.getPrimarySpectrum();
        const auto peak = SpectrumAnalyzerFixture::peakBin (primary);
        EXPECT_EQ (peak, (int) std::lround (tone.bin)) << hz;
        EXPECT_NEAR (primary[(size_t) peak], -6.02f, tone.maxLossDb + 0.05f) << hz;
        EXPECT_GT (primary[(size_t) peak], -6.02f - tone.maxLossDb - 0.05f) << hz;

        const auto floor = f.view.getMinDb();
        for (int offset : { -8, -6, 6, 8 })
            EXPECT_LE (primary[(size_t) (peak + offset)], floor + 0.01f) << hz << " Hz, bin offset " << offset;

        // Identical channels leave nothing in the side component.
        EXPECT_LE (*std::max_element (f.view.getSecondarySpectrum().begin(), f.view.getSecondarySpectrum().end()),
                   floor + 0.01f);
        EXPECT_EQ (f.view.getPrimaryDisplay(), primary);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, SpectrumAnalyzerAccuracy, ::testing::Values (44100.0, 48000.0, 96000.0));
