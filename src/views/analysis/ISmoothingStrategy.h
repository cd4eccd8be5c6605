#pragma once

#include <vector>

/** Inclusive range of bins that one output bin is averaged over. */
struct SmoothingRange
{
    int first = 0;
    int last = 0;
};

/** Smoothing of a dB spectrum across frequency. Message thread, owned by a spectrum engine. */
class ISmoothingStrategy
{
public:
    virtual ~ISmoothingStrategy() = default;

    /** Fills one range per bin for the given size and rate. */
    virtual void prepare (int numBins, double sampleRate, int fftSize, std::vector<SmoothingRange>& ranges) = 0;

    /** Smooths values in place; may exchange the contents of values and scratch instead of copying. */
    virtual void apply (std::vector<float>& values, const std::vector<SmoothingRange>& ranges,
                        std::vector<float>& prefix, std::vector<float>& scratch) = 0;
};
