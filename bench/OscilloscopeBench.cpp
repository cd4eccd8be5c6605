// One oscilloscope tick at 1100 x 600 and the longest division (8 bars, 768000 samples at 48 kHz):
// capture of 16 ms of audio locked to a playing transport, then a paint. The reference is a paint
// that blends one transparent full-size image over a fill, as painting the two cached images
// straight onto the view would cost with the software renderer.
// Run: ZandrelBench --benchmark_filter='Oscilloscope|ViewBlit'
#include "BenchViews.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int width = 1100, height = 600;
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerTick = 768; // 16 ms

    // A tone with noise added on the left and taken off on the right, so that both components move.
    juce::AudioBuffer<float> tickBlock()
    {
        juce::AudioBuffer<float> block (2, samplesPerTick), noise (2, samplesPerTick);
        Signals::fillSine (block, 220.0, sampleRate, 0.5f);
        Signals::fillNoise (noise, 0.2f, 7);
        block.addFrom (0, 0, noise, 0, 0, samplesPerTick);
        block.addFrom (1, 0, noise, 1, 0, samplesPerTick, -1.0f);
        return block;
    }

    struct Scope
    {
        explicit Scope (float scale, bool spectral)
        {
            prepareBenchView (view, scale, sampleRate);
            view.setTimeDivision (7);
            view.setSpectralColouring (spectral);
            view.setGhostVisible (true);
            view.setGhostSourceAvailable (true);

            // One whole pass, so that every tick meets a full display.
            for (int i = 0; i < 1100; ++i)
                tick();
        }

        void tick()
        {
            ppq += samplesPerTick * 120.0 / (60.0 * sampleRate);
            view.setTransportState (ppq, true, 0.0, 0.0);
            view.pushSamples (block);
            view.pushGhostSamples (block);
            view.timerCallback();
        }

        OscilloscopeView view;
        juce::AudioBuffer<float> block = tickBlock();
        double ppq = 0.0;
    };

    juce::Image targetFor (float scale)
    {
        return { juce::Image::RGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale), true };
    }
}

static void BM_OscilloscopeTick (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    Scope scope (scale, state.range (1) != 0);
    auto target = targetFor (scale);

    for (auto _ : state)
    {
        scope.tick();
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        scope.view.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_OscilloscopeTick)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->ArgNames ({ "scale", "spectral" })->Unit (benchmark::kMicrosecond);

// What a zoom, scroll or theme change costs: the whole trace image redrawn from 768000 samples.
static void BM_OscilloscopeFullRedraw (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    Scope scope (scale, false);
    auto target = targetFor (scale);

    for (auto _ : state)
    {
        scope.view.setBrightness (1.0f);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        scope.view.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_OscilloscopeFullRedraw)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

// One tick of an Alt-drag of the time offset with spectral colouring: the offset moves on every tick.
static void BM_OscilloscopeOffsetDragTick (benchmark::State& state)
{
    Scope scope (1.0f, true);
    auto target = targetFor (1.0f);
    double offset = 0.0;

    for (auto _ : state)
    {
        offset += 0.01;
        scope.view.setTimeOffset (offset);
        scope.tick();
        juce::Graphics g (target);
        scope.view.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_OscilloscopeOffsetDragTick)->Unit (benchmark::kMicrosecond);

// Reference: fill the view and blend one transparent image of its physical size onto it.
static void BM_ViewBlitReference (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto target = targetFor (scale);
    juce::Image layer (juce::Image::ARGB, target.getWidth(), target.getHeight(), true);
    {
        juce::Graphics g (layer);
        g.fillAll (juce::Colours::darkgrey.withAlpha (0.5f));
    }

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colours::black);
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_ViewBlitReference)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

