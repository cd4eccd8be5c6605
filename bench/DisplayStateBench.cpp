// The view-state store of the editor's 200 ms tick (capture and replace the processor's tree) and
// the apply of a full tree, each beside a deep copy of the same Display tree in the same run.
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/PresetManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    struct OpenEditor
    {
        OpenEditor() : editor (dynamic_cast<ZandrelAudioProcessorEditor*> (processor.createEditorIfNeeded())) {}
        ~OpenEditor() { editor.reset(); }

        ZandrelAudioProcessor processor;
        std::unique_ptr<ZandrelAudioProcessorEditor> editor;
    };
}

static void BM_DisplayTreeDeepCopy (benchmark::State& state)
{
    const auto tree = PresetManager::createDefaultDisplayState();
    for (auto _ : state)
        benchmark::DoNotOptimize (tree.createCopy());
}
BENCHMARK (BM_DisplayTreeDeepCopy);

static void BM_StoreDisplayState (benchmark::State& state)
{
    OpenEditor e;
    for (auto _ : state)
        e.editor->storeDisplayState();
}
BENCHMARK (BM_StoreDisplayState);

static void BM_ApplyDisplayState (benchmark::State& state)
{
    OpenEditor e;
    const auto tree = PresetManager::createDefaultDisplayState();
    for (auto _ : state)
        e.editor->applyDisplayState (tree);
}
BENCHMARK (BM_ApplyDisplayState);
