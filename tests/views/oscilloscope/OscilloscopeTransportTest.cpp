// The oscilloscope fed by the real processor under a fake play head: the transport values it
// acts on are the ones the block processing derives from the host's position.
#include "views/oscilloscope/OscilloscopeView.h"
#include "support/OscilloscopeAccess.h"
#include "core/AudioSinkRegistry.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
    struct HostedScope
    {
        HostedScope()
        {
            view.stopTimer();
            view.setVisible (true);
            view.setSize (1100, 600);
            view.setChannelMode (1);
            host.processor->addAudioSink (&view, AudioSinkKind::Input);
            view.setSampleRate (host.sampleRate);
            view.timerCallback();
        }

        ~HostedScope() { host.processor->removeAudioSink (&view); }

        double beatsPerBlock() const { return host.blockSize * 120.0 / (60.0 * host.sampleRate); }

        // One block at a play-head position (its start), then one tick of the view.
        void block (double ppq, bool playing, juce::Optional<juce::AudioPlayHead::LoopPoints> loop = {})
        {
            host.playHead.set (120.0, ppq, playing, loop.hasValue(), loop);
            auto buffer = host.makeBuffer (host.blockSize);
            for (int i = 0; i < host.blockSize; ++i)
            {
                const auto v = (float) (counter++ % 50000) / 50000.0f;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, -v);
            }
            host.process (buffer);
            view.timerCallback();
        }

        // Plays on from ppq for a number of blocks; returns the position after them.
        double play (double ppq, int blocks, juce::Optional<juce::AudioPlayHead::LoopPoints> loop = {})
        {
            for (int i = 0; i < blocks; ++i, ppq += beatsPerBlock())
                block (ppq, true, loop);
            return ppq;
        }

        ProcessorHarness host;
        OscilloscopeView view;
        long long counter = 1;
    };

    bool columnHasTrace (const juce::Image& image, int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
        return false;
    }
}

TEST (OscilloscopeTransport, WindowFollowsTheHostPosition)
{
    HostedScope s;
    const auto ppq = s.play (0.0, 10);
    // The processor reports the position at the block end: 10 blocks of 512 samples.
    EXPECT_TRUE (OscilloscopeAccess::hasSeenTransportPlaying (s.view));
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), 5120);
    EXPECT_NEAR (ppq, 5120.0 / 24000.0, 1.0e-12);
}

TEST (OscilloscopeTransport, HostJitterKeepsThePassAndARestartBeginsANewOne)
{
    HostedScope s;
    const auto ppq = s.play (0.0, 20);
    const auto position = OscilloscopeAccess::writePosition (s.view);
    const auto trace = OscilloscopeAccess::primaryTrace (s.view);

    // The host reports a position 272 samples behind the last one: within the 480-sample limit.
    s.block (ppq - 2.0 * s.beatsPerBlock() + 0.01, true);
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), position);
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (s.view), trace);

    s.block (0.0, true); // the host jumps back to the start: a new pass
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), 512);
    EXPECT_NE (OscilloscopeAccess::primaryTrace (s.view)[100], trace[100]);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (s.view)[(size_t) position - 1], trace[(size_t) position - 1]);
    s.play (s.beatsPerBlock(), 3);
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), 2048);
}

TEST (OscilloscopeTransport, StoppedHostHoldsThePictureUntilItPlaysAgain)
{
    HostedScope s;
    const auto ppq = s.play (0.0, 20);
    const auto trace = OscilloscopeAccess::primaryTrace (s.view);
    const auto position = OscilloscopeAccess::writePosition (s.view);

    for (int i = 0; i < 300; ++i) // about 3 s stopped
        s.block (ppq, false);
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (s.view), trace);
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), position);

    s.play (ppq, 1);
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), position + 512);
}

TEST (OscilloscopeTransport, HostLoopMasksTheRestOfTheWindow)
{
    HostedScope s;
    s.view.setTimeDivision (3); // 2 beats: 48000 samples
    s.block (0.0, true);
    juce::Image target (juce::Image::RGB, 1100, 600, true);
    {
        juce::Graphics g (target);
        s.view.paintEntireComponent (g, false);
    }

    juce::AudioPlayHead::LoopPoints loop;
    loop.ppqStart = 0.0;
    loop.ppqEnd = 1.0;
    s.play (s.beatsPerBlock(), 92, loop); // most of the two beats
    EXPECT_EQ (OscilloscopeAccess::loopLengthSamples (s.view), 24000);

    const auto& image = OscilloscopeAccess::traceImage (s.view);
    EXPECT_TRUE (columnHasTrace (image, image.getWidth() / 4));
    EXPECT_FALSE (columnHasTrace (image, image.getWidth() * 3 / 4));

    // Loop points whose end lies before their start count as no loop.
    loop.ppqStart = 1.5;
    loop.ppqEnd = 0.5;
    s.play (0.0, 1, loop);
    EXPECT_EQ (OscilloscopeAccess::loopLengthSamples (s.view), 0);
}
