/*
 * Turns the brightness of a short stretch of audio into a hue. Each call windows a frame around
 * the centre sample, takes its magnitude spectrum, and places the magnitude-weighted mean
 * frequency on a logarithmic scale. The work buffer is shared between calls, so they must not
 * overlap.
 */
#include "views/analysis/SpectralCentroidAnalyzer.h"

#include <cmath>

SpectralCentroidAnalyzer::SpectralCentroidAnalyzer()
    : fft (std::make_unique<juce::dsp::FFT> (11)),
      window ((size_t) frameSize, 0.0f),
      buffer ((size_t) frameSize * 2, 0.0f)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) frameSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
}

float SpectralCentroidAnalyzer::computeHue (const float* samples, int count, int centre, double sampleRate)
{
    for (int j = 0; j < frameSize; ++j)
    {
        // Widened to 64 bits so that a centre near the int limits cannot overflow.
        const auto idx = (juce::int64) centre - frameSize / 2 + j;
        const auto s = (samples != nullptr && idx >= 0 && idx < count) ? samples[idx] : 0.0f;
        buffer[(size_t) j] = s * window[(size_t) j];
    }
    std::fill (buffer.begin() + frameSize, buffer.end(), 0.0f);

    fft->performFrequencyOnlyForwardTransform (buffer.data(), false);

    double sum = 0.0, total = 0.0;
    // Starts at 1 to keep a DC offset from pulling the mean down. Equal magnitudes at 1000 and
    // 3000 Hz give 2000 Hz.
    for (int k = 1; k <= frameSize / 2; ++k)
    {
        const auto f = (double) k * sampleRate / frameSize;
        sum += f * buffer[(size_t) k];
        total += buffer[(size_t) k];
    }

    constexpr double lowest = 20.0, highest = 20000.0;
    auto centroid = lowest;
    // A non-finite frame or rate has no centroid: treat it like silence.
    if (total >= 1.0e-10 && std::isfinite (sum / total) && sum / total >= lowest)
        centroid = std::min (sum / total, highest);

    // Equal ratios give equal hue steps: 632 Hz, halfway between the limits in octaves, gives
    // 0.415.
    return (float) ((std::log2 (centroid) - std::log2 (lowest)) / (std::log2 (highest) - std::log2 (lowest)) * 0.83);
}
