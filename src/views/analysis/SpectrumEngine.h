#pragma once

#include "views/analysis/ISmoothingStrategy.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Smoothing across frequency. The numbers are the stored ones ("smoothingMode"). */
enum class SmoothingMode : int
{
    None = 0,
    ThirdOctave = 1,
    SixthOctave = 2,
    TwelfthOctave = 3
};

/**
    Windowed magnitude spectrum of a stereo frame, routed by channel mode into a primary and a
    secondary spectrum, tilted about 1 kHz, converted to dB with a floor, smoothed over time
    (decay) and across frequency. Message thread only; process() allocates nothing.
*/
class SpectrumEngine
{
public:
    SpectrumEngine();
    ~SpectrumEngine();

    /** Rebuilds everything that depends on the size; the caller re-initialises its outputs. */
    void setOrder (int order, float floorDb);
    void setSampleRate (double rate);
    /** Level given to bins below it, and to non-finite ones. */
    void setFloorDb (float db) noexcept { floorDb = db; }
    /** A SmoothingMode number; other values are kept but keep the current strategy. */
    void setSmoothingMode (int mode);
    void updateTilt();

    /** Analyses the fftSize samples of the two rings (each fftSize long) from start, the oldest
        sample, and updates the two dB spectra in place: their previous content is the decay state.
        With smoothing on the storage behind the outputs is exchanged on every call. */
    void process (const std::vector<float>& left, const std::vector<float>& right, int start,
                  std::vector<float>& primaryDb, std::vector<float>& secondaryDb);

    int getOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    float getFloorDb() const noexcept { return floorDb; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    const ISmoothingStrategy* getSmoothingStrategy() const noexcept { return smoothing.get(); }
    const std::vector<SmoothingRange>& getSmoothingRanges() const noexcept { return smoothingRanges; }
    const std::vector<float>& getTiltGains() const noexcept { return tiltGains; }

    // Written directly by the owning view (which clamps them); call updateTilt after the slope.
    int channelMode = 0;          // a ChannelMode number; others read as mid/side
    float slopeDbPerOctave = 0.0f; // tilt about 1 kHz
    float decay = 0.95f;          // 0 follows at once, towards 1 holds longer

    /** Coefficient i of the periodic 4-term Blackman-Harris window of the given size. */
    static float windowCoefficient (int i, int size) noexcept;

    /** Scale that makes a full-scale sine on a bin centre read 0 dBFS (2 / window mean). */
    static constexpr float magnitudeScale = 5.5749f;

private:
    void fillWork (const std::vector<float>& left, const std::vector<float>& right, int start);
    /** Turns the powers into levels (in place) and folds them into out with the decay. */
    void toDecibels (float* power, std::vector<float>& out) const noexcept;

    int order = 13;
    int fftSize = 8192;
    int numBins = 4097;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> primaryWork, secondaryWork;
    std::vector<float> primaryPower, secondaryPower; // |X|^2 per bin, tilted
    std::vector<SmoothingRange> smoothingRanges;
    std::vector<float> smoothingScratch;
    std::vector<float> prefixSums;
    std::unique_ptr<ISmoothingStrategy> smoothing;
    std::vector<float> tiltGains;
    std::vector<float> tonalAverage;
    int smoothingMode = 0;
    float floorDb = -90.0f;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumEngine)
};
