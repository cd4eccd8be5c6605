/*
 * Sharpens a spectrum by moving each bin to the frequency its phase behaviour points to. prepare
 * builds the window, its derivative and the buffers, and must run before the other calls yield
 * anything. process unrolls the rings into a mono frame, has analyseFrame transform it with both
 * windows, then keeps the strongest magnitude per display column and converts it to dB. The member
 * buffers are reused from frame to frame, so calls must not overlap.
 */
#include "views/analysis/ReassignmentEngine.h"

#include "views/analysis/SpectrumEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
}

void ReassignmentEngine::prepare (int newOrder, double rate, float newFloorDb)
{
    order = juce::jlimit (1, 20, newOrder);
    sampleRate = rate;
    floorDb = newFloorDb;
    // Uses the clamped order, so the shift stays defined and the buffers stay at 2^20 samples or
    // fewer.
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    fft = std::make_unique<juce::dsp::FFT> (order);

    const auto n = (size_t) fftSize;
    window.resize (n);
    derivativeWindow.resize (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto a = (float) i * (twoPi / (float) fftSize);
        // The sine factors below are the cosine factors of windowCoefficient times 1, 2 and 3, so
        // the two formulas must change together. Neither depends on the sample rate, which is why
        // the owner can change the rate without preparing again.
        window[i] = SpectrumEngine::windowCoefficient ((int) i, fftSize);
        // d/di of the window, per sample
        derivativeWindow[i] = (0.48829f * std::sin (a) - 0.28256f * std::sin (2.0f * a) + 0.03504f * std::sin (3.0f * a))
                              * (twoPi / (float) fftSize);
    }

    spectrum.assign (n, {});
    derivativeSpectrum.assign (n, {});
    monoFrame.assign (n, 0.0f);
    reassignedHz.assign ((size_t) numBins, 0.0f);
    magnitude.assign ((size_t) numBins, 0.0f);
}

void ReassignmentEngine::analyseFrame (const float* frame, std::vector<float>& hz, std::vector<float>& mag)
{
    hz.resize ((size_t) numBins);
    mag.resize ((size_t) numBins);
    if (fft == nullptr || frame == nullptr)
        return;

    // Both frames are real: each is transformed in place by the real-input transform, which
    // costs half a complex one and leaves bins 0..fftSize/2 as complex values.
    auto* frameIn = reinterpret_cast<float*> (spectrum.data());
    auto* derivativeIn = reinterpret_cast<float*> (derivativeSpectrum.data());
    for (size_t i = 0; i < (size_t) fftSize; ++i)
    {
        frameIn[i] = frame[i] * window[i];
        derivativeIn[i] = frame[i] * derivativeWindow[i];
    }

    fft->performRealOnlyForwardTransform (frameIn, true);
    fft->performRealOnlyForwardTransform (derivativeIn, true);

    const auto binHz = (float) sampleRate / (float) fftSize;
    const auto toHz = (float) sampleRate / twoPi;

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const auto x = spectrum[k];
        const auto d = derivativeSpectrum[k];
        const auto p = x.real() * x.real() + x.imag() * x.imag();
        auto f = (float) k * binHz;

        // The correction is the imaginary part of d / x, in radians per sample, which toHz
        // converts: 0.01 at 48 kHz moves the bin by about 76 Hz. Bins with next to no power keep
        // their centre frequency, as the division would be meaningless there.
        if (p > 1.0e-20f)
            f -= (x.real() * d.imag() - d.real() * x.imag()) / p * toHz;

        mag[k] = std::sqrt (p);
        hz[k] = f;
    }
}

void ReassignmentEngine::process (const std::vector<float>& left, const std::vector<float>& right, int start,
                                  int channelMode, int numColumns, const FrequencyAxis& axis, std::vector<float>& columnsDb)
{
    // Filled before the early returns, so the caller gets numColumns floor levels even without
    // input.
    columnsDb.assign ((size_t) std::max (0, numColumns), floorDb);
    if (numColumns <= 0 || fftSize <= 0)
        return;

    const auto n = (size_t) fftSize;
    const auto ringLength = std::min (left.size(), right.size());
    if (ringLength == 0)
        return;

    // Brings negative starts into range: -1 becomes fftSize - 1.
    auto idx = (size_t) ((start % fftSize + fftSize) % fftSize);
    for (size_t i = 0; i < n; ++i)
    {
        const auto L = idx < ringLength ? left[idx] : 0.0f;
        const auto R = idx < ringLength ? right[idx] : 0.0f;
        monoFrame[i] = channelMode == 1 ? L : (L + R) * 0.5f;
        if (++idx == n)
            idx = 0;
    }

    analyseFrame (monoFrame.data(), reassignedHz, magnitude);

    const auto threshold = floorDb + 12.0f > -100.0f ? std::pow (10.0f, (floorDb + 12.0f) * 0.05f) : 0.0f;
    // Undoes the dB scaling used at the end, so bins are compared as raw magnitudes without a
    // logarithm each. The limit lies 12 dB above the floor: a floor of -90 dB drops what is below
    // -78 dB.
    const auto minimumMagnitude = (float) fftSize * threshold / SpectrumEngine::magnitudeScale;
    columnPeaks.assign ((size_t) numColumns, 0.0f);

    for (size_t k = 1; k < (size_t) numBins; ++k)
    {
        const auto m = magnitude[k];
        const auto f = reassignedHz[k];

        // NaN and infinite frames light nothing rather than a stray column.
        if (! (m >= minimumMagnitude) || ! std::isfinite (m))
            continue;
        if (! (f >= axis.minFrequency && f <= axis.maxFrequency))
            continue;

        const auto column = (int) std::lround (axis.frequencyToPosition (f, (float) numColumns));
        // maxFrequency itself maps to numColumns, one past the last column, so this test guards
        // the write.
        if (column >= 0 && column < numColumns)
            columnPeaks[(size_t) column] = std::max (columnPeaks[(size_t) column], m);
    }

    const auto scale = SpectrumEngine::magnitudeScale / (float) fftSize;
    for (size_t c = 0; c < (size_t) numColumns; ++c)
        if (columnPeaks[c] > 0.0f)
            columnsDb[c] = std::max (20.0f * std::log10 (columnPeaks[c] * scale), floorDb);
}
