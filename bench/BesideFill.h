#pragma once

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>

/** Times `timed` in every iteration (after `untimed`, which is not timed), then one opaque fill of
    fillTarget apart from it, so that the counter "xFill" compares the two under the same load of
    the machine. The reported time is timed's alone; register the benchmark with UseManualTime(). */
template <typename Untimed, typename Timed>
void timeBesideFill (benchmark::State& state, juce::Image& fillTarget, Untimed&& untimed, Timed&& timed)
{
    using Clock = std::chrono::steady_clock;
    double timedSeconds = 0.0, fillSeconds = 0.0;

    for (auto _ : state)
    {
        untimed();
        const auto start = Clock::now();
        timed();
        const auto done = Clock::now();
        {
            juce::Graphics g (fillTarget);
            g.fillAll (juce::Colour (0xff101216));
        }
        benchmark::DoNotOptimize (fillTarget.getPixelData());
        const auto filled = Clock::now();

        const auto seconds = std::chrono::duration<double> (done - start).count();
        state.SetIterationTime (seconds);
        timedSeconds += seconds;
        fillSeconds += std::chrono::duration<double> (filled - done).count();
    }

    if (fillSeconds > 0.0)
        state.counters["xFill"] = timedSeconds / fillSeconds;
}
