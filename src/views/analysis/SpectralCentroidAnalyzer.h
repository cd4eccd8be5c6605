#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Spectral centroid of 2048 samples mapped to a hue (0 at 20 Hz to 0.83 at 20 kHz). Message thread. */
class SpectralCentroidAnalyzer
{
public:
    SpectralCentroidAnalyzer();

    /** Frame centred on samples[centre]; samples outside [0, count) count as silence. */
    float computeHue (const float* samples, int count, int centre, double sampleRate);

    static constexpr int frameSize = 2048;

private:
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (SpectralCentroidAnalyzer)
};
