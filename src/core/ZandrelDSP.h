#pragma once

#include "IDSPProcessor.h"
#include "LoudnessMeter.h"

#include <atomic>

/**
    Placeholder engine until the real one lands: passes audio unchanged and measures nothing.
    Carries the interface the processor and the parameter listener call.
*/
class ZandrelDSP : public IDSPProcessor
{
public:
    ZandrelDSP() = default;

    float getPrimaryPeakDb() const override { return -100.0f; }
    float getSecondaryPeakDb() const override { return -100.0f; }

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override {}

    void setChannelMode (int mode) override { channelMode.store (mode); }
    void setGainDb (float) override {}
    void setMix (float) override {}
    void setBypass (bool shouldBypass) override { bypassed.store (shouldBypass); }
    void setPrimaryOutputEnabled (bool) override {}
    void setSecondaryOutputEnabled (bool) override {}
    void setTransientLength (float) override {}

    void setFilterStageA (bool, float, float) {}
    void setFilterStageB (bool, float, float, bool) {}

    float getDcLevelDb() const noexcept { return -100.0f; }
    LoudnessMeter& getLoudnessMeter() noexcept { return loudnessMeter; }
    const LoudnessMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }

private:
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    bool prepared = false;
    std::atomic<bool> bypassed { false };
    std::atomic<int> channelMode { 0 };
    LoudnessMeter loudnessMeter;
};
