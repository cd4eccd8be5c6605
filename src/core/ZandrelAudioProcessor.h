#pragma once

#include "AudioSinkRegistry.h"
#include "DspLoadMeter.h"
#include "IChannelDisplayState.h"
#include "ILufsSource.h"
#include "IPeakLevelSource.h"
#include "ParameterListener.h"
#include "ReferencePlayer.h"
#include "ReferenceSource.h"
#include "TestSignalGenerator.h"
#include "ZandrelDSP.h"
#include "services/AnalyticsManager.h"
#include "services/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    The system's audio processor: passes audio through, hands each block to the registered
    sinks and measures it. Owns everything the audio thread touches.
*/
class ZandrelAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              public IPeakLevelSource,
                              public ILufsSource,
                              public IChannelDisplayState
{
public:
    ZandrelAudioProcessor();
    /** With the given service addresses in place of the compiled-in deployment settings. */
    ZandrelAudioProcessor (AnalyticsManager::Config analyticsConfig, UpdateChecker::Config updateConfig);
    ~ZandrelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Zandrel"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // IPeakLevelSource
    float getPrimaryPeakDb() const override { return dsp.getPrimaryPeakDb(); }
    float getSecondaryPeakDb() const override { return dsp.getSecondaryPeakDb(); }

    // ILufsSource
    float getMomentaryLufs() const override;
    float getShortTermLufs() const override;
    float getIntegratedLufs() const override;
    float getPeakDb() const override;
    float getPeakToShortTermRatio() const override;
    float getCrestFactorDb() const override;
    float getHeadroomDb() const override;
    float getLoudnessRange() const override;
    float getMaxMomentaryLufs() const override;
    float getMaxShortTermLufs() const override;
    float getMaxPeakDb() const override;
    float getPeakToLoudnessRatio() const override;
    float getDcLevelDb() const override;
    int getShortTermHistory (float* destination, int maxCount) const override;
    void requestReset() override;

    // IChannelDisplayState (message thread)
    void setChannelMode (int mode) override;
    void setPrimaryVisible (bool visible) override;
    bool isPrimaryVisible() const override;
    void setSecondaryVisible (bool visible) override;
    bool isSecondaryVisible() const override;

    //==============================================================================
    // Sink registration (message thread)
    void addAudioSink (IAudioDataSink* sink, int kind) { sinkRegistry.addAudioSink (sink, kind); }
    void removeAudioSink (IAudioDataSink* sink) { sinkRegistry.removeAudioSink (sink); }
    void addGhostSink (IGhostDataSink* sink) { sinkRegistry.addGhostSink (sink); }
    void removeGhostSink (IGhostDataSink* sink) { sinkRegistry.removeGhostSink (sink); }

    void setFilterStageA (bool enabled, float frequency, float q) { dsp.setFilterStageA (enabled, frequency, q); }
    void setFilterStageB (bool enabled, float frequency, float q, bool notch) { dsp.setFilterStageB (enabled, frequency, q, notch); }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    /** The view settings saved with the state. Read and written on the message thread, but a state
        save may run on any thread: every write goes through replaceDisplayState or the setters
        below, which take displayStateLock, and a save copies the tree under it. The audio thread
        never touches it. */
    juce::ValueTree displayState;
    std::atomic<int> stateGeneration { 0 };

    /** Message thread: the processor's tree becomes this tree object (not a copy of its properties). */
    void replaceDisplayState (const juce::ValueTree& tree);
    /** Any thread: a deep copy of the tree as the message thread last left it. */
    juce::ValueTree copyDisplayState() const;

    /** Message thread: set by the open editor, so that a state save carries the live view state. */
    std::function<void()> storeEditorState;

    ZandrelDSP dsp;
    std::unique_ptr<ParameterListener> parameterListener;
    AudioSinkRegistry sinkRegistry;
    DspLoadMeter loadMeter;
    std::unique_ptr<AnalyticsManager> analytics;
    UpdateChecker updateChecker;
    TestSignalGenerator testSignal;

    std::atomic<bool> monitorReference { false };
    std::atomic<int> referenceSource { static_cast<int> (ReferenceSource::Sidechain) };
    ReferencePlayer referencePlayer;

    juce::AudioBuffer<float> referenceRenderBuffer;
    juce::AudioBuffer<float> dryBuffer;

    std::atomic<bool> sidechainActive { false };
    std::atomic<bool> referenceActive { false };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> monitorGain { 0.0f };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> resetLoudnessOnPlay { false };

private:
    // Message-thread writes of displayState against state saves on other threads.
    juce::CriticalSection displayStateLock;
    bool wasPlaying = false; // audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandrelAudioProcessor)
};
