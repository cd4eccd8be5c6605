#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

/** Signal makers shared by the tests. Levels are peak amplitudes; phases run on across calls. */
namespace Signals
{
    inline float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

    /** Fills every channel of buffer with the same sine; returns the phase after the last sample. */
    inline double fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                            float amplitude, double startPhase = 0.0)
    {
        const double increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        double phase = startPhase;
        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            const auto v = static_cast<float> (amplitude * std::sin (phase));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, s, v);
            phase += increment;
        }
        return std::fmod (phase, juce::MathConstants<double>::twoPi);
    }

    /** Fills one channel with a constant. */
    inline void fillConstant (juce::AudioBuffer<float>& buffer, int channel, float value)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
    }

    /** Fills every channel with uniform white noise in [-amplitude, amplitude] from a fixed seed. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, unsigned seed = 1)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample (ch, s, dist (rng));
    }

    inline float peak (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
    }

    inline float rms (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
    }
}
