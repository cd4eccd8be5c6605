// One snapshot of the whole editor at 1100 x 600 (render at twice the size, band, PNG, file)
// against encoding a same-sized image to PNG in memory; one game tick with its full paint at
// 1100 x 600 against an opaque fill of the same area. Runs in a temporary HOME with a Pictures
// folder; each snapshot file is deleted again so the folder does not grow.
#include "support/TestHome.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/SnapshotExporter.h"
#include "editor/SpaceInvadersOverlay.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "ui/ThemePalette.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_SnapshotRenderAndSave (benchmark::State& state)
{
    TestHome home;
    home.getFolder().getChildFile ("Pictures").createDirectory();
    ZandrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (1100, 600);
    const SnapshotExporter::SnapshotInfo info { "1.3.4", "Spectrum", "Mid/Side", "FFT 8192  |  Slope 4.5 dB/oct  |  -90..3 dB" };

    for (auto _ : state)
    {
        const auto file = SnapshotExporter::saveSnapshot (*editor, info);
        if (file == juce::File())
            state.SkipWithError ("snapshot failed");
        file.deleteFile();
    }
}
BENCHMARK (BM_SnapshotRenderAndSave)->Unit (benchmark::kMillisecond);

static void BM_PngEncodeSameSize (benchmark::State& state)
{
    juce::Image image (juce::Image::RGB, 2200, 1260, false);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkgrey, 0, 0, juce::Colours::steelblue, 2200, 1260, false));
        g.fillAll();
    }
    juce::PNGImageFormat png;

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        benchmark::DoNotOptimize (png.writeImageToStream (image, out));
    }
}
BENCHMARK (BM_PngEncodeSameSize)->Unit (benchmark::kMillisecond);

static void BM_GameTickAndPaint (benchmark::State& state)
{
    SpaceInvadersOverlay game;
    game.readKeys = [] { return SpaceInvadersOverlay::Keys { false, true, true }; };
    game.setSize (1100, 600);
    juce::Image image (juce::Image::ARGB, 1100, 600, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (auto _ : state)
    {
        game.advance();
        if (game.getState().outcome != 0)
            game.reset();
        game.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_GameTickAndPaint)->Unit (benchmark::kMicrosecond);

static void BM_OpaqueFillSameSize (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1100, 600, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (auto _ : state)
    {
        g.setColour (ThemePalette::background);
        g.fillRect (0, 0, 1100, 600);
    }
}
BENCHMARK (BM_OpaqueFillSameSize)->Unit (benchmark::kMicrosecond);
