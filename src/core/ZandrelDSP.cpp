/*
 * Works on each block in place: readings of the input come first, then the gain blended with the
 * dry signal, the filters and the channel-mode strategy, and loudness is taken from what results.
 * Gain, mix and strategy changes wait in atomics or the hand-over slot until process collects
 * them, so nothing changes halfway through a block. Only prepare sizes the buffers and creates the
 * first strategy; until it has run, process and reset return at once. The prepared block size is a
 * chunk limit, not a limit on the host's block.
 */
#include "ZandrelDSP.h"

#include <cmath>

namespace
{
    float levelDb (float linear) noexcept
    {
        // Zero, negative and NaN input fail the comparison and read as the -100 dB floor, so no
        // infinity gets out. For example 0.5 gives about -6 dB, while 0.000001 would be -120 dB
        // and is raised to -100.
        return linear > 0.0f ? juce::jmax (20.0f * std::log10 (linear), -100.0f) : -100.0f;
    }

    int rampSteps (double sampleRate, double seconds) noexcept
    {
        // Rounds down to whole samples: 11025 Hz for 0.01 s is 110.25, so 110 steps.
        return static_cast<int> (std::floor (sampleRate * seconds));
    }
}

ZandrelDSP::ZandrelDSP()
{
    // Linear rule: the output is (1 - mix) * dry + mix * wet. With a mix of 0.5 and a gain of 0.5
    // the signal comes out at 0.75.
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetMixProportion (1.0f);
    // No ramp of its own: gradual changes come from gainRamp, and this stage takes over once that
    // ramp has settled.
    gainStage.setRampDurationSeconds (0.0);
    gainStage.setGainLinear (1.0f);
}

ZandrelDSP::~ZandrelDSP() = default;

float ZandrelDSP::gainFromDb (float gainDb) noexcept
{
    // -20 dB gives 0.1. At -100 dB and below the result is true silence rather than 0.00001, and
    // NaN also ends up there.
    return gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
}

juce::dsp::ProcessSpec ZandrelDSP::currentSpec() const noexcept
{
    // Built from the atomic copies because spec itself is a plain member that prepare writes.
    return { preparedRate.load(), preparedBlockSize.load(), preparedChannels.load() };
}

//==============================================================================
void ZandrelDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // A rate that is not positive would give the filters NaN coefficients.
    if (! (spec.sampleRate > 0.0))
        spec.sampleRate = 44100.0;

    const double rate = spec.sampleRate;
    // At least 1, because the loop in process advances by this amount and would never end with 0.
    chunkCapacity = juce::jmax<size_t> (1, spec.maximumBlockSize);
    // Room for a stereo pair even when fewer channels are announced: 1 becomes 2, 6 stays 6.
    shapedChannels = juce::jmax<size_t> (2, spec.numChannels);
    const juce::dsp::ProcessSpec shapeSpec { rate, static_cast<juce::uint32> (chunkCapacity),
                                             static_cast<juce::uint32> (shapedChannels) };

    gainStage.prepare (shapeSpec);
    appliedGain = targetGain.load();
    gainStage.setGainLinear (appliedGain);

    // The mix in force applies at once after a prepare rather than fading in from the last one.
    appliedMix = mix.load();
    mixer.setWetMixProportion (appliedMix);
    mixer.prepare (shapeSpec);

    // 10 ms, which is 480 steps at 48 kHz. Setting current and target together means an output
    // that is already on or off does not fade after a prepare.
    primaryRamp.reset (rampSteps (rate, 0.01));
    primaryRamp.setCurrentAndTargetValue (primaryEnabled.load() ? 1.0f : 0.0f);
    secondaryRamp.reset (rampSteps (rate, 0.01));
    secondaryRamp.setCurrentAndTargetValue (secondaryEnabled.load() ? 1.0f : 0.0f);

    // Ramp from the gain in force: starting at unity would burst by the whole attenuation.
    gainRamp.reset (rampSteps (rate, 0.05));
    // The ramp starts out settled, so blocks go through gainStage until takeUpTargets sees a new
    // gain.
    gainRamp.setCurrentAndTargetValue (appliedGain);
    // Allocated here so that applyGain can fill it on the audio thread without allocating.
    gains.assign (chunkCapacity, 0.0f);

    filterStageA.prepare (shapeSpec);
    filterStageB.prepare (shapeSpec);

    // Empty the slots before reading the mode, so a switch published meanwhile is not lost.
    handOver.clear();
    strategy = createChannelModeStrategy (channelMode.load());
    // The strategy gets the real channel count, unlike the stages above, because process hands it
    // every channel of the buffer.
    strategy->prepare (spec);

    loudnessMeter.prepare (rate);

    // One-pole coefficient for a time constant of one second: about 0.0000208 at 48 kHz.
    dcCoefficient = 1.0 - std::exp (-1.0 / rate);
    for (auto& channel : dcState)
        channel[0] = channel[1] = 0.0;
    dcLevelDb.store (-100.0f);

    // The layout is stored before the flag, so a setter that sees prepared as true also reads a
    // valid rate and block size.
    preparedRate.store (rate);
    preparedBlockSize.store (spec.maximumBlockSize);
    preparedChannels.store (spec.numChannels);
    prepared.store (true);
}

void ZandrelDSP::reset()
{
    // There is no strategy to reset before the first prepare.
    if (! prepared.load())
        return;

    fastEnvelope = slowEnvelope = 0.0f;
    for (auto& channel : dcState)
        channel[0] = channel[1] = 0.0;

    gainStage.reset();
    mixer.reset();
    filterStageA.reset();
    filterStageB.reset();
    strategy->reset();
}

//==============================================================================
void ZandrelDSP::setChannelMode (int mode)
{
    // Stored before publishing: prepare empties the slots and then reads this value, so a switch
    // made meanwhile reaches it one way or the other.
    channelMode.store (mode);
    // Built and prepared on the calling thread, which keeps that work off the audio thread. Before
    // a prepare there is no layout to pass on; prepare then sets up its own strategy from
    // channelMode.
    auto next = createChannelModeStrategy (mode);
    if (prepared.load())
        next->prepare (currentSpec());
    handOver.publish (std::move (next));
}

void ZandrelDSP::setGainDb (float gainDb)
{
    targetGain.store (gainFromDb (gainDb));
}

void ZandrelDSP::setMix (float newMix)
{
    mix.store (juce::jlimit (0.0f, 1.0f, newMix));
}

void ZandrelDSP::setTransientLength (float milliseconds)
{
    if (! prepared.load())
        return;

    const auto rate = static_cast<float> (preparedRate.load());
    // One-pole coefficient for a time constant in milliseconds: 1 ms at 48 kHz is 48 samples,
    // giving about 0.0206. Longer times give smaller values.
    fastCoefficient.store (1.0f - std::exp (-1.0f / (rate * milliseconds * 0.001f)));
}

void ZandrelDSP::setFilterStageA (bool enabled, float frequency, float q)
{
    filterStageA.setFrequency (frequency);
    filterStageA.setQ (q);
    filterStageA.setNotch (false);
    // Enabled last, so a filter being switched on has already been given its new settings.
    filterStageA.setEnabled (enabled);
}

void ZandrelDSP::setFilterStageB (bool enabled, float frequency, float q, bool notch)
{
    filterStageB.setFrequency (frequency);
    filterStageB.setQ (q);
    filterStageB.setNotch (notch);
    filterStageB.setEnabled (enabled);
}

//==============================================================================
void ZandrelDSP::takeUpTargets() noexcept
{
    const float g = targetGain.load();
    if (g != appliedGain)
    {
        // Both carriers get the new gain: gainRamp glides there over 50 ms, while gainStage jumps
        // but is not used until the glide is over.
        appliedGain = g;
        gainRamp.setTargetValue (g);
        gainStage.setGainLinear (g);
    }

    const float m = mix.load();
    if (m != appliedMix)
    {
        appliedMix = m;
        mixer.setWetMixProportion (m);
    }
}

void ZandrelDSP::measurePeaks (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    float p = 0.0f, s = 0.0f;

    // Comparisons skip NaN; the upper bound skips infinities, so a reading stays finite.
    constexpr float largest = std::numeric_limits<float>::max();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float mid = std::abs (left[i] + right[i]);
        const float side = std::abs (left[i] - right[i]);
        if (mid > p && mid <= largest)
            p = mid;
        if (side > s && side <= largest)
            s = side;
    }

    // Halving turns the sum and difference into averages: two identical full-scale channels read 0
    // dB here and -100 dB on the secondary, and a full-scale signal on one side only reads about
    // -6 dB on both.
    primaryPeakDb.store (levelDb (p * 0.5f), std::memory_order_relaxed);
    secondaryPeakDb.store (levelDb (s * 0.5f), std::memory_order_relaxed);
}

void ZandrelDSP::measureDc (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = juce::jmin (2, buffer.getNumChannels());
    if (channels == 0)
        return;

    const double a = dcCoefficient;
    double d = 0.0;

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        double s1 = dcState[ch][0];
        double s2 = dcState[ch][1];

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Two one-pole low-passes in series leave the constant part: a steady offset of 0.1
            // settles at -20 dB. The larger channel is reported.
            s1 += a * (static_cast<double> (x[i]) - s1);
            s2 += a * (s1 - s2);
        }

        // A NaN or infinity would otherwise stay in the feedback for good, so the channel starts
        // again from zero.
        if (! std::isfinite (s1) || ! std::isfinite (s2))
            s1 = s2 = 0.0;

        dcState[ch][0] = s1;
        dcState[ch][1] = s2;
        d = juce::jmax (d, std::abs (s2));
    }

    dcLevelDb.store (levelDb (static_cast<float> (d)), std::memory_order_relaxed);
}

void ZandrelDSP::applyGain (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = block.getNumSamples();

    if (gainRamp.isSmoothing())
    {
        // Drawn once per sample before the channel loop; drawing inside it would advance the ramp
        // once per channel. If the ramp ends within the chunk, the remaining values are the
        // target.
        for (size_t i = 0; i < n; ++i)
            gains[i] = gainRamp.getNextValue();

        // One gain per sample, the same on every channel.
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), gains.data(), static_cast<int> (n));
    }
    else
    {
        gainStage.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void ZandrelDSP::process (juce::AudioBuffer<float>& buffer)
{
    // While bypassed, a published strategy and new targets stay waiting, and the readings keep
    // their last values.
    if (! prepared.load() || bypassed.load())
        return;

    handOver.takeOver (strategy);
    takeUpTargets();

    // Measured before the stages below overwrite the buffer.
    measurePeaks (buffer);
    measureDc (buffer);

    // Read once per block: a change made meanwhile applies from the next block.
    const bool primaryOn = primaryEnabled.load();
    const bool secondaryOn = secondaryEnabled.load();
    const float fastCoeff = fastCoefficient.load();

    const auto channels = static_cast<size_t> (buffer.getNumChannels());
    const auto numSamples = static_cast<size_t> (buffer.getNumSamples());

    if (channels > 0)
    {
        juce::dsp::AudioBlock<float> whole (buffer);
        // Channels beyond the prepared count skip the gain, mixer and filters and reach only the
        // strategy: prepared for 2 and given 4, the last two go unshaped.
        auto shaped = whole.getSubsetChannelBlock (0, juce::jmin (channels, shapedChannels));

        // A block longer than prepared runs in chunks of the prepared size: the mixer's dry
        // store and the per-sample gains hold that much.
        for (size_t start = 0; start < numSamples; start += chunkCapacity)
        {
            // With 512 prepared, a block of 1200 runs as 512, 512 and 176.
            const auto length = juce::jmin (chunkCapacity, numSamples - start);
            auto part = shaped.getSubBlock (start, length);
            const juce::dsp::ProcessContextReplacing<float> shapeContext (part);

            // The dry copy must be taken before applyGain overwrites the same samples.
            mixer.pushDrySamples (part);
            applyGain (part);
            mixer.mixWetSamples (part);

            filterStageA.process (shapeContext);
            filterStageB.process (shapeContext);

            auto all = whole.getSubBlock (start, length);
            // Ramps and envelopes belong to this class, so a strategy hand-over does not replace
            // them.
            strategy->process (juce::dsp::ProcessContextReplacing<float> (all),
                               primaryOn, secondaryOn, primaryRamp, secondaryRamp,
                               fastCoeff, slowCoefficient, fastEnvelope, slowEnvelope);
        }
    }

    // Runs once over the whole block after all chunks, with null standing for a channel the buffer
    // lacks.
    loudnessMeter.process (channels > 0 ? buffer.getReadPointer (0) : nullptr,
                           channels > 1 ? buffer.getReadPointer (1) : nullptr,
                           buffer.getNumSamples());
}
