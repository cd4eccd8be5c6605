#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <vector>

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

    /** Fills one channel with a sine and leaves the others; returns the phase after the last sample. */
    inline double fillSineChannel (juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate,
                                   float amplitude, double startPhase = 0.0)
    {
        const double increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        double phase = startPhase;
        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            buffer.setSample (channel, s, static_cast<float> (amplitude * std::sin (phase)));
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

    /** A sine of the given peak amplitude as one vector; startSample carries the phase on, and
        phase (radians) shifts the whole wave. */
    inline std::vector<float> sine (double sampleRate, double frequency, double amplitude, int numSamples,
                                    long long startSample = 0, double phase = 0.0)
    {
        const double twoPi = juce::MathConstants<double>::twoPi;
        std::vector<float> out (static_cast<std::size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            out[static_cast<std::size_t> (i)]
                = static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (startSample + i) / sampleRate + phase));
        return out;
    }

    inline std::vector<float> silence (int numSamples)
    {
        return std::vector<float> (static_cast<std::size_t> (numSamples), 0.0f);
    }

    /** A square wave at half the sample rate: every sample has the same magnitude. */
    inline std::vector<float> nyquist (double amplitude, int numSamples)
    {
        std::vector<float> out (static_cast<std::size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            out[static_cast<std::size_t> (i)] = static_cast<float> (i % 2 == 0 ? amplitude : -amplitude);
        return out;
    }

    inline int secondsToSamples (double seconds, double sampleRate)
    {
        return static_cast<int> (std::lround (seconds * sampleRate));
    }

    /** One stretch of a tone at a peak level in dBFS; -INFINITY is silence. */
    struct Segment
    {
        double levelDb;
        double seconds;
    };

    /** Sine segments back to back, with no gap and no phase reset between them. */
    inline std::vector<float> sineSegments (double sampleRate, double frequency, const std::vector<Segment>& segments)
    {
        const double twoPi = juce::MathConstants<double>::twoPi;
        std::vector<float> out;
        long long n = 0;
        for (const auto& segment : segments)
        {
            const double amplitude = std::pow (10.0, segment.levelDb / 20.0);
            const int length = secondsToSamples (segment.seconds, sampleRate);
            for (int i = 0; i < length; ++i, ++n)
                out.push_back (static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (n) / sampleRate)));
        }
        return out;
    }

    /** The segments repeated a number of times, phase carried on throughout. */
    inline std::vector<Segment> repeated (const std::vector<Segment>& pattern, int times)
    {
        std::vector<Segment> out;
        for (int t = 0; t < times; ++t)
            out.insert (out.end(), pattern.begin(), pattern.end());
        return out;
    }
}
