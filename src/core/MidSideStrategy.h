#pragma once

#include "IChannelModeStrategy.h"

/** Mode 0: primary is the mid (L + R) / 2, secondary the side (L - R) / 2. The enables switch at once. */
class MidSideStrategy final : public IChannelModeStrategy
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
