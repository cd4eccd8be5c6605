/*
 * Rebuilds left and right in place from whichever of mid and side is enabled; with both off the
 * result is silence.
 */
#include "MidSideStrategy.h"

void MidSideStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                               const bool& primaryEnabled, const bool& secondaryEnabled,
                               Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    // With both components on, (M + S, M - S) is the input: leave it bit-exact.
    if (block.getNumChannels() < 2 || (primaryEnabled && secondaryEnabled))
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto n = block.getNumSamples();
    // The halving sits in the gains. For left 1 and right 0, mid alone gives 0.5 and 0.5, side
    // alone 0.5 and -0.5.
    const float midGain = primaryEnabled ? 0.5f : 0.0f;
    const float sideGain = secondaryEnabled ? 0.5f : 0.0f;

    for (size_t i = 0; i < n; ++i)
    {
        const float mid = (left[i] + right[i]) * midGain;
        const float side = (left[i] - right[i]) * sideGain;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
