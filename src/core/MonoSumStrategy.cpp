/*
 * Clears the block while the primary enable is off and otherwise passes it through untouched.
 */
#include "MonoSumStrategy.h"

void MonoSumStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                               const bool& primaryEnabled, const bool&,
                               Ramp&, Ramp&, float, float, float&, float&)
{
    if (! primaryEnabled)
        context.getOutputBlock().clear();
}
