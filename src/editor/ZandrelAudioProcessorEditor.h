#pragma once

#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/waterfall/WaterfallView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class ZandrelAudioProcessor;
class IAudioDataSink;
class IGhostDataSink;

/**
    The editor window's content. Registers its views as sinks, keeps the processor's Display
    tree in step with the live view state, and takes part in the state-restore protocol.
*/
class ZandrelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::ChangeListener,
                                    private juce::Timer
{
public:
    explicit ZandrelAudioProcessorEditor (ZandrelAudioProcessor&);
    ~ZandrelAudioProcessorEditor() override;

    /** Message thread: captures the live view state into the processor, unless a restore is pending. */
    void storeDisplayState();

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    OscilloscopeView& getOscilloscope() noexcept { return oscilloscope; }
    int getSyncedGeneration() const noexcept { return syncedGeneration; }

    /** Captures the views into a Display tree; empty until views exist. */
    std::function<juce::ValueTree()> captureDisplay;
    /** Pushes a Display tree into the views. */
    std::function<void (const juce::ValueTree&)> applyDisplay;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void applyDisplayState (const juce::ValueTree& tree);
    void setCurrentPresetName (const juce::String& name);

    void registerSink (IAudioDataSink* sink, int kind);
    void registerGhost (IGhostDataSink* sink);

    ZandrelAudioProcessor& zandrelProcessor;
    SpectrumAnalyzer spectrum;
    WaterfallView waterfall;
    OscilloscopeView oscilloscope;
    juce::Array<IAudioDataSink*> registeredSinks;
    juce::Array<IGhostDataSink*> registeredGhosts;

    juce::String currentPresetName;
    int syncedGeneration = 0;
    bool storesSuppressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandrelAudioProcessorEditor)
};
