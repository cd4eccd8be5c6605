// One spectrum analyser paint at 1100 x 600 (scale 1) and 2200 x 1200 (scale 2) with live,
// reference and peak curves and a fill, beside filling the same image once as the reference.
// The target is an RGB image, as the window's backing store is.
// Run: ZandrelBench --benchmark_filter='SpectrumPaint|ImageFill'
#include "BenchViews.h"
#include "BesideFill.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
    // Noise whose spectrum falls 3 dB per octave gives a curve across the whole range.
    juce::AudioBuffer<float> pinkishNoise (int samples, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        juce::AudioBuffer<float> block (2, samples);
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        for (int i = 0; i < samples; ++i)
        {
            const auto white = dist (rng);
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            const auto pink = (b0 + b1 + b2 + white * 0.1848f) * 0.2f;
            block.setSample (0, i, pink);
            block.setSample (1, i, pink * 0.7f + dist (rng) * 0.05f);
        }
        return block;
    }

    struct PaintSetup
    {
        PaintSetup (float scale, int fillMode)
            : target (juce::Image::RGB, juce::roundToInt (1100 * scale), juce::roundToInt (600 * scale), true),
              scaleFactor (scale)
        {
            prepareBenchView (view, scale);
            view.setFillMode (fillMode);
            view.setGhostVisible (true);
            view.setInfinitePeakHold (true);

            const auto live = pinkishNoise (2048, 1);
            const auto reference = pinkishNoise (2048, 2);
            for (int i = 0; i < 24; ++i)
            {
                view.pushGhostSamples (reference);
                view.pushSamples (live);
                view.timerCallback();
            }
        }

        void paint()
        {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (scaleFactor));
            view.paintEntireComponent (g, false);
        }

        SpectrumAnalyzer view;
        juce::Image target;
        float scaleFactor;
    };
}

// A paint after a new spectrum: the curve image is redrawn, then everything is composed. Each
// iteration also fills an image of the same size once, timed apart, so that "xFill" compares the
// two under the same load of the machine; the reported time is the paint's alone.
static void BM_SpectrumPaintNewCurves (benchmark::State& state)
{
    const auto fill = (int) state.range (1);
    PaintSetup setup ((float) state.range (0), fill);
    setup.paint();
    juce::Image fillTarget (juce::Image::RGB, setup.target.getWidth(), setup.target.getHeight(), true);

    timeBesideFill (state, fillTarget, [] {}, [&]
    {
        setup.view.setFillMode (fill); // marks the curve image for redrawing
        setup.paint();
        benchmark::DoNotOptimize (setup.target.getPixelData());
    });
}
BENCHMARK (BM_SpectrumPaintNewCurves)
    ->ArgsProduct ({ { 1, 2 }, { 1, 2 } })
    ->ArgNames ({ "scale", "fill" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

// Rebuilding every curve shape after a new spectrum (on the tick, before the paint).
static void BM_SpectrumCurvePaths (benchmark::State& state)
{
    PaintSetup setup (1.0f, 1);

    for (auto _ : state)
        setup.view.rebuildCurvePaths();
}
BENCHMARK (BM_SpectrumCurvePaths)->Unit (benchmark::kMicrosecond);

// A paint with nothing new: the two cached images are blitted.
static void BM_SpectrumPaintCached (benchmark::State& state)
{
    PaintSetup setup ((float) state.range (0), 1);
    setup.paint();

    for (auto _ : state)
    {
        setup.paint();
        benchmark::DoNotOptimize (setup.target.getPixelData());
    }
}
BENCHMARK (BM_SpectrumPaintCached)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

// Reference: one opaque fill of the same image.
static void BM_ImageFill (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    juce::Image target (juce::Image::RGB, juce::roundToInt (1100 * scale), juce::roundToInt (600 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.fillAll (juce::Colour (0xff101216));
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_ImageFill)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);
