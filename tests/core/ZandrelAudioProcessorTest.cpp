/*
 * Drives the whole processor with known signals and reads the results from spy sinks, the output
 * buffer and the processor's public state. Constant levels show where a sample came from: 0.2 is
 * the main input, -0.6 the side-chain and 0.5 the reference file. MonitorRig bundles a harness
 * that has a side-chain with one spy of each kind, while simpler tests register their own. Fades,
 * transport and loudness carry over from block to block, so the number and order of processed
 * blocks matter in those tests.
 */
#include "core/Parameters.h"
#include "support/AllocationCounter.h"
#include "support/ParameterValues.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"
#include "support/SpySinks.h"

#include <gtest/gtest.h>

#include <thread>

using Set = juce::AudioChannelSet;

//==============================================================================
namespace
{
    struct LayoutCase
    {
        const char* name;
        Set mainIn;
        Set sidechain;
        // Tells a layout without a second input bus from one whose second bus exists but is
        // disabled. When false, the sidechain field is ignored.
        bool hasSidechainBus;
        Set mainOut;
        bool accepted;
    };

    class BusLayoutTest : public ::testing::TestWithParam<LayoutCase> {};
}

TEST_P (BusLayoutTest, AcceptsOnlyStereoMainWithDisabledOrStereoSidechain)
{
    const auto& c = GetParam();
    ZandrelAudioProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.mainIn);
    if (c.hasSidechainBus)
        layout.inputBuses.add (c.sidechain);
    layout.outputBuses.add (c.mainOut);

    EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
}

// The case names hold spaces and commas, which GoogleTest does not allow in test names, so the
// index is used here and the readable name goes into the failure message.
INSTANTIATE_TEST_SUITE_P (Layouts, BusLayoutTest, ::testing::Values (
    LayoutCase { "stereo, no side-chain bus", Set::stereo(), {}, false, Set::stereo(), true },
    LayoutCase { "stereo, disabled side-chain", Set::stereo(), Set::disabled(), true, Set::stereo(), true },
    LayoutCase { "stereo, stereo side-chain", Set::stereo(), Set::stereo(), true, Set::stereo(), true },
    LayoutCase { "stereo, mono side-chain", Set::stereo(), Set::mono(), true, Set::stereo(), false },
    LayoutCase { "mono main input", Set::mono(), Set::disabled(), true, Set::stereo(), false },
    LayoutCase { "mono main output", Set::mono(), Set::disabled(), true, Set::mono(), false },
    LayoutCase { "disabled main input", Set::disabled(), Set::disabled(), true, Set::stereo(), false }),
    [] (const auto& row) { return "Case" + std::to_string (row.index); });

TEST (ZandrelAudioProcessor, DeclaresThreeBusesWithSidechainOffByDefault)
{
    ZandrelAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    // A total of two channels confirms that the disabled side-chain bus adds none to the process
    // buffer.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getName(), "Zandrel");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    // This is the tempo that stands until a play head reports one.
    EXPECT_DOUBLE_EQ (processor.hostBpm.load(), 120.0);
}

//==============================================================================
TEST (ZandrelAudioProcessor, PrepareSizesWorkBuffersAndPassesTheRateToSinksAsGiven)
{
    // A block size of 0 is raised to 1 sample, so the work buffers are never empty. A rate of 0 is
    // handed to the sinks unchanged and has no influence on the buffer sizes.
    struct Case { double rate; int block; int expectedSamples; };
    for (const auto& c : { Case { 48000.0, 0, 1 }, Case { 0.0, 512, 512 }, Case { 44100.0, 256, 256 } })
    {
        ZandrelAudioProcessor processor;
        SpyAudioSink sink;
        processor.addAudioSink (&sink, AudioSinkKind::Input);
        processor.prepareToPlay (c.rate, c.block);

        EXPECT_EQ (processor.dryBuffer.getNumSamples(), c.expectedSamples);
        EXPECT_EQ (processor.referenceRenderBuffer.getNumSamples(), c.expectedSamples);
        EXPECT_EQ (processor.referenceRenderBuffer.getNumChannels(), 2);
        EXPECT_GE (processor.dryBuffer.getNumChannels(), 2);
        // The sink is registered before the prepare call, and both steps together must tell it the
        // rate exactly once.
        EXPECT_EQ (sink.rateCalls, 1);
        EXPECT_DOUBLE_EQ (sink.sampleRate, c.rate);
        processor.removeAudioSink (&sink);
    }
}

TEST (ZandrelAudioProcessor, ZeroRatePrepareStillPassesAudioThrough)
{
    // With a rate of 0 a block has no defined duration, so a load worked out as time spent against
    // block length could become infinite or NaN. The checks at the end demand finite figures, and
    // the audio has to pass unchanged all the same.
    ProcessorHarness h (false, 0.0, 512);
    auto buffer = h.makeBuffer (512);
    Signals::fillSine (buffer, 1000.0, 44100.0, 0.5f);
    // Copying a juce::AudioBuffer copies its samples, so this keeps the input although processing
    // overwrites the buffer in place.
    const auto before = buffer;
    h.process (buffer);

    for (int s = 0; s < 512; ++s)
        ASSERT_FLOAT_EQ (buffer.getSample (0, s), before.getSample (0, s));
    EXPECT_TRUE (std::isfinite (h.processor->loadMeter.loadPercent.load()));
    EXPECT_TRUE (std::isfinite (h.processor->loadMeter.averageMs.load()));
}

//==============================================================================
TEST (BlockProcessing, ZeroLengthBlockIsIgnoredEntirely)
{
    ProcessorHarness h;
    SpyAudioSink sink;
    h.processor->addAudioSink (&sink, AudioSinkKind::Input);

    // Two channels but no samples: such a block must not reach the sinks as audio or as transport,
    // and the load meter must not count it.
    juce::AudioBuffer<float> empty (2, 0);
    h.process (empty);

    EXPECT_EQ (sink.blocks.load(), 0);
    EXPECT_EQ (sink.transportCalls, 0);
    EXPECT_EQ (h.processor->loadMeter.blockCount.load(), 0);
    h.processor->removeAudioSink (&sink);
}

TEST (BlockProcessing, PassesAudioThroughAndDeliversTheBlockToEverySink)
{
    ProcessorHarness h;
    SpyAudioSink input, monitor;
    SpyGhostSink ghost;
    h.processor->addAudioSink (&input, AudioSinkKind::Input);
    h.processor->addAudioSink (&monitor, AudioSinkKind::Monitor);
    h.processor->addGhostSink (&ghost);

    auto buffer = h.makeBuffer (512);
    Signals::fillSine (buffer, 1000.0, 48000.0, 0.25f);
    const auto before = buffer;
    h.process (buffer);

    EXPECT_EQ (input.blocks.load(), 1);
    EXPECT_EQ (monitor.blocks.load(), 1);
    EXPECT_EQ (ghost.blocks.load(), 0) << "no reference is active without a side-chain or file";
    EXPECT_FALSE (h.processor->sidechainActive.load());
    EXPECT_FALSE (h.processor->referenceActive.load());
    EXPECT_FLOAT_EQ (input.sample (0, 100), before.getSample (0, 100));
    for (int s = 0; s < 512; ++s)
        ASSERT_FLOAT_EQ (buffer.getSample (1, s), before.getSample (1, s));
    EXPECT_EQ (h.processor->loadMeter.blockCount.load(), 1);
    EXPECT_GT (h.processor->loadMeter.peakMs.load(), 0.0);

    h.processor->removeAudioSink (&input);
    h.processor->removeAudioSink (&monitor);
    h.processor->removeGhostSink (&ghost);
}

namespace
{
    /** Main input carries a constant 0.2, the side-chain a constant -0.6: every sample says where it came from. */
    void fillMainAndSidechain (juce::AudioBuffer<float>& buffer)
    {
        // The buses lie one after another in the process buffer: channels 0 and 1 are the main
        // input, 2 and 3 the side-chain. The buffer therefore needs four channels, which takes a
        // harness with the side-chain switched on.
        Signals::fillConstant (buffer, 0, 0.2f);
        Signals::fillConstant (buffer, 1, 0.2f);
        Signals::fillConstant (buffer, 2, -0.6f);
        Signals::fillConstant (buffer, 3, -0.6f);
    }

    // A processor with an active side-chain and one spy of each kind. At 48 kHz a block of 480
    // samples lasts 10 ms, the length of the monitoring fade, so one block is one complete fade.
    struct MonitorRig
    {
        MonitorRig()
        {
            h.processor->addAudioSink (&input, AudioSinkKind::Input);
            h.processor->addAudioSink (&monitor, AudioSinkKind::Monitor);
            h.processor->addGhostSink (&ghost);
        }

        // Unregisters the sinks while they still exist, since the members are destroyed only after
        // this body has run. It also covers a test that leaves early through a failed ASSERT.
        ~MonitorRig()
        {
            h.processor->removeAudioSink (&input);
            h.processor->removeAudioSink (&monitor);
            h.processor->removeGhostSink (&ghost);
        }

        // Each block gets a newly filled buffer, because processing works in place and the
        // previous one may already hold the reference instead of the input. Only the output of the
        // last block is kept.
        void run (int blocks)
        {
            for (int i = 0; i < blocks; ++i)
            {
                auto buffer = h.makeBuffer (h.blockSize);
                fillMainAndSidechain (buffer);
                h.process (buffer);
                lastOutput = buffer;
            }
        }

        ProcessorHarness h { true, 48000.0, 480 };
        SpyAudioSink input, monitor;
        SpyGhostSink ghost;
        juce::AudioBuffer<float> lastOutput;
    };
}

TEST (BlockProcessing, MonitoringFadesTheSidechainInForMonitorSinksOnly)
{
    MonitorRig rig;
    rig.h.processor->monitorReference.store (true);

    rig.run (1); // the 10 ms fade spans exactly the first 480-sample block
    EXPECT_TRUE (rig.h.processor->sidechainActive.load());
    EXPECT_TRUE (rig.h.processor->referenceActive.load());
    EXPECT_FLOAT_EQ (rig.input.sample (0, 0), 0.2f) << "input sinks get the dry copy";
    EXPECT_FLOAT_EQ (rig.input.sample (0, 479), 0.2f);
    // At fade gain g the mix is 0.2 * (1 - g) - 0.6 * g, or 0.2 - 0.8 * g. The bound of 0.15 thus
    // allows a gain of up to 0.0625 at the first sample, which is 30 of the 480 samples into a
    // linear fade.
    EXPECT_GT (rig.monitor.sample (0, 0), 0.15f) << "the fade starts near the input";
    EXPECT_NEAR (rig.monitor.sample (0, 479), -0.6f, 1e-5f) << "and ends on the reference";
    EXPECT_EQ (rig.ghost.blocks.load(), 1);
    EXPECT_FLOAT_EQ (rig.ghost.sample (0, 10), -0.6f);

    rig.run (1);
    // The second block starts on the full reference already: the fade carries its state over and
    // does not begin again with each block.
    EXPECT_FLOAT_EQ (rig.monitor.sample (1, 0), -0.6f);
    EXPECT_FLOAT_EQ (rig.input.sample (1, 0), 0.2f);
    EXPECT_FLOAT_EQ (rig.lastOutput.getSample (0, 200), -0.6f) << "what the user hears is the reference";
}

TEST (BlockProcessing, MonitoringOffFadesOutThenStopsMakingADryCopy)
{
    MonitorRig rig;
    rig.h.processor->monitorReference.store (true);
    // The first block completes the fade-in and the second runs at full gain, so the fade-out
    // below starts from the pure reference.
    rig.run (2);

    rig.h.processor->monitorReference.store (false);
    rig.run (1); // fade-out block: input sinks still get the dry copy
    EXPECT_FLOAT_EQ (rig.input.sample (0, 0), 0.2f);
    // By the same mix as in the fade-in, 0.2 - 0.8 * g, a value below -0.5 means that the gain is
    // still above 0.875 at the first sample.
    EXPECT_LT (rig.monitor.sample (0, 0), -0.5f);
    EXPECT_NEAR (rig.monitor.sample (0, 479), 0.2f, 1e-5f);

    rig.run (1); // gain is 0 now: one buffer for all
    EXPECT_FLOAT_EQ (rig.monitor.sample (0, 0), 0.2f);
    EXPECT_FLOAT_EQ (rig.input.sample (0, 0), 0.2f);
    // Comparing the data pointers shows what equal sample values could not: with the gain at 0, no
    // separate dry copy is made.
    EXPECT_EQ (rig.monitor.lastData0, rig.input.lastData0) << "both kinds receive the same buffer";
}

// While monitoring alone gives input sinks a dry copy and monitor sinks the mix, the test signal
// takes precedence over that split: both kinds must then see the same buffer with the same
// samples.
TEST (BlockProcessing, TestSignalReachesEverySinkEvenWhileMonitoring)
{
    MonitorRig rig;
    rig.h.processor->monitorReference.store (true);
    setParameter (rig.h.processor->parameters, ParamIds::testSignalEnable, 1.0f);
    rig.run (2);

    EXPECT_TRUE (rig.h.processor->testSignal.active);
    EXPECT_EQ (rig.monitor.lastData0, rig.input.lastData0);
    for (int s = 0; s < 480; s += 37)
        ASSERT_FLOAT_EQ (rig.input.sample (0, s), rig.monitor.sample (0, s));
    EXPECT_NE (rig.input.sample (0, 5), 0.2f) << "the generator replaced the input";

    setParameter (rig.h.processor->parameters, ParamIds::testSignalEnable, 0.0f);
    // The parameter change gets one block to take effect in before the flag is read.
    rig.run (1);
    EXPECT_FALSE (rig.h.processor->testSignal.active);
}

// Monitoring is not switched on here, so this also shows that ghost sinks receive the reference
// independently of what the user hears. Non-realtime mode rules out only the file as a source, as
// the ReferenceChoiceTest cases show.
TEST (BlockProcessing, SidechainStaysTheReferenceInNonRealtimeMode)
{
    MonitorRig rig;
    rig.h.processor->setNonRealtime (true);
    rig.run (1);
    EXPECT_TRUE (rig.h.processor->referenceActive.load());
    EXPECT_EQ (rig.ghost.blocks.load(), 1);
    EXPECT_FLOAT_EQ (rig.ghost.sample (1, 0), -0.6f);
}

//==============================================================================
TEST (BlockProcessing, PlayHeadGivesPpqAtBlockEndTempoAndLoop)
{
    ProcessorHarness h (false, 48000.0, 480);
    SpyAudioSink sink;
    h.processor->addAudioSink (&sink, AudioSinkKind::Input);

    h.playHead.set (120.0, 10.0, true, true, juce::AudioPlayHead::LoopPoints { 4.0, 12.0 });
    auto buffer = h.makeBuffer (480);
    h.process (buffer);

    // The position is that of the block's end: 480 samples at 48 kHz last 0.01 s, which at 120 BPM
    // (2 quarter notes per second) is 0.02, added to the reported 10.0. The loop length is the end
    // minus the start, 12 - 4 = 8.
    EXPECT_NEAR (sink.ppqAtBlockEnd, 10.02, 1e-9);
    EXPECT_TRUE (sink.playing);
    EXPECT_DOUBLE_EQ (sink.loopLengthPpq, 8.0);
    EXPECT_DOUBLE_EQ (sink.loopStartPpq, 4.0);
    EXPECT_DOUBLE_EQ (h.processor->hostBpm.load(), 120.0);

    // No tempo: ppq stays 0 and the stored tempo is kept, even with a PPQ position.
    h.playHead.set ({}, 10.0, false);
    h.process (buffer);
    EXPECT_DOUBLE_EQ (sink.ppqAtBlockEnd, 0.0);
    EXPECT_DOUBLE_EQ (h.processor->hostBpm.load(), 120.0);
    // This play head reported no loop points, so the length from the previous block must not
    // linger.
    EXPECT_DOUBLE_EQ (sink.loopLengthPpq, 0.0);

    // The reverse case, a tempo without a position: the tempo is stored, but there is nothing to
    // advance from, so the position stays 0.
    h.playHead.set (90.0, {}, false);
    h.process (buffer);
    EXPECT_DOUBLE_EQ (h.processor->hostBpm.load(), 90.0);
    EXPECT_DOUBLE_EQ (sink.ppqAtBlockEnd, 0.0);

    h.playHead.clear();
    h.process (buffer);
    EXPECT_FALSE (sink.playing);
    // Four blocks were processed, so the transport is delivered once per block, even for the last
    // one, which had no play head information.
    EXPECT_EQ (sink.transportCalls, 4);
    h.processor->removeAudioSink (&sink);
}

//==============================================================================
TEST (BlockProcessing, BusyRegistryLockSkipsOnlyThatBlocksDeliveriesStress)
{
    ProcessorHarness h;
    SpyAudioSink sink;
    h.processor->addAudioSink (&sink, AudioSinkKind::Input);

    auto buffer = h.makeBuffer (512);
    h.process (buffer);
    ASSERT_EQ (sink.blocks.load(), 1);

    std::atomic<bool> held { false }, release { false };
    // Holds the registry lock on another thread across one whole processBlock. The release flag is
    // set only after that call returns, so a processor that waited for the lock would hang this
    // test.
    std::thread holder ([&] {
        const juce::SpinLock::ScopedLockType sl (h.processor->sinkRegistry.getLock());
        held = true;
        while (! release.load())
            std::this_thread::yield();
    });
    // Without this wait the block below could run before the holder has the lock, and it would
    // then be delivered normally.
    while (! held.load())
        std::this_thread::yield();

    Signals::fillSine (buffer, 440.0, 48000.0, 0.5f);
    const auto before = buffer;
    h.process (buffer); // must return without waiting for the holder
    release = true;
    // Joining guarantees that the lock is free again; otherwise the last block of this test could
    // be skipped as well.
    holder.join();

    EXPECT_EQ (sink.blocks.load(), 1) << "the delivery of the locked block is skipped";
    EXPECT_EQ (sink.transportCalls, 1);
    EXPECT_EQ (h.processor->loadMeter.blockCount.load(), 2) << "the block still reaches the engine and the load meter";
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), before.getSample (0, 7));

    h.process (buffer);
    EXPECT_EQ (sink.blocks.load(), 2) << "the next block is delivered again";
    h.processor->removeAudioSink (&sink);
}

TEST (BlockProcessing, BlockLongerThanPreparedSizeIsDeliveredWithoutADryCopy)
{
    MonitorRig rig; // prepared for 480
    rig.h.processor->monitorReference.store (true);
    // Two blocks bring the monitoring gain to its full value, so the long block contains no fade
    // and any of its samples can be compared with -0.6.
    rig.run (2);

    auto big = rig.h.makeBuffer (2048);
    fillMainAndSidechain (big);
    rig.h.process (big);

    EXPECT_EQ (rig.input.lastSamples, 2048);
    EXPECT_EQ (rig.monitor.lastData0, rig.input.lastData0) << "no dry copy fits: one buffer for all";
    // Even the input sink sees the reference here, because it shares the processed buffer. Sample
    // 2000 lies far beyond the prepared 480, so it also shows that the crossfade covers the whole
    // block.
    EXPECT_FLOAT_EQ (rig.input.sample (0, 2000), -0.6f) << "the crossfade still runs";
}

TEST (BlockProcessing, NonFiniteInputReachesSinksAsItIsAndLeavesNoStateBehind)
{
    MonitorRig rig;
    rig.h.processor->monitorReference.store (true);

    auto buffer = rig.h.makeBuffer (480);
    fillMainAndSidechain (buffer);
    // The bad values sit in both main channels and in the side-chain, and they arrive during the
    // fade-in, when both sources contribute to the mix.
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 4, std::numeric_limits<float>::infinity());
    buffer.setSample (2, 5, -std::numeric_limits<float>::infinity());
    rig.h.process (buffer);

    EXPECT_TRUE (std::isnan (rig.input.sample (0, 3)));
    EXPECT_TRUE (std::isinf (rig.input.sample (1, 4)));

    // Three clean blocks follow, and the checks read the last of them. A NaN that had entered the
    // fade or any other state kept between blocks would still show up there.
    rig.run (3);
    for (int s = 0; s < 480; ++s)
    {
        ASSERT_TRUE (std::isfinite (rig.monitor.sample (0, s)));
        ASSERT_TRUE (std::isfinite (rig.lastOutput.getSample (0, s)));
        ASSERT_TRUE (std::isfinite (rig.lastOutput.getSample (1, s)));
    }
    EXPECT_TRUE (std::isfinite (rig.h.processor->monitorGain.getCurrentValue()));
}

//==============================================================================
TEST (BlockProcessing, AudioThreadDoesNotAllocateWithSinksRegistered)
{
    MonitorRig rig;
    SpyAudioSink extra[3];
    // With the two sinks of the rig this makes five audio sinks and one ghost sink, so the
    // delivery loop has real work to do while allocations are counted.
    for (auto& s : extra)
        rig.h.processor->addAudioSink (&s, AudioSinkKind::Input);
    rig.h.playHead.set (128.0, 1.0, true, true, juce::AudioPlayHead::LoopPoints { 0.0, 4.0 });

    // The phases run on one processor without a reset, so the changes between them are measured
    // too: the fade-in, the test signal starting over active monitoring, and both ending together.
    struct Phase { bool monitor; bool testSignal; };
    for (const auto& phase : { Phase { false, false }, Phase { true, false }, Phase { true, true }, Phase { false, false } })
    {
        rig.h.processor->monitorReference.store (phase.monitor);
        setParameter (rig.h.processor->parameters, ParamIds::testSignalEnable, phase.testSignal ? 1.0f : 0.0f);

        auto buffer = rig.h.makeBuffer (480);
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
        {
            fillMainAndSidechain (buffer);
            // The scope opens after the buffers are built and filled, and processBlock is called
            // directly instead of through the harness, so that no allocation made by the test
            // itself is counted.
            AllocationCounter::Scope scope;
            rig.h.processor->processBlock (buffer, midi);
            ASSERT_EQ (scope.allocations(), 0u) << "monitor " << phase.monitor << " test " << phase.testSignal;
        }
    }

    for (auto& s : extra)
        rig.h.processor->removeAudioSink (&s);
}

//==============================================================================
TEST (DspLoadMeter, PeakOnlyGrowsAndLoadApproachesTheTrueRatio)
{
    DspLoadMeter meter;
    // 512 samples at 48 kHz last 10.667 ms; 1.0667 ms of work is 10 %.
    for (int i = 0; i < 1000; ++i)
        meter.update (1.0666667, 48000.0, 512);
    // One short block must leave the peak alone and barely move the averages. It lies 0.967 ms
    // below the average, so the tolerance of 0.02 ms accepts a weight of about 2 % for a single
    // block; a meter that followed each block more quickly would fail.
    meter.update (0.1, 48000.0, 512);

    EXPECT_NEAR (meter.loadPercent.load(), 10.0, 0.2);
    EXPECT_NEAR (meter.averageMs.load(), 1.0666667, 0.02);
    EXPECT_DOUBLE_EQ (meter.peakMs.load(), 1.0666667);
    EXPECT_EQ (meter.blockCount.load(), 1001);

    meter.clear();
    EXPECT_EQ (meter.blockCount.load(), 0);
    EXPECT_DOUBLE_EQ (meter.peakMs.load(), 0.0);

    meter.update (2.0, 0.0, 512); // no duration to compare with: load unchanged, nothing non-finite
    EXPECT_TRUE (std::isfinite (meter.loadPercent.load()));
}

//==============================================================================
namespace
{
    struct ReferenceChoiceCase
    {
        const char* name;
        bool sidechain;
        ReferenceSource source;
        bool nonRealtime;
        bool expectActive;
        // Compared only when expectActive is true, so the 0.0 in the row without a reference is
        // never looked at.
        float expectedGhost; // 0.5 is the file, -0.6 the side-chain
    };

    class ReferenceChoiceTest : public ::testing::TestWithParam<ReferenceChoiceCase> {};
}

// The file is loaded and playing in every case, even where it must not be used. The level that
// reaches the ghost sink then shows which source was picked, and the absence of blocks shows that
// none was.
TEST_P (ReferenceChoiceTest, PicksTheFileOrTheSidechain)
{
    const auto& c = GetParam();
    ProcessorHarness h (c.sidechain, 48000.0, 480);
    SpyGhostSink ghost;
    h.processor->addGhostSink (&ghost);
    h.processor->setNonRealtime (c.nonRealtime);
    h.processor->referenceSource.store (static_cast<int> (c.source));

    auto file = std::make_unique<ReferenceBuffer>();
    // One second of audio is far more than the three blocks of 480 samples use, so the end of the
    // file is never reached.
    file->audio.setSize (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (file->audio.getWritePointer (ch), 0.5f, 48000);
    // Ownership moves to the player, and the local pointer is null from here on.
    h.processor->referencePlayer.setBuffer (std::move (file));
    h.processor->referencePlayer.playing.store (true);

    for (int i = 0; i < 3; ++i) // past the 10 ms play fade
    {
        auto buffer = h.makeBuffer (480);
        Signals::fillConstant (buffer, 0, 0.2f);
        Signals::fillConstant (buffer, 1, 0.2f);
        if (c.sidechain)
        {
            Signals::fillConstant (buffer, 2, -0.6f);
            Signals::fillConstant (buffer, 3, -0.6f);
        }
        h.process (buffer);
    }

    EXPECT_EQ (h.processor->referenceActive.load(), c.expectActive) << c.name;
    EXPECT_EQ (h.processor->sidechainActive.load(), c.sidechain) << c.name;
    if (c.expectActive)
    {
        // All three blocks count, including the one in which the file fades in. The level is
        // checked at the last sample of the last block, where that fade is over.
        ASSERT_EQ (ghost.blocks.load(), 3) << c.name;
        EXPECT_NEAR (ghost.sample (0, 479), c.expectedGhost, 1e-4f) << c.name;
        EXPECT_NEAR (ghost.sample (1, 479), c.expectedGhost, 1e-4f) << c.name;
    }
    else
    {
        EXPECT_EQ (ghost.blocks.load(), 0) << c.name;
    }

    h.processor->removeGhostSink (&ghost);
    h.processor->referencePlayer.clear();
    h.processor->referencePlayer.collectRetired();
}

// The rows cover the fallback in both directions. A chosen file gives way to the side-chain when
// offline, a chosen side-chain that is off gives way to the file, and with neither usable there is
// no reference at all.
INSTANTIATE_TEST_SUITE_P (Sources, ReferenceChoiceTest, ::testing::Values (
    ReferenceChoiceCase { "side-chain chosen and active", true, ReferenceSource::Sidechain, false, true, -0.6f },
    ReferenceChoiceCase { "file chosen beside an active side-chain", true, ReferenceSource::File, false, true, 0.5f },
    ReferenceChoiceCase { "offline: the file is never rendered", true, ReferenceSource::File, true, true, -0.6f },
    ReferenceChoiceCase { "side-chain chosen but off: the file", false, ReferenceSource::Sidechain, false, true, 0.5f },
    ReferenceChoiceCase { "offline without side-chain: no reference", false, ReferenceSource::File, true, false, 0.0f }),
    [] (const auto& row) { return "Case" + std::to_string (row.index); });

//==============================================================================
TEST (BlockProcessing, TransportStartResetsTheLoudnessOncePerStart)
{
    ProcessorHarness h (false, 48000.0, 4800); // one 100 ms loudness block per processed block
    h.processor->resetLoudnessOnPlay.store (true);

    // The phase carries over from buffer to buffer to keep the sine continuous; a jump at each
    // block edge would add clicks to the measured loudness.
    double phase = 0.0;
    auto runBlocks = [&] (int blocks, bool playing)
    {
        h.playHead.set (120.0, 0.0, playing);
        for (int i = 0; i < blocks; ++i)
        {
            auto buffer = h.makeBuffer (4800);
            phase = Signals::fillSine (buffer, 1000.0, 48000.0, Signals::dbToGain (-20.0f), phase);
            h.process (buffer);
        }
    };

    runBlocks (20, false);
    const float before = h.processor->getIntegratedLufs();
    ASSERT_GT (before, -30.0f) << "integrated loudness is measured while stopped";

    runBlocks (1, true);
    // The starting block lasts 100 ms, too short to fill the 400 ms gating block that integrated
    // loudness is built on, so after the reset the reading is still at its floor of -100.
    EXPECT_FLOAT_EQ (h.processor->getIntegratedLufs(), -100.0f) << "the start of the transport reset it";

    runBlocks (15, true);
    EXPECT_NEAR (h.processor->getIntegratedLufs(), before, 0.2f) << "further playing blocks do not reset again";

    // The reset follows the change from stopped to playing, so a stopped block has to come in
    // between; another playing block would only continue the current run.
    runBlocks (1, false);
    runBlocks (1, true);
    EXPECT_FLOAT_EQ (h.processor->getIntegratedLufs(), -100.0f) << "a new start resets again";

    h.processor->resetLoudnessOnPlay.store (false);
    // These 15 stopped blocks give 1.5 s of fresh measurement after the last reset and also leave
    // the transport stopped, so that the next block is a real start. Without them the reading
    // could be at its floor for another reason than a reset.
    runBlocks (15, false);
    runBlocks (1, true);
    EXPECT_GT (h.processor->getIntegratedLufs(), -30.0f) << "without the setting a start keeps the reading";
}
