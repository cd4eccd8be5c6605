#include "panels/Goniometer.h"

#include <algorithm>
#include <array>
#include <cmath>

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

    if (largest > 0.0f && std::isfinite (largest))
        for (auto& b : bins)
            b = std::sqrt (b / largest);
    else
        bins.fill (0.0f);

    return bins;
}

void smoothPolarBins (PolarBins& bins, const PolarBins& targets, double dt) noexcept
{
    const auto k = (float) (1.0 - std::exp (-juce::jmax (0.0, dt) / (double) polarTimeConstant));
    for (size_t i = 0; i < bins.size(); ++i)
        bins[i] += (targets[i] - bins[i]) * k;
}

std::optional<juce::Point<int>> lissajousPixel (float left, float right, int w, int h) noexcept
{
    const auto k = 0.88 * (double) w / 2.0;
    const auto x = ((double) left - (double) right) / 2.0 * k + (double) w / 2.0;
    const auto y = (double) h / 2.0 - ((double) left + (double) right) / 2.0 * k;

    // Far-off or bad samples never reach an integer conversion.
    if (! std::isfinite (x) || ! std::isfinite (y) || x < -2.0 || y < -2.0 || x > (double) w + 2.0 || y > (double) h + 2.0)
        return std::nullopt;

    return juce::Point<int> ((int) std::nearbyint (x), (int) std::nearbyint (y));
}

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

    std::array<juce::Point<int>, numDots> dots;
    int numDotsOnImage = 0;
    for (int i = 0; i < samplesPerUpdate; i += dotStride)
    {
        const auto k = (start + i) % ringLength;
        if (const auto centre = lissajousPixel (leftRing[k], rightRing[k], w, h))
            dots[(size_t) numDotsOnImage++] = *centre;
    }

    // The pixels the dots touch, with their values before the call: a dot that puts back what the
    // fade took leaves the trace as it was.
    std::array<int, numDots * 9> touched;
    int numTouched = 0;
    for (int i = 0; i < numDotsOnImage; ++i)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto px = dots[(size_t) i].x + dx, py = dots[(size_t) i].y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    touched[(size_t) numTouched++] = py * w + px;
            }
    std::sort (touched.begin(), touched.begin() + numTouched);
    numTouched = (int) (std::unique (touched.begin(), touched.begin() + numTouched) - touched.begin());

    const auto pixelAt = [&data, w] (int index) -> juce::uint32&
    {
        return *reinterpret_cast<juce::uint32*> (data.getLinePointer (index / w) + (size_t) (index % w) * sizeof (juce::uint32));
    };
    std::array<juce::uint32, numDots * 9> before;
    for (int i = 0; i < numTouched; ++i)
        before[(size_t) i] = pixelAt (touched[(size_t) i]);

    // The fade is the pixel blend of the premultiplied background at alpha 38, written out on
    // whole words so that the compiler can run it on several pixels at a time.
    const auto fadeColour = background.withAlpha ((juce::uint8) 38).getPixelARGB();
    const auto fadeEven = fadeColour.getEvenBytes();
    const auto fadeOdd = fadeColour.getOddBytes();
    const auto keep = (juce::uint32) (0x100 - fadeColour.getAlpha());
    const auto fade = [=] (juce::uint32 p) noexcept
    {
        const auto clamp = [] (juce::uint32 x) { return (x | (0x01000100 - ((x >> 8) & 0x00ff00ff))) & 0x00ff00ff; };
        const auto even = fadeEven + (((p & 0x00ff00ff) * keep >> 8) & 0x00ff00ff);
        const auto odd = fadeOdd + ((((p >> 8) & 0x00ff00ff) * keep >> 8) & 0x00ff00ff);
        return clamp (even) | (clamp (odd) << 8);
    };

    int faded = 0;
    for (int y = 0; y < h; ++y)
    {
        auto* line = reinterpret_cast<juce::uint32*> (data.getLinePointer (y));
        for (int x = 0; x < w; ++x)
        {
            const auto p = fade (line[x]);
            faded += p != line[x] ? 1 : 0;
            line[x] = p;
        }
    }

    for (int i = 0; i < numDotsOnImage; ++i)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto px = dots[(size_t) i].x + dx, py = dots[(size_t) i].y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    data.setPixelColour (px, py, data.getPixelColour (px, py).interpolatedWith (dotColour, kernel[dy + 1][dx + 1]));
            }

    for (int i = 0; i < numTouched; ++i)
    {
        if (pixelAt (touched[(size_t) i]) != before[(size_t) i])
            return true;
        faded -= fade (before[(size_t) i]) != before[(size_t) i] ? 1 : 0;
    }
    return faded > 0;
}
}
