// The settings panel as the user meets it, against one full paint of the open editor (1100 x 600)
// in the same run: opening it through the editor (construction, layout and the first paint of the
// whole window with the panel over it), and switching to each of its seven pages (select, then the
// whole window painted). Closing is not timed: it cancels and the deletion is posted, so the loop
// pumps until it has run and the next iteration opens a fresh panel. In a temporary HOME.
// Run: ZandrelBench --benchmark_filter='EditorFullPaint|PreferencePanel'
#include "BenchViews.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "preferences/PreferencePanel.h"
#include "support/PumpUntil.h"
#include "support/TestHome.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    struct OpenEditor
    {
        OpenEditor()
        {
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<ZandrelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            benchmark::DoNotOptimize (paintWhole (*editor));
        }

        ~OpenEditor()
        {
            editor.reset();
            pumpPendingMessages();
        }

        PreferencePanel* findPanel() const
        {
            PreferencePanel* found = nullptr;
            std::function<void (juce::Component&)> search = [&] (juce::Component& c)
            {
                for (auto* child : c.getChildren())
                {
                    if (found == nullptr && (found = dynamic_cast<PreferencePanel*> (child)) == nullptr)
                        search (*child);
                }
            };
            search (*editor);
            return found;
        }

        void closePanel()
        {
            editor->togglePreferences(); // open: cancels, and the deletion is posted
            pumpUntil ([this] { return findPanel() == nullptr; });
        }

        TestHome home;
        ZandrelAudioProcessor processor;
        std::unique_ptr<ZandrelAudioProcessorEditor> editor;
    };
}

static void BM_PreferencePanelOpen (benchmark::State& state)
{
    OpenEditor fixture;
    for (auto _ : state)
    {
        fixture.editor->togglePreferences();
        benchmark::DoNotOptimize (paintWhole (*fixture.editor));
        state.PauseTiming();
        if (fixture.findPanel() == nullptr)
            state.SkipWithError ("the settings did not open");
        fixture.closePanel();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PreferencePanelOpen)->Unit (benchmark::kMillisecond);

// One switch to the given page from the one before it, and the window painted.
static void BM_PreferencePanelSwitchTo (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    OpenEditor fixture;
    fixture.editor->togglePreferences();
    auto* panel = fixture.findPanel();
    if (panel == nullptr)
    {
        state.SkipWithError ("the settings did not open");
        return;
    }
    benchmark::DoNotOptimize (paintWhole (*fixture.editor));

    for (auto _ : state)
    {
        state.PauseTiming();
        panel->selectTab ((page + PreferencePanel::numTabs - 1) % PreferencePanel::numTabs);
        state.ResumeTiming();
        panel->selectTab (page);
        benchmark::DoNotOptimize (paintWhole (*fixture.editor));
    }
    fixture.closePanel();
}
BENCHMARK (BM_PreferencePanelSwitchTo)->DenseRange (0, PreferencePanel::numTabs - 1)->ArgName ("page")
    ->Unit (benchmark::kMillisecond);
