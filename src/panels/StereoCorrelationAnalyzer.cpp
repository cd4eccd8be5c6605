/*
 * Measures how alike two channels are, as a normalised cross product of their samples and, per
 * octave band, of their spectra. process unwraps the newest stretch of both rings into work
 * buffers; windowAndSum windows these in place and returns sums of the unwindowed products for
 * updateBroadband. updateOctaveCorrelation transforms the same buffers in place, so it has to run
 * after windowAndSum. Only the smoothed results carry over from one call to the next.
 */
#include "panels/StereoCorrelationAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    // 32-byte aligned storage inside a HeapBlock allocated a little larger.
    float* aligned32 (juce::HeapBlock<float>& block, size_t count)
    {
        // Eight extra floats are 32 bytes, and rounding up skips at most 31, so count values still
        // fit. The block keeps ownership: the returned pointer is valid only while the block is
        // neither freed nor reallocated.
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
    // Summed from the finished table, so the energy includes the scaling that the normalised
    // window received.
    for (int i = 0; i < fftSize; ++i)
        windowEnergy += (double) windowData[i] * (double) windowData[i];
}

int StereoCorrelationAnalyzer::roundBin (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    // The limit keeps the value within int, where the conversion is defined.
    return (int) std::nearbyint (juce::jlimit (-1.0e9, 1.0e9, value));
}

StereoCorrelationAnalyzer::BinRange StereoCorrelationAnalyzer::bandBins (float centreHz, double sampleRate) noexcept
{
    const auto binWidth = juce::jmax (sampleRate, 1.0) / (double) fftSize;
    BinRange r;
    // At 48 kHz a bin is 5.859 Hz wide, so the 1 kHz band runs from bin 121 to bin 241. Bin 0, the
    // constant part, is left out. At 22.05 kHz the 16 kHz band would start at bin 4203, above the
    // Nyquist bin 4096, and comes out empty.
    r.lo = juce::jmax (1, roundBin ((double) (centreHz * 0.70710677f) / binWidth));
    r.hi = juce::jmin (nyquistBin, roundBin ((double) (centreHz * 1.4142135f) / binWidth));
    return r;
}

float StereoCorrelationAnalyzer::bandTimeConstant (float centreHz) noexcept
{
    // 31.5 Hz gives 0.19 s; from 120 Hz upwards the lower limit of 0.05 s applies.
    return juce::jlimit (0.05f, 0.3f, 6.0f / centreHz);
}

void StereoCorrelationAnalyzer::process (const float* leftRing, const float* rightRing, int ringLength, int writePos,
                                         int newSamples, double sampleRate) noexcept
{
    jassert (ringLength >= fftSize && writePos >= 0 && writePos < ringLength);
    // On unusable input the previous results stay as they are.
    if (leftRing == nullptr || rightRing == nullptr || ringLength < fftSize)
        return;

    // The newest fftSize samples, oldest first.
    const auto start = ((writePos + ringLength - fftSize) % ringLength + ringLength) % ringLength;
    // The lower limit of 1 keeps the divisions by the rate finite. A negative sample count becomes
    // a dt of 0, which leaves the octave values unmoved.
    const auto rate = std::isfinite (sampleRate) ? juce::jmax (sampleRate, 1.0) : 44100.0;
    const auto dt = juce::jmax (0.0, (double) newSamples / rate);

    const auto sums = windowAndSum (leftRing, rightRing, ringLength, start);
    updateBroadband (sums);
    updateOctaveCorrelation (dt, rate);
}

StereoCorrelationAnalyzer::Sums StereoCorrelationAnalyzer::windowAndSum (const float* left, const float* right,
                                                                        int ringLength, int start) noexcept
{
    // Oldest sample first: the stretch from start to the ring's end, then the wrapped rest, copied
    // into the work buffers and windowed there. Four partial sums per quantity, sample i going to
    // sum i % 4, keep the double additions from running in one chain; each runs in sample order.
    const auto firstCount = juce::jmin (fftSize, ringLength - start);
    // With a ring of 10000 and start 5000, the first copy takes 5000 samples and the second the
    // remaining 3192 from the ring's beginning.
    std::copy (left + start, left + start + firstCount, leftData);
    std::copy (left, left + (fftSize - firstCount), leftData + firstCount);
    std::copy (right + start, right + start + firstCount, rightData);
    std::copy (right, right + (fftSize - firstCount), rightData + firstCount);

    constexpr int lanes = 4;
    static_assert (fftSize % lanes == 0);
    double ll[lanes] {}, rr[lanes] {}, lr[lanes] {};

    for (int i = 0; i < fftSize; i += lanes)
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
            const auto l = finiteOrZero (leftData[i + lane]);
            const auto r = finiteOrZero (rightData[i + lane]);
            // The window goes into the buffers for the transform alone; the sums below use the
            // plain samples. Both use the cleaned values, so a NaN reaches neither.
            leftData[i + lane] = windowData[i + lane] * l;
            rightData[i + lane] = windowData[i + lane] * r;
            ll[lane] += (double) l * (double) l;
            rr[lane] += (double) r * (double) r;
            lr[lane] += (double) l * (double) r;
        }
    }

    Sums sums;
    for (int lane = 0; lane < lanes; ++lane)
    {
        sums.ll += ll[lane];
        sums.rr += rr[lane];
        sums.lr += lr[lane];
    }
    return sums;
}

void StereoCorrelationAnalyzer::updateBroadband (const Sums& sums) noexcept
{
    const auto q = std::sqrt (sums.ll * sums.rr);
    // Silence in either channel makes q too small to divide by and counts as 0, so the reading
    // decays toward zero. For right = -left with ll = rr = 4, lr is -4 and r is -1.
    auto r = 0.0;
    if (q >= 1.0e-10 && std::isfinite (q) && std::isfinite (sums.lr))
        r = juce::jlimit (-1.0, 1.0, sums.lr / q);

    // Smoothed per call, whatever time has passed: a steady r of 1 moves the reading from 0 to
    // 0.15, then to 0.2775.
    correlation = broadbandSmoothing * correlation + (1.0f - broadbandSmoothing) * (float) r;
}

void StereoCorrelationAnalyzer::updateOctaveCorrelation (double dt, double sampleRate) noexcept
{
    // The real-only transform works in place on twice fftSize floats, and the upper half still
    // holds the previous call's spectrum.
    std::fill (leftData + fftSize, leftData + 2 * fftSize, 0.0f);
    std::fill (rightData + fftSize, rightData + 2 * fftSize, 0.0f);

    fft.performRealOnlyForwardTransform (leftData, true);
    fft.performRealOnlyForwardTransform (rightData, true);

    // Scales the powers for the silence threshold only; it would cancel out of the ratio below.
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
            // The real part of left times conjugate right: equal phases add, opposite phases
            // subtract and a quarter turn adds nothing.
            x += lr * rr + li * ri;
        }

        auto r = 0.0;
        // An empty band has zero power, fails the threshold and decays toward 0 like a silent one.
        if (pLL * norm > threshold && pRR * norm > threshold && std::isfinite (pLL) && std::isfinite (pRR) && std::isfinite (x))
            r = juce::jlimit (-1.0, 1.0, x / std::sqrt (pLL * pRR));

        const auto tau = (double) bandTimeConstant (fc);
        auto& v = octaveCorrelation[(size_t) band];
        // The step depends on elapsed time, not on the number of calls: a dt equal to tau covers
        // about 63 percent of the distance to r.
        v = (float) ((double) v + (r - (double) v) * (1.0 - std::exp (-dt / tau)));
    }
}
