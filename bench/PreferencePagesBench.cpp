// Each preference page built, laid out at 560 x 620 and painted once, against one full paint of
// the open editor (1100 x 600) in the same run. In a temporary HOME: the pages read the settings.
#include "BenchViews.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "preferences/KeysTab.h"
#include "preferences/LookTab.h"
#include "preferences/MetersTab.h"
#include "preferences/SpectrumTab.h"
#include "preferences/SystemTab.h"
#include "support/ParameterHost.h"
#include "support/TestHome.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    // Calls makePage in every iteration, so construction, layout and a first paint are all timed
    // and no page is painted twice. makePage must return an owning pointer that can be reset.
    template <typename MakePage>
    void buildLayOutAndPaint (benchmark::State& state, MakePage makePage)
    {
        for (auto _ : state)
        {
            auto page = makePage();
            // Has to come before paintWhole, which takes the image size from the component.
            page->setSize (560, 620);
            benchmark::DoNotOptimize (paintWhole (*page));
            state.PauseTiming();
            // Destroyed explicitly while the clock is stopped; left to the end of the scope, the
            // destructor would be timed.
            page.reset();
            state.ResumeTiming();
        }
    }

    // What the pages are built from, created once per benchmark before the timed loop. home is the
    // first member, so it is constructed before the views and the host and destroyed after them.
    // The callbacks stay empty, and calling an empty std::function throws.
    struct PageInputs
    {
        TestHome home;
        SpectrumAnalyzer spectrum;
        OscilloscopeView scope;
        ParameterHost host;
        std::function<void (bool)> onBool;
        std::function<void (float)> onFloat;
        std::function<void (float, float)> onScale;
        std::function<void (GoniometerMode)> onMode;
    };
}

static void BM_EditorFullPaint (benchmark::State& state)
{
    TestHome home;
    ZandrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    // An untimed first paint, so that the loop measures repaints of an editor that has already
    // been drawn once.
    benchmark::DoNotOptimize (paintWhole (*editor));

    for (auto _ : state)
        benchmark::DoNotOptimize (paintWhole (*editor));
}
BENCHMARK (BM_EditorFullPaint)->Unit (benchmark::kMillisecond);

static void BM_SpectrumTabOpen (benchmark::State& state)
{
    PageInputs in;
    buildLayOutAndPaint (state, [&] { return std::make_unique<SpectrumTab> (in.spectrum, in.host.parameters, &in.onBool); });
}
BENCHMARK (BM_SpectrumTabOpen)->Unit (benchmark::kMillisecond);

static void BM_LookTabOpen (benchmark::State& state)
{
    PageInputs in;
    buildLayOutAndPaint (state, [&] {
        // The two float slots share one empty callback, and so do the two bool slots; nothing here
        // tells them apart.
        return std::make_unique<LookTab> (in.spectrum, &in.scope, &in.onFloat, &in.onFloat, &in.onBool, &in.onBool, nullptr);
    });
}
BENCHMARK (BM_LookTabOpen)->Unit (benchmark::kMillisecond);

static void BM_SystemTabOpen (benchmark::State& state)
{
    PageInputs in;
    buildLayOutAndPaint (state, [&] { return std::make_unique<SystemTab> (&in.onBool, &in.onBool); });
}
BENCHMARK (BM_SystemTabOpen)->Unit (benchmark::kMillisecond);

static void BM_MetersTabOpen (benchmark::State& state)
{
    PageInputs in;
    buildLayOutAndPaint (state, [&] { return std::make_unique<MetersTab> (in.onScale, in.onFloat, in.onBool, in.onMode); });
}
BENCHMARK (BM_MetersTabOpen)->Unit (benchmark::kMillisecond);

static void BM_KeysTabOpen (benchmark::State& state)
{
    // The page takes nothing from in, which is here for its temporary HOME.
    PageInputs in;
    buildLayOutAndPaint (state, [] { return std::make_unique<KeysTab>(); });
}
BENCHMARK (BM_KeysTabOpen)->Unit (benchmark::kMillisecond);
