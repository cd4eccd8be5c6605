#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Placeholder calibration generator until the real one lands: renders silence when active.
    Carries the members and interface the block processing uses.
*/
class TestSignalGenerator
{
public:
    void prepare (double newSampleRate);
    void reset() {}
    /** Audio thread: writes the buffer when active; returns active. */
    bool render (juce::AudioBuffer<float>& buffer);

    // Copied from the parameters by the block processing (audio thread).
    bool active = false;
    int type = 0;
    int stereoMode = 0;
    float frequency = 1000.0f;
    float levelDb = -18.0f;
    float sweepRate = 10.0f;
    float dcOffset = 0.0f;
    double sampleRate = 44100.0;

    // Raw parameter values cached by the processor; null when the id is missing.
    std::atomic<float>* enableParam = nullptr;
    std::atomic<float>* typeParam = nullptr;
    std::atomic<float>* freqParam = nullptr;
    std::atomic<float>* levelParam = nullptr;
    std::atomic<float>* stereoModeParam = nullptr;
    std::atomic<float>* sweepRateParam = nullptr;
    std::atomic<float>* dcOffsetParam = nullptr;
};
