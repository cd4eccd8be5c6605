#pragma once

#include "BandFilter.h"
#include "IChannelModeStrategy.h"
#include "IDSPProcessor.h"
#include "LoudnessMeter.h"
#include "StrategyHandOver.h"

#include <atomic>
#include <memory>
#include <vector>

/**
    The processing and measuring engine. Per block: strategy hand-over, peaks and DC level of
    the input, output gain with the dry/wet mix, the two band filters, the channel-mode
    strategy, and the loudness of the result.

    Threads: process runs on the audio thread; every setter on the message thread; prepare and
    reset while no block is processed. Settings cross as atomics and are taken up at the start
    of the next block, so the audio thread is the only one that steps a ramp.
*/
class ZandrelDSP : public IDSPProcessor
{
public:
    ZandrelDSP();
    ~ZandrelDSP() override;

    // Any thread: single float loads.
    float getPrimaryPeakDb() const override { return primaryPeakDb.load (std::memory_order_relaxed); }
    float getSecondaryPeakDb() const override { return secondaryPeakDb.load (std::memory_order_relaxed); }
    float getDcLevelDb() const noexcept { return dcLevelDb.load (std::memory_order_relaxed); }

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;

    // Message thread.
    void setChannelMode (int mode) override;
    void setGainDb (float gainDb) override;
    void setMix (float newMix) override;
    void setBypass (bool shouldBypass) override { bypassed.store (shouldBypass); }
    void setPrimaryOutputEnabled (bool enabled) override { primaryEnabled.store (enabled); }
    void setSecondaryOutputEnabled (bool enabled) override { secondaryEnabled.store (enabled); }
    void setTransientLength (float milliseconds) override;

    /** Audition filter: always a band-pass. Message thread. */
    void setFilterStageA (bool enabled, float frequency, float q);
    /** Band filter: band-pass or notch. Message thread. */
    void setFilterStageB (bool enabled, float frequency, float q, bool notch);

    /** The mode last given, unchanged even when out of range. */
    int getChannelMode() const noexcept { return channelMode.load(); }
    bool isPrepared() const noexcept { return prepared.load(); }
    /** True while a published strategy waits for the audio thread to take it over. */
    bool isStrategySwitchPending() const noexcept { return handOver.hasPending(); }
    float getFastCoefficient() const noexcept { return fastCoefficient.load(); }
    const BandFilter& getFilterStageA() const noexcept { return filterStageA; }
    const BandFilter& getFilterStageB() const noexcept { return filterStageB; }

    LoudnessMeter& getLoudnessMeter() noexcept { return loudnessMeter; }
    const LoudnessMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }

    /** Linear gain of a level in dB: 0 at -100 dB and below. */
    static float gainFromDb (float gainDb) noexcept;

private:
    using Ramp = IChannelModeStrategy::Ramp;

    void takeUpTargets() noexcept;
    void measurePeaks (const juce::AudioBuffer<float>& buffer) noexcept;
    void measureDc (const juce::AudioBuffer<float>& buffer) noexcept;
    void applyGain (juce::dsp::AudioBlock<float>& block) noexcept;
    juce::dsp::ProcessSpec currentSpec() const noexcept;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    std::atomic<bool> prepared { false };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<int> channelMode { 0 };

    std::unique_ptr<IChannelModeStrategy> strategy; // audio thread between prepares
    StrategyHandOver handOver;

    Ramp primaryRamp { 0.0f };
    Ramp secondaryRamp { 0.0f };
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    std::atomic<float> fastCoefficient { 0.02f };
    static constexpr float slowCoefficient = 0.0003f;

    juce::dsp::Gain<float> gainStage;
    juce::dsp::DryWetMixer<float> mixer;
    Ramp gainRamp { 0.0f };
    std::atomic<float> targetGain { 1.0f };  // linear, message thread to audio thread
    std::atomic<float> mix { 1.0f };         // wet proportion 0..1
    float appliedGain = 1.0f;                // audio thread: what the ramps were last given
    float appliedMix = 1.0f;
    std::vector<float> gains;                // per-sample gains of one chunk, sized in prepare

    BandFilter filterStageA;
    BandFilter filterStageB;

    std::atomic<float> primaryPeakDb { -100.0f };
    std::atomic<float> secondaryPeakDb { -100.0f };
    double dcState[2][2] {};
    double dcCoefficient = 0.0;
    std::atomic<float> dcLevelDb { -100.0f };

    LoudnessMeter loudnessMeter;

    // Prepared layout: the block size bounds a chunk; the channel count bounds what the mixer
    // and the filters shape. Atomic copies serve the message thread's setters.
    size_t chunkCapacity = 1;
    size_t shapedChannels = 2;
    std::atomic<double> preparedRate { 0.0 };
    std::atomic<juce::uint32> preparedBlockSize { 0 };
    std::atomic<juce::uint32> preparedChannels { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandrelDSP)
};
