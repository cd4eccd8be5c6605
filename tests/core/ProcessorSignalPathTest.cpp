/*
 * Drives processBlock with a constant 0.9 input and checks what the registered sinks receive,
 * along with the processor's test signal and reference player. The fixture registers one sink for
 * input and one for ghost samples, prepares at 48000 Hz and counts allocations block by block.
 * Tests change parameters or player state between calls to process and then read the peaks of the
 * last block.
 */
#include "core/Parameters.h"
#include "core/ZandrelAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Records the peak of each channel of the last block; allocation-free.
    struct PeakSink : IAudioDataSink, IGhostDataSink
    {
        void pushSamples (const juce::AudioBuffer<float>& block) override { record (block); }
        void pushGhostSamples (const juce::AudioBuffer<float>& block) override { record (block); }
        void setSampleRate (double) override {}
        void setTransportState (double, bool, double, double) override {}

        void record (const juce::AudioBuffer<float>& block)
        {
            // getMagnitude gives the largest absolute value, so polarity is lost: -0.9 reads as
            // 0.9. A mono block reports 0 on the right.
            left = block.getMagnitude (0, 0, block.getNumSamples());
            right = block.getNumChannels() > 1 ? block.getMagnitude (1, 0, block.getNumSamples()) : 0.0f;
            ++blocks;
        }

        std::atomic<float> left { 0.0f }, right { 0.0f };
        std::atomic<int> blocks { 0 };
    };

    class ProcessorSignalPath : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.addAudioSink (&inputSink, 0);
            processor.addGhostSink (&ghostSink);
            processor.prepareToPlay (rate, blockSize);
        }

        void TearDown() override
        {
            // The sinks are declared after processor and are destroyed first, so they have to be
            // unregistered here.
            processor.removeAudioSink (&inputSink);
            processor.removeGhostSink (&ghostSink);
        }

        // Runs blocks of a constant input and returns the allocations made inside processBlock.
        size_t process (int blocks)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            size_t allocations = 0;
            for (int b = 0; b < blocks; ++b)
            {
                // processBlock works in place, so the input is written again for each block. The
                // fill comes before the scope opens and is not counted.
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.9f, blockSize);
                AllocationCounter::Scope counter;
                processor.processBlock (buffer, midi);
                allocations += counter.allocations();
            }
            return allocations;
        }

        ZandrelAudioProcessor processor;
        PeakSink inputSink, ghostSink;
    };
}

TEST_F (ProcessorSignalPath, TestSignalReplacesTheInputInEveryTypeAndModeWithoutAllocating)
{
    setParameter (processor.parameters, ParamIds::testSignalEnable, 1.0f);
    setParameter (processor.parameters, ParamIds::testSignalLevelDb, -18.0f);

    struct Case { int type; int mode; float left; float right; };
    // -18 dB as a factor: 10^(-18/20) = 0.125893. This is far from the 0.9 input, so a peak near
    // it shows that the input was replaced and not mixed in.
    const float g = 0.125893f;
    // Stereo mode 2 leaves the right side silent and mode 3 the left. Modes 0, 1, 4 and 5 give
    // equal peaks, so the peaks alone cannot tell them apart. Type 4 is expected to be silent
    // whatever the level.
    const Case cases[] = {
        { 0, 0, g, g }, { 0, 1, g, g }, { 0, 2, g, 0.0f }, { 0, 3, 0.0f, g }, { 0, 4, g, g }, { 0, 5, g, g },
        { 1, 0, g, g }, { 4, 0, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setParameter (processor.parameters, ParamIds::testSignalType, (float) c.type);
        setParameter (processor.parameters, ParamIds::testSignalStereoMode, (float) c.mode);
        EXPECT_EQ (process (4), 0u) << c.type << "/" << c.mode;
        EXPECT_NEAR (inputSink.left.load(), c.left, 2.0e-3) << c.type << "/" << c.mode;
        EXPECT_NEAR (inputSink.right.load(), c.right, 2.0e-3) << c.type << "/" << c.mode;
        EXPECT_EQ (processor.testSignal.type, c.type);
        EXPECT_EQ (processor.testSignal.stereoMode, c.mode);
    }

    // Types 2 and 3 are checked for allocations in all six stereo modes, not for their level.
    for (int type : { 2, 3 })
    {
        setParameter (processor.parameters, ParamIds::testSignalType, (float) type);
        for (int mode = 0; mode < 6; ++mode)
        {
            setParameter (processor.parameters, ParamIds::testSignalStereoMode, (float) mode);
            EXPECT_EQ (process (4), 0u) << type << "/" << mode;
        }
    }

    setParameter (processor.parameters, ParamIds::testSignalEnable, 0.0f);
    process (1);
    EXPECT_FALSE (processor.testSignal.active);
    EXPECT_NEAR (inputSink.left.load(), 0.9f, 1.0e-6);
}

TEST_F (ProcessorSignalPath, ReferencePlayerFeedsTheGhostSinksWithoutAllocating)
{
    processor.referenceSource = static_cast<int> (ReferenceSource::File);
    processor.monitorReference = true;

    auto makeBuffer = [] (float value)
    {
        auto b = std::make_unique<ReferenceBuffer>();
        b->audio.setSize (2, 24000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b->audio.getWritePointer (ch), value, 24000);
        return b;
    };

    // setBuffer is called outside process, so what it allocates is not counted. Twenty blocks are
    // 10240 samples, fewer than the 24000 in the buffer.
    processor.referencePlayer.setBuffer (makeBuffer (0.5f));
    processor.referencePlayer.playing = true;
    EXPECT_EQ (process (20), 0u);
    EXPECT_TRUE (processor.referenceActive.load());
    EXPECT_NEAR (ghostSink.left.load(), 0.5f, 1.0e-6);

    // Switching, pausing and clearing all run through the hand-over without allocation.
    processor.referencePlayer.setBuffer (makeBuffer (0.25f));
    EXPECT_EQ (process (20), 0u);
    EXPECT_NEAR (ghostSink.left.load(), 0.25f, 1.0e-6);

    processor.referencePlayer.playing = false;
    EXPECT_EQ (process (4), 0u);
    EXPECT_EQ (ghostSink.left.load(), 0.0f); // paused: still the reference, silent
    EXPECT_TRUE (processor.referenceActive.load());

    processor.referencePlayer.clear();
    EXPECT_EQ (process (4), 0u);
    // Clearing differs from pausing: a paused player keeps referenceActive true, a cleared one
    // turns it false.
    EXPECT_FALSE (processor.referenceActive.load());
    processor.referencePlayer.collectRetired();
}

TEST_F (ProcessorSignalPath, ResetGivesTheSecondOscillatorANewStartPhase)
{
    double previous = processor.testSignal.phase2;
    for (int i = 0; i < 3; ++i)
    {
        processor.reset();
        // Each phase2 is compared with the one just before it, beginning with the value left by
        // SetUp, while phase has to return to 0.
        EXPECT_NE (processor.testSignal.phase2, previous) << i;
        EXPECT_EQ (processor.testSignal.phase, 0.0);
        previous = processor.testSignal.phase2;
    }
}

TEST_F (ProcessorSignalPath, PrepareWithoutARateUsesTheDefaultRate)
{
    // SetUp already prepared at 48000, so reading 44100 shows that a rate of 0 picks the default
    // and does not keep the earlier rate.
    processor.prepareToPlay (0.0, 512);
    EXPECT_DOUBLE_EQ (processor.testSignal.sampleRate, 44100.0);

    auto buffer = std::make_unique<ReferenceBuffer>();
    buffer->audio.setSize (2, 48000);
    buffer->audio.clear();
    buffer->startSeconds = 2.0;
    processor.referencePlayer.setBuffer (std::move (buffer));
    processor.referencePlayer.playing = true;
    process (1);
    // The position begins at startSeconds and moves on by one block: 2.0 + 512 / 44100 is about
    // 2.01161. At 48000 it would be about 2.01067.
    EXPECT_DOUBLE_EQ (processor.referencePlayer.getPositionSeconds(), 2.0 + 512 / 44100.0);
}
