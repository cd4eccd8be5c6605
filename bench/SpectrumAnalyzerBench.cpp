// One spectrum-analyser tick with live and reference input against one bare engine frame (the
// reference: window, two transforms, dB), and the worst tick after a one-second stall of the
// message thread. Run: ZandrelBench --benchmark_filter='SpectrumAnalyzer'
#include "BenchViews.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/analysis/SpectrumEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> noiseBlock (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        juce::AudioBuffer<float> b (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, dist (rng));
        return b;
    }

    // A visible analyser of editor size with the reference shown, driven by hand.
    struct BenchAnalyzer
    {
        explicit BenchAnalyzer (int overlap)
        {
            prepareBenchView (view, 1.0f, rate);
            view.setFftOrder (13);
            view.setOverlapFactor (overlap);
            view.setGhostVisible (true);
            view.timerCallback();

            const auto warmUp = noiseBlock (view.getFftSize(), 7);
            push (warmUp);
            view.timerCallback();
        }

        void push (const juce::AudioBuffer<float>& block)
        {
            view.pushSamples (block);
            view.pushGhostSamples (block);
        }

        // Only the tick is timed, not the audio thread's pushes.
        double timedTick()
        {
            const auto start = std::chrono::steady_clock::now();
            view.timerCallback();
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        SpectrumAnalyzer view;
    };
}

// Reference: one engine frame at order 13, as the analyser runs it for each signal and hop.
static void BM_SpectrumAnalyzerEngineFrameReference (benchmark::State& state)
{
    SpectrumEngine engine;
    engine.setOrder (13, -90.0f);
    engine.setSampleRate (rate);
    const auto input = noiseBlock (8192, 3);
    const std::vector<float> left (input.getReadPointer (0), input.getReadPointer (0) + 8192);
    const std::vector<float> right (input.getReadPointer (1), input.getReadPointer (1) + 8192);
    std::vector<float> primary (4097, -90.0f), secondary (4097, -90.0f);

    for (auto _ : state)
    {
        engine.process (left, right, 0, primary, secondary);
        benchmark::DoNotOptimize (primary.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_SpectrumAnalyzerEngineFrameReference)->Unit (benchmark::kMicrosecond);

// One tick that brings one hop (2048 samples) of live and of reference input: one transform
// frame for each, easing and path building. Expect about two reference frames.
static void BM_SpectrumAnalyzerTick (benchmark::State& state)
{
    BenchAnalyzer a (4);
    const auto hop = noiseBlock (a.view.getHopSize(), 11);

    for (auto _ : state)
    {
        a.push (hop);
        state.SetIterationTime (a.timedTick());
    }
}
BENCHMARK (BM_SpectrumAnalyzerTick)->UseManualTime()->Unit (benchmark::kMicrosecond);

// The tick after a one-second stall: the audio thread delivered 48000 samples in 512-sample blocks
// (the FIFOs keep what fits). At most 8 transforms run per signal; overlap 64 has 127 hops due.
static void BM_SpectrumAnalyzerTickAfterStall (benchmark::State& state)
{
    BenchAnalyzer a ((int) state.range (0));
    const auto block = noiseBlock (512, 13);

    for (auto _ : state)
    {
        for (int done = 0; done < (int) rate; done += 512)
            a.push (block);
        state.SetIterationTime (a.timedTick());
    }
}
BENCHMARK (BM_SpectrumAnalyzerTickAfterStall)->Arg (4)->Arg (64)->UseManualTime()->Unit (benchmark::kMicrosecond);
