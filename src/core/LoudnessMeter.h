#pragma once

#include <atomic>

/**
    Placeholder until the BS.1770 meter lands: reports no value for every reading.
    Keeps the interface the engine and the processor call.
*/
class LoudnessMeter
{
public:
    LoudnessMeter() = default;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void process (const float* left, const float* right, int numSamples);
    void requestReset() noexcept { resetRequested.store (true); }
    void resetReadings() {}
    int getShortTermHistory (float* destination, int maxCount) const;

    float getMomentaryLufs() const noexcept { return -100.0f; }
    float getShortTermLufs() const noexcept { return -100.0f; }
    float getIntegratedLufs() const noexcept { return -100.0f; }
    float getPeakDb() const noexcept { return -100.0f; }
    float getPeakToShortTermRatio() const noexcept { return 0.0f; }
    float getCrestFactorDb() const noexcept { return 0.0f; }
    float getLoudnessRange() const noexcept { return -100.0f; }
    float getMaxMomentaryLufs() const noexcept { return -100.0f; }
    float getMaxShortTermLufs() const noexcept { return -100.0f; }
    float getMaxPeakDb() const noexcept { return -100.0f; }
    float getPeakToLoudnessRatio() const noexcept { return 0.0f; }

    bool isResetPending() const noexcept { return resetRequested.load(); }

private:
    double sampleRate = 48000.0;
    std::atomic<bool> resetRequested { false };
};
