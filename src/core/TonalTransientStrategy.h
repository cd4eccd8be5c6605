#pragma once

#include "IChannelModeStrategy.h"

/** Mode 2: primary is the transient share, secondary the tonal share, told apart by a fast and a
    slow envelope of the mid signal. The enables fade over the engine's 10 ms ramps. */
class TonalTransientStrategy final : public IChannelModeStrategy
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
