/*
 * Turns stereo sample pairs into two pictures, both based on mid (half the sum) and side (half the
 * difference). For the polar one, polarTargets sorts the energy of the pairs into direction bins
 * through polarBinOf, and smoothPolarBins eases the shown bins toward that result. For the other,
 * drawLissajous fades the caller's image, draws dots where lissajousPixel puts them and reports
 * whether a pixel changed. No state is kept here: image, rings and bins belong to the caller.
 */
#include "panels/Goniometer.h"

#include <array>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define ZANDREL_GONIOMETER_SSE2 1
#else
 #define ZANDREL_GONIOMETER_SSE2 0
#endif

namespace Goniometer
{
GoniometerMode modeFromInt (int stored) noexcept
{
    return stored == (int) GoniometerMode::Polar ? GoniometerMode::Polar : GoniometerMode::Lissajous;
}

int polarBinOf (float left, float right) noexcept
{
    auto m = ((double) left + (double) right) / 2.0;
    auto s = ((double) left - (double) right) / 2.0;
    const auto e = m * m + s * s;
    if (! (e > 0.0) || ! std::isfinite (e))
        return -1;

    // A negative mid is turned round, so that a pair and its negative share a bin: (-1, -1) counts
    // as (1, 1).
    if (m < 0.0)
    {
        m = -m;
        s = -s;
    }

    const auto a = std::atan2 (s, m);
    const auto bin = (int) std::nearbyint ((a + juce::MathConstants<double>::halfPi) / juce::MathConstants<double>::pi * 120.0);
    return juce::jlimit (0, numPolarBins - 1, bin);
}

PolarBins polarTargets (const float* leftRing, const float* rightRing, int ringLength, int start, int count) noexcept
{
    PolarBins bins {};
    for (int i = 0; i < count; ++i)
    {
        // The ring wraps here; start must not be negative and ringLength must be above zero.
        const auto k = (start + i) % ringLength;
        const auto l = leftRing[k];
        const auto r = rightRing[k];
        if (const auto bin = polarBinOf (l, r); bin >= 0)
        {
            const auto m = ((double) l + (double) r) / 2.0;
            const auto s = ((double) l - (double) r) / 2.0;
            bins[(size_t) bin] += (float) (m * m + s * s);
        }
    }

    float largest = 0.0f;
    for (auto b : bins)
        largest = juce::jmax (largest, b);

    // Energies of 4 and 1 become 1 and 0.5. Silence, or a sum that overflowed to infinity, gives
    // all zeros.
    if (largest > 0.0f && std::isfinite (largest))
        for (auto& b : bins)
            b = std::sqrt (b / largest);
    else
        bins.fill (0.0f);

    return bins;
}

void smoothPolarBins (PolarBins& bins, const PolarBins& targets, double dt) noexcept
{
    // The step follows the time passed, so the speed does not depend on the frame rate: a dt of
    // 0.12 s moves a bin 63 percent of the way, 0 or less not at all.
    const auto k = (float) (1.0 - std::exp (-juce::jmax (0.0, dt) / (double) polarTimeConstant));
    for (size_t i = 0; i < bins.size(); ++i)
        bins[i] += (targets[i] - bins[i]) * k;
}

std::optional<juce::Point<int>> lissajousPixel (float left, float right, int w, int h) noexcept
{
    // One scale for both axes, taken from the width. At 200 x 200 it is 88: (1, 1) lands at (100,
    // 12) and left alone, (1, 0), at (144, 56).
    const auto k = 0.88 * (double) w / 2.0;
    const auto x = ((double) left - (double) right) / 2.0 * k + (double) w / 2.0;
    const auto y = (double) h / 2.0 - ((double) left + (double) right) / 2.0 * k;

    // Far-off or bad samples never reach an integer conversion.
    if (! std::isfinite (x) || ! std::isfinite (y) || x < -2.0 || y < -2.0 || x > (double) w + 2.0 || y > (double) h + 2.0)
        return std::nullopt;

    return juce::Point<int> ((int) std::nearbyint (x), (int) std::nearbyint (y));
}

// Needs an image with four bytes per pixel, since rows are walked as w * 4 bytes. It finds the
// dots, sets the pixels they touch aside, fades the rows, puts the touched pixels back faded and
// then draws.
bool drawLissajous (juce::Image& trace, juce::Colour background, juce::Colour dotColour,
                    const float* leftRing, const float* rightRing, int ringLength, int start) noexcept
{
    if (! trace.isValid())
        return false;

    const auto w = trace.getWidth();
    const auto h = trace.getHeight();
    juce::Image::BitmapData data (trace, juce::Image::BitmapData::readWrite);

    static constexpr int numDots = samplesPerUpdate / dotStride;
    static constexpr float kernel[3][3] = { { 0.15f, 0.45f, 0.15f }, { 0.45f, 1.0f, 0.45f }, { 0.15f, 0.45f, 0.15f } };

    // The fade is the pixel blend of the premultiplied background at alpha 38: each component
    // becomes the background's + component x 218 / 256, at most 38 + 217, so the blend's clamp
    // never acts and every byte takes the same multiply, 16 at a time.
    const auto fadeColour = background.withAlpha ((juce::uint8) 38).getPixelARGB();
    const auto keep = (unsigned) (0x100 - fadeColour.getAlpha());
    alignas (16) juce::uint8 pattern[16];
    for (int k = 0; k < 16; ++k)
        pattern[k] = reinterpret_cast<const juce::uint8*> (&fadeColour)[k & 3];
    const auto fadeByte = [keep] (juce::uint8 add, juce::uint8 c) noexcept
    {
        return (juce::uint8) ((unsigned) add + ((unsigned) c * keep >> 8));
    };
    const auto fadePixel = [&] (juce::uint32 p) noexcept
    {
        auto* bytes = reinterpret_cast<juce::uint8*> (&p);
        for (int k = 0; k < 4; ++k)
            bytes[k] = fadeByte (pattern[k], bytes[k]);
        return p;
    };

    std::array<juce::Point<int>, numDots> dots;
    int numDotsOnImage = 0;
    for (int i = 0; i < samplesPerUpdate; i += dotStride)
    {
        const auto k = (start + i) % ringLength;
        if (const auto centre = lissajousPixel (leftRing[k], rightRing[k], w, h))
            dots[(size_t) numDotsOnImage++] = *centre;
    }

    const auto pixelAt = [&data] (juce::Point<int> p) -> juce::uint32&
    {
        return *reinterpret_cast<juce::uint32*> (data.getPixelPointer (p.x, p.y));
    };
    // Visits the pixels in the same order on each call, which lets the passes below match the
    // entries of before by a running count. Where dots overlap, a pixel is visited more than once.
    const auto forEachDotPixel = [&] (auto&& f)
    {
        for (int i = 0; i < numDotsOnImage; ++i)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const juce::Point<int> p (dots[(size_t) i].x + dx, dots[(size_t) i].y + dy);
                    if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h)
                        f (p, kernel[dy + 1][dx + 1]);
                }
    };

    // Whether the trace changed is decided against the picture before the call, so that dots
    // which put back what the fade took count as no change. The pixels the dots touch keep their
    // old values aside and hold a value the fade leaves alone while it runs.
    juce::uint32 rest = 0;
    // Each byte climbs from 0 until the fade no longer changes it. It rises by at least one a step
    // and cannot pass 255, so 512 steps are enough.
    for (int i = 0; i < 512 && fadePixel (rest) != rest; ++i)
        rest = fadePixel (rest);

    std::array<juce::uint32, numDots * 9> before;
    int numTouched = 0;
    forEachDotPixel ([&] (juce::Point<int> p, float) { before[(size_t) numTouched++] = pixelAt (p); });
    // A pass of its own: joined with the one above, a pixel shared by two dots would have rest
    // saved as its old value.
    forEachDotPixel ([&] (juce::Point<int> p, float) { pixelAt (p) = rest; });

    juce::uint8 changed = 0;
   #if ZANDREL_GONIOMETER_SSE2
    const auto zero = _mm_setzero_si128();
    const auto factor = _mm_set1_epi16 ((short) keep);
    const auto adds = _mm_load_si128 (reinterpret_cast<const __m128i*> (pattern));
    auto changedBytes = zero;
   #endif
    for (int y = 0; y < h; ++y)
    {
        auto* bytes = data.getLinePointer (y);
        const auto n = w * 4;
        int i = 0;
       #if ZANDREL_GONIOMETER_SSE2
        for (; i + 16 <= n; i += 16)
        {
            // (c << 8) x keep >> 16 is c x keep >> 8.
            auto* at = reinterpret_cast<__m128i*> (bytes + i);
            const auto v = _mm_loadu_si128 (at);
            const auto lo = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, v), factor);
            const auto hi = _mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, v), factor);
            const auto faded = _mm_add_epi8 (_mm_packus_epi16 (lo, hi), adds);
            changedBytes = _mm_or_si128 (changedBytes, _mm_xor_si128 (faded, v));
            _mm_storeu_si128 (at, faded);
        }
       #endif
        // Takes the bytes the 16-byte loop leaves: a row of 10 pixels has 40, of which 32 go above
        // and 8 here. Without SSE2 it does the whole row.
        for (; i < n; ++i)
        {
            const auto faded = fadeByte (pattern[i & 15], bytes[i]);
            changed |= (juce::uint8) (faded ^ bytes[i]);
            bytes[i] = faded;
        }
    }

   #if ZANDREL_GONIOMETER_SSE2
    changed |= (juce::uint8) (_mm_movemask_epi8 (_mm_cmpeq_epi8 (changedBytes, zero)) != 0xffff ? 1 : 0);
   #endif

    numTouched = 0;
    // Works from the saved value, so a shared pixel fades once and not once per dot.
    forEachDotPixel ([&] (juce::Point<int> p, float) { pixelAt (p) = fadePixel (before[(size_t) numTouched++]); });

    // For opaque pixels and an opaque dot colour, the interpolation is the pixel tween by the
    // weight in 255ths, with the full weight giving the dot colour.
    const auto dot = dotColour.getPixelARGB();
    forEachDotPixel ([&] (juce::Point<int> p, float weight)
    {
        auto& pixel = *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (p.x, p.y));
        if (pixel.getAlpha() == 255 && dotColour.isOpaque())
        {
            if (weight >= 1.0f)
                pixel.set (dot);
            else
                pixel.tween (dot, (juce::uint32) juce::roundToInt (weight * 255.0f));
        }
        else
        {
            data.setPixelColour (p.x, p.y, data.getPixelColour (p.x, p.y).interpolatedWith (dotColour, weight));
        }
    });

    // The touched pixels held a value the fade keeps, so changed speaks for the other pixels alone
    // and already settles the answer.
    if (changed != 0)
        return true;

    numTouched = 0;
    bool dotsChanged = false;
    forEachDotPixel ([&] (juce::Point<int> p, float) { dotsChanged = dotsChanged || pixelAt (p) != before[(size_t) numTouched++]; });
    return dotsChanged;
}
}
