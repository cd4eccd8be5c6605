#pragma once

#include "IChannelModeStrategy.h"

/** Mode 3: the primary enable mutes the whole output; the secondary enable has no effect.
    The block itself is not summed. */
class MonoSumStrategy final : public IChannelModeStrategy
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context,
                  const bool& primaryEnabled,
                  const bool& secondaryEnabled,
                  Ramp& primaryRamp,
                  Ramp& secondaryRamp,
                  float fastCoefficient,
                  float slowCoefficient,
                  float& fastEnvelope,
                  float& slowEnvelope) override;
    void reset() override {}
};
