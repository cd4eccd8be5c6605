#include "panels/StereoCorrelationAnalyzer.h"

#include <cmath>
#include <cstdint>

namespace
{
    float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    // 32-byte aligned storage inside a HeapBlock allocated a little larger.
    float* aligned32 (juce::HeapBlock<float>& block, size_t count)
    {
        block.calloc (count + 8);
        auto address = reinterpret_cast<std::uintptr_t> (block.get());
        return reinterpret_cast<float*> ((address + 31u) & ~std::uintptr_t (31));
    }
}

const std::array<float, StereoCorrelationAnalyzer::numBands> StereoCorrelationAnalyzer::octaveCentres {
    31.5f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f
};

StereoCorrelationAnalyzer::StereoCorrelationAnalyzer()
{
    windowData = aligned32 (window, (size_t) fftSize);
    leftData = aligned32 (leftSpectrum, (size_t) fftSize * 2);
    rightData = aligned32 (rightSpectrum, (size_t) fftSize * 2);

    juce::dsp::WindowingFunction<float>::fillWindowingTables (windowData, (size_t) fftSize,
                                                             juce::dsp::WindowingFunction<float>::hann, true);
    for (int i = 0; i < fftSize; ++i)
        windowEnergy += (double) windowData[i] * (double) windowData[i];
}

int StereoCorrelationAnalyzer::roundBin (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return (int) std::nearbyint (juce::jlimit (-1.0e9, 1.0e9, value));
}

StereoCorrelationAnalyzer::BinRange StereoCorrelationAnalyzer::bandBins (float centreHz, double sampleRate) noexcept
{
    const auto binWidth = juce::jmax (sampleRate, 1.0) / (double) fftSize;
    BinRange r;
    r.lo = juce::jmax (1, roundBin ((double) (centreHz * 0.70710677f) / binWidth));
    r.hi = juce::jmin (nyquistBin, roundBin ((double) (centreHz * 1.4142135f) / binWidth));
    return r;
}

float StereoCorrelationAnalyzer::bandTimeConstant (float centreHz) noexcept
{
    return juce::jlimit (0.05f, 0.3f, 6.0f / centreHz);
}

void StereoCorrelationAnalyzer::process (const float* leftRing, const float* rightRing, int ringLength, int writePos,
                                         int newSamples, double sampleRate) noexcept
{
    jassert (ringLength >= fftSize && writePos >= 0 && writePos < ringLength);
    if (leftRing == nullptr || rightRing == nullptr || ringLength < fftSize)
        return;

    // The newest fftSize samples, oldest first.
    const auto start = ((writePos + ringLength - fftSize) % ringLength + ringLength) % ringLength;
    const auto rate = std::isfinite (sampleRate) ? juce::jmax (sampleRate, 1.0) : 44100.0;
    const auto dt = juce::jmax (0.0, (double) newSamples / rate);

    computeCorrelation (leftRing, rightRing, ringLength, start);
    updateOctaveCorrelation (leftRing, rightRing, ringLength, start, dt, rate);
}

void StereoCorrelationAnalyzer::computeCorrelation (const float* left, const float* right, int ringLength, int start) noexcept
{
    // The sums do not depend on the order: the two contiguous stretches of the ring.
    const auto firstCount = juce::jmin (fftSize, ringLength - start);
    double sLL = 0.0, sRR = 0.0, sLR = 0.0;
    auto accumulate = [&] (int from, int count)
    {
        for (int i = from; i < from + count; ++i)
        {
            const auto l = (double) finiteOrZero (left[i]);
            const auto r = (double) finiteOrZero (right[i]);
            sLL += l * l;
            sRR += r * r;
            sLR += l * r;
        }
    };
    accumulate (start, firstCount);
    accumulate (0, fftSize - firstCount);

    const auto q = std::sqrt (sLL * sRR);
    auto r = 0.0;
    if (q >= 1.0e-10 && std::isfinite (q) && std::isfinite (sLR))
        r = juce::jlimit (-1.0, 1.0, sLR / q);

    correlation = broadbandSmoothing * correlation + (1.0f - broadbandSmoothing) * (float) r;
}

void StereoCorrelationAnalyzer::updateOctaveCorrelation (const float* left, const float* right, int ringLength, int start,
                                                         double dt, double sampleRate) noexcept
{
    for (int i = 0; i < fftSize; ++i)
    {
        const auto k = (start + i) % ringLength;
        leftData[i] = windowData[i] * finiteOrZero (left[k]);
        rightData[i] = windowData[i] * finiteOrZero (right[k]);
    }
    std::fill (leftData + fftSize, leftData + 2 * fftSize, 0.0f);
    std::fill (rightData + fftSize, rightData + 2 * fftSize, 0.0f);

    fft.performRealOnlyForwardTransform (leftData, true);
    fft.performRealOnlyForwardTransform (rightData, true);

    const auto norm = 2.0 / (windowEnergy * (double) fftSize);
    constexpr double threshold = (double) 1.0e-9f;

    for (int band = 0; band < numBands; ++band)
    {
        const auto fc = octaveCentres[(size_t) band];
        const auto bins = bandBins (fc, sampleRate);

        double pLL = 0.0, pRR = 0.0, x = 0.0;
        for (int j = bins.lo; j <= bins.hi; ++j)
        {
            const auto lr = (double) leftData[2 * j], li = (double) leftData[2 * j + 1];
            const auto rr = (double) rightData[2 * j], ri = (double) rightData[2 * j + 1];
            pLL += lr * lr + li * li;
            pRR += rr * rr + ri * ri;
            x += lr * rr + li * ri;
        }

        auto r = 0.0;
        if (pLL * norm > threshold && pRR * norm > threshold && std::isfinite (pLL) && std::isfinite (pRR) && std::isfinite (x))
            r = juce::jlimit (-1.0, 1.0, x / std::sqrt (pLL * pRR));

        const auto tau = (double) bandTimeConstant (fc);
        auto& v = octaveCorrelation[(size_t) band];
        v = (float) ((double) v + (r - (double) v) * (1.0 - std::exp (-dt / tau)));
    }
}
