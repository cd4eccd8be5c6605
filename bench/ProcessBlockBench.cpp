// processBlock at 48 kHz with 512-sample stereo blocks, in each channel mode, with five sinks
// that copy what they receive. Each iteration first refills the block from a noise source;
// BlockRefill times that refill alone and SinkCopiesAlone the five copies alone, so that the
// engine's own share can be read off in the same run.
#include "core/IAudioDataSink.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"
#include "support/TestHome.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int sinkCount = 5;

    class CopySink : public IAudioDataSink
    {
    public:
        CopySink() : store (2, blockSize) {}

        void pushSamples (const juce::AudioBuffer<float>& block) override
        {
            const int n = juce::jmin (block.getNumSamples(), store.getNumSamples());
            for (int ch = 0; ch < juce::jmin (2, block.getNumChannels()); ++ch)
                store.copyFrom (ch, 0, block, ch, 0, n);
            benchmark::DoNotOptimize (store.getReadPointer (0));
        }

        void setSampleRate (double) override {}
        void setTransportState (double, bool, double, double) override {}

    private:
        juce::AudioBuffer<float> store;
    };

    juce::AudioBuffer<float> makeInput()
    {
        juce::AudioBuffer<float> input (2, blockSize);
        Signals::fillNoise (input, 0.5f);
        return input;
    }

    void refill (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);
    }

    /** Times the loop itself so that the share of the block's real-time duration
        (512 / 48000 s = 10.67 ms) can be reported in percent. */
    struct ShareOfBlock
    {
        explicit ShareOfBlock (benchmark::State& s) : state (s) {}

        ~ShareOfBlock()
        {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            const auto iterations = static_cast<double> (juce::jmax<benchmark::IterationCount> (1, state.iterations()));
            state.counters["pctOfBlock"] = 100.0 * elapsed.count() / iterations / (blockSize / rate);
        }

        benchmark::State& state;
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };

    void BlockRefill (benchmark::State& state)
    {
        const auto input = makeInput();
        juce::AudioBuffer<float> buffer (2, blockSize);

        const ShareOfBlock share (state);
        for (auto _ : state)
        {
            refill (buffer, input);
            benchmark::DoNotOptimize (buffer.getWritePointer (0));
            benchmark::ClobberMemory();
        }

    }

    void SinkCopiesAlone (benchmark::State& state)
    {
        CopySink sinks[sinkCount];
        const auto input = makeInput();

        const ShareOfBlock share (state);
        for (auto _ : state)
            for (auto& s : sinks)
                s.pushSamples (input);

    }

    void ProcessBlock (benchmark::State& state)
    {
        const int mode = static_cast<int> (state.range (0));
        const bool filters = state.range (1) != 0;

        const TestHome home; // the processor reads the settings file: keep the user's untouched
        ProcessorHarness h (false, rate, blockSize);
        CopySink sinks[sinkCount];
        for (auto& s : sinks)
            h.processor->addAudioSink (&s, AudioSinkKind::Input);

        h.processor->setChannelMode (mode);
        h.processor->dsp.setFilterStageA (filters, 1000.0f, 2.0f);
        h.processor->dsp.setFilterStageB (filters, 4000.0f, 1.0f, true);

        const auto input = makeInput();
        auto buffer = h.makeBuffer (blockSize);
        juce::MidiBuffer midi;

        const ShareOfBlock share (state);
        for (auto _ : state)
        {
            refill (buffer, input);
            h.processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getWritePointer (0));
            benchmark::ClobberMemory();
        }

        for (auto& s : sinks)
            h.processor->removeAudioSink (&s);
    }
}

BENCHMARK (BlockRefill);
BENCHMARK (SinkCopiesAlone);
BENCHMARK (ProcessBlock)
    ->ArgNames ({ "mode", "filters" })
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 0 })->Args ({ 3, 0 })
    ->Args ({ 0, 1 })->Args ({ 1, 1 })->Args ({ 2, 1 })->Args ({ 3, 1 });
