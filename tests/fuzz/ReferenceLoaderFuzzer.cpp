// Feeds arbitrary bytes to the reference loader as a file of each admitted extension. Every job
// must end with a result (a measured file or a caption), a loop cut from a measured file must be
// two finite channels, the worker must survive, and no single allocation may exceed
//     8 bytes x max (decode block, min (60 s x 768 kHz, file bytes x 8192), 60 s x 48 kHz) + 1 MiB,
// that is two float channels of the largest of: the decode block, the longest loop window the
// file's size can hold at the highest accepted rate (8192 frames per byte being the loader's
// bound for compressed formats, PCM is far tighter), and that window resampled to the 48 kHz
// host rate used here; the MiB covers the decoders' own tables.
//
// With ZANDREL_WRITE_SEEDS=<folder> it writes its seed corpus (small files of each format made
// by JUCE's writers) into that folder and exits.
#include "panels/ReferenceFileLoader.h"
#include "support/AudioFiles.h"

#include <juce_events/juce_events.h>
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
    std::atomic<bool> measuring { false };
    std::atomic<size_t> largestAllocation { 0 };

    void onMalloc (const volatile void*, size_t size)
    {
        if (! measuring.load (std::memory_order_relaxed))
            return;
        auto seen = largestAllocation.load (std::memory_order_relaxed);
        while (size > seen && ! largestAllocation.compare_exchange_weak (seen, size, std::memory_order_relaxed)) {}
    }

    void onFree (const volatile void*) {}

    bool waitFor (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 20000; ++i) // 20 s at most; the fuzzer's own timeout is shorter
        {
            if (condition())
                return true;
            juce::Thread::sleep (1);
        }
        return condition();
    }

    void writeSeeds (const juce::File& folder)
    {
        using AudioFiles::Format;
        folder.createDirectory();
        const auto sine = [] (int ch, juce::int64 i) { return 0.25f * (float) std::sin (0.05 * (double) (i + ch * 7)); };
        AudioFiles::write (folder.getChildFile ("tone.wav"), Format::wav, 8000.0, 2, 400, sine, 16);
        AudioFiles::write (folder.getChildFile ("tone.aiff"), Format::aiff, 22050.0, 1, 300, sine, 16);
        AudioFiles::write (folder.getChildFile ("tone.flac"), Format::flac, 8000.0, 2, 600, sine, 16);
        AudioFiles::write (folder.getChildFile ("tone.ogg"), Format::ogg, 8000.0, 1, 800, sine);
        AudioFiles::wavHeader (2000000000, 2, 400).pcm16 (200, 100).saveTo (folder.getChildFile ("rate.wav"));
        AudioFiles::wavHeader (8000, 2, 500000000).pcm16 (400, 100).saveTo (folder.getChildFile ("overlong.wav"));
    }

    struct Harness
    {
        Harness()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("zandrel-fuzz-reference", {}, false);
            folder.createDirectory();
            __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
        }

        ~Harness()
        {
            loader.reset();
            folder.deleteRecursively();
        }

        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::File folder;
        std::unique_ptr<ReferenceFileLoader> loader = std::make_unique<ReferenceFileLoader>();
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }

    size_t allocationBound (size_t fileBytes)
    {
        const double window = std::min (60.0 * ReferenceFileLoader::maxSampleRate,
                                        (double) fileBytes * (double) ReferenceFileLoader::maxCompressedFramesPerByte);
        const double frames = std::max ({ (double) ReferenceFileLoader::decodeBlock, window, 60.0 * 48000.0 });
        return (size_t) (8.0 * frames) + (1u << 20);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const char* seeds = std::getenv ("ZANDREL_WRITE_SEEDS"))
    {
        juce::ScopedJuceInitialiser_GUI init;
        writeSeeds (juce::File (seeds));
        std::exit (0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& loader = *h.loader;

    for (const char* extension : { ".wav", ".aiff", ".flac", ".ogg", ".mp3" })
    {
        const auto file = h.folder.getChildFile (juce::String ("input") + extension);
        file.replaceWithData (data, size);

        largestAllocation.store (0);
        measuring.store (true);

        const auto jobsBefore = loader.jobsDone.load();
        loader.loadFile (file.getFullPathName());
        ReferenceAnalysis result;
        if (! waitFor ([&] { return loader.takeResult (result); }))
            std::abort(); // the job never ended

        if (! result.ok && result.errorMessage.isEmpty())
            std::abort();
        if (result.ok && (! std::isfinite (result.loudnessLufs) || ! (result.durationSeconds > 0.0)))
            std::abort();

        if (result.ok)
        {
            loader.requestLoop (0.0, 60.0, 48000.0);
            if (! waitFor ([&] { return loader.jobsDone.load() >= jobsBefore + 2; }))
                std::abort();

            if (auto buffer = loader.takeLoopBuffer())
            {
                if (buffer->audio.getNumChannels() != 2)
                    std::abort();
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer->audio.getNumSamples(); ++i)
                        if (! std::isfinite (buffer->audio.getSample (ch, i)))
                            std::abort();
            }
        }

        measuring.store (false);
        if (largestAllocation.load() > allocationBound (size))
            std::abort();

        if (! loader.isThreadRunning())
            std::abort();
    }

    return 0;
}
