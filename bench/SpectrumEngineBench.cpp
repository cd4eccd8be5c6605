// Spectrum engine frame cost against a bare FFTW real-to-complex transform of the same size,
// and one waterfall tick. Run: ZandrelBench --benchmark_filter='Spectrum|Fftw|Reassign|Waterfall'
#include "BenchViews.h"
#include "views/analysis/ReassignmentEngine.h"
#include "views/analysis/SpectrumEngine.h"
#include "views/waterfall/WaterfallView.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>

namespace
{
    std::vector<float> noise (size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v (n);
        for (auto& s : v)
            s = dist (rng);
        return v;
    }

    FrequencyAxis waterfallAxis()
    {
        FrequencyAxis axis;
        axis.minFrequency = 20.0f;
        axis.maxFrequency = 24000.0f;
        axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);
        return axis;
    }
}

// Reference: the transform alone, planned as JUCE plans it (estimate, unaligned, in place).
static void BM_FftwRealForward (benchmark::State& state)
{
    const auto n = 1 << state.range (0);
    auto* data = fftwf_alloc_real ((size_t) (n + 2));
    auto plan = fftwf_plan_dft_r2c_1d (n, data, reinterpret_cast<fftwf_complex*> (data), FFTW_ESTIMATE | FFTW_UNALIGNED);
    const auto input = noise ((size_t) n, 1);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), data);
        fftwf_execute (plan);
        benchmark::DoNotOptimize (data);
        benchmark::ClobberMemory();
    }

    fftwf_destroy_plan (plan);
    fftwf_free (data);
}
BENCHMARK (BM_FftwRealForward)->DenseRange (11, 16)->Unit (benchmark::kMicrosecond);

// One whole frame: window, two transforms (primary and secondary), magnitudes, dB, tilt, decay, 1/6 octave.
static void BM_SpectrumEngineFrame (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    const auto n = (size_t) 1 << order;
    SpectrumEngine engine;
    engine.setSampleRate (48000.0);
    engine.setOrder (order, -90.0f);
    engine.slopeDbPerOctave = 4.5f;
    engine.updateTilt();
    engine.setSmoothingMode (2);

    const auto left = noise (n, 2), right = noise (n, 3);
    const auto bins = (size_t) engine.getNumBins();
    std::vector<float> primary (bins, -90.0f), secondary (bins, -90.0f);
    int start = 0;

    for (auto _ : state)
    {
        engine.process (left, right, start, primary, secondary);
        start = (start + 977) % (int) n;
        benchmark::DoNotOptimize (primary.data());
    }
}
BENCHMARK (BM_SpectrumEngineFrame)->DenseRange (11, 16)->Unit (benchmark::kMicrosecond);

// The reassigned frame the waterfall draws in its sharp mode (1038 plot columns).
static void BM_ReassignmentFrame (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    const auto n = (size_t) 1 << order;
    ReassignmentEngine engine;
    engine.prepare (order, 48000.0, -100.0f);
    const auto left = noise (n, 4), right = noise (n, 5);
    const auto axis = waterfallAxis();
    std::vector<float> columns;

    for (auto _ : state)
    {
        engine.process (left, right, 0, 0, 1038, axis, columns);
        benchmark::DoNotOptimize (columns.data());
    }
}
BENCHMARK (BM_ReassignmentFrame)->DenseRange (11, 16)->Unit (benchmark::kMicrosecond);

// One tick of a 1100 x 600 waterfall that adds one row: drain, analysis, columns, row write, paint.
static void BM_WaterfallTick (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto sharp = state.range (1) != 0;

    WaterfallView view;
    prepareBenchView (view, scale);
    view.setReassignmentEnabled (sharp);

    juce::AudioBuffer<float> block (2, 400); // one hop at 120 rows per second
    const auto samples = noise (400, 6);
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, samples.data(), 400);

    juce::Image target (juce::Image::RGB, juce::roundToInt (1100 * scale), juce::roundToInt (600 * scale), true);
    for (int i = 0; i < 12; ++i) // warm-up
    {
        view.pushSamples (block);
        view.timerCallback();
    }

    for (auto _ : state)
    {
        view.pushSamples (block);
        view.timerCallback();
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_WaterfallTick)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->ArgNames ({ "scale", "sharp" })->Unit (benchmark::kMicrosecond);
