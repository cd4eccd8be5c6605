/*
 * Runs the processor through ProcessorHarness and checks that processBlock allocates nothing while
 * modes and parameters change, and that parameters give the expected samples. The allocation tests
 * fill the buffer first and open an AllocationCounter::Scope just before processBlock, so the
 * test's own work stays out of the count. The output tests feed constant levels and read the last
 * sample of a block, where the result can be worked out by hand.
 */
#include "core/Parameters.h"
#include "core/SharedStrings.h"
#include "support/AllocationCounter.h"
#include "support/ParameterValues.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    void fillStereo (juce::AudioBuffer<float>& buffer, double& phase)
    {
        // The returned phase goes into the next call, which keeps the sine continuous across
        // blocks.
        phase = Signals::fillSine (buffer, 220.0, 48000.0, 0.4f, phase);
        buffer.applyGain (1, 0, buffer.getNumSamples(), -0.5f);
    }
}

TEST (ProcessorEngine, AudioThreadDoesNotAllocateInAnyModeWithTheRealEngine)
{
    ProcessorHarness h (true);
    auto& dsp = h.processor->dsp;
    dsp.setFilterStageA (true, 1000.0f, 2.0f);
    dsp.setFilterStageB (true, 3000.0f, 1.0f, true);

    auto buffer = h.makeBuffer (512);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (int mode : { 0, 1, 2, 3, 7 })
    {
        // The switch allocates on this (message) side; the takeover happens inside the scope.
        h.processor->setChannelMode (mode);
        // Even and odd modes take opposite settings: mode 2 runs at -12 dB with the secondary
        // output off, mode 3 at 3 dB with it on.
        setParameter (h.processor->parameters, ParamIds::gain, mode % 2 == 0 ? -12.0f : 3.0f);
        setParameter (h.processor->parameters, ParamIds::dryWet, 40.0f + static_cast<float> (mode));
        setParameter (h.processor->parameters, ParamIds::outputSecondaryEnable, mode % 2 == 0 ? 0.0f : 1.0f);

        for (int i = 0; i < 12; ++i)
        {
            fillStereo (buffer, phase);
            AllocationCounter::Scope scope;
            h.processor->processBlock (buffer, midi);
            ASSERT_EQ (scope.allocations(), 0u) << "mode " << mode << " block " << i;
        }
        // Twelve blocks have to be enough for the audio side to complete the switch.
        EXPECT_FALSE (dsp.isStrategySwitchPending());
    }
}

TEST (ProcessorEngine, AudioThreadDoesNotAllocateWithModeSwitchesInFlightStress)
{
    ProcessorHarness h;
    std::atomic<bool> done { false };

    // Stands in for the message thread: it alone touches the Display tree meanwhile.
    std::thread switcher ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            h.processor->setChannelMode (i % 5);
            h.processor->dsp.setPrimaryOutputEnabled (i % 3 != 0);
            h.processor->dsp.setGainDb (static_cast<float> (-(i % 24)));
            std::this_thread::yield();
        }
    });

    auto buffer = h.makeBuffer (512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    std::size_t allocations = 0;
    for (int i = 0; i < 2000; ++i)
    {
        fillStereo (buffer, phase);
        // The count has to be per thread, because setChannelMode allocates on the switcher thread
        // meanwhile.
        AllocationCounter::Scope scope;
        h.processor->processBlock (buffer, midi);
        // Summed here and checked after the join: a failed ASSERT would leave the test with the
        // thread still joinable, and its destructor would end the program.
        allocations += scope.allocations();
    }

    done.store (true);
    switcher.join();
    EXPECT_EQ (allocations, 0u);
}

TEST (ProcessorEngine, OutOfRangeModeRunsAsMidSideAndIsStoredAsZero)
{
    ProcessorHarness h;
    h.processor->setChannelMode (7);
    // The DSP keeps the raw 7 while the tree gets 0.
    EXPECT_EQ (h.processor->dsp.getChannelMode(), 7);
    EXPECT_EQ (static_cast<int> (h.processor->displayState.getProperty (DisplayIds::channelMode)), 0);

    setParameter (h.processor->parameters, ParamIds::outputSecondaryEnable, 0.0f);
    auto buffer = h.makeBuffer (512);
    Signals::fillConstant (buffer, 0, 0.5f);
    Signals::fillConstant (buffer, 1, 0.2f);
    h.process (buffer);
    // With the secondary output off, mid remains on both sides: (0.5 + 0.2) / 2 = 0.35.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 511), 0.35f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 511), 0.35f);
}

TEST (ProcessorEngine, ParametersShapeTheOutput)
{
    struct Case { const char* id; float value; float expectedLeft; float expectedRight; };
    // Input L 0.5, R 0.2 in mid/side at -6 dB; read after the ramps settle.
    const float g = ZandrelDSP::gainFromDb (-6.0f);
    // Mid is 0.35 and side 0.15, so without the primary output the side remains, positive left and
    // negative right. A gain of -20 dB is a factor of 0.1, which turns 0.5 into 0.05.
    for (const auto& c : { Case { ParamIds::gain, -20.0f, 0.05f, 0.02f },
                           Case { ParamIds::dryWet, 0.0f, 0.5f, 0.2f },
                           Case { ParamIds::outputPrimaryEnable, 0.0f, 0.15f * g, -0.15f * g },
                           Case { ParamIds::outputSecondaryEnable, 0.0f, 0.35f * g, 0.35f * g },
                           Case { ParamIds::bypass, 1.0f, 0.5f, 0.2f } })
    {
        ProcessorHarness h;
        setParameter (h.processor->parameters, ParamIds::gain, -6.0f);
        // Comes after the common -6 dB, so the gain case replaces it.
        setParameter (h.processor->parameters, c.id, c.value);

        auto buffer = h.makeBuffer (512);
        for (int i = 0; i < 10; ++i)
        {
            Signals::fillConstant (buffer, 0, 0.5f);
            Signals::fillConstant (buffer, 1, 0.2f);
            h.process (buffer);
        }
        EXPECT_NEAR (buffer.getSample (0, 511), c.expectedLeft, 1.0e-5f) << c.id;
        EXPECT_NEAR (buffer.getSample (1, 511), c.expectedRight, 1.0e-5f) << c.id;
    }
}
