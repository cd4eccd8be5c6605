#pragma once

#include "core/IAudioDataSink.h"
#include "core/TestAccess.h"
#include "panels/Goniometer.h"
#include "panels/StereoCorrelationAnalyzer.h"
#include "ui/HintManager.h"
#include "views/shared/AudioVisualizerBase.h"

/**
    The stereo side panel: a goniometer (fading Lissajous trace or polar histogram), the broadband
    correlation bar and ten octave-band correlation bars. It analyses its own history rings on the
    message thread, only while visible; the audio thread only writes the base's FIFO.
*/
class StereoMeteringPanel : public AudioVisualizerBase,
                            public IAudioDataSink
{
public:
    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }
    void setTransportState (double, bool, double, double) override {}

    /** A new mode starts from an empty display; the current mode changes nothing. */
    void setGoniometerMode (GoniometerMode mode);
    GoniometerMode getGoniometerMode() const noexcept { return goniometerMode; }
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    /** The displayed correlations. */
    float getCorrelation() const noexcept { return analyzer.getCorrelation(); }
    const std::array<float, StereoCorrelationAnalyzer::numBands>& getOctaveCorrelation() const noexcept
    {
        return analyzer.getOctaveCorrelation();
    }
    const Goniometer::PolarBins& getPolarBins() const noexcept { return polarBins; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    static const juce::StringArray octaveLabels;

    /** The correlation as drawn in its bar: two decimals, and a value that rounds to zero reads 0.00. */
    static juce::String formatCorrelation (float value);

protected:
    void render (juce::Graphics&) override;
    void processNewData (int numNewSamples) override;

private:
    friend struct TestAccess<StereoMeteringPanel>;

    void rebuildGoniometerImage();
    void clearImage();
    void drawGoniometerSection (juce::Graphics&);
    void drawPolarShape (juce::Graphics&, float cx, float cy, float radius) const;
    void drawCorrelationSection (juce::Graphics&);
    void drawOctaveSection (juce::Graphics&);
    int ringStart (int count) const noexcept;

    StereoCorrelationAnalyzer analyzer;
    GoniometerMode goniometerMode = GoniometerMode::Lissajous;
    Goniometer::PolarBins polarBins {};
    juce::Image goniometerImage;
    juce::Rectangle<int> plotBounds;
    juce::Colour imageBackground;
    float imageScale = 0.0f;
    int imageSize = 0;
    juce::Rectangle<int> goniometerBounds, correlationBounds, octaveBounds;
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint activeHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};
