#pragma once

#include "support/SpectrumAnalyzerAccess.h"
#include "support/ViewFixture.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <algorithm>
#include <iterator>
#include <vector>

/** The spectrum analyser driven by the test (see ViewFixture). */
struct SpectrumAnalyzerFixture : ViewFixture<SpectrumAnalyzer>
{
    explicit SpectrumAnalyzerFixture (double rate = 48000.0, int width = 800, int height = 500)
        : ViewFixture (width, height, rate)
    {
    }

    /** Ends the warm-up with silence and lines the hop counter up at 0. */
    void finishWarmUp()
    {
        feedConstant (0.0f, view.getFftSize());
        const auto hopCounter = SpectrumAnalyzerAccess::hopCounter (view);
        if (hopCounter != 0)
            feedConstant (0.0f, view.getHopSize() - hopCounter);
    }

    static int peakBin (const std::vector<float>& spectrum)
    {
        return (int) std::distance (spectrum.begin(), std::max_element (spectrum.begin(), spectrum.end()));
    }
};
