#include "views/analysis/SpectrumEngine.h"

#include "core/ChannelMode.h"
#include "views/analysis/NoSmoothingStrategy.h"
#include "views/analysis/OctaveSmoothingStrategy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    constexpr float twoPi = 6.2831855f;

    // Natural logarithm of a positive normal float to about one ulp (the single-precision Cephes
    // polynomial). Unlike std::log it inlines, so a loop over a spectrum vectorises; callers
    // screen out zero, denormal and non-finite values.
    inline float logOfNormal (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto mantissa = bits & 0x007fffffu;
        // x = m * 2^exponent with m in [sqrt(1/2), sqrt(2)); chosen on the bits, so that the
        // choice is an integer select and the loop around this stays straight-line code.
        const auto belowRootTwo = mantissa < 0x003504f3u;
        const auto exponent = (int) (bits >> 23) - 127 + (belowRootTwo ? 0 : 1);
        const auto mBits = mantissa | (belowRootTwo ? 0x3f800000u : 0x3f000000u);
        float m;
        std::memcpy (&m, &mBits, sizeof m);
        m -= 1.0f;

        const auto z = m * m;
        auto y = (((((((( 7.0376836292e-2f * m - 1.1514610310e-1f) * m + 1.1676998740e-1f) * m
                       - 1.2420140846e-1f) * m + 1.4249322787e-1f) * m - 1.6668057665e-1f) * m
                     + 2.0000714765e-1f) * m - 2.4999993993e-1f) * m + 3.3333331174e-1f) * m * z;
        const auto e = (float) exponent;
        y += -2.12194440e-4f * e;
        y += -0.5f * z;
        return m + y + 0.693359375f * e;
    }

    // Windows one contiguous run of the rings into the two work buffers, routed by channel mode.
    void routeRun (int channelMode, const float* L, const float* R, const float* w, float* a, float* b, size_t count) noexcept
    {
        switch (channelModeFromInt (channelMode))
        {
            case ChannelMode::LeftRight:
                for (size_t i = 0; i < count; ++i)
                {
                    a[i] = L[i] * w[i];
                    b[i] = R[i] * w[i];
                }
                break;
            case ChannelMode::TonalTransient: // split from the sum after the transform
            case ChannelMode::MonoSum:
                for (size_t i = 0; i < count; ++i)
                    a[i] = b[i] = (L[i] + R[i]) * 0.5f * w[i];
                break;
            case ChannelMode::MidSide:
                for (size_t i = 0; i < count; ++i)
                {
                    a[i] = (L[i] + R[i]) * 0.5f * w[i];
                    b[i] = (L[i] - R[i]) * 0.5f * w[i];
                }
                break;
        }
    }

    // |X|^2 of bins 0..numBins-1 of an in-place real transform (interleaved re, im).
    void powerOf (const float* spectrum, float* power, int numBins) noexcept
    {
        for (int k = 0; k < numBins; ++k)
        {
            const auto re = spectrum[2 * k], im = spectrum[2 * k + 1];
            power[k] = re * re + im * im;
        }
    }
}

float SpectrumEngine::windowCoefficient (int i, int size) noexcept
{
    // Periodic form: the period is size, not size - 1.
    const auto a = (float) i * (twoPi / (float) size);
    return 0.35875f - 0.48829f * std::cos (a) + 0.14128f * std::cos (2.0f * a) - 0.01168f * std::cos (3.0f * a);
}

SpectrumEngine::SpectrumEngine()
{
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

    primaryWork.assign ((size_t) fftSize * 2, 0.0f);
    secondaryWork.assign ((size_t) fftSize * 2, 0.0f);
    primaryPower.assign ((size_t) numBins, 0.0f);
    secondaryPower.assign ((size_t) numBins, 0.0f);
    smoothingRanges.resize ((size_t) numBins);
    smoothingScratch.resize ((size_t) numBins);
    prefixSums.resize ((size_t) numBins + 1);
    tonalAverage.assign ((size_t) numBins, 0.0f);

    updateTilt();
    setSmoothingMode (smoothingMode);
}

void SpectrumEngine::setSampleRate (double rate)
{
    sampleRate = rate;
    if (smoothing != nullptr)
        smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
    updateTilt();
}

void SpectrumEngine::setSmoothingMode (int mode)
{
    smoothingMode = mode;

    // Half-widths of 2^(1/6), 2^(1/12) and 2^(1/24): bands of 1/3, 1/6 and 1/12 octave.
    switch (static_cast<SmoothingMode> (mode))
    {
        case SmoothingMode::None:          smoothing = std::make_unique<NoSmoothingStrategy>(); break;
        case SmoothingMode::ThirdOctave:   smoothing = std::make_unique<OctaveSmoothingStrategy> (1.122462f); break;
        case SmoothingMode::SixthOctave:   smoothing = std::make_unique<OctaveSmoothingStrategy> (1.059463f); break;
        case SmoothingMode::TwelfthOctave: smoothing = std::make_unique<OctaveSmoothingStrategy> (1.029302f); break;
        default: break;
    }

    if (smoothing == nullptr)
        smoothing = std::make_unique<NoSmoothingStrategy>();

    smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
}

void SpectrumEngine::updateTilt()
{
    tiltGains.assign ((size_t) numBins, 1.0f);
    if (std::abs (slopeDbPerOctave) < 0.001f)
        return;

    for (int i = 1; i < numBins; ++i)
    {
        const auto f = (float) i * (float) sampleRate / (float) fftSize;
        const auto g = std::log2 (f / 1000.0f) * slopeDbPerOctave;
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

    std::fill (primaryWork.begin() + (std::ptrdiff_t) n, primaryWork.end(), 0.0f);
    std::fill (secondaryWork.begin() + (std::ptrdiff_t) n, secondaryWork.end(), 0.0f);

    const auto first = (size_t) ((start % (int) n + (int) n) % (int) n);

    if (ringLength >= n)
    {
        // The ring in its two contiguous runs, oldest sample first.
        const auto tail = n - first;
        routeRun (channelMode, left.data() + first, right.data() + first, w, a, b, tail);
        routeRun (channelMode, left.data(), right.data(), w + tail, a + tail, b + tail, first);
        return;
    }

    // Rings shorter than a frame: what they lack counts as silence.
    for (size_t i = 0, idx = first; i < n; ++i, idx = (idx + 1 == n ? 0 : idx + 1))
    {
        const float L = idx < ringLength ? left[idx] : 0.0f;
        const float R = idx < ringLength ? right[idx] : 0.0f;
        routeRun (channelMode, &L, &R, w + i, a + i, b + i, 1);
    }
}

void SpectrumEngine::toDecibels (float* power, std::vector<float>& out) const noexcept
{
    // 20 log10 (scale |X|) = 10 log10 (scale^2 |X|^2): no square root, no hypot.
    const auto scale = magnitudeScale / (float) fftSize;
    const auto powerScale = scale * scale;
    constexpr auto decibelsPerNeper = 4.3429448f; // 10 / ln 10
    // Below this the level is the floor anyway; it also keeps denormals out of the logarithm.
    const auto lowest = std::max (std::pow (10.0f, floorDb * 0.1f), std::numeric_limits<float>::min());
    const auto belowLowest = lowest * 0.5f; // reads 3 dB under the floor, so it becomes the floor
    const auto highest = std::numeric_limits<float>::max();
    const auto floor = floorDb;

    // Two straight-line passes (levels in place, then the decay) so that both vectorise: every
    // value is computed and the choices are selects or blends, never branches.
    for (int k = 0; k < numBins; ++k)
    {
        const auto q = powerScale * power[k];
        // Non-finite input must not leave infinite or NaN levels behind in the decay state.
        const auto usable = (q >= lowest) & (q <= highest);
        power[k] = std::max (decibelsPerNeper * logOfNormal (usable ? q : belowLowest), floor);
    }

    const auto decayWeight = decay;
    auto* o = out.data();

    for (int k = 0; k < numBins; ++k)
    {
        const auto level = power[k];
        const auto p = o[k];
        const auto previous = std::abs (p) <= highest ? p : level;
        const auto smoothed = (1.0f - decayWeight) * level + decayWeight * previous;
        const auto jump = level - previous > 0.5f ? 1.0f : 0.0f;
        o[k] = smoothed + jump * (level - smoothed);
    }
}

void SpectrumEngine::process (const std::vector<float>& left, const std::vector<float>& right, int start,
                              std::vector<float>& primaryDb, std::vector<float>& secondaryDb)
{
    if ((int) primaryDb.size() != numBins)
        primaryDb.assign ((size_t) numBins, floorDb);
    if ((int) secondaryDb.size() != numBins)
        secondaryDb.assign ((size_t) numBins, floorDb);

    fillWork (left, right, start);
    fft->performRealOnlyForwardTransform (primaryWork.data(), true);
    fft->performRealOnlyForwardTransform (secondaryWork.data(), true);

    auto* primary = primaryPower.data();
    auto* secondary = secondaryPower.data();
    powerOf (primaryWork.data(), primary, numBins);
    powerOf (secondaryWork.data(), secondary, numBins);

    if (std::abs (slopeDbPerOctave) > 0.001f && numBins > 1)
    {
        // The gains are for magnitudes; these are powers.
        for (int k = 1; k < numBins; ++k)
        {
            const auto g = tiltGains[(size_t) k];
            primary[k] *= g * g;
            secondary[k] *= g * g;
        }
    }

    if (channelModeFromInt (channelMode) == ChannelMode::TonalTransient)
    {
        for (int k = 0; k < numBins; ++k)
        {
            // A non-finite frame would stay in the running average for good.
            const auto magnitude = std::sqrt (primary[k]);
            const auto m = std::isfinite (magnitude) ? magnitude : 0.0f;
            auto& avg = tonalAverage[(size_t) k];
            avg = avg * 0.85f + m * 0.15f;
            const auto transient = std::max (m - avg, 0.0f);
            primary[k] = transient * transient;
            secondary[k] = avg * avg;
        }
    }

    toDecibels (primary, primaryDb);
    toDecibels (secondary, secondaryDb);

    smoothing->apply (primaryDb, smoothingRanges, prefixSums, smoothingScratch);
    smoothing->apply (secondaryDb, smoothingRanges, prefixSums, smoothingScratch);
}
