#pragma once

#include "views/analysis/ISmoothingStrategy.h"

/** Mean of each bin over [f / factor, f * factor], O(1) per bin through prefix sums. */
class OctaveSmoothingStrategy final : public ISmoothingStrategy
{
public:
    /** factor 2^(1/6), 2^(1/12) or 2^(1/24) for 1/3, 1/6 and 1/12 octave. */
    explicit OctaveSmoothingStrategy (float factorToUse) noexcept : factor (factorToUse) {}

    void prepare (int numBins, double sampleRate, int fftSize, std::vector<SmoothingRange>& ranges) override;
    void apply (std::vector<float>& values, const std::vector<SmoothingRange>& ranges,
                std::vector<float>& prefix, std::vector<float>& scratch) override;

    float getFactor() const noexcept { return factor; }

private:
    float factor;
    std::vector<float> inverseCounts; // 1 / width of each prepared range
};
