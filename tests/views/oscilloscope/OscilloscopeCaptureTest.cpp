// The capture alone, with a spy in place of the images: which columns it asks to draw, when it
// asks for the loop mask and a clean picture, and what it keeps in its buffers.
#include "views/oscilloscope/OscilloscopeCapture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    struct SpyTarget : ICaptureTarget
    {
        // Spans are half-open, so { 1500, 2000 } after { 0, 1500 } leaves no gap and no overlap.
        // They are kept in call order, which the tests compare as well.
        void drawColumns (int startSample, int endSample) override { drawn.emplace_back (startSample, endSample); }
        void clearOutsideLoop() override { ++loopMasks; }
        bool clearTraces() override
        {
            ++clears;
            // The answer tells the capture whether there was a picture to clear; on false it keeps
            // its valid extent.
            return hasImage;
        }
        void displayReallocated() override { ++reallocations; }

        std::vector<std::pair<int, int>> drawn;
        int loopMasks = 0, clears = 0, reallocations = 0;
        bool hasImage = true;
    };

    // 4 kHz, 120 BPM, 1/4: a window of one beat, 2000 samples.
    struct CaptureFixture
    {
        CaptureFixture() { settings.channelMode = ChannelMode::LeftRight; }

        // n samples of a sine on the left, the same negated on the right, then one tick.
        void tick (int n)
        {
            juce::AudioBuffer<float> block (2, n);
            // Carrying the phase over keeps the sine continuous from one tick to the next.
            phase = Signals::fillSine (block, 50.0, rate, 0.5f, phase);
            block.applyGain (1, 0, n, -1.0f);
            // Write and drain come before process, so the n samples are already in the history by
            // then. Keep n below 8192, because the FIFO drops what does not fit.
            live.write (block);
            live.drainToHistory();
            capture.process (n, live, rate, target);
        }

        void tickAt (double ppq, int n)
        {
            // The position belongs to the end of the block: 0.25 beats x 2000 is sample 500, so a
            // 500-sample block covers columns 0 to 500.
            capture.setTransportState (ppq, true, 0.0, 0.0);
            tick (n);
        }

        static constexpr double rate = 4000.0;
        // Must stay above capture, since members are built in declaration order and capture is
        // constructed from it. Tests change it afterwards and expect the capture to notice.
        OscilloscopeSettings settings;
        OscilloscopeCapture capture { settings };
        StereoSampleFifo live { 8192, 1048576 };
        SpyTarget target;
        double phase = 0.0;
    };

    using Spans = std::vector<std::pair<int, int>>;
}

TEST (OscilloscopeCapture, FreeRunningDrawsWhatArrivedAndSplitsAWrapInTwo)
{
    CaptureFixture f;
    f.tick (1500);
    EXPECT_EQ (f.target.reallocations, 1);
    EXPECT_EQ (f.capture.getDisplayLength(), 2000);
    EXPECT_EQ (f.target.drawn, (Spans { { 0, 1500 } }));

    f.target.drawn.clear();
    f.tick (1000);
    // 1500 + 1000 = 2500 passes the window's end at 2000, so the last 500 samples go to the front.
    EXPECT_EQ (f.target.drawn, (Spans { { 1500, 2000 }, { 0, 500 } }));
    EXPECT_EQ (f.capture.getWritePosition(), 500);
    EXPECT_EQ (f.capture.getValidExtent(), 2000);
    EXPECT_EQ (f.target.reallocations, 1); // the same length keeps the buffers
    EXPECT_EQ (f.target.loopMasks, 0);     // no loop without a playing host
}

TEST (OscilloscopeCapture, BuffersHoldTheSplitOfTheNewestSamples)
{
    CaptureFixture f;
    f.tick (2000);
    const auto& left = f.capture.getPrimary();
    const auto& right = f.capture.getSecondary();
    ASSERT_EQ (left.size(), 2000u);
    // The sine repeats every 80 samples; a step of 37 shares no factor with 80, so the checks land
    // on varied phases.
    for (size_t i = 0; i < left.size(); i += 37)
        EXPECT_FLOAT_EQ (right[i], -left[i]) << i;
    EXPECT_NEAR (*std::max_element (left.begin(), left.end()), 0.5f, 1.0e-3f);
}

TEST (OscilloscopeCapture, EverySynchronisedPassAsksForTheLoopMask)
{
    CaptureFixture f;
    f.tickAt (0.25, 500);
    f.tickAt (0.5, 500);
    EXPECT_TRUE (f.capture.hasSeenTransportPlaying());
    EXPECT_EQ (f.target.drawn, (Spans { { 0, 500 }, { 500, 1000 } }));
    EXPECT_EQ (f.target.loopMasks, 2);

    // Jitter draws nothing but still masks.
    f.tickAt (0.49, 16);
    // 0.49 beats is sample 980, only 20 behind the 1000 already reached and within the 64-sample
    // limit.
    EXPECT_EQ (f.target.drawn.size(), 2u);
    EXPECT_EQ (f.target.loopMasks, 3);
}

struct RestartCase
{
    ChannelMode mode;
    bool hasImage;
    int expectedClears, expectedValidExtent;
};

class OscilloscopeCaptureRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P (OscilloscopeCaptureRestart, OnlyATonalTransientPassWithAPictureStartsClean)
{
    const auto p = GetParam();
    CaptureFixture f;
    f.settings.channelMode = p.mode;
    f.target.hasImage = p.hasImage;
    f.tickAt (0.9, 1800);
    ASSERT_EQ (f.capture.getValidExtent(), 1800);

    f.tickAt (0.05, 200); // a jump back far beyond the jitter limit: a new pass
    EXPECT_EQ (f.target.clears, p.expectedClears);
    EXPECT_EQ (f.capture.getValidExtent(), p.expectedValidExtent);
    // The write position follows the transport, 0.05 x 2000 = 100, not the 200 samples pushed.
    EXPECT_EQ (f.capture.getWritePosition(), 100);
}

// TonalTransient asks for a clear in both cases, but the extent shrinks to 100 only if a picture
// existed. The other modes ask for none and keep the old pass's 1800.
INSTANTIATE_TEST_SUITE_P (OscilloscopeCapture, OscilloscopeCaptureRestart, ::testing::Values (
    RestartCase { ChannelMode::TonalTransient, true, 1, 100 },
    RestartCase { ChannelMode::TonalTransient, false, 1, 1800 },
    RestartCase { ChannelMode::MidSide, true, 0, 1800 },
    RestartCase { ChannelMode::LeftRight, true, 0, 1800 }));

TEST (OscilloscopeCapture, JitterLimitIsTenMillisecondsButAtLeast64Samples)
{
    // Ten milliseconds at 4 kHz are only 40 samples, so the floor of 64 applies.
    EXPECT_EQ (OscilloscopeCapture::jitterLimit (4000.0), 64);
    EXPECT_EQ (OscilloscopeCapture::jitterLimit (48000.0), 480);
    EXPECT_EQ (OscilloscopeCapture::jitterLimit (0.0), 64);
}

TEST (OscilloscopeCapture, ReferenceIsSplitOnlyWhileShown)
{
    CaptureFixture f;
    juce::AudioBuffer<float> reference (2, 400);
    Signals::fillSine (reference, 50.0, CaptureFixture::rate, 0.25f);

    f.capture.pushReference (reference);
    f.tick (400);
    // The peak must be exactly zero: a reference pushed while hidden leaves no trace in the
    // buffer.
    EXPECT_EQ (*std::max_element (f.capture.getReferencePrimary().begin(), f.capture.getReferencePrimary().end()), 0.0f);

    f.settings.ghostVisible = f.settings.ghostSourceAvailable = true;
    f.capture.pushReference (reference);
    f.tick (400);
    EXPECT_NEAR (*std::max_element (f.capture.getReferencePrimary().begin(), f.capture.getReferencePrimary().end()), 0.25f, 1.0e-3f);
}
