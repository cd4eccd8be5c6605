/*
 * Weights a stereo signal by how transient it is, using one gain per sample for both channels so
 * the stereo image stays put. The lead of a fast envelope over a slow one sets the blend between
 * the two ramp values. The caller owns ramps and envelopes and must pass the same ones for each
 * block to keep them continuous.
 */
#include "TonalTransientStrategy.h"

#include <cmath>

void TonalTransientStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                                      const bool& primaryEnabled, const bool& secondaryEnabled,
                                      Ramp& primaryRamp, Ramp& secondaryRamp,
                                      float fastCoefficient, float slowCoefficient,
                                      float& fastEnvelope, float& slowEnvelope)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    // One NaN or infinite input poisons an envelope for good unless it is dropped here.
    if (! std::isfinite (fastEnvelope))
        fastEnvelope = 0.0f;
    if (! std::isfinite (slowEnvelope))
        slowEnvelope = 0.0f;

    primaryRamp.setTargetValue (primaryEnabled ? 1.0f : 0.0f);
    secondaryRamp.setTargetValue (secondaryEnabled ? 1.0f : 0.0f);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto n = block.getNumSamples();
    float fast = fastEnvelope;
    float slow = slowEnvelope;

    for (size_t i = 0; i < n; ++i)
    {
        const float x = std::abs (left[i] + right[i]) * 0.5f;
        fast += (x - fast) * fastCoefficient;
        slow += (x - slow) * slowCoefficient;

        // With fast 0.5 and slow 0.2, t is 0.6. During a decay fast falls below slow and the clamp
        // gives 0, fully tonal. The threshold avoids dividing by zero in silence.
        const float t = fast > 1.0e-9f ? juce::jlimit (0.0f, 1.0f, (fast - slow) / fast) : 0.0f;
        const float p = primaryRamp.getNextValue();
        const float s = secondaryRamp.getNextValue();

        // (1 - t) s + t p, written so that equal ramps give exactly their value.
        const float g = s + t * (p - s);
        left[i] *= g;
        right[i] *= g;
    }

    fastEnvelope = fast;
    slowEnvelope = slow;
}
