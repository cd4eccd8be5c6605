/*
 * Turns parameter changes into engine setter calls. One id list drives both the full sync and the
 * removal in the destructor, and the two references must outlive this object.
 */
#include "ParameterListener.h"
#include "Parameters.h"

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& p, IDSPProcessor& e)
    : parameters (p), engine (e)
{
}

ParameterListener::~ParameterListener()
{
    for (auto& id : processingParameterIds())
        parameters.removeParameterListener (id, this);
}

// Built on the first call and then shared. A new id here also needs a branch in parameterChanged,
// which ignores ids it does not know.
const juce::StringArray& ParameterListener::processingParameterIds()
{
    static const juce::StringArray ids { ParamIds::gain, ParamIds::dryWet, ParamIds::bypass,
                                         ParamIds::outputPrimaryEnable, ParamIds::outputSecondaryEnable,
                                         ParamIds::transientLength };
    return ids;
}

// Values arrive in real units: a mix of 25 becomes 0.25, and switches come as 0 or 1, split at
// 0.5.
void ParameterListener::parameterChanged (const juce::String& id, float value)
{
    if (id == ParamIds::gain)
        engine.setGainDb (value);
    else if (id == ParamIds::dryWet)
        engine.setMix (value / 100.0f);
    else if (id == ParamIds::bypass)
        engine.setBypass (value > 0.5f);
    else if (id == ParamIds::outputPrimaryEnable)
        engine.setPrimaryOutputEnabled (value > 0.5f);
    else if (id == ParamIds::outputSecondaryEnable)
        engine.setSecondaryOutputEnabled (value > 0.5f);
    else if (id == ParamIds::transientLength)
        engine.setTransientLength (value);
}

void ParameterListener::syncAllParameters()
{
    for (auto& id : processingParameterIds())
        if (auto* raw = parameters.getRawParameterValue (id))
            parameterChanged (id, raw->load());
}
