#pragma once

#include "IPeakLevelSource.h"

#include <juce_dsp/juce_dsp.h>

/** The processing engine as the processor sees it. */
class IDSPProcessor : public IPeakLevelSource
{
public:
    ~IDSPProcessor() override = default;

    /** Runs while no block is processed. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    /** Audio thread. */
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
    /** Runs while no block is processed. */
    virtual void reset() = 0;

    // Message thread setters.
    virtual void setChannelMode (int mode) = 0;
    virtual void setGainDb (float gainDb) = 0;
    virtual void setMix (float mix) = 0;
    virtual void setBypass (bool shouldBypass) = 0;
    virtual void setPrimaryOutputEnabled (bool enabled) = 0;
    virtual void setSecondaryOutputEnabled (bool enabled) = 0;
    virtual void setTransientLength (float milliseconds) = 0;
};
