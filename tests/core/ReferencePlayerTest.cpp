/*
 * Drives a ReferencePlayer in blocks and compares the rendered samples with values worked out from
 * a copy of the source audio, so that fades, gain ramps and loop points are pinned to exact sample
 * counts. Buffers go in through setBuffer, are taken up by render and come back through the
 * retired and parked slots, which the access struct reads between render calls. The order of calls
 * matters: each render moves the playback position and the hand-over on, so a check holds only
 * after the stated number of samples. The last test runs the same calls from two threads at once.
 */
#include "core/ReferencePlayer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

// Reads the player's slots for the hand-over checks.
struct ReferencePlayerTestAccess
{
    // These reads go straight into the player's state, so the tests use them only where render
    // runs on the same thread. The stress test leaves them alone.
    static ReferenceBuffer* pending (ReferencePlayer& p) { return p.pendingBuffer.load(); }
    static ReferenceBuffer* retired (ReferencePlayer& p) { return p.retiredBuffer.load(); }
    static ReferenceBuffer* current (ReferencePlayer& p) { return p.currentBuffer; }
    static ReferenceBuffer* next (ReferencePlayer& p) { return p.nextBuffer; }
    static ReferenceBuffer* parked (ReferencePlayer& p, int i) { return p.parkedBuffers[(size_t) i]; }
};

namespace
{
    using Access = ReferencePlayerTestAccess;
    // The two sample counts below hold only for this rate. Tests that prepare another rate must
    // not use them.
    constexpr double rate = 48000.0;
    constexpr int fadeSamples = 480;   // 10 ms at 48 kHz
    constexpr int gainSamples = 2400;  // 50 ms at 48 kHz

    // Left holds a ramp that names each sample; right is its negative.
    std::unique_ptr<ReferenceBuffer> makeRamp (int length, double startSeconds = 0.0, float loudness = -20.0f)
    {
        auto b = std::make_unique<ReferenceBuffer>();
        b->audio.setSize (2, length);
        for (int i = 0; i < length; ++i)
        {
            // Values run from 0.25 to just under 0.75, so a played sample is never mistaken for
            // silence. At 48000 samples neighbours differ by about 1.04e-5, ten times the 1e-6
            // tolerance, so a position that is off by one sample fails the loop tests.
            const float v = 0.25f + 0.5f * static_cast<float> (i) / static_cast<float> (juce::jmax (1, length));
            b->audio.setSample (0, i, v);
            b->audio.setSample (1, i, -v);
        }
        b->startSeconds = startSeconds;
        b->sourceSampleRate = rate;
        b->loudnessLufs = loudness;
        return b;
    }

    // Leaves the start time, source rate and loudness at the defaults of ReferenceBuffer. A length
    // of 0 or a single channel gives the buffers that the player refuses to play.
    std::unique_ptr<ReferenceBuffer> makeConstant (float value, int length = 4800, int channels = 2)
    {
        auto b = std::make_unique<ReferenceBuffer>();
        b->audio.setSize (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b->audio.getWritePointer (ch), value, length);
        return b;
    }

    struct Rendered
    {
        // Holds what the last block returned; the results of earlier blocks are overwritten.
        bool result = false;
        std::vector<float> left, right;
    };

    // Renders total samples in blocks into one continuous record.
    Rendered renderSamples (ReferencePlayer& player, int total, int blockSize = 480)
    {
        Rendered r;
        juce::AudioBuffer<float> out (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            // The last block is cut to what remains: 1000 samples in blocks of 480 render as 480,
            // 480 and 40.
            const int n = juce::jmin (blockSize, total - done);
            // Without this, a sample that render leaves unwritten would show the previous block's
            // audio instead of 0.
            out.clear();
            r.result = player.render (out, n);
            r.left.insert (r.left.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
            r.right.insert (r.right.end(), out.getReadPointer (1), out.getReadPointer (1) + n);
        }
        return r;
    }

    // GoogleTest builds a new fixture for each test, so the player starts empty and prepared at 48
    // kHz. Tests that loop over cases create their own player inside the loop to keep one case's
    // state out of the next.
    class ReferencePlayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { player.prepare (rate); }

        // A buffer handed over and faded in: the next rendered sample is at full level.
        ReferenceBuffer* loadAndPlay (std::unique_ptr<ReferenceBuffer> buffer, bool settle = true)
        {
            // Taken before the move, because the player owns the buffer afterwards. The pointer
            // serves to recognise the buffer in a slot.
            auto* raw = buffer.get();
            player.setBuffer (std::move (buffer));
            player.playing = true;
            // Settling also moves the position on, so with an empty player the next sample comes
            // from index 480. Pass false to see the fade itself or to count positions from 0.
            if (settle)
                renderSamples (player, fadeSamples);
            return raw;
        }

        ReferencePlayer player;
    };
}

TEST_F (ReferencePlayerTest, LoopCrossfadeLengths)
{
    struct Case { int length; int crossfade; };
    // 240 samples are 5 ms at 48 kHz, 100 is a quarter of the 400-sample loop, and 3 samples are
    // too few for a crossfade.
    for (const auto& c : { Case { 48000, 240 }, Case { 400, 100 }, Case { 3, 0 } })
    {
        ReferencePlayer p;
        p.prepare (rate);
        auto buffer = makeRamp (c.length);
        // A copy, since the buffer itself moves into the player on the next line.
        const auto source = buffer->audio;
        p.setBuffer (std::move (buffer));
        p.playing = true;

        // Two whole passes after the fade-in, so the second pass shows the loop point.
        const int lead = ((fadeSamples + c.length - 1) / c.length) * c.length;
        // The lead is the fade-in rounded up to whole lengths: 48000, 800 and 480 samples for the
        // three cases. A block size of 97 makes the block edges fall at shifting places in the
        // loop, so the crossfade also gets split across blocks.
        const auto out = renderSamples (p, lead + 2 * c.length + 10, 97);
        const int loopStart = c.length - c.crossfade;
        const auto* src = source.getReadPointer (0);

        SCOPED_TRACE (c.length);
        // Position in the loop of each rendered sample after the first wrap.
        int position = 0;
        // Counts from the first sample although checks begin at the lead, because the position
        // advances during the fade-in too.
        for (int t = 0; t < (int) out.left.size(); ++t)
        {
            if (t >= lead)
            {
                float expected = src[position];
                if (c.crossfade > 0 && position >= loopStart)
                {
                    // The head fades in by sine while the tail fades out by cosine, so the squared
                    // gains add up to 1. At i = 0 the angle is 0 and the tail sample plays alone.
                    const int i = position - loopStart;
                    const float a = (float) i / (float) c.crossfade * juce::MathConstants<float>::halfPi;
                    expected = std::sin (a) * src[i] + std::cos (a) * src[position];
                }
                ASSERT_NEAR (out.left[(size_t) t], expected, 1.0e-6) << "t " << t;
                ASSERT_NEAR (out.right[(size_t) t], -expected, 1.0e-6) << "t " << t;
            }
            // The head up to the crossfade length has already been heard under the tail. The first
            // pass of the long case therefore lasts 48000 samples and each later one 47760.
            if (++position >= c.length)
                position = c.crossfade; // continues after the head that was crossfaded in
        }
    }
}

TEST_F (ReferencePlayerTest, LoopPointIsContinuousAtTheCrossfadeEnds)
{
    auto buffer = makeRamp (48000);
    const auto source = buffer->audio;
    loadAndPlay (std::move (buffer), false);
    // 241 samples beyond the first pass end in a short block, so the position check does not fall
    // on a whole block.
    const auto out = renderSamples (player, 48000 + 241, 480);

    // Start of the crossfade is the tail sample itself, its end is the head at 240.
    EXPECT_NEAR (out.left[47760], source.getSample (0, 47760), 1.0e-6);
    EXPECT_NEAR (out.left[48000], source.getSample (0, 240), 1.0e-6);
    // After 48000 samples the position is 240, and 241 more bring it to 481, the index of the next
    // sample to play.
    EXPECT_EQ (player.positionSamples.load(), 240 + 241);
}

TEST_F (ReferencePlayerTest, PlayFadesInOverTenMilliseconds)
{
    auto buffer = makeConstant (0.5f);
    player.setBuffer (std::move (buffer));

    // Loaded but paused: silence, still a usable reference.
    auto paused = renderSamples (player, 256);
    EXPECT_TRUE (paused.result);
    // Compared exactly: a paused player has to give true zeros, not a very low level.
    for (float v : paused.left)
        ASSERT_EQ (v, 0.0f);

    player.playing = true;
    // 480 is not a multiple of 128, so the ramp has to carry on correctly from one block to the
    // next.
    const auto out = renderSamples (player, 1000, 128);
    // The level steps before each sample is scaled: the first sample has 1/480 of the level and
    // sample 479 the full one.
    for (int i = 0; i < fadeSamples; ++i)
        ASSERT_NEAR (out.left[(size_t) i], 0.5f * (float) (i + 1) / fadeSamples, 1.0e-5) << i;
    for (int i = fadeSamples; i < 1000; ++i)
        ASSERT_FLOAT_EQ (out.left[(size_t) i], 0.5f) << i;
}

TEST_F (ReferencePlayerTest, PauseFadesOutAndRewinds)
{
    auto buffer = makeRamp (9600);
    const auto source = buffer->audio;
    loadAndPlay (std::move (buffer));
    renderSamples (player, 1000);
    // 480 samples of settling plus 1000 more. The position runs on at full speed during the
    // fade-in.
    ASSERT_EQ (player.positionSamples.load(), 1480);

    player.playing = false;
    // One block of 960 puts the end of the 480-sample fade in the middle of a block.
    const auto out = renderSamples (player, 960, 960);
    for (int i = 0; i < fadeSamples; ++i)
    {
        // The source keeps moving while it fades, so each sample is the next ramp value times a
        // falling level that reaches 0 at i = 479.
        const float e = 1.0f - (float) (i + 1) / fadeSamples;
        ASSERT_NEAR (out.left[(size_t) i], e * source.getSample (0, 1480 + i), 1.0e-5) << i;
    }
    // Silent once the fade is over; the position is back at the loop's start after a silent block.
    renderSamples (player, 64);
    EXPECT_EQ (player.positionSamples.load(), 0);

    player.playing = true;
    // Both the position and the fade start over: the first sample is source sample 0 at 1/480, the
    // fourth is source sample 3 at 4/480.
    const auto again = renderSamples (player, 4);
    EXPECT_NEAR (again.left[0], source.getSample (0, 0) / fadeSamples, 1.0e-6);
    EXPECT_NEAR (again.left[3], 4.0f * source.getSample (0, 3) / fadeSamples, 1.0e-6);
}

TEST_F (ReferencePlayerTest, GainRampsOverFiftyMilliseconds)
{
    // The buffer is long enough that the loop point is not reached. In the loop crossfade a
    // constant would rise to about 1.41 times its value, since sine and cosine add up to that at
    // the middle, and this would spoil the level checks.
    loadAndPlay (makeConstant (1.0f, 48000));
    // About -6.02 dB, which is a gain of 0.5.
    player.gainDb = 20.0f * std::log10 (0.5f);
    const auto out = renderSamples (player, gainSamples + 100, 100);

    // The ramp is linear in gain, not in decibels: the expected values are 0.875 at sample 599 and
    // 0.75 at sample 1199.
    for (int i : { 0, 599, 1199, 2398 })
        EXPECT_NEAR (out.left[(size_t) i], 1.0f - 0.5f * (float) (i + 1) / gainSamples, 1.0e-4) << i;
    EXPECT_NEAR (out.left[(size_t) gainSamples + 50], 0.5f, 1.0e-6);
}

TEST_F (ReferencePlayerTest, GainsThatPlaySilence)
{
    // -100 dB already counts as silence, and so do values that are not finite, including positive
    // infinity.
    for (float db : { -100.0f, -140.0f, std::nanf (""), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity() })
    {
        ReferencePlayer p;
        // Set before prepare, which takes the gain without a ramp. Set later, the level would
        // still be ramping down and the first samples would not be exactly 0.
        p.gainDb = db;
        p.prepare (rate);
        p.setBuffer (makeConstant (1.0f));
        p.playing = true;
        const auto out = renderSamples (p, 2000);
        EXPECT_TRUE (out.result);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_EQ (out.left[i], 0.0f) << db << " sample " << i;
    }
}

TEST_F (ReferencePlayerTest, PrepareTakesTheGainAtOnce)
{
    player.gainDb = -6.0f;
    player.prepare (rate);
    loadAndPlay (makeConstant (1.0f), false);
    // At sample 999 the 480-sample fade-in is over, but a 50 ms gain ramp from 0 dB would still be
    // at about 0.79 instead of 0.501. The check can therefore tell the two apart.
    const auto out = renderSamples (player, 1000);
    EXPECT_NEAR (out.left[999], std::pow (10.0f, -6.0f / 20.0f), 1.0e-6);
}

TEST_F (ReferencePlayerTest, ClearSilencesAtOnceAndHandsBothBuffersBack)
{
    auto* first = loadAndPlay (makeConstant (0.5f));
    // Released so the pointer can be compared later; the next line gives the ownership to the
    // player.
    auto* second = makeConstant (0.25f).release();
    player.setBuffer (std::unique_ptr<ReferenceBuffer> (second));
    renderSamples (player, 100); // the first now fades out towards the switch
    ASSERT_EQ (Access::next (player), second);

    // The published facts change within clear itself, while the slots are checked only after the
    // next render, which hands the buffers back.
    player.clear();
    EXPECT_FALSE (player.hasBuffer.load());
    EXPECT_EQ (player.lengthSamples.load(), 0);
    EXPECT_FLOAT_EQ (player.loudnessLufs.load(), -100.0f);
    EXPECT_TRUE (player.playing.load()); // clear leaves the switch alone

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    EXPECT_FALSE (player.render (out, 64));
    EXPECT_EQ (Access::current (player), nullptr);
    EXPECT_EQ (Access::next (player), nullptr);
    // The buffer waiting to play takes the retire slot and the one that was playing gets parked
    // behind it.
    EXPECT_EQ (Access::retired (player), second);
    EXPECT_EQ (Access::parked (player, 0), first);

    // Collecting empties the retire slot, and the following render moves the parked buffer into
    // it.
    player.collectRetired();
    player.render (out, 64);
    EXPECT_EQ (Access::retired (player), first);
    EXPECT_EQ (Access::parked (player, 0), nullptr);

    // A new buffer after a clear starts silent and fades in from its first sample.
    player.setBuffer (makeConstant (0.75f));
    out.clear();
    EXPECT_TRUE (player.render (out, 64));
    // The play switch stayed on throughout, yet the level starts at 1/480, so the drop has also
    // reset the fade.
    EXPECT_NEAR (out.getSample (0, 0), 0.75f / fadeSamples, 1.0e-6);
}

TEST_F (ReferencePlayerTest, SwitchFadesOutTheOldAndInTheNewFromItsStart)
{
    loadAndPlay (makeConstant (0.5f));
    auto next = makeRamp (4800);
    const auto source = next->audio;
    player.setBuffer (std::move (next));

    // The two fades follow each other and do not overlap: 480 samples of the old buffer going out,
    // 480 of the new one coming in, then 480 at full level.
    const auto out = renderSamples (player, 3 * fadeSamples, fadeSamples);
    for (int i = 0; i < fadeSamples; ++i)
        ASSERT_NEAR (out.left[(size_t) i], 0.5f * (1.0f - (float) (i + 1) / fadeSamples), 1.0e-5) << i;
    for (int i = 0; i < fadeSamples; ++i)
        ASSERT_NEAR (out.left[(size_t) (fadeSamples + i)], source.getSample (0, i) * (float) (i + 1) / fadeSamples, 1.0e-5) << i;
    // The new buffer's position began at 0 when the old one had gone silent, so output sample 960
    // is its sample 480.
    EXPECT_FLOAT_EQ (out.left[2 * fadeSamples], source.getSample (0, fadeSamples));
    EXPECT_EQ (player.lengthSamples.load(), 4800);
}

TEST_F (ReferencePlayerTest, SetBufferReportsItsFacts)
{
    // No render has run at this point, so these facts come from setBuffer alone.
    player.setBuffer (makeRamp (1234, 3.0, -14.5f));
    EXPECT_TRUE (player.hasBuffer.load());
    EXPECT_EQ (player.lengthSamples.load(), 1234);
    EXPECT_FLOAT_EQ (player.loudnessLufs.load(), -14.5f);

    // A second hand-over before the audio thread took the first replaces it.
    auto* second = makeRamp (10).release();
    player.setBuffer (std::unique_ptr<ReferenceBuffer> (second));
    EXPECT_EQ (Access::pending (player), second);

    // A null buffer resets the facts just as clear does and withdraws the buffer that was still
    // pending.
    player.setBuffer (nullptr);
    EXPECT_FALSE (player.hasBuffer.load());
    EXPECT_EQ (player.lengthSamples.load(), 0);
    EXPECT_FLOAT_EQ (player.loudnessLufs.load(), -100.0f);
    EXPECT_EQ (Access::pending (player), nullptr);
}

TEST_F (ReferencePlayerTest, PositionInSeconds)
{
    loadAndPlay (makeRamp (48000, 12.5), false);
    renderSamples (player, 24000);
    EXPECT_EQ (player.positionSamples.load(), 24000);
    // 12.5 s of start offset plus 24000 / 48000 = 0.5 s played.
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 13.0);

    ReferencePlayer fresh;
    EXPECT_DOUBLE_EQ (fresh.getPositionSeconds(), 0.0);
}

TEST_F (ReferencePlayerTest, RenderRefusesUnusableOutputs)
{
    loadAndPlay (makeConstant (0.5f));
    juce::AudioBuffer<float> mono (1, 64), shortBuffer (2, 32), stereo (2, 64);
    EXPECT_FALSE (player.render (mono, 64));
    EXPECT_FALSE (player.render (shortBuffer, 64));
    EXPECT_FALSE (player.render (stereo, 0));
    EXPECT_FALSE (player.render (stereo, -5));
    // Shows that the refusals above came from the output or the sample count and not from the
    // state of the player.
    EXPECT_TRUE (player.render (stereo, 64));
}

TEST_F (ReferencePlayerTest, RetiredBuffersParkUntilTheSlotIsCollected)
{
    // One more than the player can hold: one in the retire slot and four parked.
    ReferenceBuffer* handed[6];
    for (auto*& b : handed)
        b = makeConstant (0.1f, 8).release();

    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (player.retireBuffer (handed[i]));
    EXPECT_FALSE (player.retireBuffer (handed[5])); // no place left: the caller keeps it
    delete handed[5];
    // Null needs no place, so it succeeds even with every slot taken.
    EXPECT_TRUE (player.retireBuffer (nullptr));

    EXPECT_EQ (Access::retired (player), handed[0]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (Access::parked (player, i), handed[i + 1]);

    juce::AudioBuffer<float> out (2, 16);
    // No buffer is loaded here, yet render still does the hand-back work.
    player.render (out, 16); // the slot is still taken: nothing moves
    EXPECT_EQ (Access::parked (player, 0), handed[1]);

    // Places are refilled in the order of retirement. The slot stays empty after a collect until
    // render moves the next parked buffer in, so each round needs both calls.
    for (int i = 1; i < 5; ++i)
    {
        player.collectRetired();
        EXPECT_EQ (Access::retired (player), nullptr);
        player.render (out, 16); // one parked buffer comes back per call
        EXPECT_EQ (Access::retired (player), handed[i]);
        EXPECT_EQ (Access::parked (player, i - 1), nullptr);
    }
    // The last buffer now sits in the retire slot and is collected here.
    player.collectRetired();
}

TEST_F (ReferencePlayerTest, AnUnusableCurrentBufferDoesNotBlockASwitch)
{
    struct Case { const char* name; int length; int channels; };
    for (const auto& c : { Case { "no samples", 0, 2 }, Case { "one channel", 4800, 1 } })
    {
        ReferencePlayer p;
        p.prepare (rate);
        p.playing = true;
        p.setBuffer (makeConstant (0.3f, c.length, c.channels));
        juce::AudioBuffer<float> out (2, 64);
        // The render takes the buffer over as current but has nothing it can play.
        EXPECT_FALSE (p.render (out, 64)) << c.name;

        auto* good = makeConstant (0.6f).release();
        p.setBuffer (std::unique_ptr<ReferenceBuffer> (good));
        // A single 64-sample block completes the switch, far less than a fade-out, because an
        // unusable buffer has no sound to fade.
        EXPECT_TRUE (p.render (out, 64)) << c.name;
        EXPECT_EQ (Access::current (p), good) << c.name;
        EXPECT_NE (Access::retired (p), nullptr) << c.name;
        // 64 + 960 samples pass the 480-sample fade-in and stay clear of the loop crossfade, which
        // begins at 4560.
        const auto played = renderSamples (p, 960);
        EXPECT_FLOAT_EQ (played.left.back(), 0.6f) << c.name;
    }
}

TEST_F (ReferencePlayerTest, FullHandBackSlotsMakeANewBufferWait)
{
    struct Case { const char* name; bool unusableCurrent; };
    for (const auto& c : { Case { "waiting next buffer", false }, Case { "unusable current buffer", true } })
    {
        SCOPED_TRACE (c.name);
        ReferencePlayer p;
        p.prepare (rate);
        p.playing = true;
        // Blocks of one sample keep the fade from finishing, so the second buffer is still waiting
        // when the third arrives.
        juce::AudioBuffer<float> out (2, 1);

        p.setBuffer (c.unusableCurrent ? makeConstant (0.2f, 0) : makeConstant (0.2f));
        p.render (out, 1);
        if (! c.unusableCurrent)
        {
            p.setBuffer (makeConstant (0.4f));
            p.render (out, 1);
            ASSERT_NE (Access::next (p), nullptr);
        }

        auto* waiting = makeConstant (0.8f).release();
        p.setBuffer (std::unique_ptr<ReferenceBuffer> (waiting));
        // Fills the retire slot and the four parking places, so the player has nowhere to put a
        // buffer it would have to give up.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (p.retireBuffer (makeConstant (0.0f, 1).release()));

        // 1000 samples are more than two fades, so the waiting buffer is held back by the full
        // slots and not by an unfinished fade.
        for (int i = 0; i < 1000; ++i)
            p.render (out, 1);
        EXPECT_EQ (Access::pending (p), waiting);

        // Collecting frees places; the waiting buffer then plays.
        for (int i = 0; i < 4000 && Access::current (p) != waiting; ++i)
        {
            p.collectRetired();
            p.render (out, 1);
        }
        EXPECT_EQ (Access::current (p), waiting);
        const auto played = renderSamples (p, 960);
        EXPECT_FLOAT_EQ (played.left.back(), 0.8f);
    }
}

TEST_F (ReferencePlayerTest, ADropWaitsForPlacesToHandBack)
{
    loadAndPlay (makeConstant (0.5f));
    player.setBuffer (makeConstant (0.25f));
    juce::AudioBuffer<float> out (2, 16);
    player.render (out, 16);
    // Takes four of the five places: the retire slot and three parked.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (player.retireBuffer (makeConstant (0.0f, 1).release()));

    player.clear(); // empties the retire slot: one place for two buffers
    // Fills the retire slot again. One parking place is left, while both the current and the next
    // buffer have to go.
    ASSERT_TRUE (player.retireBuffer (makeConstant (0.0f, 1).release()));
    EXPECT_FALSE (player.render (out, 16)); // nothing plays while the drop waits
    EXPECT_NE (Access::current (player), nullptr);

    // Each round frees one place. Render has to keep returning false until both buffers are out,
    // so the old audio must not come back in between.
    for (int i = 0; i < 20 && Access::current (player) != nullptr; ++i)
    {
        player.collectRetired();
        EXPECT_FALSE (player.render (out, 16));
    }
    EXPECT_EQ (Access::current (player), nullptr);
    EXPECT_EQ (Access::next (player), nullptr);
}

TEST_F (ReferencePlayerTest, PrepareSubstitutesAPositiveRate)
{
    ReferencePlayer p;
    p.prepare (0.0);
    p.setBuffer (makeRamp (100000, 1.0));
    p.playing = true;
    // The buffer is far longer than 4410 samples, so the position does not wrap.
    const auto out = renderSamples (p, 4410);
    // The ramps follow the rate passed in: 0 steps, so play starts at full level.
    EXPECT_GT (out.left[0], 0.2f);
    // 1 s of start offset plus 4410 samples at the substituted 44100 Hz, which is 0.1 s. The
    // buffer's own rate of 48000 does not enter into it.
    EXPECT_DOUBLE_EQ (p.getPositionSeconds(), 1.1);
}

TEST (ReferencePlayerStress, OwnershipHandOverAcrossThreads)
{
    ReferencePlayer player;
    // A low rate makes the fades short, 80 samples for 10 ms, so that many switches complete
    // during the run.
    player.prepare (8000.0);
    std::atomic<bool> stop { false };
    std::atomic<bool> audioFailed { false };
    std::atomic<size_t> audioAllocations { 0 }, audioFrees { 0 };
    std::atomic<int> renders { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> out (2, 256);
        std::minstd_rand random (7);
        // Starts after the output buffer has been allocated, and is read before that buffer is
        // freed, so neither counts against render.
        AllocationCounter::Scope counter;
        while (! stop.load())
        {
            const int n = 1 + (int) (random() % 256);
            // The output is never cleared here, so its samples mean something only when render
            // reports that it wrote them.
            if (player.render (out, n))
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        if (! std::isfinite (out.getSample (ch, i)))
                            audioFailed = true;
            ++renders;
        }
        audioAllocations = counter.allocations();
        audioFrees = counter.deallocations();
    });

    // Fixed seeds repeat the same sequence of calls, though the interleaving of the two threads
    // still varies between runs.
    std::minstd_rand random (11);
    for (int i = 0; i < 3000; ++i)
    {
        // The values 4 to 7 fall to the default, so about half of the calls hand over a new
        // buffer.
        switch (random() % 8)
        {
            case 0: player.clear(); break;
            case 1: player.collectRetired(); break;
            // Reading and then writing is enough for a toggle here, because only this thread
            // changes the switch.
            case 2: player.playing = ! player.playing.load(); break;
            case 3: player.gainDb = (float) (random() % 40) - 30.0f; break;
            default:
            {
                // Lengths from 0 to 599 include empty buffers and very short loops, and about one
                // buffer in ten is mono, so unusable ones are mixed in.
                const int length = (int) (random() % 600);
                const int channels = random() % 10 == 0 ? 1 : 2;
                player.setBuffer (makeConstant (0.5f, length, channels));
                break;
            }
        }
        if (i % 64 == 0)
            std::this_thread::yield();
    }

    // Let the audio side drain what is still in flight.
    const int seen = renders.load();
    // Collecting in the loop matters: parked buffers move on only when the retire slot is free,
    // and it takes further renders to move them.
    while (renders.load() < seen + 50)
    {
        player.collectRetired();
        std::this_thread::yield();
    }
    stop = true;
    // The join has to come before the checks and before the player goes out of scope, since the
    // audio thread uses it until then.
    audio.join();

    EXPECT_FALSE (audioFailed.load());
    EXPECT_EQ (audioAllocations.load(), 0u);
    EXPECT_EQ (audioFrees.load(), 0u); // no buffer is freed on the audio thread
    // Leaks and double frees show under AddressSanitizer when the player is destroyed here.
}
