#pragma once

#include <array>
#include <atomic>
#include <vector>

/**
    Loudness of a stereo signal after ITU-R BS.1770 on a 100 ms block grid: momentary (400 ms),
    short-term (3 s) and gated integrated loudness, the loudness range after EBU Tech 3342,
    sample peaks, crest factor, PSR, PLR and a five-minute history of short-term values.

    Threads: prepare, prepareFilters, process, resetReadings and finishIntegration belong to the
    one thread that feeds the meter (the audio thread for the engine's meter, the loader's thread
    for a file's). requestReset may come from any thread. The getters and getShortTermHistory may
    be called from any thread while the feeder runs: every reading is a relaxed atomic, and the
    display history never moves, so a copy can at worst mix values of neighbouring blocks.

    Levels are LUFS or dBFS with -100 for no value; the ratios use 0 for no value.
*/
class LoudnessMeter
{
public:
    LoudnessMeter();

    /** Feeding thread. Empties every history and reading; allocates only on the first call. */
    void prepare (double newSampleRate);

    /** Feeding thread. New K-weighting coefficients for the rate, filter states cleared. */
    void prepareFilters (double newSampleRate);

    /** Feeding thread. Serves a pending reset, then measures; a null right channel means mono. */
    void process (const float* left, const float* right, int numSamples);

    /** Any thread; served by the next process call. */
    void requestReset() noexcept { resetRequested.store (true); }

    bool isResetPending() const noexcept { return resetRequested.load(); }

    /** Feeding thread. Clears integrated, range, maxima, PLR and the display history;
        momentary, short-term and peak readings continue without a gap. */
    void resetReadings();

    /** Feeding thread. Refreshes integrated loudness, PLR and range over every complete block
        fed so far, for callers that measure a whole file rather than a live stream. */
    void finishIntegration();

    /** Any thread. Copies up to maxCount short-term values in LUFS, oldest first; returns how many. */
    int getShortTermHistory (float* destination, int maxCount) const;

    float getMomentaryLufs() const noexcept        { return momentaryLufs.load (std::memory_order_relaxed); }
    float getShortTermLufs() const noexcept        { return shortTermLufs.load (std::memory_order_relaxed); }
    float getIntegratedLufs() const noexcept       { return integratedLufs.load (std::memory_order_relaxed); }
    float getPeakDb() const noexcept               { return peakDb.load (std::memory_order_relaxed); }
    float getPeakToShortTermRatio() const noexcept { return peakToShortTermRatio.load (std::memory_order_relaxed); }
    float getCrestFactorDb() const noexcept        { return crestFactorDb.load (std::memory_order_relaxed); }
    float getLoudnessRange() const noexcept        { return loudnessRange.load (std::memory_order_relaxed); }
    float getMaxMomentaryLufs() const noexcept     { return maxMomentaryLufs.load (std::memory_order_relaxed); }
    float getMaxShortTermLufs() const noexcept     { return maxShortTermLufs.load (std::memory_order_relaxed); }
    float getMaxPeakDb() const noexcept            { return maxPeakDb.load (std::memory_order_relaxed); }
    float getPeakToLoudnessRatio() const noexcept  { return peakToLoudnessRatio.load (std::memory_order_relaxed); }

    static constexpr int ringSize = 30;                  // 3 s of 100 ms blocks
    static constexpr int momentaryHistorySize = 36000;   // one hour of blocks
    static constexpr int shortTermHistorySize = 18000;   // 30 minutes of blocks
    static constexpr int displayHistorySize = 3000;      // five minutes of blocks

private:
    // Transposed direct form II, double precision.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

        double run (double x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    void measure (const float* left, const float* right, int numSamples) noexcept;
    void finishBlock();
    void updateIntegrated() noexcept;
    void updatePeakToLoudnessRatio() noexcept;
    void updateLoudnessRange();
    void clearReadings() noexcept;

    double sampleRate = 48000.0;
    int blockSize = 4800;
    int blockFill = 0;
    double blockEnergy = 0.0;
    double blockRawEnergy = 0.0;
    float blockPeak = 0.0f;

    Biquad preFilterL, preFilterR, highPassL, highPassR;

    std::array<float, ringSize> blockRing {};
    int blockRingIndex = 0, blockRingCount = 0;
    std::array<float, ringSize> peakRing {};
    int peakRingIndex = 0, peakRingCount = 0;
    std::array<float, ringSize> powerRing {};
    int powerRingIndex = 0, powerRingCount = 0;

    std::vector<float> momentaryHistory;
    int momentaryHistoryIndex = 0, momentaryHistoryCount = 0, blocksSinceIntegrated = 0;
    std::vector<float> shortTermHistory;
    int shortTermHistoryIndex = 0, shortTermHistoryCount = 0, blocksSinceRange = 0;
    std::vector<float> rangeScratch;

    // Read by the message thread while the feeder writes: fixed storage, single-float stores.
    std::array<std::atomic<float>, displayHistorySize> displayHistory;
    std::atomic<int> displayCount { 0 };

    std::atomic<bool> resetRequested { false };

    std::atomic<float> momentaryLufs { -100.0f };
    std::atomic<float> shortTermLufs { -100.0f };
    std::atomic<float> integratedLufs { -100.0f };
    std::atomic<float> peakDb { -100.0f };
    std::atomic<float> peakToShortTermRatio { 0.0f };
    std::atomic<float> crestFactorDb { 0.0f };
    std::atomic<float> loudnessRange { -100.0f };
    std::atomic<float> maxMomentaryLufs { -100.0f };
    std::atomic<float> maxShortTermLufs { -100.0f };
    std::atomic<float> maxPeakDb { -100.0f };
    std::atomic<float> peakToLoudnessRatio { 0.0f };
};
