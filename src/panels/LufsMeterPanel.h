#pragma once

#include "core/IAudioDataSink.h"
#include "ui/HintManager.h"
#include "views/shared/AudioVisualizerBase.h"

#include <functional>

class ILufsSource;

/** The loudness side panel. This form keeps its scale, target and readout mode and is a sink;
    its readings and drawing are still to come. Message thread, except the base's FIFO write. */
class LufsMeterPanel : public AudioVisualizerBase,
                       public IAudioDataSink
{
public:
    explicit LufsMeterPanel (ILufsSource& source);
    ~LufsMeterPanel() override;

    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }
    void setTransportState (double, bool, double, double) override {}

    void setTargetLufs (float target);
    void setScaleRange (float minLufs, float maxLufs);
    /** Switches the readout silently (used at construction from the settings). */
    void applyRelativeMode (bool relative);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    float getTargetLufs() const noexcept { return targetLufs; }
    float getScaleMin() const noexcept { return scaleMinLufs; }
    float getScaleMax() const noexcept { return scaleMaxLufs; }
    bool isRelativeMode() const noexcept { return relativeMode; }

    std::function<void (bool)> onRelativeModeChange;
    std::function<void (float)> onTargetChange;

protected:
    void render (juce::Graphics&) override;
    void processNewData (int) override {}

private:
    ILufsSource& source;
    float scaleMinLufs = -15.0f;
    float scaleMaxLufs = 2.0f;
    float targetLufs = -7.0f;
    bool relativeMode = false;
    HintManager* hintManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};
