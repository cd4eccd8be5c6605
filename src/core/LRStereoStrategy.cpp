/*
 * Silences channel 0 or 1 in place when its enable is off, without using the ramps or envelopes; a
 * block with fewer than two channels passes unchanged.
 */
#include "LRStereoStrategy.h"

void LRStereoStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                                const bool& primaryEnabled, const bool& secondaryEnabled,
                                Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    if (! primaryEnabled)
        block.getSingleChannelBlock (0).clear();

    if (! secondaryEnabled)
        block.getSingleChannelBlock (1).clear();
}
