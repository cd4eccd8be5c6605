#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/**
    Stereo band-pass or notch stage: the designed biquad runs twice in series (fourth order).
    The four settings are written by the message thread and read by the audio thread once per
    process call; write the enable last so that a stage switches on with its new settings.
*/
class BandFilter
{
public:
    BandFilter();

    // Message thread.
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_release); }
    void setFrequency (float hz) noexcept { frequency.store (hz, std::memory_order_relaxed); }
    void setQ (float newQ) noexcept { q.store (newQ, std::memory_order_relaxed); }
    void setNotch (bool shouldBeNotch) noexcept { notch.store (shouldBeNotch, std::memory_order_relaxed); }

    bool isEnabled() const noexcept { return enabled.load(); }
    float getFrequency() const noexcept { return frequency.load(); }
    float getQ() const noexcept { return q.load(); }
    bool isNotch() const noexcept { return notch.load(); }

    /** While no block is processed: one filter per channel of the process spec. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** While no block is processed. */
    void reset();
    /** Audio thread. Channels beyond the prepared count pass unchanged. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Audio thread (or tests): the design in force, -1 while none is.
    float getDesignedFrequency() const noexcept { return lastFrequency; }
    float getDesignedQ() const noexcept { return lastQ; }
    bool isDesignedNotch() const noexcept { return lastNotch; }
    /** b0, b1, b2, a1, a2 of the design in force (a0 normalised to 1). */
    const float* getCoefficients() const noexcept;

private:
    using Stage = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void design (float f, float qValue, bool isNotch) noexcept;
    void resetStages() noexcept;

    std::atomic<bool> enabled { false };
    std::atomic<float> frequency { 1000.0f };
    std::atomic<float> q { 1.0f };
    std::atomic<bool> notch { false };
    Stage stage1, stage2;
    double sampleRate = 44100.0;
    float lastFrequency = -1.0f;
    float lastQ = -1.0f;
    bool lastNotch = false;
    size_t preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (BandFilter)
};
