/*
 * Produces a test tone or noise one sample at a time and places it in the first two channels of a
 * buffer. Preparing sets the sample rate and resets, which puts the sweep at 20 Hz. Rendering then
 * limits the settings once per block, makes one or two source samples, applies level and DC
 * offset, and routes them by stereo mode. Oscillator phases, sweep position, filter states and
 * noise generators carry over between blocks, so the signal continues without a break at a block
 * boundary.
 */
#include "TestSignalGenerator.h"

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double halfPi = juce::MathConstants<double>::halfPi;
    constexpr double sweepLow = 20.0;
    constexpr double sweepHigh = 20000.0;
    constexpr double sweepSpan = sweepHigh - sweepLow;

    // Like jlimit, but a NaN lands on the lower limit instead of passing through to the output.
    float limitOrLow (float low, float high, float value) noexcept
    {
        return value >= low ? (value <= high ? value : high) : low;
    }

    // Keeps the phase within one turn for increments that are not negative, so the sine argument
    // stays small and loses no precision over a long run.
    void advancePhase (double& p, double increment) noexcept
    {
        p += increment;
        if (p >= twoPi)
        {
            p -= twoPi;
            if (p >= twoPi) // only when the frequency exceeds the sample rate
                p = std::fmod (p, twoPi);
        }
    }
}

//==============================================================================
float PinkNoiseFilter::processSample (float w) noexcept
{
    b0 = 0.99886f * b0 + 0.0555179f * w;
    b1 = 0.99332f * b1 + 0.0750759f * w;
    b2 = 0.969f * b2 + 0.153852f * w;
    b3 = 0.8665f * b3 + 0.3104856f * w;
    b4 = 0.55f * b4 + 0.5329522f * w;
    b5 = -0.7616f * b5 - 0.016898f * w;
    // b6 still holds the share of the previous input here, so it acts as a one-sample delay.
    // Updating it before this sum would remove that delay and change the spectrum.
    const float out = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w) * 0.11f;
    b6 = 0.115926f * w;
    return out;
}

//==============================================================================
std::uint32_t TestSignalGenerator::nextRandomBits (std::uint64_t& state) noexcept
{
    // Unsigned overflow does no harm: wrapping at 2^64 leaves the low 48 bits correct, and the
    // mask keeps just those.
    state = (state * 0x5DEECE66DULL + 11) & ((std::uint64_t (1) << 48) - 1);
    return static_cast<std::uint32_t> (state >> 16);
}

float TestSignalGenerator::nextWhiteSample (std::uint64_t& state) noexcept
{
    // The float conversion may round up to 2^32; the min keeps the sample below 1.
    const float u = static_cast<float> (nextRandomBits (state)) * (1.0f / 4294967296.0f);
    return juce::jmin (u, 0.99999988f) * 2.0f - 1.0f;
}

void TestSignalGenerator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    reset();
}

void TestSignalGenerator::reset()
{
    phase = 0.0;
    // The seed state is not restored by a reset, so successive resets draw successive start
    // phases, each at least 0 and scaled to one turn.
    phase2 = static_cast<double> (nextRandomBits (phaseSeedState)) * (1.0 / 4294967296.0) * twoPi;
    sweepFrequency = sweepLow;
    pinkLeft.reset();
    pinkRight.reset();
}

bool TestSignalGenerator::render (juce::AudioBuffer<float>& buffer)
{
    if (! active)
        return false;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0 || numChannels == 0)
        return true;

    const double f = limitOrLow (20.0f, 20000.0f, frequency);
    // -20 dB gives a gain of 0.1. At -100 dB or below the gain is exactly 0, and a NaN level fails
    // the comparison and is silent too.
    const float gain = levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;
    const double rate = limitOrLow (1.0f, 60.0f, sweepRate);
    float dc = limitOrLow (-1.0f, 1.0f, dcOffset * 0.01f);
    if (std::abs (dc) < 1.0e-6f)
        dc = 0.0f;

    const bool second = stereoMode == decorrelated || stereoMode == quadrature;
    const double sineIncrement = f * twoPi / sampleRate;
    // At 10 seconds per decade and 48000 Hz the span takes 30 seconds, so the step is 19980 /
    // 1440000 = 0.013875 Hz per sample.
    const double sweepStep = sweepSpan / (rate * 3.0 * sampleRate);

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float y = 0.0f, y2 = 0.0f;

        if (type == sine || type == sweep)
        {
            double increment = sineIncrement;
            if (type == sweep)
            {
                sweepFrequency += sweepStep;
                // Has to come before the wrapping loops: subtracting the span from infinity leaves
                // infinity, and the first loop would never end.
                if (! std::isfinite (sweepFrequency))
                    sweepFrequency = sweepLow;
                while (sweepFrequency > sweepHigh)
                    sweepFrequency -= sweepSpan;
                while (sweepFrequency < sweepLow)
                    sweepFrequency += sweepSpan;
                increment = sweepFrequency * twoPi / sampleRate;
            }

            advancePhase (phase, increment);
            y = static_cast<float> (std::sin (phase));

            if (stereoMode == quadrature)
            {
                // Taken from the same phase, so the second channel stays exactly a quarter turn
                // behind the first at every frequency.
                y2 = static_cast<float> (std::sin (phase - halfPi));
            }
            else if (stereoMode == decorrelated)
            {
                advancePhase (phase2, increment);
                y2 = static_cast<float> (std::sin (phase2));
            }
        }
        else if (type == whiteNoise)
        {
            // The second generator advances only in the modes that use it. Quadrature has no
            // meaning for noise and gives two separate streams, as decorrelated does.
            y = nextWhiteSample (noiseStateA);
            if (second)
                y2 = nextWhiteSample (noiseStateB);
        }
        else if (type == pinkNoise)
        {
            y = pinkLeft.processSample (nextWhiteSample (noiseStateA));
            if (second)
                y2 = pinkRight.processSample (nextWhiteSample (noiseStateB));
        }

        // The offset is added after the gain, so the level does not scale it. Silence therefore
        // still outputs the DC, and antiPhase inverts the DC along with the signal.
        const float h = y * gain + dc;
        const float h2 = y2 * gain + dc;

        float l = 0.0f, r = 0.0f;
        switch (stereoMode)
        {
            case mono:         l = h; r = h;  break;
            case antiPhase:    l = h; r = -h; break;
            case leftOnly:     l = h;         break;
            case rightOnly:    r = h;         break;
            case decorrelated:
            case quadrature:   l = h; r = h2; break;
            default:                          break;
        }

        left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }

    for (int ch = 2; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    return true;
}
