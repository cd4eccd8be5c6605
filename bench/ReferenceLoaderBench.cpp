// The reference loader's analysis of a 5-minute stereo 48 kHz file (decode, overview, integrated
// loudness) beside JUCE's bare decode of the same file into memory, with and without the
// loudness meter run over the decoded samples; and the cut of a 60 s loop from 44.1 to 48 kHz.
#include "core/LoudnessMeter.h"
#include "panels/ReferenceFileLoader.h"
#include "support/AudioFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
    // Owns a temporary folder holding the three test files, written once at construction and
    // deleted with it. The paths are built from folder, so it must be set before the first write.
    struct BenchFiles
    {
        BenchFiles()
        {
            // Takes a name not yet in use, so the recursive delete in the destructor does not hit
            // a folder that was there before.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("zandrel-bench-reference", {}, false);
            folder.createDirectory();
            const auto programme = [] (double rate)
            {
                // Captures rate by value because the returned function outlives this call.
                return [rate] (int ch, juce::int64 i)
                {
                    const double t = (double) i / rate;
                    // A 220 Hz tone (1382.3 rad/s), shifted by one radian between channels, swells
                    // between 0.2 and 0.4; with the 0.05 overtone the peak stays below 0.45, so
                    // nothing clips.
                    return (float) ((0.3 + 0.1 * std::sin (0.6 * t)) * std::sin (1382.3 * t + ch) + 0.05 * std::sin (19000.0 * t));
                };
            };
            AudioFiles::write (wav(), AudioFiles::Format::wav, 48000.0, 2, 300 * 48000, programme (48000.0), 24);
            AudioFiles::write (flac(), AudioFiles::Format::flac, 48000.0, 2, 300 * 48000, programme (48000.0), 24);
            // 70 s long, so the cut from 5 to 65 s has 5 s to spare at both ends.
            AudioFiles::write (loop(), AudioFiles::Format::wav, 44100.0, 2, 70 * 44100, programme (44100.0), 24);
        }

        ~BenchFiles() { folder.deleteRecursively(); }

        juce::File wav() const { return folder.getChildFile ("five-minutes.wav"); }
        juce::File flac() const { return folder.getChildFile ("five-minutes.flac"); }
        juce::File loop() const { return folder.getChildFile ("seventy-seconds.wav"); }

        juce::File folder;
    };

    const BenchFiles& files()
    {
        // Built on the first call, which each benchmark makes before its timed loop, so writing
        // the files is not measured.
        static const BenchFiles f;
        return f;
    }

    const juce::File& fileFor (int index) { static const juce::File f[] = { files().wav(), files().flac() }; return f[index]; }

    void BM_LoaderAnalysis (benchmark::State& state)
    {
        const auto& file = fileFor ((int) state.range (0));
        ReferenceFileLoader loader;

        for (auto _ : state)
        {
            loader.loadFile (file.getFullPathName());
            ReferenceAnalysis result;
            // Ends only once takeResult returns true, so a failed load must deliver a result too,
            // with ok false.
            while (! loader.takeResult (result))
                juce::Thread::yield();
            if (! result.ok)
                state.SkipWithError ("not loaded");
            benchmark::DoNotOptimize (result.loudnessLufs);
        }
        // Counts sample frames, not single channel values: 14.4 million per iteration, so one
        // second per iteration would read as 300 times real time.
        state.SetItemsProcessed (state.iterations() * 300 * 48000);
    }

    // JUCE's reader into one buffer, then (argument 1) the loudness meter over the same samples.
    void BM_BareDecode (benchmark::State& state)
    {
        const auto& file = fileFor ((int) state.range (0));
        const bool withMeter = state.range (1) != 0;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        for (auto _ : state)
        {
            // Opening the reader and allocating the buffer are part of each timed iteration.
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
            if (withMeter)
            {
                // A fresh meter each time, so no loudness carries over from the previous
                // iteration.
                LoudnessMeter meter;
                meter.prepare (reader->sampleRate);
                meter.process (audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples());
                meter.finishIntegration();
                benchmark::DoNotOptimize (meter.getIntegratedLufs());
            }
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * 300 * 48000);
    }

    void BM_LoopCut60sTo48k (benchmark::State& state)
    {
        ReferenceFileLoader loader;
        loader.loadFile (files().loop().getFullPathName());
        ReferenceAnalysis result;
        // Waits for the analysis to finish, so the loop below times the cut and not the decode.
        while (! loader.takeResult (result))
            juce::Thread::yield();

        for (auto _ : state)
        {
            loader.requestLoop (5.0, 65.0, 48000.0);
            std::unique_ptr<ReferenceBuffer> buffer;
            // Null means not ready yet; the finished buffer is owned here and freed within the
            // iteration.
            while ((buffer = loader.takeLoopBuffer()) == nullptr)
                juce::Thread::yield();
            benchmark::DoNotOptimize (buffer->audio.getReadPointer (0));
        }
        // Counts source frames (60 x 44100 = 2,646,000), not the 48 kHz output.
        state.SetItemsProcessed (state.iterations() * 60 * 44100);
    }
}

// Argument 0: WAV, 1: FLAC.
BENCHMARK (BM_LoaderAnalysis)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
// Pairs are file, then meter off or on; the difference within a file is the meter's cost.
BENCHMARK (BM_BareDecode)->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_LoopCut60sTo48k)->Unit (benchmark::kMillisecond)->UseRealTime();
