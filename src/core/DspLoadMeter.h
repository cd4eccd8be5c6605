#pragma once

#include <atomic>

/**
    Block processing time statistics.
    Audio thread: update(). Message thread (performance display): reads, and clear().
*/
struct DspLoadMeter
{
    std::atomic<double> averageMs { 0.0 };   // smoothed time of one block
    std::atomic<double> peakMs { 0.0 };      // longest block seen; never decays
    std::atomic<double> loadPercent { 0.0 }; // smoothed time as a share of the block's duration
    std::atomic<int> blockCount { 0 };

    // audio thread
    void update (double elapsedMs, double sampleRate, int numSamples) noexcept;

    // message thread
    void clear() noexcept;
};
