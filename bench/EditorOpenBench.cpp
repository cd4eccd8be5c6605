// The editor's first open: construction on a live processor and the first paint of the whole
// window at 1100 x 600, against building and painting the three views alone at the same size.
// Runs in a temporary HOME: the editor reads and writes the settings file.
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/waterfall/WaterfallView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    struct TemporaryHome
    {
        TemporaryHome()
        {
            std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("zandrel-bench-XXXXXX").getFullPathName().toStdString();
            if (::mkdtemp (pattern.data()) != nullptr)
            {
                folder = juce::File (pattern);
                ::setenv ("HOME", pattern.c_str(), 1);
                ::unsetenv ("XDG_CONFIG_HOME");
            }
        }
        ~TemporaryHome() { folder.deleteRecursively(); }
        juce::File folder;
    };

    juce::Image paintWhole (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
}

static void BM_EditorFirstOpen (benchmark::State& state)
{
    TemporaryHome home;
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
    TemporaryHome home;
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
