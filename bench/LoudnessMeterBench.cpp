// The loudness meter against libebur128 on the same 60 s stereo buffer at 48 kHz, fed in
// audio-callback-sized chunks. Items are stereo frames.
#include "core/LoudnessMeter.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

#if ZANDREL_HAVE_EBUR128
 #include <ebur128.h>
#endif

namespace
{
    constexpr double sampleRate = 48000.0;
    // At 48 kHz this is 2,880,000 frames, exactly 5625 chunks of 512. The length is a literal, as
    // are the reading intervals in BM_Ebur128, so a change of sampleRate has to be carried into
    // each of them.
    constexpr int numFrames = 60 * 48000;
    constexpr int chunkFrames = 512;

    // Holds the same samples in two layouts, because LoudnessMeter takes one pointer per channel
    // and libebur128 is fed interleaved frames; neither loop has to convert anything while timed.
    struct TestBuffer
    {
        std::vector<float> left, right, interleaved;

        TestBuffer()
        {
            // Two tones under a slow level swell plus noise: programme-like, never silent.
            juce::Random random (1770);
            left.resize (numFrames);
            right.resize (numFrames);
            interleaved.resize (2 * static_cast<std::size_t> (numFrames));
            constexpr double twoPi = juce::MathConstants<double>::twoPi;
            for (int i = 0; i < numFrames; ++i)
            {
                const double t = i / sampleRate;
                // Swings between 0.1 and 0.5 every 10 s. The tones add up to at most 0.8 and the
                // noise to 0.05, so the left channel stays within 0.5 * 0.8 + 0.05 = 0.45.
                const double swell = 0.3 + 0.2 * std::sin (twoPi * 0.1 * t);
                const double tones = 0.5 * std::sin (twoPi * 220.0 * t) + 0.3 * std::sin (twoPi * 3150.0 * t);
                const auto l = static_cast<float> (swell * tones + 0.05 * (random.nextFloat() * 2.0f - 1.0f));
                const auto r = static_cast<float> (swell * tones * 0.8 + 0.05 * (random.nextFloat() * 2.0f - 1.0f));
                const auto index = static_cast<std::size_t> (i);
                left[index] = l;
                right[index] = r;
                interleaved[2 * index] = l;
                interleaved[2 * index + 1] = r;
            }
        }
    };

    const TestBuffer& testBuffer()
    {
        // Built on the first call and then shared. Both benchmarks fetch it before their loop,
        // which keeps the signal generation out of the timings.
        static const TestBuffer buffer;
        return buffer;
    }

    void BM_LoudnessMeter (benchmark::State& state)
    {
        const auto& buffer = testBuffer();
        LoudnessMeter meter;

        for (auto _ : state)
        {
            state.PauseTiming();
            // One meter serves all iterations, so it is prepared again before each pass, with the
            // clock stopped.
            meter.prepare (sampleRate);
            state.ResumeTiming();

            for (int start = 0; start < numFrames; start += chunkFrames)
                meter.process (buffer.left.data() + start, buffer.right.data() + start,
                               std::min (chunkFrames, numFrames - start));

            benchmark::DoNotOptimize (meter.getIntegratedLufs());
            benchmark::DoNotOptimize (meter.getLoudnessRange());
        }

        // iterations() is 64 bits wide, so the product is too; in int it would overflow at 746
        // passes.
        state.SetItemsProcessed (state.iterations() * numFrames);
    }
    BENCHMARK (BM_LoudnessMeter)->Unit (benchmark::kMillisecond);

#if ZANDREL_HAVE_EBUR128
    // The same readings the meter keeps: momentary, short-term and sample peaks every 100 ms,
    // integrated loudness and range once a second.
    void BM_Ebur128 (benchmark::State& state)
    {
        const auto& buffer = testBuffer();
        constexpr int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                           | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;

        for (auto _ : state)
        {
            state.PauseTiming();
            // A new state per pass keeps the gated history of one pass out of the next.
            ebur128_state* st = ebur128_init (2, static_cast<unsigned long> (sampleRate), mode);
            state.ResumeTiming();

            int sinceBlock = 0, sinceSecond = 0;
            double value = 0.0;
            for (int start = 0; start < numFrames; start += chunkFrames)
            {
                const int frames = std::min (chunkFrames, numFrames - start);
                // The offset counts floats but the length counts stereo frames: start = 512 reads
                // from element 1024.
                ebur128_add_frames_float (st, buffer.interleaved.data() + 2 * static_cast<std::size_t> (start),
                                          static_cast<size_t> (frames));

                sinceBlock += frames;
                sinceSecond += frames;
                // The tenth chunk brings the count to 5120, which triggers a reading and carries
                // 320 over, so the readings average one per 4800 frames. A single test is enough
                // because a chunk is shorter than the interval.
                if (sinceBlock >= 4800)
                {
                    sinceBlock -= 4800;
                    ebur128_loudness_momentary (st, &value);
                    ebur128_loudness_shortterm (st, &value);
                    ebur128_prev_sample_peak (st, 0, &value);
                    ebur128_prev_sample_peak (st, 1, &value);
                    benchmark::DoNotOptimize (value);
                }
                // First reached at chunk 94 (48128 frames, 128 carried); the 60th and last reading
                // falls exactly on the end of the buffer.
                if (sinceSecond >= 48000)
                {
                    sinceSecond -= 48000;
                    ebur128_loudness_global (st, &value);
                    ebur128_loudness_range (st, &value);
                    benchmark::DoNotOptimize (value);
                }
            }

            state.PauseTiming();
            ebur128_destroy (&st);
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * numFrames);
    }
    BENCHMARK (BM_Ebur128)->Unit (benchmark::kMillisecond);
#endif
}
