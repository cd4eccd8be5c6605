#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/**
    Left/right correlation of the latest 8192 samples of two history rings: once broadband and
    once per octave band (31.5 Hz .. 16 kHz), each smoothed and within [-1, 1]. Message thread;
    the buffers and the transform are made once in the constructor. Samples that are not finite
    count as silence, so a single bad sample never sticks a meter.
*/
class StereoCorrelationAnalyzer
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBands = 10;
    static constexpr int nyquistBin = fftSize / 2;
    static constexpr float broadbandSmoothing = 0.85f;

    static const std::array<float, numBands> octaveCentres;

    struct BinRange
    {
        int lo = 1, hi = 0; // both included; hi < lo is an empty band
    };

    StereoCorrelationAnalyzer();

    /** Rounds to the nearest integer, ties to even. */
    static int roundBin (double value) noexcept;
    /** The band's bins at a sample rate: its edges at centre / sqrt 2 and centre x sqrt 2. */
    static BinRange bandBins (float centreHz, double sampleRate) noexcept;
    /** Smoothing time constant of a band in seconds: 6 / centre within [0.05, 0.3]. */
    static float bandTimeConstant (float centreHz) noexcept;

    /** Analyses the newest fftSize samples of the rings (ringLength >= fftSize; writePos is the
        oldest sample) after newSamples arrived at sampleRate. */
    void process (const float* leftRing, const float* rightRing, int ringLength, int writePos,
                  int newSamples, double sampleRate) noexcept;

    float getCorrelation() const noexcept { return correlation; }
    const std::array<float, numBands>& getOctaveCorrelation() const noexcept { return octaveCorrelation; }
    double getWindowEnergy() const noexcept { return windowEnergy; }

private:
    struct Sums
    {
        double ll = 0.0, rr = 0.0, lr = 0.0;
    };

    /** Fills the work buffers with the windowed samples and returns the broadband sums. */
    Sums windowAndSum (const float* left, const float* right, int ringLength, int start) noexcept;
    void updateBroadband (const Sums& sums) noexcept;
    void updateOctaveCorrelation (double dt, double sampleRate) noexcept;

    juce::dsp::FFT fft { fftOrder };
    juce::HeapBlock<float> window, leftSpectrum, rightSpectrum; // storage
    float* windowData = nullptr;   // fftSize values, 32-byte aligned
    float* leftData = nullptr;     // 2 x fftSize work values of the real-only transform
    float* rightData = nullptr;
    double windowEnergy = 0.0;
    float correlation = 0.0f;
    std::array<float, numBands> octaveCorrelation {};
};
