#include "core/ParameterListener.h"
#include "core/Parameters.h"
#include "support/ParameterHost.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** Records each engine call with the value it got. */
    class SpyEngine : public IDSPProcessor
    {
    public:
        // One float holds every argument type: bools become 1 or 0 and the channel mode is cast,
        // so expectations compare a single pair.
        struct Call { juce::String name; float value; };

        // The peak getters return a fixed level and leave no record, so reading a meter can't
        // upset the call counts.
        float getPrimaryPeakDb() const override { return -100.0f; }
        float getSecondaryPeakDb() const override { return -100.0f; }
        void prepare (const juce::dsp::ProcessSpec&) override { record ("prepare", 0.0f); }
        void process (juce::AudioBuffer<float>&) override { record ("process", 0.0f); }
        void reset() override { record ("reset", 0.0f); }
        void setChannelMode (int mode) override { record ("setChannelMode", static_cast<float> (mode)); }
        void setGainDb (float v) override { record ("setGainDb", v); }
        void setMix (float v) override { record ("setMix", v); }
        void setBypass (bool v) override { record ("setBypass", v ? 1.0f : 0.0f); }
        void setPrimaryOutputEnabled (bool v) override { record ("setPrimaryOutputEnabled", v ? 1.0f : 0.0f); }
        void setSecondaryOutputEnabled (bool v) override { record ("setSecondaryOutputEnabled", v ? 1.0f : 0.0f); }
        void setTransientLength (float v) override { record ("setTransientLength", v); }

        void record (const char* name, float value) { calls.push_back ({ name, value }); }

        std::vector<Call> calls;
    };

    // Member order matters: the listener is built from the parameters and the engine, so both are
    // declared above it and outlive it on destruction.
    struct ListenerRig
    {
        ListenerRig() : parameters (host.parameters), listener (parameters, engine) {}

        ParameterHost host;
        juce::AudioProcessorValueTreeState& parameters;
        SpyEngine engine;
        ParameterListener listener;
    };
}

TEST (ParameterListener, ConvertsEachProcessingParameterForTheEngine)
{
    struct Case { const char* id; float value; const char* call; float passed; };
    ListenerRig rig;
    // Dry/wet arrives as a percentage and leaves as a fraction, 37 becoming 0.37. The two bypass
    // rows pin the threshold: 0.6 switches it on, exactly 0.5 does not.
    for (const auto& c : { Case { ParamIds::gain, -12.5f, "setGainDb", -12.5f },
                           Case { ParamIds::dryWet, 37.0f, "setMix", 0.37f },
                           Case { ParamIds::bypass, 0.6f, "setBypass", 1.0f },
                           Case { ParamIds::bypass, 0.5f, "setBypass", 0.0f },
                           Case { ParamIds::outputPrimaryEnable, 0.0f, "setPrimaryOutputEnabled", 0.0f },
                           Case { ParamIds::outputSecondaryEnable, 1.0f, "setSecondaryOutputEnabled", 1.0f },
                           Case { ParamIds::transientLength, 4.2f, "setTransientLength", 4.2f } })
    {
        rig.engine.calls.clear();
        rig.listener.parameterChanged (c.id, c.value);
        // Stops the test before calls[0] is read from an empty log.
        ASSERT_EQ (rig.engine.calls.size(), 1u) << c.id;
        EXPECT_EQ (rig.engine.calls[0].name, c.call) << c.id;
        EXPECT_FLOAT_EQ (rig.engine.calls[0].value, c.passed) << c.id;
    }

    // Neither a test signal parameter nor an unknown ID may reach the engine.
    rig.engine.calls.clear();
    rig.listener.parameterChanged (ParamIds::testSignalFreq, 440.0f);
    rig.listener.parameterChanged ("unknown", 1.0f);
    EXPECT_TRUE (rig.engine.calls.empty());
}

TEST (ParameterListener, SyncPushesTheSixCurrentValuesInOrder)
{
    ListenerRig rig;
    // Moves gain off its default of 0, proving that the sync reads current values. The log isn't
    // cleared afterwards, so a call made before the sync would fail the size check.
    setParameter (rig.host.parameters, ParamIds::gain, -3.0f);

    rig.listener.syncAllParameters();

    const std::vector<std::pair<juce::String, float>> expected {
        { "setGainDb", -3.0f }, { "setMix", 1.0f }, { "setBypass", 0.0f },
        { "setPrimaryOutputEnabled", 1.0f }, { "setSecondaryOutputEnabled", 1.0f }, { "setTransientLength", 1.0f } };
    ASSERT_EQ (rig.engine.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (rig.engine.calls[i].name, expected[i].first);
        EXPECT_NEAR (rig.engine.calls[i].value, expected[i].second, 1.0e-5f) << expected[i].first;
    }
}
