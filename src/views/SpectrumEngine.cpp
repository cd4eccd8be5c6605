/*
 * Turns a stereo ring of samples into two spectra in decibels. Each pass windows and mixes the
 * channels into two work buffers, transforms them, applies the slope gains, optionally splits
 * steady from changing content, converts to decibels with a decay and smooths the result. The FFT
 * order, sample rate and smoothing mode size the tables these steps share, so changing one of them
 * rebuilds what depends on it. The decay lives in the caller's output vectors, which must
 * therefore be passed again on each call.
 */
#include "SpectrumEngine.h"

#include "NoSmoothingStrategy.h"
#include "OctaveSmoothingStrategy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr float twoPi = 6.2831855f;
}

float SpectrumEngine::windowCoefficient (int i, int size) noexcept
{
    // Periodic form: the period is size, not size - 1.
    const auto a = (float) i * (twoPi / (float) size);
    // The four-term Blackman-Harris window: about 0.00006 at i = 0 and 1 at the middle, i = size /
    // 2.
    return 0.35875f - 0.48829f * std::cos (a) + 0.14128f * std::cos (2.0f * a) - 0.01168f * std::cos (3.0f * a);
}

SpectrumEngine::SpectrumEngine()
{
    // Order 13 means 8192 samples and 4097 bins. The call also creates a smoothing strategy, so
    // process can rely on having one.
    setOrder (13, -90.0f);
}

SpectrumEngine::~SpectrumEngine() = default;

void SpectrumEngine::setOrder (int newOrder, float newFloorDb)
{
    // Outside this range 1 << order is undefined or the buffers cannot be allocated.
    order = juce::jlimit (1, 20, newOrder);
    floorDb = newFloorDb;
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    fft = std::make_unique<juce::dsp::FFT> (order);

    window.resize ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = windowCoefficient (i, fftSize);

    // Twice the FFT size, because JUCE's frequency-only transform works in place and needs that
    // room.
    primaryWork.assign ((size_t) fftSize * 2, 0.0f);
    secondaryWork.assign ((size_t) fftSize * 2, 0.0f);
    smoothingRanges.resize ((size_t) numBins);
    smoothingScratch.resize ((size_t) numBins);
    prefixSums.resize ((size_t) numBins + 1);
    tonalAverage.assign ((size_t) numBins, 0.0f);

    // These two come last, since they use the new numBins and fftSize.
    updateTilt();
    setSmoothingMode (smoothingMode);
}

void SpectrumEngine::setSampleRate (double rate)
{
    // Bin frequencies depend on the rate, so both the smoothing ranges and the slope gains are
    // computed again.
    sampleRate = rate;
    if (smoothing != nullptr)
        smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
    updateTilt();
}

void SpectrumEngine::setSmoothingMode (int mode)
{
    smoothingMode = mode;

    switch (mode)
    {
        case 0: smoothing = std::make_unique<NoSmoothingStrategy>(); break;
        case 1: smoothing = std::make_unique<OctaveSmoothingStrategy> (1.122462f); break;
        case 2: smoothing = std::make_unique<OctaveSmoothingStrategy> (1.059463f); break;
        case 3: smoothing = std::make_unique<OctaveSmoothingStrategy> (1.029302f); break;
        default: break;
    }

    // An unknown mode keeps the strategy already in place; only when there is none yet does it
    // fall back to no smoothing.
    if (smoothing == nullptr)
        smoothing = std::make_unique<NoSmoothingStrategy>();

    smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
}

void SpectrumEngine::updateTilt()
{
    tiltGains.assign ((size_t) numBins, 1.0f);
    if (std::abs (slopeDbPerOctave) < 0.001f)
        return;

    // Bin 0 keeps a gain of 1 because the logarithm of 0 Hz is not finite.
    for (int i = 1; i < numBins; ++i)
    {
        const auto f = (float) i * (float) sampleRate / (float) fftSize;
        const auto g = std::log2 (f / 1000.0f) * slopeDbPerOctave;
        // The gain is 0 dB at 1000 Hz. With a slope of 3, 2000 Hz gets +3 dB, a factor of about
        // 1.41, and 500 Hz gets -3 dB, about 0.71. At -100 dB or less, or for NaN, the bin is
        // muted.
        tiltGains[(size_t) i] = g > -100.0f ? std::pow (10.0f, g * 0.05f) : 0.0f;
    }
}

void SpectrumEngine::fillWork (const std::vector<float>& left, const std::vector<float>& right, int start)
{
    const auto n = (size_t) fftSize;
    const auto ringLength = std::min (left.size(), right.size());
    auto* a = primaryWork.data();
    auto* b = secondaryWork.data();
    const auto* w = window.data();

    if (ringLength == 0)
    {
        std::fill (primaryWork.begin(), primaryWork.end(), 0.0f);
        std::fill (secondaryWork.begin(), secondaryWork.end(), 0.0f);
        return;
    }

    // The ring is read in its two contiguous runs, oldest sample first.
    auto idx = (size_t) ((start % (int) n + (int) n) % (int) n);
    // With n = 8192 and start = 8190 the samples are read at 8190, 8191, 0, 1 and so on; a start
    // of -1 begins at 8191. Positions beyond a shorter ring count as silence.
    for (size_t i = 0; i < n; ++i)
    {
        const auto L = idx < ringLength ? left[idx] : 0.0f;
        const auto R = idx < ringLength ? right[idx] : 0.0f;
        const auto mid = (L + R) * 0.5f;

        float p, s;
        // Mode 1 keeps left and right apart. Modes 2 and 3 put the mid signal in both buffers, and
        // in mode 2 process later replaces the secondary one. Other values give mid and side.
        switch (channelMode)
        {
            case 1: p = L; s = R; break;
            case 2:
            case 3: p = mid; s = mid; break;
            default: p = mid; s = (L - R) * 0.5f; break;
        }

        a[i] = p * w[i];
        b[i] = s * w[i];
        if (++idx == n)
            idx = 0;
    }

    // The transform wrote its previous result into these buffers, so the upper half is cleared
    // before the next one.
    std::fill (primaryWork.begin() + (std::ptrdiff_t) n, primaryWork.end(), 0.0f);
    std::fill (secondaryWork.begin() + (std::ptrdiff_t) n, secondaryWork.end(), 0.0f);
}

void SpectrumEngine::toDecibels (const float* spectrum, std::vector<float>& out) const noexcept
{
    const auto scale = magnitudeScale / (float) fftSize;
    const auto decayWeight = decay;

    for (int k = 0; k < numBins; ++k)
    {
        const auto v = scale * spectrum[k];
        // Non-finite input must not leave infinite or NaN levels behind in the decay state.
        const auto level = (v > 0.0f && v < std::numeric_limits<float>::infinity())
                               ? std::max (20.0f * std::log10 (v), floorDb)
                               : floorDb;
        auto& p = out[(size_t) k];
        // A rise of more than 0.5 dB is taken at once; smaller rises and falls are eased. With a
        // decay of 0.8, going from -40 to -60 dB gives -44 dB, while going from -40 to -30 dB
        // jumps straight to -30.
        p = (level - p > 0.5f || ! std::isfinite (p)) ? level : (1.0f - decayWeight) * level + decayWeight * p;
    }
}

void SpectrumEngine::process (const std::vector<float>& left, const std::vector<float>& right, int start,
                              std::vector<float>& primaryDb, std::vector<float>& secondaryDb)
{
    // A vector of the wrong size is refilled with the floor, which also discards its decay
    // history.
    if ((int) primaryDb.size() != numBins)
        primaryDb.assign ((size_t) numBins, floorDb);
    if ((int) secondaryDb.size() != numBins)
        secondaryDb.assign ((size_t) numBins, floorDb);

    fillWork (left, right, start);
    // The flag limits the transform to the non-negative frequencies, which are the numBins values
    // read below.
    fft->performFrequencyOnlyForwardTransform (primaryWork.data(), true);
    fft->performFrequencyOnlyForwardTransform (secondaryWork.data(), true);

    auto* primary = primaryWork.data();
    auto* secondary = secondaryWork.data();

    if (std::abs (slopeDbPerOctave) > 0.001f && numBins > 1)
    {
        for (int k = 1; k < numBins; ++k)
        {
            primary[k] *= tiltGains[(size_t) k];
            secondary[k] *= tiltGains[(size_t) k];
        }
    }

    if (channelMode == 2)
    {
        for (int k = 0; k < numBins; ++k)
        {
            // A non-finite frame would stay in the running average for good.
            const auto m = std::isfinite (primary[k]) ? primary[k] : 0.0f;
            auto& avg = tonalAverage[(size_t) k];
            // The average is updated before it is subtracted: a bin jumping from 0 to 1 gives an
            // average of 0.15 and a primary of 0.85. While the tone holds, the average approaches
            // 1 and the primary fades to 0.
            avg = avg * 0.85f + m * 0.15f;
            primary[k] = std::max (m - avg, 0.0f);
            secondary[k] = avg;
        }
    }

    toDecibels (primary, primaryDb);
    toDecibels (secondary, secondaryDb);

    smoothing->apply (primaryDb, smoothingRanges, prefixSums, smoothingScratch);
    smoothing->apply (secondaryDb, smoothingRanges, prefixSums, smoothingScratch);
}
