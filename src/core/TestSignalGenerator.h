#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** Refined pink-noise filter (seven one-pole states); -3 dB per octave from white noise. */
struct PinkNoiseFilter
{
    float processSample (float white) noexcept;
    void reset() noexcept { b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f; }

    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;
};

/**
    Calibration signal that replaces the main input while "testSignalEnable" is on: sine, linear
    sweep, white or pink noise, or silence, at a level in dBFS with a DC offset, in six stereo
    arrangements. Audio thread only; prepare and reset run while no block is processed.
*/
class TestSignalGenerator
{
public:
    enum Type { sine = 0, sweep, whiteNoise, pinkNoise, silence };
    enum StereoMode { mono = 0, antiPhase, leftOnly, rightOnly, decorrelated, quadrature };

    /** A rate that is not positive becomes 44100; then reset. */
    void prepare (double newSampleRate);

    /** Phase to 0, a new start phase for the second oscillator, sweep to 20 Hz, pink filters cleared. */
    void reset();

    /** Writes the buffer when active; returns active. */
    bool render (juce::AudioBuffer<float>& buffer);

    // Copied from the parameters by the block processing at the start of each block.
    bool active = false;
    int type = sine;
    int stereoMode = mono;
    float frequency = 1000.0f;  // Hz
    float levelDb = -18.0f;     // dBFS
    float sweepRate = 10.0f;    // seconds per decade of the three-decade span
    float dcOffset = 0.0f;      // percent of full scale
    double sampleRate = 44100.0;

    double phase = 0.0;          // radians
    double phase2 = 0.0;         // radians, second oscillator (decorrelated mode)
    double sweepFrequency = 0.0; // Hz; 20 after prepare or reset

    // 48-bit linear congruential generators; fixed seeds so that every instance plays the same noise.
    std::uint64_t noiseStateA = 0x12345679;
    std::uint64_t noiseStateB = 0x7abcdef1;
    std::uint64_t phaseSeedState = 0x5eed1ce5;

    PinkNoiseFilter pinkLeft, pinkRight;

    // Raw parameter values cached by the processor; null when the id is missing.
    std::atomic<float>* enableParam = nullptr;
    std::atomic<float>* typeParam = nullptr;
    std::atomic<float>* freqParam = nullptr;
    std::atomic<float>* levelParam = nullptr;
    std::atomic<float>* stereoModeParam = nullptr;
    std::atomic<float>* sweepRateParam = nullptr;
    std::atomic<float>* dcOffsetParam = nullptr;

    /** Advances a 48-bit generator and returns bits 16 to 47 of the new state. */
    static std::uint32_t nextRandomBits (std::uint64_t& state) noexcept;
    /** A white-noise sample in [-1, 0.99999976] from the generator. */
    static float nextWhiteSample (std::uint64_t& state) noexcept;
};
