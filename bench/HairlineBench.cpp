// The hairline stroke against a plain drawLine of the same length on JUCE's software renderer,
// at display scales 1, 1.5 and 2 (the argument is the scale in tenths).
// Run: ZandrelBench --benchmark_filter='Hairline|PlainLine'
#include "views/shared/DrawingHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr float lineLength = 800.0f;

    // A shallow diagonal, as most curve segments are, across an 800-unit plot.
    juce::Line<float> benchLine() { return { 20.0f, 40.0f, 20.0f + lineLength, 140.0f }; }

    juce::Image target (float scale)
    {
        return juce::Image (juce::Image::ARGB, (int) (860.0f * scale), (int) (200.0f * scale), true);
    }
}

static void BM_PlainLine (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 10.0f;
    auto image = target (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xd944aa88));

    for (auto _ : state)
    {
        g.drawLine (benchLine(), 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_PlainLine)->Arg (10)->Arg (15)->Arg (20)->Unit (benchmark::kMicrosecond);

static void BM_HairlineStroke (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 10.0f;
    auto image = target (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    juce::Path open;
    open.startNewSubPath (benchLine().getStart());
    open.lineTo (benchLine().getEnd());

    for (auto _ : state)
    {
        drawHairlineStroke (g, open, juce::Colour (0xd944aa88), {}, 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_HairlineStroke)->Arg (10)->Arg (15)->Arg (20)->Unit (benchmark::kMicrosecond);
