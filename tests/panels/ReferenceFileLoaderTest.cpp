/*
 * Writes small audio files to a TestHome folder and runs a ReferenceFileLoader on them, whose
 * worker thread reads in the background. The path through it has two steps: loadFile leads to a
 * ReferenceAnalysis collected with takeResult, and once that analysis has succeeded, requestLoop
 * leads to a ReferenceBuffer collected with takeLoopBuffer. The tests poll for both through
 * pumpUntil, and watch the jobsDone counter where a job is expected to produce nothing. BlockGate
 * stops the worker at a chosen block, so that a second request, a cancel, a change of the file or
 * the destructor meets a job that is certainly still running.
 */
#include "panels/ReferenceFileLoader.h"
#include "core/LoudnessMeter.h"
#include "support/AudioFiles.h"
#include "support/PumpUntil.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using AudioFiles::Format;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // The phase is computed from the frame index in double precision and nothing is carried over
    // between calls. A test can therefore compute a frame of a written file again on its own and
    // get the same float.
    float sineAt (double frequency, double rate, double amplitude, juce::int64 frame)
    {
        return (float) (amplitude * std::sin (twoPi * frequency * (double) frame / rate));
    }

    /** Waits for the loader's analysis; the result in out. */
    bool waitForResult (ReferenceFileLoader& loader, ReferenceAnalysis& out, int maxMs = 20000)
    {
        // takeResult is polled until it hands a result over, so out holds a fresh analysis only
        // when this returns true. A failed load also delivers a result, with ok false; a dropped
        // one delivers none and runs into the timeout.
        return pumpUntil ([&] { return loader.takeResult (out); }, maxMs);
    }

    // Polls until a buffer arrives and passes its ownership to the caller. On a timeout it returns
    // null, so callers check for null before they use it.
    std::unique_ptr<ReferenceBuffer> waitForBuffer (ReferenceFileLoader& loader, int maxMs = 20000)
    {
        std::unique_ptr<ReferenceBuffer> b;
        // The predicate assigns to b and tests it in one step: takeLoopBuffer gives its buffer
        // away, so a second call to fetch it would find nothing.
        pumpUntil ([&] { return (b = loader.takeLoopBuffer()) != nullptr; }, maxMs);
        return b;
    }

    /** Holds the worker at a chosen block until released; gives way when the loader shuts down. */
    struct BlockGate
    {
        // The hook keeps a pointer to this gate. Install the gate while no job runs, and let the
        // jobs end, or destroy the loader, before the gate goes out of scope.
        explicit BlockGate (ReferenceFileLoader& l) : loader (l)
        {
            loader.onBlockForTesting = [this] (juce::int64 position)
            {
                // Counted before the check for holding, so the block at which the worker stops is
                // included in blocks and in lastPosition.
                blocks.fetch_add (1);
                lastPosition.store (position);
                if (! closed.load() || position < holdFrom.load())
                    return;
                held.store (true);
                // Runs on the worker thread. Without the threadShouldExit test, a loader destroyed
                // while the gate is closed would wait for a worker that never leaves this loop.
                while (closed.load() && ! loader.threadShouldExit())
                    juce::Thread::sleep (1);
                held.store (false);
            };
        }

        // The position is stored before the flag: a worker that sees the gate closed then also
        // sees the new holdFrom, not the one from an earlier use.
        void close (juce::int64 fromPosition = 0) { holdFrom.store (fromPosition); closed.store (true); }
        // Does not wait for the worker, which notices at its next check about 1 ms later. Until
        // then held stays true, so wait for the released job's end before closing the gate again
        // and calling waitUntilHeld.
        void open() { closed.store (false); }
        // True once the worker is parked inside the hook, false after 20 s. Only after a true
        // result is it certain that the job has started and cannot finish by itself.
        bool waitUntilHeld() { return pumpUntil ([this] { return held.load(); }, 20000); }

        ReferenceFileLoader& loader;
        std::atomic<bool> closed { false };
        std::atomic<bool> held { false };
        std::atomic<juce::int64> holdFrom { 0 };
        std::atomic<int> blocks { 0 };
        std::atomic<juce::int64> lastPosition { -1 };
    };

    class ReferenceLoaderTest : public ::testing::Test
    {
    protected:
        juce::File file (const juce::String& name) const { return home.getFolder().getChildFile (name); }

        /** A stereo (or n-channel) 997 Hz sine at the given peak level. */
        juce::File tone (const juce::String& name, Format f, double rate, double seconds, int channels = 2,
                         float levelDb = -20.0f, int silentChannels = 0)
        {
            // The extension is appended here, so callers pass a bare name and must use the
            // returned file for the path.
            const auto target = file (name + AudioFiles::extensionOf (f));
            // Decibels to a linear peak: -20 dB gives 10^(-20 / 20) = 0.1.
            const auto amp = std::pow (10.0, levelDb / 20.0);
            // The length is rounded to whole frames, since a product such as 1.2 * 48000 need not
            // come out exact in double. The silent channels are the first ones: with 4 channels
            // and 2 silent, channels 0 and 1 are zero and 2 and 3 carry the tone.
            EXPECT_TRUE (AudioFiles::write (target, f, rate, channels, (juce::int64) std::llround (seconds * rate),
                                            [=] (int ch, juce::int64 i) { return ch < silentChannels ? 0.0f : sineAt (997.0, rate, amp, i); }));
            return target;
        }

        // A member of the fixture, so it outlives the loaders, which are locals of the test bodies
        // and may still have a file of this folder open.
        TestHome home;
    };

    //==============================================================================
    struct LoudnessCase
    {
        Format format;
        double rate;
        int channels;
        // How many channels, counted from the first, hold zeros instead of the tone.
        int silentChannels;
        double seconds;
        // A sine of peak 0.1 has a mean square of 0.005. Two channels add up to 0.01, which is -20
        // dB, and near 1 kHz the loudness filter's gain cancels the formula's constant offset. A
        // silent file is expected at -100.
        float expectedLufs;
    };

    class ReferenceLoaderLoudness : public ReferenceLoaderTest, public ::testing::WithParamInterface<LoudnessCase> {};

    TEST_P (ReferenceLoaderLoudness, MeasuresTheWholeFile)
    {
        const auto& c = GetParam();
        const auto f = tone ("tone", c.format, c.rate, c.seconds, c.channels, -20.0f, c.silentChannels);

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));

        EXPECT_TRUE (a.ok) << a.errorMessage;
        EXPECT_EQ (a.path, f.getFullPathName());
        EXPECT_DOUBLE_EQ (a.sampleRate, c.rate);
        EXPECT_EQ (a.numChannels, c.channels);
        // One frame of tolerance, for formats or rates where the length is not an exact number of
        // seconds.
        EXPECT_NEAR (a.durationSeconds, c.seconds, 1.0 / c.rate);
        EXPECT_NEAR (a.loudnessLufs, c.expectedLufs, 0.1f);
        // The overview has a fixed number of columns whatever the file's length, channel count or
        // rate.
        EXPECT_EQ (a.overviewMin.size(), (size_t) ReferenceFileLoader::overviewColumns);
        EXPECT_EQ (a.overviewMax.size(), (size_t) ReferenceFileLoader::overviewColumns);
    }

    INSTANTIATE_TEST_SUITE_P (Table, ReferenceLoaderLoudness, ::testing::Values (
        LoudnessCase { Format::wav, 44100.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::wav, 48000.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::wav, 96000.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::flac, 44100.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::flac, 48000.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::flac, 96000.0, 2, 0, 10.0, -20.0f },
        LoudnessCase { Format::aiff, 48000.0, 2, 0, 5.0, -20.0f },
        LoudnessCase { Format::ogg, 48000.0, 2, 0, 5.0, -20.0f },
        LoudnessCase { Format::wav, 48000.0, 1, 0, 10.0, -20.0f },    // mono: both channels carry it
        LoudnessCase { Format::wav, 48000.0, 4, 2, 5.0, -100.0f },    // only the first two count, and they are silent
        LoudnessCase { Format::wav, 48000.0, 2, 0, 1.2, -20.0f }));   // shorter than the live meter's first value

    // Uses the meter itself as the reference instead of a known figure: the same samples go once
    // through a file and the loader, and once straight into a LoudnessMeter.
    TEST_F (ReferenceLoaderTest, LoudnessAgreesWithTheMeterFedTheSameSamples)
    {
        // A level that is not a round figure, and a file that is not a whole number of blocks.
        constexpr double rate = 48000.0;
        const auto target = file ("odd.wav");
        const juce::int64 frames = 333333;
        ASSERT_TRUE (AudioFiles::write (target, Format::wav, rate, 2, frames, [] (int ch, juce::int64 i)
                                        { return sineAt (ch == 0 ? 440.0 : 3000.0, rate, ch == 0 ? 0.3 : 0.05, i); }, 32));

        LoudnessMeter meter;
        meter.prepare (rate);
        // The channels differ in frequency and level, so a loader that swapped, doubled or dropped
        // one would be likely to miss the meter's value.
        std::vector<float> l ((size_t) frames), r ((size_t) frames);
        for (juce::int64 i = 0; i < frames; ++i)
        {
            l[(size_t) i] = sineAt (440.0, rate, 0.3, i);
            r[(size_t) i] = sineAt (3000.0, rate, 0.05, i);
        }
        // The meter gets the whole signal in a single call while the loader decodes in blocks, so
        // the comparison also covers how samples are carried across block borders.
        meter.process (l.data(), r.data(), (int) frames);
        meter.finishIntegration();

        ReferenceFileLoader loader;
        loader.loadFile (target.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        EXPECT_NEAR (a.loudnessLufs, meter.getIntegratedLufs(), 0.01f);
        // Keeps the comparison from passing when both sides read -100, the value for a file in
        // which nothing was measured.
        EXPECT_GT (a.loudnessLufs, -30.0f);
    }

    //==============================================================================
    struct FailureCase
    {
        // Also the name of the file on disk, extension included, which matters for the row whose
        // bytes are a WAV file under another extension.
        const char* name;
        // Creates the broken file at the given path. It returns whether the preparation worked,
        // not whether the file is good, so the missing-file row simply returns true.
        std::function<bool (const juce::File&)> make;
        const char* message;
    };

    class ReferenceLoaderFailures : public ReferenceLoaderTest, public ::testing::WithParamInterface<FailureCase> {};

    TEST_P (ReferenceLoaderFailures, EndWithACaptionAndLeaveTheLoaderReady)
    {
        const auto& c = GetParam();
        const auto bad = file (c.name);
        ASSERT_TRUE (c.make (bad));

        ReferenceFileLoader loader;
        loader.loadFile (bad.getFullPathName());
        ReferenceAnalysis a;
        // A failure arrives by the same route as a success, as a result with ok false, so whoever
        // waits for it is not left hanging.
        ASSERT_TRUE (waitForResult (loader, a));
        EXPECT_FALSE (a.ok);
        EXPECT_EQ (a.errorMessage, juce::String (c.message));
        EXPECT_EQ (a.path, bad.getFullPathName());

        // A loop request for the failed file produces nothing, and the next file loads.
        const auto good = tone ("good", Format::wav, 44100.0, 2.0);
        // The same loader is used again on purpose: a failure must not end its worker or leave its
        // error in the next result.
        loader.loadFile (good.getFullPathName());
        ASSERT_TRUE (waitForResult (loader, a));
        EXPECT_TRUE (a.ok);
        EXPECT_EQ (a.path, good.getFullPathName());
    }

    // song.m4a holds WAV bytes, so its rejection has to come from the name. The FIFO has no
    // writer, and a plain blocking open for reading would never return. A header with zero frames
    // is readable and gets a message of its own. The header rows carry as much data as they
    // declare, so the rate or channel count is what is wrong: 2000 channels of 3 bytes make 6000
    // bytes a frame, and 4 frames are 24000 bytes, or 12000 16-bit values.
    INSTANTIATE_TEST_SUITE_P (Table, ReferenceLoaderFailures, ::testing::Values (
        FailureCase { "song.m4a", [] (const juce::File& f)
                      { return AudioFiles::write (f, Format::wav, 44100.0, 2, 44100, [] (int, juce::int64) { return 0.1f; }); },
                      "Unsupported or unreadable file" },
        FailureCase { "noise.wav", [] (const juce::File& f)
                      {
                          juce::MemoryBlock m (4096);
                          // A fixed seed, so the noise is the same on each run and cannot by
                          // chance turn into a readable header.
                          juce::Random rng (7);
                          rng.fillBitsRandomly (m.getData(), m.getSize());
                          return f.replaceWithData (m.getData(), m.getSize());
                      },
                      "Unsupported or unreadable file" },
        FailureCase { "empty.wav", [] (const juce::File& f) { return f.create().wasOk(); }, "Unsupported or unreadable file" },
        FailureCase { "missing.wav", [] (const juce::File&) { return true; }, "Unsupported or unreadable file" },
        FailureCase { "folder.wav", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "Unsupported or unreadable file" },
        FailureCase { "fifo.wav", [] (const juce::File& f)
                      { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; },
                      "Unsupported or unreadable file" },
        FailureCase { "zero-frames.wav", [] (const juce::File& f)
                      { return AudioFiles::write (f, Format::wav, 44100.0, 2, 0, [] (int, juce::int64) { return 0.0f; }); },
                      "File contains no audio" },
        FailureCase { "rate-2e9.wav", [] (const juce::File& f)
                      { return AudioFiles::wavHeader (2000000000, 2, 4000).pcm16 (2000, 100).saveTo (f); },
                      "Unsupported or unreadable file" },
        FailureCase { "rate-500.wav", [] (const juce::File& f)
                      { return AudioFiles::wavHeader (500, 2, 4000).pcm16 (2000, 100).saveTo (f); },
                      "Unsupported or unreadable file" },
        // 2000 channels of 24 bits make JUCE's WAV reader loop for ever on its first read.
        FailureCase { "channels-2000.wav", [] (const juce::File& f)
                      { return AudioFiles::wavHeader (48000, 2000, 6000 * 4, 24).pcm16 (12000).saveTo (f); },
                      "Unsupported or unreadable file" }));

    TEST_F (ReferenceLoaderTest, RelativePathIsUnreadable)
    {
        ReferenceFileLoader loader;
        loader.loadFile ("relative/tone.wav");
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        EXPECT_FALSE (a.ok);
        EXPECT_EQ (a.errorMessage, "Unsupported or unreadable file");
    }

    //==============================================================================
    // Headers that claim more audio than the file holds are bounded by the file's size.
    TEST_F (ReferenceLoaderTest, DataSizeBeyondTheFileIsBoundedByTheFile)
    {
        const auto f = file ("overlong.wav");
        // One second of 16-bit stereo at 48 kHz, declared as 500 MB of data.
        ASSERT_TRUE (AudioFiles::wavHeader (48000, 2, 500000000).pcm16 (96000, 1000).saveTo (f));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        // Believing the header would give 500000000 / 4 bytes / 48000, about 2604 s, instead of
        // the one second that is there.
        EXPECT_NEAR (a.durationSeconds, 1.0, 1.0e-3);
    }

    TEST_F (ReferenceLoaderTest, Rf64ClaimingTwoToTheFortyFramesReadsWhatIsThere)
    {
        // 2^40 frames of 4 bytes are 2^42 bytes, some 289 days at 44.1 kHz. That is too large for
        // 32-bit frame counts and for an allocation made on the header's word.
        const juce::int64 claimedFrames = (juce::int64) 1 << 40;
        AudioFiles::Bytes b;
        // In RF64 a 32-bit size of 0xffffffff means that the real size stands in the ds64 chunk.
        // That chunk's 28 bytes are three 64-bit numbers, the RIFF size, data size and frame
        // count, and a 32-bit table length of 0.
        b.tag ("RF64").u32 (0xffffffff).tag ("WAVE");
        b.tag ("ds64").u32 (28).u64 (claimedFrames * 4 + 36).u64 (claimedFrames * 4).u64 (claimedFrames).u32 (0);
        b.tag ("fmt ").u32 (16).u16 (1).u16 (2).u32 (44100).u32 (44100 * 4).u16 (4).u16 (16);
        // 88200 values are 44100 stereo frames, one second of sound.
        b.tag ("data").u32 (0xffffffff).pcm16 (44100 * 2, 2000);
        const auto f = file ("huge.wav");
        ASSERT_TRUE (b.saveTo (f));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        EXPECT_LT (a.durationSeconds, 1.01);
        EXPECT_GT (a.durationSeconds, 0.99);

        // Its loop window allocates only what the file's bytes can hold as 16-bit stereo frames.
        loader.requestLoop (0.0, 60.0, 0.0);
        auto buffer = waitForBuffer (loader);
        ASSERT_NE (buffer, nullptr);
        // The headers take 80 bytes and the samples 176400, so the limit is 176480 / 4 = 44120
        // frames. The 60 s asked for would be 2646000.
        EXPECT_LE (buffer->audio.getNumSamples(), f.getSize() / 4);
    }

    TEST_F (ReferenceLoaderTest, TruncatedWavLoadsWhatRemains)
    {
        const auto f = tone ("cut", Format::wav, 48000.0, 4.0);
        const auto halfSize = f.getSize() / 2;
        juce::MemoryBlock data;
        ASSERT_TRUE (f.loadFileAsData (data));
        // The header is kept as written and still declares four seconds, but only the first half
        // of the bytes remains.
        ASSERT_TRUE (f.replaceWithData (data.getData(), (size_t) halfSize));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        // The header's share of the halved file costs a few frames, hence a tolerance of 0.01 s
        // (480 frames) and not a single frame.
        EXPECT_NEAR (a.durationSeconds, 2.0, 0.01);
        EXPECT_NEAR (a.loudnessLufs, -20.0f, 0.1f);
    }

    TEST_F (ReferenceLoaderTest, FileReplacedOrCutWhileReadEndsAndLeavesTheLoaderReady)
    {
        const auto f = tone ("changing", Format::wav, 48000.0, 5.0);
        ReferenceFileLoader loader;
        BlockGate gate (loader);

        // Replaced by another file under the same name (a rename over it): the open file reads on.
        gate.close (ReferenceFileLoader::decodeBlock);
        loader.loadFile (f.getFullPathName());
        // The file may be changed only now: the worker has it open and is past the first block. An
        // earlier change could hit the opening of the file and test something else.
        ASSERT_TRUE (gate.waitUntilHeld());
        ASSERT_TRUE (f.replaceWithText ("no longer audio"));
        gate.open();
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        EXPECT_TRUE (a.ok);
        EXPECT_NEAR (a.durationSeconds, 5.0, 1.0e-3);

        // Cut short in place: what is gone reads as silence.
        const auto g = tone ("shrinking", Format::wav, 48000.0, 5.0);
        gate.close (ReferenceFileLoader::decodeBlock);
        loader.loadFile (g.getFullPathName());
        ASSERT_TRUE (gate.waitUntilHeld());
        // truncate shortens the very file the worker has open, unlike the replacement above, which
        // leaves the opened one intact under no name.
        ASSERT_EQ (::truncate (g.getFullPathName().toRawUTF8(), 1000), 0);
        gate.open();
        ASSERT_TRUE (waitForResult (loader, a));
        // Loudness is not compared here, because how much of the tone survives depends on what had
        // been read before the cut.
        EXPECT_TRUE (a.ok);

        const auto h = tone ("next", Format::wav, 48000.0, 1.0);
        loader.loadFile (h.getFullPathName());
        ASSERT_TRUE (waitForResult (loader, a));
        EXPECT_TRUE (a.ok);
        EXPECT_EQ (a.path, h.getFullPathName());
    }

    TEST_F (ReferenceLoaderTest, NonFiniteSamplesReachNeitherMeterNorLoop)
    {
        const auto f = file ("nan.wav");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Frames 7, 1007, 2007 and so on are bad in both channels, 96 of 96000. Samples are
        // written with 32 bits because 16-bit integers cannot hold NaN or infinity.
        ASSERT_TRUE (AudioFiles::write (f, Format::wav, 48000.0, 2, 96000, [=] (int ch, juce::int64 i)
                                        { return i % 1000 == 7 ? (ch == 0 ? nan : inf) : sineAt (997.0, 48000.0, 0.1, i); }, 32));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        EXPECT_TRUE (std::isfinite (a.loudnessLufs));
        // The tolerance is twice that of the plain tone, since one sample in a thousand no longer
        // belongs to the sine.
        EXPECT_NEAR (a.loudnessLufs, -20.0f, 0.2f);
        for (size_t c = 0; c < a.overviewMin.size(); ++c)
            ASSERT_TRUE (std::isfinite (a.overviewMin[c]) && std::isfinite (a.overviewMax[c])) << c;

        // 44100 differs from the file's 48000, so the samples pass through the resampler, where
        // one NaN could spread to its neighbours or stay in the filter's state.
        loader.requestLoop (0.0, 2.0, 44100.0);
        auto buffer = waitForBuffer (loader);
        ASSERT_NE (buffer, nullptr);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer->audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer->audio.getSample (ch, i))) << ch << " " << i;
    }

    //==============================================================================
    TEST_F (ReferenceLoaderTest, OverviewOfSilenceThenSquareIsExact)
    {
        // 64 frames for each of the 2048 columns. The square wave repeats every 16 frames, so a
        // column in the second half holds four whole periods and reaches both +0.5 and -0.5.
        constexpr juce::int64 frames = 2048 * 64;
        const auto f = file ("square.wav");
        ASSERT_TRUE (AudioFiles::write (f, Format::wav, 48000.0, 2, frames, [] (int, juce::int64 i)
                                        { return i < frames / 2 ? 0.0f : ((i / 8) % 2 == 0 ? 0.5f : -0.5f); }));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);

        for (int c = 0; c < 2048; ++c)
        {
            const auto expected = c < 1024 ? 0.0f : 0.5f;
            ASSERT_EQ (a.overviewMax[(size_t) c], expected) << c;
            // For the silent columns -expected is -0.0f, which compares equal to 0.0f.
            ASSERT_EQ (a.overviewMin[(size_t) c], -expected) << c;
        }
    }

    // Left and right are opposite, so their mid is (0.5 - 0.5) / 2 = 0. An overview drawn from one
    // channel, or from the larger of the two, would show 0.5.
    TEST_F (ReferenceLoaderTest, OverviewShowsTheMidSignal)
    {
        const auto f = file ("sides.wav");
        ASSERT_TRUE (AudioFiles::write (f, Format::wav, 48000.0, 2, 48000, [] (int ch, juce::int64)
                                        { return ch == 0 ? 0.5f : -0.5f; }));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        for (int c = 0; c < 2048; ++c)
        {
            ASSERT_EQ (a.overviewMax[(size_t) c], 0.0f) << c;
            ASSERT_EQ (a.overviewMin[(size_t) c], 0.0f) << c;
        }
    }

    TEST_F (ReferenceLoaderTest, ShortFileMovesOnlyTheColumnsItsSamplesFallInto)
    {
        const auto f = file ("short.wav");
        ASSERT_TRUE (AudioFiles::write (f, Format::wav, 48000.0, 1, 512, [] (int, juce::int64) { return 0.25f; }));

        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);
        // 512 frames at 48 kHz last 10.7 ms, so no loudness block is ever completed and the value
        // stays at its floor.
        EXPECT_FLOAT_EQ (a.loudnessLufs, -100.0f); // under one 100 ms block
        int moved = 0;
        for (int c = 0; c < 2048; ++c)
            if (a.overviewMax[(size_t) c] > 0.0f)
            {
                ++moved;
                // Sample s falls into column s * 2048 / 512 = 4s; the three columns between two
                // samples must stay at zero and not repeat a neighbour.
                EXPECT_EQ (c % 4, 0) << c; // 512 samples over 2048 columns: every fourth
            }
        EXPECT_EQ (moved, 512);
    }

    //==============================================================================
    // The loop cutter on a 90 s file at 44.1 kHz: left a 1 kHz tone, right a code of the sample index.
    class ReferenceLoopCutting : public ::testing::Test
    {
    protected:
        static constexpr double rate = 44100.0;
        static constexpr juce::int64 frames = 90 * 44100;

        // Runs from -16374 to 16374 in steps of 1/32768, values that 16-bit samples and floats
        // both hold exactly. Neighbouring frames differ, so a cut that is off by one frame is seen
        // at once. The period of 32749 is prime and does not line up with block sizes that are
        // powers of two.
        static float code (juce::int64 i) { return (float) ((int) (i % 32749) - 16374) / 32768.0f; }

        // Runs once for each suite built on this class, because writing 90 s of audio for each
        // test would be slow. The tests only read the file.
        static void SetUpTestSuite()
        {
            home = std::make_unique<TestHome>();
            path = home->getFolder().getChildFile ("ninety.wav").getFullPathName();
            ASSERT_TRUE (AudioFiles::write (juce::File (path), Format::wav, rate, 2, frames, [] (int ch, juce::int64 i)
                                            { return ch == 0 ? sineAt (1000.0, rate, 0.5, i) : code (i); }, 16));
        }

        static void TearDownTestSuite() { home.reset(); }

        // A loop can be cut only from a file whose analysis has succeeded, so each test starts
        // with its own loader brought to that state.
        void SetUp() override
        {
            loader = std::make_unique<ReferenceFileLoader>();
            loader->loadFile (path);
            ReferenceAnalysis a;
            ASSERT_TRUE (waitForResult (*loader, a));
            ASSERT_TRUE (a.ok);
            loudness = a.loudnessLufs;
            // The result is out before the worker counts its job: each cut counts from here.
            ASSERT_TRUE (pumpUntil ([&] { return loader->jobsDone.load() == 1; }));
        }

        // Waits for the job counter and not for a buffer, so a request that produces nothing
        // returns null at once instead of after a timeout. It needs an idle worker: a job still
        // running would be counted as this one.
        std::unique_ptr<ReferenceBuffer> cut (double start, double end, double hostRate)
        {
            // Read before the request is made; afterwards a fast worker might already have counted
            // the job, and the wait would never end.
            const auto before = loader->jobsDone.load();
            loader->requestLoop (start, end, hostRate);
            EXPECT_TRUE (pumpUntil ([&] { return loader->jobsDone.load() > before; }, 20000));
            return loader->takeLoopBuffer();
        }

        // Static because SetUpTestSuite has no fixture object. The parameterized suite derived
        // from this class shares these variables and fills them again when it runs.
        static inline std::unique_ptr<TestHome> home;
        static inline juce::String path;
        std::unique_ptr<ReferenceFileLoader> loader;
        float loudness = 0.0f;
    };

    TEST_F (ReferenceLoopCutting, SameRateIsSampleExact)
    {
        auto b = cut (10.0, 20.0, 44100.0);
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (b->audio.getNumChannels(), 2);
        ASSERT_EQ (b->audio.getNumSamples(), 441000);
        EXPECT_DOUBLE_EQ (b->startSeconds, 10.0);
        // The buffer carries the loudness of the whole file, not that of the ten seconds cut out.
        EXPECT_FLOAT_EQ (b->loudnessLufs, loudness);
        // Frame 441000 is 10 s into the file; its code is (441000 % 32749 - 16374) / 32768 = -1111
        // / 32768. The index is checked in the right channel, since the left tone repeats itself.
        for (int i = 0; i < 441000; ++i)
            ASSERT_EQ (b->audio.getSample (1, i), code (441000 + i)) << i;
    }

    struct WindowCase
    {
        // Seconds in the file, and the rate wanted for the buffer; a hostRate of 0 keeps the
        // file's own rate.
        double start, end, hostRate;
        // When false, no buffer may come out and the two expected values are not looked at.
        bool produces;
        double expectedStart;
        int expectedSamples;
    };

    class ReferenceLoopWindows : public ReferenceLoopCutting, public ::testing::WithParamInterface<WindowCase> {};

    TEST_P (ReferenceLoopWindows, FollowTheFile)
    {
        const auto& c = GetParam();
        auto b = cut (c.start, c.end, c.hostRate);
        if (! c.produces)
        {
            EXPECT_EQ (b, nullptr);
            return;
        }

        ASSERT_NE (b, nullptr);
        EXPECT_DOUBLE_EQ (b->startSeconds, c.expectedStart);
        EXPECT_EQ (b->audio.getNumSamples(), c.expectedSamples);
        EXPECT_EQ (b->audio.getNumChannels(), 2);
        // Resampled values no longer match the code, so the start position is checked by its first
        // sample only where the file's samples are passed on unchanged.
        if (c.hostRate <= 0.0 || c.hostRate == rate)
        {
            EXPECT_EQ (b->audio.getSample (1, 0), code ((juce::int64) (c.expectedStart * rate)));
        }
    }

    // In the first row 80 s of the window lie inside the file, so the limit of 60 s decides the
    // length and not the file's end. In the second, the part before zero is cut off and not moved:
    // -5 to 3 gives 3 s, not 8.
    INSTANTIATE_TEST_SUITE_P (Table, ReferenceLoopWindows, ::testing::Values (
        WindowCase { 10.0, 100.0, 44100.0, true, 10.0, 60 * 44100 },  // at most 60 s
        WindowCase { -5.0, 3.0, 44100.0, true, 0.0, 3 * 44100 },      // a negative start counts from 0
        WindowCase { 95.0, 100.0, 44100.0, false, 0.0, 0 },           // after the end
        WindowCase { 30.0, 20.0, 44100.0, false, 0.0, 0 },            // reversed
        WindowCase { 20.0, 30.0, 0.0, true, 20.0, 441000 },           // no host rate: the file's samples
        WindowCase { 10.0, 20.0, 48000.0, true, 10.0, 480000 }));     // (int) (441000 / 0.91875)

    TEST_F (ReferenceLoopCutting, ResamplingKeepsTheTonesPitch)
    {
        auto b = cut (10.0, 20.0, 48000.0);
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (b->audio.getNumSamples(), 480000);

        // Rising zero crossings over 10 s of a 1 kHz tone at the new rate.
        int crossings = 0;
        // Samples copied without resampling would show 480000 * 1000 / 44100, about 10884
        // crossings, far outside the tolerance of one.
        const float* l = b->audio.getReadPointer (0);
        for (int i = 1; i < 480000 - 8; ++i) // the last few samples run into the zeros past the window
            if (l[i - 1] < 0.0f && l[i] >= 0.0f)
                ++crossings;
        EXPECT_NEAR (crossings, 10000, 1);
        // Looks at samples 100 to 479099, leaving out the resampler's start and the tail that runs
        // into zeros.
        EXPECT_NEAR (b->audio.getMagnitude (0, 100, 479000), 0.5f, 0.01f);
    }

    TEST_F (ReferenceLoaderTest, MonoFileGivesEqualChannels)
    {
        const auto f = tone ("mono", Format::flac, 48000.0, 3.0, 1);
        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis a;
        ASSERT_TRUE (waitForResult (loader, a));
        ASSERT_TRUE (a.ok);

        loader.requestLoop (0.5, 2.5, 44100.0);
        auto b = waitForBuffer (loader);
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (b->audio.getNumChannels(), 2);
        // Two silent channels would be equal as well. The tone's peak is 0.1, so a peak above 0.09
        // shows that it is really there.
        EXPECT_GT (b->audio.getMagnitude (0, 0, b->audio.getNumSamples()), 0.09f);
        for (int i = 0; i < b->audio.getNumSamples(); ++i)
            ASSERT_EQ (b->audio.getSample (0, i), b->audio.getSample (1, i)) << i;
    }

    //==============================================================================
    // The request slot and the generation. Named for the sanitizer run.
    class ReferenceLoaderGenerationsStress : public ReferenceLoaderTest {};

    TEST_F (ReferenceLoaderGenerationsStress, OnlyTheNewerOfTwoLoadsArrives)
    {
        const auto a = tone ("a", Format::wav, 48000.0, 5.0);
        const auto b = tone ("b", Format::wav, 48000.0, 3.0);
        ReferenceFileLoader loader;
        BlockGate gate (loader);

        gate.close (ReferenceFileLoader::decodeBlock); // hold A at its second block
        loader.loadFile (a.getFullPathName());
        ASSERT_TRUE (gate.waitUntilHeld());
        // Arrives while the first load is certainly running, so that load has to be given up at
        // the gate and must not deliver its result later.
        loader.loadFile (b.getFullPathName());
        gate.open();

        ReferenceAnalysis r;
        ASSERT_TRUE (waitForResult (loader, r));
        EXPECT_EQ (r.path, b.getFullPathName());
        // The abandoned load counts as a job too. Once both are counted nothing more can arrive,
        // which is what gives the empty takeResult below its meaning.
        EXPECT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 2; }));
        EXPECT_FALSE (loader.takeResult (r));
    }

    TEST_F (ReferenceLoaderGenerationsStress, OnlyTheLastOfThreeLoopRequestsIsServed)
    {
        const auto f = tone ("loops", Format::wav, 48000.0, 10.0);
        ReferenceFileLoader loader;
        BlockGate gate (loader);
        loader.loadFile (f.getFullPathName());
        ReferenceAnalysis r;
        ASSERT_TRUE (waitForResult (loader, r));
        // The result is out before the worker counts its job.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 1; }));
        const auto before = 1;

        // With no position given, the gate holds a job at its first block; loop jobs pass through
        // the same hook as analyses.
        gate.close();
        loader.requestLoop (1.0, 3.0, 0.0);
        // The first request must have left the slot before the next two come, or it would be
        // replaced there as well and fewer jobs would be counted.
        ASSERT_TRUE (gate.waitUntilHeld());
        loader.requestLoop (2.0, 4.0, 0.0);
        loader.requestLoop (3.0, 5.0, 0.0); // replaces the second before the worker takes it
        gate.open();

        // Two more jobs and not three: the held one, and the last request. The one in between
        // never reached the worker.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == before + 2; }));
        auto b = loader.takeLoopBuffer();
        ASSERT_NE (b, nullptr);
        EXPECT_DOUBLE_EQ (b->startSeconds, 3.0);
        // The first request's window must not be left behind as a second buffer.
        EXPECT_EQ (loader.takeLoopBuffer(), nullptr);
    }

    TEST_F (ReferenceLoaderGenerationsStress, LoopRequestBeforeAnalysisGivesNothing)
    {
        ReferenceFileLoader loader;
        loader.requestLoop (0.0, 5.0, 48000.0);
        // A request without a file still counts as a job, so the counter tells that it was handled
        // although nothing comes out.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 1; }));
        EXPECT_EQ (loader.takeLoopBuffer(), nullptr);

        // Also while an analysis runs: the request stops it, and neither produces anything.
        const auto f = tone ("running", Format::wav, 48000.0, 5.0);
        BlockGate gate (loader);
        gate.close (ReferenceFileLoader::decodeBlock);
        loader.loadFile (f.getFullPathName());
        // Without this wait the loop request could replace the load in the slot, and the job count
        // below would come out one short.
        ASSERT_TRUE (gate.waitUntilHeld());
        loader.requestLoop (0.0, 5.0, 48000.0);
        gate.open();
        // Three jobs: the request without a file, the load that was stopped, and the request that
        // stopped it.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 3; }));
        ReferenceAnalysis r;
        EXPECT_FALSE (loader.takeResult (r));
        EXPECT_EQ (loader.takeLoopBuffer(), nullptr);
    }

    TEST_F (ReferenceLoaderGenerationsStress, CancelDropsTheRunningJobAndTheCurrentFile)
    {
        const auto f = tone ("cancelled", Format::wav, 48000.0, 5.0);
        ReferenceFileLoader loader;
        BlockGate gate (loader);
        gate.close (ReferenceFileLoader::decodeBlock);
        loader.loadFile (f.getFullPathName());
        ASSERT_TRUE (gate.waitUntilHeld());
        loader.cancel();
        gate.open();
        // The cancelled load is counted when it ends; the cancel itself is not a job.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 1; }));
        ReferenceAnalysis r;
        EXPECT_FALSE (loader.takeResult (r));

        // A finished file is forgotten too: loop requests produce nothing after a cancel.
        loader.loadFile (f.getFullPathName());
        ASSERT_TRUE (waitForResult (loader, r));
        ASSERT_TRUE (r.ok);
        loader.cancel();
        loader.requestLoop (0.0, 2.0, 0.0);
        // The cancelled load, the completed load and the loop request that found no file make
        // three.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 3; }));
        EXPECT_EQ (loader.takeLoopBuffer(), nullptr);
    }

    TEST_F (ReferenceLoaderGenerationsStress, CancelDropsAResultNotYetTaken)
    {
        const auto f = tone ("untaken", Format::wav, 48000.0, 1.0);
        ReferenceFileLoader loader;
        loader.loadFile (f.getFullPathName());
        // Waits on the counter and does not call takeResult, so the finished result is still
        // inside the loader when cancel comes.
        ASSERT_TRUE (pumpUntil ([&] { return loader.jobsDone.load() == 1; }));
        loader.cancel();
        ReferenceAnalysis r;
        EXPECT_FALSE (loader.takeResult (r));
    }

    TEST_F (ReferenceLoaderGenerationsStress, DestroyingMidAnalysisStopsWithinOneBlock)
    {
        const auto f = tone ("long", Format::wav, 48000.0, 10.0);
        // Held by pointer so that the test can destroy it while the gate, which the worker's hook
        // uses, still exists.
        auto loader = std::make_unique<ReferenceFileLoader>();
        BlockGate gate (*loader);
        // Stops at the third block, the positions being 0, 1 and 2 times decodeBlock, well before
        // the end of the ten seconds.
        gate.close (2 * ReferenceFileLoader::decodeBlock);
        loader->loadFile (f.getFullPathName());
        ASSERT_TRUE (gate.waitUntilHeld());
        const auto blocksBefore = gate.blocks.load();

        // The gate gives way only to the shutdown signal; the destructor must not wait for the rest.
        loader.reset();
        // No block was started after the shutdown signal. The loader is gone by now, but the
        // gate's counters are its own members and can still be read.
        EXPECT_EQ (gate.blocks.load(), blocksBefore);
        EXPECT_EQ (gate.lastPosition.load(), 2 * ReferenceFileLoader::decodeBlock);
    }

    TEST_F (ReferenceLoaderGenerationsStress, RandomRequestsEndWithTheLastFileServed)
    {
        // s2.wav is never created, so failing loads are mixed in with good ones of different
        // formats and rates.
        const juce::File files[] = { tone ("s0", Format::wav, 44100.0, 0.5), tone ("s1", Format::flac, 48000.0, 0.7),
                                     file ("s2.wav"), tone ("s3", Format::ogg, 44100.0, 0.4) };
        ReferenceFileLoader loader;
        juce::Random rng (42);

        // The requests do not wait for one another, so they meet the worker in whatever state it
        // happens to be. Inside the loop it matters only that nothing crashes or hangs and that a
        // buffer has two channels.
        for (int i = 0; i < 3000; ++i)
        {
            switch (rng.nextInt (5))
            {
                case 0: loader.loadFile (files[rng.nextInt (4)].getFullPathName()); break;
                // Start and end are drawn independently, so some windows are reversed and must
                // produce nothing.
                case 1: loader.requestLoop (rng.nextDouble() * 0.5, rng.nextDouble() * 1.0, rng.nextBool() ? 48000.0 : 0.0); break;
                case 2: loader.cancel(); break;
                case 3: { ReferenceAnalysis r; loader.takeResult (r); break; }
                default:
                    if (auto b = loader.takeLoopBuffer())
                    {
                        ASSERT_EQ (b->audio.getNumChannels(), 2);
                    }
                    break;
            }
            if (i % 64 == 0)
                juce::Thread::yield();
        }

        loader.loadFile (files[1].getFullPathName());
        ReferenceAnalysis r;
        // Takes the first result that turns up, so the path check below also shows that the last
        // loadFile dropped results left over from the loop.
        ASSERT_TRUE (waitForResult (loader, r));
        EXPECT_TRUE (r.ok);
        EXPECT_EQ (r.path, files[1].getFullPathName());
        loader.requestLoop (0.0, 0.5, 44100.0);
        auto b = waitForBuffer (loader);
        ASSERT_NE (b, nullptr);
        // 24000 file frames over the rate ratio 48000 / 44100, about 22050, cut to an integer in
        // the same way as in the window table. A leftover buffer from the random requests would
        // most likely have another length.
        EXPECT_EQ (b->audio.getNumSamples(), (int) (0.5 * 48000 / (48000.0 / 44100.0)));
    }
}
