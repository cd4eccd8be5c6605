#pragma once

#include "core/IAudioDataSink.h"
#include "ui/HintManager.h"
#include "views/shared/AudioVisualizerBase.h"

/** How the goniometer shows the stereo image; the values are the stored "goniometerMode". */
enum class GoniometerMode : int
{
    Lissajous = 0,
    Polar = 1
};

/** The stereo side panel. This form keeps its goniometer mode and is a sink; the goniometer and
    the correlation meters are still to come. Message thread, except the base's FIFO write. */
class StereoMeteringPanel : public AudioVisualizerBase,
                            public IAudioDataSink
{
public:
    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }
    void setTransportState (double, bool, double, double) override {}

    void setGoniometerMode (GoniometerMode mode) { goniometerMode = mode; }
    GoniometerMode getGoniometerMode() const noexcept { return goniometerMode; }
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

protected:
    void render (juce::Graphics&) override;
    void processNewData (int) override {}

private:
    GoniometerMode goniometerMode = GoniometerMode::Lissajous;
    HintManager* hintManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};
