/*
 * Filters a block in place through two biquads in series that share one band-pass or notch design.
 * process reads the atomic settings, redesigns only when one has moved, then runs both stages. A
 * lastFrequency of -1 means that no design is in force; prepare and reset set it, so the next
 * enabled block designs afresh.
 */
#include "BandFilter.h"

#include <cmath>

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // A biquad that passes its input, so that both stages are second order from the start and
    // a new design only overwrites five numbers (no allocation on the audio thread).
    Coefficients::Ptr makeIdentityBiquad()
    {
        return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    }

    bool isFiniteBlock (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        // Needs at least one sample, or the unsigned index wraps; process returns earlier on an
        // empty block. The last sample is enough, as the feedback carries a NaN on to the end of
        // the block.
        const auto last = block.getNumSamples() - 1;
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            if (! std::isfinite (block.getSample (static_cast<int> (ch), static_cast<int> (last))))
                return false;
        return true;
    }
}

BandFilter::BandFilter()
{
    stage1.state = makeIdentityBiquad();
    stage2.state = makeIdentityBiquad();
}

void BandFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    stage1.prepare (spec);
    stage2.prepare (spec);
    preparedChannels = spec.numChannels;
    resetStages();
}

void BandFilter::reset()
{
    resetStages();
}

void BandFilter::resetStages() noexcept
{
    stage1.reset();
    stage2.reset();
    lastFrequency = -1.0f;
    lastQ = -1.0f;
}

const float* BandFilter::getCoefficients() const noexcept
{
    return stage1.state->getRawCoefficients();
}

void BandFilter::design (float f, float qValue, bool isNotch) noexcept
{
    // Bilinear transform with the centre prewarped. At 12000 Hz, rate 48000 and Q 1, k = 1 and c1
    // = 1/3, so a1 = 0, a2 = 1/3 and the band-pass b0 = 1/3, b2 = -1/3: gain 1 at the centre.
    const float k = 1.0f / std::tan (juce::MathConstants<float>::pi * f / static_cast<float> (sampleRate));
    const float kk = k * k;
    const float c1 = 1.0f / (1.0f + k / qValue + kk);
    const float a1 = 2.0f * c1 * (1.0f - kk);
    const float a2 = c1 * (1.0f - k / qValue + kk);

    float b0, b1, b2;
    if (isNotch)
    {
        // With the same numbers b0 = b2 = 2/3 and b1 = 0, which cancels the centre completely.
        b0 = b2 = c1 * (1.0f + kk);
        b1 = a1;
    }
    else
    {
        b0 = c1 * k / qValue;
        b1 = 0.0f;
        b2 = -b0;
    }

    for (auto* stage : { &stage1, &stage2 })
    {
        auto* c = stage->state->getRawCoefficients();
        c[0] = b0;
        c[1] = b1;
        c[2] = b2;
        c[3] = a1;
        c[4] = a2;
    }

    lastFrequency = f;
    lastQ = qValue;
    lastNotch = isNotch;
}

void BandFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled.load (std::memory_order_acquire))
    {
        // Clears the stages once after switching off; the -1 it leaves skips this on later blocks.
        if (lastFrequency > 0.0f)
            resetStages();
        return;
    }

    const float requested = frequency.load (std::memory_order_relaxed);
    // At 48000 the range is 10 to 23520 Hz, below half the rate, where the tangent in design
    // diverges.
    const float f = requested < 10.0f ? 10.0f : juce::jmin (0.49f * static_cast<float> (sampleRate), requested);
    const float qValue = juce::jlimit (0.1f, 30.0f, q.load (std::memory_order_relaxed));
    const bool isNotch = notch.load (std::memory_order_relaxed);

    // Compared with the design in force, not the last request, so a slow drift still triggers a
    // redesign once it adds up to more than 0.01.
    if (std::abs (f - lastFrequency) > 0.01f || std::abs (qValue - lastQ) > 0.01f || isNotch != lastNotch)
        design (f, qValue, isNotch);

    auto& io = context.getOutputBlock();
    const auto channels = juce::jmin (io.getNumChannels(), preparedChannels);
    if (channels == 0 || io.getNumSamples() == 0)
        return;

    // Each stage has one filter per prepared channel, so only those channels may enter it.
    auto block = io.getSubsetChannelBlock (0, channels);
    const juce::dsp::ProcessContextReplacing<float> sub (block);
    stage1.process (sub);
    stage2.process (sub);

    // A NaN or infinite input leaves the states non-finite; start clean from the next block.
    if (! isFiniteBlock (block))
    {
        // Clears the filter memory only; the design stays in force.
        stage1.reset();
        stage2.reset();
    }
}
