#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

/**
    How one channel mode splits the stereo block into a primary and a secondary component,
    and what the two output enables switch off. Strategies hold no state: the engine passes
    its ramps and envelopes in. Created and deleted on the message thread; process runs on
    the audio thread.
*/
class IChannelModeStrategy
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    virtual ~IChannelModeStrategy() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Audio thread. The enables are the values read once for this block. */
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context,
                          const bool& primaryEnabled,
                          const bool& secondaryEnabled,
                          Ramp& primaryRamp,
                          Ramp& secondaryRamp,
                          float fastCoefficient,
                          float slowCoefficient,
                          float& fastEnvelope,
                          float& slowEnvelope) = 0;

    virtual void reset() = 0;
};

/** The strategy of a channel mode: 0 mid/side, 1 left/right, 2 tonal/transient, 3 mono sum;
    any other value gives mid/side. Message thread (it allocates). */
std::unique_ptr<IChannelModeStrategy> createChannelModeStrategy (int mode);
