#include "DspLoadMeter.h"

void DspLoadMeter::update (double elapsedMs, double sampleRate, int numSamples) noexcept
{
    if (elapsedMs > peakMs.load (std::memory_order_relaxed))
        peakMs.store (elapsedMs, std::memory_order_relaxed);

    averageMs.store (0.01 * elapsedMs + 0.99 * averageMs.load (std::memory_order_relaxed), std::memory_order_relaxed);

    // A zero rate or length would make the block duration meaningless; keep the load as it was.
    if (sampleRate > 0.0 && numSamples > 0)
    {
        const double blockMs = numSamples * 1000.0 / sampleRate;
        loadPercent.store (0.99 * loadPercent.load (std::memory_order_relaxed) + 0.01 * (100.0 * elapsedMs / blockMs),
                           std::memory_order_relaxed);
    }

    blockCount.fetch_add (1, std::memory_order_relaxed);
}

void DspLoadMeter::clear() noexcept
{
    averageMs.store (0.0);
    peakMs.store (0.0);
    loadPercent.store (0.0);
    blockCount.store (0);
}
