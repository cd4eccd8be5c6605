// The meter panels: the correlation analysis beside the two bare order-13 transforms it runs, one
// stereo-panel tick (analysis, goniometer update and paint) in both modes, and one loudness-panel
// paint, each at scales 1 and 2 beside an opaque fill of the same area.
// Run: ZandrelBench --benchmark_filter='Correlation|BareFft|StereoPanel|LufsPanel|PanelFill'
#include "BesideFill.h"
#include "panels/LufsMeterPanel.h"
#include "panels/StereoCorrelationAnalyzer.h"
#include "panels/StereoMeteringPanel.h"
#include "support/FakeLufsSource.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <random>
#include <vector>

namespace
{
    constexpr int ringLength = StereoCorrelationAnalyzer::fftSize;
    constexpr int tickSamples = 768; // 16 ms at 48 kHz

    std::vector<float> noise (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    juce::AudioBuffer<float> stereoBlock (int n)
    {
        const auto l = noise (n, 1), side = noise (n, 2);
        juce::AudioBuffer<float> block (2, n);
        for (int i = 0; i < n; ++i)
        {
            block.setSample (0, i, l[(size_t) i]);
            block.setSample (1, i, 0.8f * l[(size_t) i] + 0.2f * side[(size_t) i]);
        }
        return block;
    }

    void paintAt (juce::Component& c, juce::Image& target, float scale)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
    }

    /** Visible, drawn at the scale, 180 x 600 at 48 kHz, in the given mode; its timer stopped. */
    void prepareStereoPanel (StereoMeteringPanel& panel, float scale, bool polar)
    {
        panel.stopTimer();
        panel.setVisible (true);
        panel.setTransform (juce::AffineTransform::scale (scale));
        panel.setSize (180, 600);
        panel.setSampleRate (48000.0);
        panel.setGoniometerMode (polar ? GoniometerMode::Polar : GoniometerMode::Lissajous);
    }

    // A tone on both channels as the end-to-end run plays it (1250 Hz at -12 dBFS), or fresh
    // partly correlated noise in every block, which moves every reading in every frame.
    struct StereoSignal
    {
        juce::AudioBuffer<float> next (int n)
        {
            juce::AudioBuffer<float> block (2, n);
            for (int i = 0; i < n; ++i, ++sample)
            {
                if (noise)
                {
                    const auto l = dist (rng), side = dist (rng);
                    block.setSample (0, i, l);
                    block.setSample (1, i, 0.8f * l + 0.2f * side);
                }
                else
                {
                    const auto v = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 1250.0 * (double) sample / 48000.0));
                    block.setSample (0, i, v);
                    block.setSample (1, i, v);
                }
            }
            return block;
        }

        bool noise = false;
        long long sample = 0;
        std::mt19937 rng { 3 };
        std::uniform_real_distribution<float> dist { -0.5f, 0.5f };
    };
}

static void BM_CorrelationAnalysis (benchmark::State& state)
{
    const auto left = noise (ringLength, 1), right = noise (ringLength, 2);
    StereoCorrelationAnalyzer analyzer;
    for (auto _ : state)
    {
        analyzer.process (left.data(), right.data(), ringLength, 1234, tickSamples, 48000.0);
        benchmark::DoNotOptimize (analyzer.getCorrelation());
    }
}
BENCHMARK (BM_CorrelationAnalysis)->Unit (benchmark::kMicrosecond);

// Reference: the two real-only forward transforms of the same order, on copies of the input.
static void BM_BareFftPair (benchmark::State& state)
{
    const auto left = noise (ringLength, 1), right = noise (ringLength, 2);
    juce::dsp::FFT fft (StereoCorrelationAnalyzer::fftOrder);
    std::vector<float> a ((size_t) ringLength * 2), b ((size_t) ringLength * 2);
    for (auto _ : state)
    {
        std::copy (left.begin(), left.end(), a.begin());
        std::copy (right.begin(), right.end(), b.begin());
        fft.performRealOnlyForwardTransform (a.data(), true);
        fft.performRealOnlyForwardTransform (b.data(), true);
        benchmark::DoNotOptimize (a.data());
        benchmark::DoNotOptimize (b.data());
    }
}
BENCHMARK (BM_BareFftPair)->Unit (benchmark::kMicrosecond);

// One tick with a 16 ms block: FIFO drain, goniometer, correlation analysis, then the paint.
static void BM_StereoPanelTick (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    StereoMeteringPanel panel;
    prepareStereoPanel (panel, scale, state.range (1) == 1);
    juce::Image target (juce::Image::RGB, juce::roundToInt (180 * scale), juce::roundToInt (600 * scale), true);
    const auto block = stereoBlock (tickSamples);
    for (int i = 0; i < 12; ++i)
    {
        panel.pushSamples (block);
        panel.timerCallback();
    }

    for (auto _ : state)
    {
        panel.pushSamples (block);
        panel.timerCallback();
        paintAt (panel, target, scale);
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_StereoPanelTick)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->ArgNames ({ "scale", "polar" })->Unit (benchmark::kMicrosecond);

// The paint alone of the frame a playing tone (or noise) gives: each iteration runs one tick with a
// new 16 ms block untimed, then the paint is timed beside a fill of the same image.
static void BM_StereoPanelPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    StereoMeteringPanel panel;
    prepareStereoPanel (panel, scale, state.range (1) == 1);
    juce::Image target (juce::Image::RGB, juce::roundToInt (180 * scale), juce::roundToInt (600 * scale), true);
    juce::Image fillTarget (juce::Image::RGB, target.getWidth(), target.getHeight(), true);
    StereoSignal signal;
    signal.noise = state.range (2) == 1;
    const auto tick = [&]
    {
        panel.pushSamples (signal.next (tickSamples));
        panel.timerCallback();
    };
    for (int i = 0; i < 40; ++i)
    {
        tick();
        paintAt (panel, target, scale);
    }

    timeBesideFill (state, fillTarget, tick, [&]
    {
        paintAt (panel, target, scale);
        benchmark::DoNotOptimize (target.getPixelData());
    });
}
BENCHMARK (BM_StereoPanelPaint)
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "scale", "polar", "noise" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

static void BM_LufsPanelPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    FakeLufsSource source;
    source.shortTerm = -14.2f;
    source.integrated = -15.1f;
    source.range = 6.3f;
    source.peakToShortTerm = 9.4f;
    source.peakToLoudness = 10.2f;
    source.crest = 12.5f;
    source.maxMomentary = -9.8f;
    source.maxShortTerm = -12.0f;
    source.maxPeak = -1.3f;
    source.dc = -72.0f;

    LufsMeterPanel panel (source);
    panel.stopTimer();
    panel.setVisible (true);
    panel.setSize (260, 640);
    panel.applyRelativeMode (true);
    panel.timerCallback();
    juce::Image target (juce::Image::RGB, juce::roundToInt (260 * scale), juce::roundToInt (640 * scale), true);

    for (auto _ : state)
    {
        paintAt (panel, target, scale);
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_LufsPanelPaint)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

// The frame a playing tone gives: every tick brings readings whose shown texts and bar positions
// all differ from the last frame's, then the whole panel is painted; the tick and the paint are
// timed beside a fill of the same image.
static void BM_LufsPanelNewReadings (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    FakeLufsSource source;
    LufsMeterPanel panel (source);
    panel.stopTimer();
    panel.setVisible (true);
    panel.setSize (260, 640);
    panel.applyRelativeMode (true);
    juce::Image target (juce::Image::RGB, juce::roundToInt (260 * scale), juce::roundToInt (640 * scale), true);
    juce::Image fillTarget (juce::Image::RGB, target.getWidth(), target.getHeight(), true);

    int frame = 0;
    const auto feed = [&source, &frame]
    {
        const auto d = 0.1f * (float) (frame++ % 40);
        source.shortTerm = -14.2f + d;
        source.integrated = -15.1f + 0.5f * d;
        source.range = 6.3f + d;
        source.peakToShortTerm = 9.4f - d;
        source.peakToLoudness = 10.2f - 0.5f * d;
        source.crest = 12.5f + d;
        source.maxMomentary = -9.8f + d;
        source.maxShortTerm = -12.0f + d;
        source.maxPeak = -1.3f - d;
        source.dc = -72.0f + d;
    };
    feed();
    panel.timerCallback();
    paintAt (panel, target, scale);

    timeBesideFill (state, fillTarget, feed, [&]
    {
        panel.timerCallback();
        paintAt (panel, target, scale);
        benchmark::DoNotOptimize (target.getPixelData());
    });
}
BENCHMARK (BM_LufsPanelNewReadings)->Arg (1)->Arg (2)->ArgName ("scale")->UseManualTime()->Unit (benchmark::kMicrosecond);

// Reference: one opaque fill of the panel's area (180 x 600 stereo, 260 x 640 loudness).
static void BM_PanelFill (benchmark::State& state)
{
    const auto scale = (float) state.range (2);
    juce::Image target (juce::Image::RGB, juce::roundToInt ((float) state.range (0) * scale),
                        juce::roundToInt ((float) state.range (1) * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.fillAll (juce::Colour (0xff101216));
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_PanelFill)->Args ({ 180, 600, 1 })->Args ({ 180, 600, 2 })->Args ({ 260, 640, 1 })->Args ({ 260, 640, 2 })
    ->ArgNames ({ "w", "h", "scale" })->Unit (benchmark::kMicrosecond);
