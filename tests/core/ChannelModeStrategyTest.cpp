/*
 * Checks the channel-mode strategies, their factory and StrategyHandOver, which passes a new
 * strategy to the audio side. The strategy tests use StrategyRig, which owns the enable flags,
 * ramps and envelopes and passes them into process, so state carries from one run to the next. In
 * the hand-over tests, publish fills a pending slot, takeOver swaps it into the current pointer
 * and leaves the old one in a retired slot, and collectRetired deletes that one. CountingStrategy
 * counts its living instances to expose leaks and double deletes.
 */
#include "core/IChannelModeStrategy.h"
#include "core/LRStereoStrategy.h"
#include "core/MidSideStrategy.h"
#include "core/MonoSumStrategy.h"
#include "core/StrategyHandOver.h"
#include "core/TonalTransientStrategy.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Ramp = IChannelModeStrategy::Ramp;

    /** The engine-side state a strategy works on, at 48 kHz with settled ramps. */
    struct StrategyRig
    {
        StrategyRig (bool primary, bool secondary) : primaryOn (primary), secondaryOn (secondary)
        {
            // 480 steps are 10 ms at 48 kHz, the fade length that a later change of an enable flag
            // shows.
            for (auto* r : { &primaryRamp, &secondaryRamp })
                r->reset (480);
            // Sets current and target together, so the first block starts without a fade.
            primaryRamp.setCurrentAndTargetValue (primary ? 1.0f : 0.0f);
            secondaryRamp.setCurrentAndTargetValue (secondary ? 1.0f : 0.0f);
        }

        void run (IChannelModeStrategy& strategy, juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            // The two constants are the fast and the slow envelope coefficient per sample. From
            // silence, one step brings the envelopes to 0.02 and 0.0003 of the level.
            strategy.process (juce::dsp::ProcessContextReplacing<float> (block), primaryOn, secondaryOn,
                              primaryRamp, secondaryRamp, 0.02f, 0.0003f, fast, slow);
        }

        // Changing a flag between two runs, without touching its ramp, is how a test starts a
        // fade.
        bool primaryOn, secondaryOn;
        Ramp primaryRamp, secondaryRamp;
        // Passed by reference, so the envelopes continue across runs. Zero stands for silence
        // before the first sample.
        float fast = 0.0f, slow = 0.0f;
    };

    juce::AudioBuffer<float> constantStereo (int n, float left, float right)
    {
        juce::AudioBuffer<float> b (2, n);
        Signals::fillConstant (b, 0, left);
        Signals::fillConstant (b, 1, right);
        return b;
    }
}

//==============================================================================
TEST (ChannelModeStrategy, FactoryMapsEveryModeAndFallsBackToMidSide)
{
    // type_info cannot be copied, so the case holds a reference; the objects that typeid refers to
    // last until the program ends.
    struct Case { int mode; const std::type_info& type; };
    for (const auto& c : { Case { 0, typeid (MidSideStrategy) }, Case { 1, typeid (LRStereoStrategy) },
                           Case { 2, typeid (TonalTransientStrategy) }, Case { 3, typeid (MonoSumStrategy) },
                           Case { 7, typeid (MidSideStrategy) }, Case { -1, typeid (MidSideStrategy) },
                           Case { 4, typeid (MidSideStrategy) } })
    {
        auto s = createChannelModeStrategy (c.mode);
        ASSERT_NE (s, nullptr);
        // typeid applied to a reference of a polymorphic type gives the type of the object behind
        // it, not the interface.
        auto& strategy = *s;
        EXPECT_EQ (typeid (strategy), c.type) << c.mode;
    }
}

TEST (ChannelModeStrategy, MidSideWithOneComponentOffKeepsTheOther)
{
    struct Case { bool primary, secondary; float left, right; };
    // Input L 0.5, R 0.2: mid 0.35, side 0.15.
    for (const auto& c : { Case { true, true, 0.5f, 0.2f }, Case { true, false, 0.35f, 0.35f },
                           Case { false, true, 0.15f, -0.15f }, Case { false, false, 0.0f, 0.0f } })
    {
        // Mid is (L + R) / 2 and side is (L - R) / 2; the output is mid + side on the left and mid
        // - side on the right. With side alone that gives 0.15 and -0.15, with mid alone 0.35 on
        // both.
        StrategyRig rig (c.primary, c.secondary);
        auto buffer = constantStereo (64, 0.5f, 0.2f);
        MidSideStrategy strategy;
        rig.run (strategy, buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 10), c.left) << c.primary << c.secondary;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 10), c.right) << c.primary << c.secondary;
    }
}

TEST (ChannelModeStrategy, OneChannelBlocksAreLeftAloneExceptByMonoSum)
{
    struct Case { std::unique_ptr<IChannelModeStrategy> strategy; bool primary; bool silenced; };
    // A plain array, because the unique_ptr members could not be moved out of an initializer list.
    // In the first three rows both components are off, which would mute a stereo mid/side block,
    // yet the single channel must keep its 0.4.
    Case cases[] = { { std::make_unique<MidSideStrategy>(), false, false },
                     { std::make_unique<LRStereoStrategy>(), false, false },
                     { std::make_unique<TonalTransientStrategy>(), false, false },
                     { std::make_unique<MonoSumStrategy>(), true, false },
                     { std::make_unique<MonoSumStrategy>(), false, true } };

    for (auto& c : cases)
    {
        StrategyRig rig (c.primary, false);
        juce::AudioBuffer<float> buffer (1, 64);
        Signals::fillConstant (buffer, 0, 0.4f);
        rig.run (*c.strategy, buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 63), c.silenced ? 0.0f : 0.4f);
        EXPECT_FLOAT_EQ (rig.primaryRamp.getCurrentValue(), c.primary ? 1.0f : 0.0f) << "ramps not stepped";
    }
}

TEST (ChannelModeStrategy, TonalTransientOnsetIsTransientThenSettlesTonal)
{
    // Both enables on: unity gain throughout, bit-exact.
    {
        StrategyRig rig (true, true);
        auto buffer = constantStereo (4096, 0.5f, 0.2f);
        TonalTransientStrategy strategy;
        rig.run (strategy, buffer);
        for (int s = 0; s < 4096; ++s)
            ASSERT_EQ (buffer.getSample (0, s), 0.5f);
    }

    // Transient share only: t at the first sample after silence is (0.02 - 0.0003) / 0.02.
    StrategyRig rig (true, false);
    // 40000 samples let the slow envelope catch up: 0.9997 to the power 40000 is about 6e-6 of the
    // gap.
    auto buffer = constantStereo (40000, 0.5f, 0.2f);
    TonalTransientStrategy strategy;
    rig.run (strategy, buffer);

    // The transient share is (fast - slow) / fast, so the level cancels and both channels get the
    // same gain: 0.985, giving 0.4925 on the left and 0.197 on the right.
    const float t0 = (0.02f - 0.0003f) / 0.02f;
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f * t0, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, 0), 0.2f * t0, 1.0e-5f);
    // By sample 100 the share is still about 0.97; by sample 3333, one time constant of the slow
    // envelope, it is about 0.37.
    EXPECT_LT (buffer.getSample (0, 3333), buffer.getSample (0, 100));
    EXPECT_NEAR (buffer.getSample (0, 39999), 0.0f, 1.0e-3f) << "the slow envelope caught up";
}

TEST (ChannelModeStrategy, TonalTransientEnableFadesOverTenMilliseconds)
{
    StrategyRig rig (true, true);
    TonalTransientStrategy strategy;
    // Long enough for the two envelopes to meet, so that the fade measured next is not mixed with
    // an onset.
    auto settle = constantStereo (40000, 0.5f, 0.5f);
    rig.run (strategy, settle);

    // Steady level: t is about 0, so the output is the tonal share; switching it off fades it.
    rig.secondaryOn = false;
    auto buffer = constantStereo (960, 0.5f, 0.5f);
    rig.run (strategy, buffer);

    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 0.01f);
    // Sample 239 is step 240 of 480, so the gain is a half and 0.5 becomes 0.25. Sample 479 is the
    // last step and reaches zero.
    EXPECT_NEAR (buffer.getSample (0, 239), 0.25f, 0.01f);
    EXPECT_NEAR (buffer.getSample (0, 479), 0.0f, 0.001f);
    EXPECT_NEAR (buffer.getSample (0, 959), 0.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 239), buffer.getSample (1, 239));
}

TEST (ChannelModeStrategy, TonalTransientClearsNonFiniteEnvelopesAtTheNextBlock)
{
    StrategyRig rig (true, false);
    TonalTransientStrategy strategy;
    auto poisoned = constantStereo (64, 0.5f, 0.5f);
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    rig.run (strategy, poisoned);
    // The bad value stays in the envelope until the block ends; clearing it belongs to the start
    // of the next one.
    EXPECT_FALSE (std::isfinite (rig.fast));

    auto buffer = constantStereo (64, 0.5f, 0.5f);
    rig.run (strategy, buffer);
    EXPECT_TRUE (std::isfinite (rig.fast));
    EXPECT_TRUE (std::isfinite (rig.slow));
    // The same 0.985 share as a first onset, so the envelopes went back to zero instead of keeping
    // an earlier level.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f * (0.02f - 0.0003f) / 0.02f, 1.0e-5f) << "starts again from silence";
}

//==============================================================================
namespace
{
    /** Counts live instances, so that a leak or a second delete shows. */
    class CountingStrategy final : public IChannelModeStrategy
    {
    public:
        explicit CountingStrategy (int idIn) : id (idIn) { ++alive; }
        ~CountingStrategy() override { --alive; }

        // The processing methods are empty because the hand-over tests only move and delete
        // instances.
        void prepare (const juce::dsp::ProcessSpec&) override {}
        void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&,
                      Ramp&, Ramp&, float, float, float&, float&) override {}
        void reset() override {}

        const int id;
        // Shared by the tests, so each has to end at zero for the next one's counts to hold.
        // Atomic because the stress test changes it from two threads.
        static inline std::atomic<int> alive { 0 };
    };

    // The cast relies on these tests putting nothing but CountingStrategy into the slots. A null
    // pointer gives -1, which no test uses as an id.
    int idOf (const std::unique_ptr<IChannelModeStrategy>& s)
    {
        return s == nullptr ? -1 : static_cast<const CountingStrategy&> (*s).id;
    }
}

TEST (StrategyHandOver, TwoPublicationsBeforeABlockDeleteTheFirst)
{
    {
        // The inner scope destroys the slots and the current strategy before the final count.
        StrategyHandOver slots;
        std::unique_ptr<IChannelModeStrategy> current = std::make_unique<CountingStrategy> (0);

        slots.publish (std::make_unique<CountingStrategy> (1));
        slots.publish (std::make_unique<CountingStrategy> (2));
        // The two left are 0, still current, and 2, still pending.
        EXPECT_EQ (CountingStrategy::alive.load(), 2) << "the first publication never ran and is gone";

        // Strategy 0 moves to the retired slot and is not deleted here, so the audio side frees no
        // memory; collectRetired does that later.
        EXPECT_TRUE (slots.takeOver (current));
        EXPECT_EQ (idOf (current), 2);
        EXPECT_TRUE (slots.hasRetired());
        EXPECT_FALSE (slots.takeOver (current)) << "nothing pending";

        slots.collectRetired();
        EXPECT_FALSE (slots.hasRetired());
        EXPECT_EQ (CountingStrategy::alive.load(), 1);
    }
    EXPECT_EQ (CountingStrategy::alive.load(), 0);
}

TEST (StrategyHandOver, DestructionDeletesWhatEitherSlotHolds)
{
    {
        // Leaves 0 retired and 1 current when the scope ends, so the slots' destructor has to
        // delete the retired one.
        StrategyHandOver slots;
        std::unique_ptr<IChannelModeStrategy> current = std::make_unique<CountingStrategy> (0);
        slots.publish (std::make_unique<CountingStrategy> (1));
        ASSERT_TRUE (slots.takeOver (current));
        EXPECT_TRUE (slots.hasRetired());
    }
    EXPECT_EQ (CountingStrategy::alive.load(), 0) << "retired left behind";

    {
        StrategyHandOver slots;
        slots.publish (std::make_unique<CountingStrategy> (1));
        EXPECT_TRUE (slots.hasPending());
    }
    EXPECT_EQ (CountingStrategy::alive.load(), 0) << "pending left behind";
}

TEST (StrategyHandOverStress, PublishingWhileTheAudioSideTakesOverLosesNothing)
{
    {
        StrategyHandOver slots;
        std::unique_ptr<IChannelModeStrategy> current = std::make_unique<CountingStrategy> (0);
        std::atomic<bool> done { false };
        // A plain int: the audio thread alone writes it, and the test reads it after join.
        int lastTaken = 0;

        std::thread audio ([&]
        {
            while (! done.load())
                if (slots.takeOver (current))
                    lastTaken = idOf (current);
        });

        constexpr int publications = 20000;
        for (int i = 1; i <= publications; ++i)
        {
            slots.publish (std::make_unique<CountingStrategy> (i));
            // Gives the audio thread regular chances to run between bursts of publications.
            if (i % 64 == 0)
                std::this_thread::yield();
        }

        // Let the audio side take the last one: it may have to wait for the retire slot.
        for (int spins = 0; slots.hasPending() && spins < 1000000; ++spins)
        {
            // A take-over needs the retired slot empty, so this loop keeps emptying it. The spin
            // limit turns a stuck hand-over into a failed check instead of an endless wait.
            slots.collectRetired();
            std::this_thread::yield();
        }

        // Set once the last publication has been taken or the spin limit is reached. The join must
        // precede the checks, as current and lastTaken are written by the other thread.
        done.store (true);
        audio.join();

        // Publications in between may be replaced before they are taken, but the last one must
        // arrive.
        EXPECT_EQ (idOf (current), publications);
        EXPECT_GE (lastTaken, 1);
        EXPECT_LE (CountingStrategy::alive.load(), 2) << "current plus at most one retired";
    }
    EXPECT_EQ (CountingStrategy::alive.load(), 0);
}
