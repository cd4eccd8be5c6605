#pragma once

#include "IChannelModeStrategy.h"

/** Mode 1: primary is the left channel, secondary the right. The enables switch at once. */
class LRStereoStrategy final : public IChannelModeStrategy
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
