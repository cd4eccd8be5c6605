#pragma once

#include "core/IAudioDataSink.h"
#include "core/TestAccess.h"
#include "panels/Goniometer.h"
#include "panels/StereoCorrelationAnalyzer.h"
#include "ui/HintManager.h"
#include "views/shared/AudioVisualizerBase.h"

#include <vector>

/**
    The stereo side panel: a goniometer (fading Lissajous trace or polar histogram), the broadband
    correlation bar and ten octave-band correlation bars. It analyses its own history rings on the
    message thread, only while visible; the audio thread only writes the base's FIFO.

    The picture is kept in a frame image at physical resolution: a paint redraws into it only the
    areas whose inputs changed since it was last drawn (the whole picture clipped to them, so the
    pixels are those of a full draw) and copies it out. A tick repaints only those areas, and
    nothing when nothing drawn changed.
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
    void timerCallback() override;

    static const juce::StringArray octaveLabels;

    /** The correlation as drawn in its bar: two decimals, and a value that rounds to zero reads 0.00. */
    static juce::String formatCorrelation (float value);

protected:
    void render (juce::Graphics&) override;
    void processNewData (int numNewSamples) override;

private:
    friend struct TestAccess<StereoMeteringPanel>;
    class RepaintGate;

    /** Everything the picture is drawn from, the readings as they show. */
    struct FrameState
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        juce::Point<float> offset;
        std::array<juce::uint32, 6> colours {};
        float textScale = 0.0f;
        GoniometerMode mode = GoniometerMode::Lissajous;
        juce::uint32 traceGeneration = 0;
        Goniometer::PolarBins polarBins {};
        float correlation = 0.0f;
        std::array<float, StereoCorrelationAnalyzer::numBands> octaveCorrelation {};
    };

    /** Up to one area per part that can change: the plot, the correlation value, the band bars. */
    using Areas = std::vector<juce::Rectangle<int>>;

    FrameState currentFrameState() const;
    /** The areas, in component units, whose pixels can differ between pictures of the two states;
        they may overlap. */
    Areas changedAreas (const FrameState& before, const FrameState& after) const;
    /** The gate's decision on a whole-panel repaint request: false when it asked for the changed areas itself. */
    bool passWholeRepaint();
    bool frameCanServe (const juce::Graphics&, const FrameState&) const;
    void updateFrame (const FrameState&);

    void rebuildGoniometerImage();
    void clearImage();
    /** The whole picture; into the frame image, framePixels are the device pixels being redrawn. */
    void drawScene (juce::Graphics&, const juce::Rectangle<int>* framePixels);
    /** The grid and the letters over the trace or the polar shape. */
    void drawGoniometerOverlay (juce::Graphics&);
    /** The frame pixels the trace covers when drawing it is a copy; empty otherwise. */
    juce::Rectangle<int> traceFramePixels() const;
    void copyTraceIntoFrame (juce::Rectangle<int> pixels, juce::Rectangle<int> trace);
    void drawPolarShape (juce::Graphics&, juce::Point<float> centre, float radius) const;
    juce::Point<float> plotCentre() const noexcept;
    float plotRadius() const noexcept;
    void drawCorrelationSection (juce::Graphics&);
    void drawOctaveSection (juce::Graphics&);
    juce::Rectangle<int> correlationBarArea() const noexcept;
    juce::Rectangle<int> correlationValueArea() const;
    juce::Rectangle<int> octaveBars() const noexcept;
    juce::Rectangle<int> octaveBarArea() const noexcept;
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

    juce::uint32 traceGeneration = 0; // advances when a tick or a clear changes the trace (a new image comes with a new layout)
    juce::Image frameImage;           // the picture of frameState, RGB at physical resolution
    FrameState frameState;
    FrameState requestedState;        // what the repaints asked for so far cover
    bool filteringRepaints = false;   // inside a tick: the base's whole repaint goes through the gate

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};
