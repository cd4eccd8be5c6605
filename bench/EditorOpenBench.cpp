// The editor's first open: construction on a live processor and the first paint of the whole
// window at 1100 x 600, against building and painting the three views alone at the same size.
// Runs in a temporary HOME: the editor reads and writes the settings file.
#include "BenchViews.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "support/TestHome.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/waterfall/WaterfallView.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_EditorFirstOpen (benchmark::State& state)
{
    TestHome home;
    ZandrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        benchmark::DoNotOptimize (paintWhole (*editor));
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstOpen)->Unit (benchmark::kMillisecond);

static void BM_ThreeViewsFirstPaint (benchmark::State& state)
{
    TestHome home;
    for (auto _ : state)
    {
        auto spectrum = std::make_unique<SpectrumAnalyzer>();
        auto scope = std::make_unique<OscilloscopeView>();
        auto waterfall = std::make_unique<WaterfallView>();
        for (juce::Component* view : { (juce::Component*) spectrum.get(), (juce::Component*) scope.get(), (juce::Component*) waterfall.get() })
        {
            view->setBounds (0, 0, 1076, 484);
            benchmark::DoNotOptimize (paintWhole (*view));
        }
        state.PauseTiming();
        spectrum.reset();
        scope.reset();
        waterfall.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ThreeViewsFirstPaint)->Unit (benchmark::kMillisecond);
