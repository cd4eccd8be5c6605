#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

/**
    Time-frequency reassignment of a mono frame: each bin's energy is moved to its instantaneous
    frequency and drawn straight into display columns, which gives sharp lines. Message thread only.
*/
class ReassignmentEngine
{
public:
    ReassignmentEngine() = default;

    void prepare (int order, double sampleRate, float floorDb);

    /** Instantaneous frequency (Hz) and magnitude of every bin of one fftSize frame. */
    void analyseFrame (const float* frame, std::vector<float>& reassignedHz, std::vector<float>& magnitude);

    /** One level (dB) per display column from the fftSize samples of the rings from start;
        columns that no bin falls into stay at the floor. */
    void process (const std::vector<float>& left, const std::vector<float>& right, int start, int channelMode,
                  int numColumns, const FrequencyAxis& axis, std::vector<float>& columnsDb);

    int getOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    float getFloorDb() const noexcept { return floorDb; }

    double sampleRate = 48000.0; // written by the owner when the view's rate changes

private:
    int order = 0, fftSize = 0, numBins = 0;
    float floorDb = -100.0f;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, derivativeWindow;
    // fftSize each: the windowed frames in, their non-negative bins out (in place)
    std::vector<std::complex<float>> spectrum, derivativeSpectrum;
    std::vector<float> monoFrame;
    std::vector<float> reassignedHz, magnitude;
    std::vector<float> columnPeaks;

    JUCE_DECLARE_NON_COPYABLE (ReassignmentEngine)
};
