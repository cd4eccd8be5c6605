/*
 * Feeds known signals through the audio engine and compares output samples and readings with
 * numbers worked out by hand. Tests hold an Engine, which keeps the prepare spec beside the DSP
 * object, and play a buffer through it in blocks the way a host would. The place of a setter
 * matters: before prepare() its value is in force from the first sample, after it gain ramps and a
 * mode switch waits for the next processed block. Meter readings are likewise taken after a block
 * has run. The last test drives the setters from one thread while another processes.
 */
#include "core/ZandrelDSP.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
    /** One engine prepared for a fixed layout; settings made before prepare() are settled. */
    struct Engine
    {
        // The channel count has to match the buffers a test plays, so the mono and four-channel
        // cases pass their own.
        explicit Engine (double rate = 48000.0, juce::uint32 block = 512, juce::uint32 channels = 2)
            : spec { rate, block, channels } {}

        // Reads spec afresh, so a test may change the sample rate in it and prepare the same
        // engine a second time.
        void prepare() { dsp.prepare (spec); }

        /** Runs the signal through in blocks of blockSize; returns the output. */
        juce::AudioBuffer<float> runInBlocks (const juce::AudioBuffer<float>& input, int blockSize)
        {
            // process() works in place, so the signal is copied first and the caller's input stays
            // intact for comparison.
            juce::AudioBuffer<float> output (input);
            for (int start = 0; start < input.getNumSamples(); start += blockSize)
            {
                // The last block may be shorter: 4800 samples in blocks of 512 make nine full
                // blocks and one of 192.
                const int n = juce::jmin (blockSize, input.getNumSamples() - start);
                // The view refers to output's own memory from start onwards and copies nothing, so
                // what process() writes lands directly in the returned buffer.
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
                dsp.process (view);
            }
            return output;
        }

        juce::dsp::ProcessSpec spec;
        ZandrelDSP dsp;
    };

    // Channels beyond the given values are filled with 0.0, so a short list leaves the remaining
    // channels silent; surplus values are ignored.
    juce::AudioBuffer<float> constantBlock (int channels, int n, std::initializer_list<float> values)
    {
        juce::AudioBuffer<float> b (channels, n);
        auto it = values.begin();
        for (int ch = 0; ch < channels; ++ch)
            Signals::fillConstant (b, ch, it != values.end() ? *it++ : 0.0f);
        return b;
    }

    // Compares with == and no tolerance, so a NaN in either buffer fails. A failed ASSERT leaves
    // this helper, not the calling test, which goes on.
    void expectBitExact (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // The shapes are checked first because the loops below index b with the limits of a.
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int s = 0; s < a.getNumSamples(); ++s)
                ASSERT_EQ (a.getSample (ch, s), b.getSample (ch, s)) << "channel " << ch << " sample " << s;
    }
}

//==============================================================================
struct OutputCase
{
    const char* name;
    // The rows use 0 for mid/side, 1 for left/right, 2 for tonal/transient and 3 for mono sum; 7
    // stands for a value outside that range.
    int mode;
    // Primary switches the mid, the left or the transient part, depending on the mode; secondary
    // switches the side, the right or the tonal part.
    bool primary;
    bool secondary;
    int channels;
    // Entries a row leaves out are zero and are not compared, since the test loops over the row's
    // channel count.
    std::array<float, 4> first; // output at the first sample
    std::array<float, 4> last;  // output after 40960 samples
};

class EngineOutput : public ::testing::TestWithParam<OutputCase> {};

// Mid is (0.5 + 0.2) / 2 = 0.35 and side (0.5 - 0.2) / 2 = 0.15. Mid alone puts 0.35 on both
// channels, side alone 0.15 left and -0.15 right, and both together add up to the input again.
TEST_P (EngineOutput, ShapesEachChannelAsTheModeAndEnablesSay)
{
    // Input channels hold 0.5, 0.2, 0.1, -0.1: mid 0.35, side 0.15.
    const auto& c = GetParam();
    Engine e (48000.0, 512, static_cast<juce::uint32> (c.channels));
    // Mode and enables come before prepare(), since the very first output sample is compared and
    // must already have the requested shape.
    e.dsp.setChannelMode (c.mode);
    e.dsp.setPrimaryOutputEnabled (c.primary);
    e.dsp.setSecondaryOutputEnabled (c.secondary);
    e.prepare();

    // 40960 samples are 80 blocks or about 0.85 s, long enough for the tonal/transient split to
    // settle on a constant input.
    const auto input = constantBlock (c.channels, 40960, { 0.5f, 0.2f, 0.1f, -0.1f });
    const auto output = e.runInBlocks (input, 512);

    for (int ch = 0; ch < c.channels; ++ch)
    {
        EXPECT_NEAR (output.getSample (ch, 0), c.first[static_cast<size_t> (ch)], 1.0e-3f) << c.name << " channel " << ch;
        EXPECT_NEAR (output.getSample (ch, 40959), c.last[static_cast<size_t> (ch)], 1.0e-3f) << c.name << " channel " << ch;
    }
    // The getter returns the value as it was set: 7 reads back as 7 although the output follows
    // mid/side.
    EXPECT_EQ (e.dsp.getChannelMode(), c.mode);
}

// With a constant input the transient part starts at 0.985 of the signal (0.4925 of 0.5) and falls
// to 0, while the tonal part takes the rest, 0.0075 rising to 0.5. Channels three and four pass
// unchanged in mid/side and left/right, but a mono sum with the primary off mutes them too. Row
// names contain spaces, which GoogleTest does not accept in test names, so the index names the
// case and c.name goes into the failure message.
INSTANTIATE_TEST_SUITE_P (ModesEnablesChannels, EngineOutput, ::testing::Values (
    OutputCase { "mid/side both", 0, true, true, 2, { 0.5f, 0.2f }, { 0.5f, 0.2f } },
    OutputCase { "mid/side mid only", 0, true, false, 2, { 0.35f, 0.35f }, { 0.35f, 0.35f } },
    OutputCase { "mid/side side only", 0, false, true, 2, { 0.15f, -0.15f }, { 0.15f, -0.15f } },
    OutputCase { "mid/side neither", 0, false, false, 2, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
    OutputCase { "mid/side four channels", 0, true, false, 4, { 0.35f, 0.35f, 0.1f, -0.1f }, { 0.35f, 0.35f, 0.1f, -0.1f } },
    OutputCase { "mid/side mono block", 0, false, true, 1, { 0.5f }, { 0.5f } },
    OutputCase { "left/right left only", 1, true, false, 2, { 0.5f, 0.0f }, { 0.5f, 0.0f } },
    OutputCase { "left/right right only", 1, false, true, 2, { 0.0f, 0.2f }, { 0.0f, 0.2f } },
    OutputCase { "left/right four channels", 1, false, false, 4, { 0.0f, 0.0f, 0.1f, -0.1f }, { 0.0f, 0.0f, 0.1f, -0.1f } },
    OutputCase { "left/right mono block", 1, false, false, 1, { 0.5f }, { 0.5f } },
    OutputCase { "tonal/transient both", 2, true, true, 2, { 0.5f, 0.2f }, { 0.5f, 0.2f } },
    OutputCase { "tonal/transient transient only", 2, true, false, 2, { 0.4925f, 0.197f }, { 0.0f, 0.0f } },
    OutputCase { "tonal/transient tonal only", 2, false, true, 2, { 0.0075f, 0.003f }, { 0.5f, 0.2f } },
    OutputCase { "tonal/transient mono block", 2, true, false, 1, { 0.5f }, { 0.5f } },
    OutputCase { "mono sum on, secondary off: not summed", 3, true, false, 2, { 0.5f, 0.2f }, { 0.5f, 0.2f } },
    OutputCase { "mono sum primary off mutes all", 3, false, true, 2, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
    OutputCase { "mono sum primary off, four channels", 3, false, true, 4, { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
    OutputCase { "mono sum primary off, mono block", 3, false, false, 1, { 0.0f }, { 0.0f } },
    OutputCase { "mode 7 as mid/side, mid only", 7, true, false, 2, { 0.35f, 0.35f }, { 0.35f, 0.35f } },
    OutputCase { "mode 7 as mid/side, side only", 7, false, true, 2, { 0.15f, -0.15f }, { 0.15f, -0.15f } }),
    [] (const auto& row) { return "Case" + std::to_string (row.index); });

//==============================================================================
TEST (ZandrelDSP, DoesNothingBeforeTheFirstPrepare)
{
    ZandrelDSP dsp;
    // These calls must be harmless without a sample rate. Had the gain of -20 dB been applied, the
    // samples below would come out at a tenth.
    dsp.setGainDb (-20.0f);
    dsp.setTransientLength (5.0f);
    dsp.reset();

    auto buffer = constantBlock (2, 256, { 0.5f, 0.2f });
    const auto before = buffer;
    dsp.process (buffer);

    expectBitExact (buffer, before);
    // -100 dB is the floor the readings start from, before a block has been measured.
    EXPECT_FLOAT_EQ (dsp.getPrimaryPeakDb(), -100.0f);
    EXPECT_FLOAT_EQ (dsp.getDcLevelDb(), -100.0f);
    // 5 ms would give a coefficient near 0.004, so 0.02 shows that the initial value is still in
    // place.
    EXPECT_FLOAT_EQ (dsp.getFastCoefficient(), 0.02f) << "a transient length before prepare is ignored";
}

TEST (ZandrelDSP, TransientLengthSetsTheFastCoefficient)
{
    struct Case { double rate; float ms; };
    // 1 ms at 48 kHz is 48 samples, giving 1 - e^(-1/48) = 0.0206; 0.1 ms at 44.1 kHz is 4.41
    // samples, giving about 0.203.
    for (const auto& c : { Case { 48000.0, 1.0f }, Case { 48000.0, 10.0f }, Case { 44100.0, 0.1f }, Case { 0.0, 1.0f } })
    {
        Engine e (c.rate);
        e.prepare();
        // Set after prepare(), because the length in milliseconds needs the sample rate to become
        // a coefficient.
        e.dsp.setTransientLength (c.ms);
        // A rate of 0 is expected to fall back to 44100 Hz, which also keeps the formula below
        // from dividing by zero.
        const double rate = c.rate > 0.0 ? c.rate : 44100.0;
        EXPECT_NEAR (e.dsp.getFastCoefficient(), 1.0 - std::exp (-1.0 / (rate * c.ms * 0.001)), 1.0e-6) << c.rate << " " << c.ms;
    }

    // Repeats the first case against a literal, so that a mistake shared by the engine and the
    // formula above would still show.
    Engine e;
    e.prepare();
    e.dsp.setTransientLength (1.0f);
    EXPECT_NEAR (e.dsp.getFastCoefficient(), 0.0206f, 1.0e-4f);
}

//==============================================================================
TEST (ZandrelDSP, BypassPassesBitExactAndFreezesEveryReading)
{
    Engine e;
    e.prepare();
    juce::AudioBuffer<float> signal (2, 4800);
    Signals::fillSine (signal, 440.0, 48000.0, 0.5f);
    // Halving the right channel makes the two differ, so there is a side signal to measure as well
    // as a mid.
    signal.applyGain (1, 0, 4800, 0.5f);
    // The 0.1 offset gives the DC tracker something to read; a sine on its own averages out to
    // nearly nothing.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::add (signal.getWritePointer (ch), 0.1f, 4800);
    e.runInBlocks (signal, 512);

    const float primary = e.dsp.getPrimaryPeakDb();
    const float secondary = e.dsp.getSecondaryPeakDb();
    const float dc = e.dsp.getDcLevelDb();
    const float momentary = e.dsp.getLoudnessMeter().getMomentaryLufs();
    const float maxPeak = e.dsp.getLoudnessMeter().getMaxPeakDb();
    // A reading still on the floor would make the comparisons after bypass pass without proving
    // that anything was frozen.
    ASSERT_GT (primary, -100.0f);
    ASSERT_GT (dc, -100.0f);

    // Bypass goes on before the other changes, so no block can pick up the mode, the mute, the
    // gain or the reset until it ends.
    e.dsp.setBypass (true);
    e.dsp.setChannelMode (3);
    e.dsp.setPrimaryOutputEnabled (false);
    e.dsp.setGainDb (-30.0f);
    e.dsp.getLoudnessMeter().requestReset();

    // Noise at 0.9 is louder than the earlier signal, so a meter still running under bypass would
    // show it.
    juce::AudioBuffer<float> loud (2, 512);
    Signals::fillNoise (loud, 0.9f);
    for (int block = 0; block < 10; ++block)
    {
        // A fresh copy for each round, because process() would otherwise be handed its own earlier
        // output.
        auto buffer = loud;
        e.dsp.process (buffer);
        expectBitExact (buffer, loud);
    }

    // Exact equality is meant: a frozen reading is the same float, not a recomputed one close to
    // it.
    EXPECT_EQ (e.dsp.getPrimaryPeakDb(), primary);
    EXPECT_EQ (e.dsp.getSecondaryPeakDb(), secondary);
    EXPECT_EQ (e.dsp.getDcLevelDb(), dc);
    EXPECT_EQ (e.dsp.getLoudnessMeter().getMomentaryLufs(), momentary);
    EXPECT_EQ (e.dsp.getLoudnessMeter().getMaxPeakDb(), maxPeak);
    EXPECT_TRUE (e.dsp.getLoudnessMeter().isResetPending()) << "the reset waits for bypass to end";
    EXPECT_TRUE (e.dsp.isStrategySwitchPending()) << "the old strategy stays current";

    // The first block after bypass has to serve both the waiting loudness reset and the waiting
    // mode switch.
    e.dsp.setBypass (false);
    auto buffer = loud;
    e.dsp.process (buffer);
    EXPECT_FALSE (e.dsp.getLoudnessMeter().isResetPending());
    EXPECT_FALSE (e.dsp.isStrategySwitchPending());
    // This form of getMagnitude covers both channels from sample 0, so the mute must apply from
    // the start of the block, even with the gain still on its way to -30 dB.
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "mono sum with the primary off took over";
}

TEST (ZandrelDSP, PendingLoudnessResetIsServedByABlockWithoutChannels)
{
    Engine e;
    e.prepare();
    e.dsp.getLoudnessMeter().requestReset();
    // A buffer with no channels has no audio to measure, yet the pending request must be taken
    // from it as well.
    juce::AudioBuffer<float> none (0, 512);
    e.dsp.process (none);
    EXPECT_FALSE (e.dsp.getLoudnessMeter().isResetPending());
}

//==============================================================================
TEST (ZandrelDSP, DryWetZeroLeavesTheInputUnchangedWhateverTheGain)
{
    for (float gainDb : { -100.0f, -60.0f, -6.0f, 0.0f, 12.0f })
    {
        Engine e;
        // The mix is set before prepare() to be 0 from the first sample, the gain after it so that
        // it ramps during the run. Neither a gain of silence nor one of +12 dB may leak into the
        // dry signal.
        e.dsp.setMix (0.0f);
        e.prepare();
        e.dsp.setGainDb (gainDb);

        juce::AudioBuffer<float> input (2, 4096);
        Signals::fillNoise (input, 0.7f);
        expectBitExact (e.runInBlocks (input, 512), input);
    }
}

TEST (ZandrelDSP, HalfMixWithMinusSixDbSettlesAtThreeQuarters)
{
    Engine e;
    e.prepare();
    e.dsp.setMix (0.5f);
    e.dsp.setGainDb (-6.0f);

    // 14400 samples are 0.3 s, so the mix and the gain, both changed after prepare(), have settled
    // at the last sample, the one compared.
    const auto output = e.runInBlocks (constantBlock (2, 14400, { 0.8f, 0.8f }), 512);
    // -6 dB is a gain of 0.5012, so dry and wet halves add up to 0.5 + 0.2506 = 0.7506 of the
    // input, or about 0.6005.
    const float expected = 0.8f * (0.5f + 0.5f * ZandrelDSP::gainFromDb (-6.0f));
    EXPECT_NEAR (expected / 0.8f, 0.75f, 0.001f);
    EXPECT_NEAR (output.getSample (0, 14399), expected, 1.0e-5f);
    EXPECT_NEAR (output.getSample (1, 14399), expected, 1.0e-5f);
}

TEST (ZandrelDSP, GainAtOrBelowMinusHundredIsSilence)
{
    EXPECT_EQ (ZandrelDSP::gainFromDb (-100.0f), 0.0f);
    EXPECT_EQ (ZandrelDSP::gainFromDb (-140.0f), 0.0f);
    // Just above the limit the gain is about 0.00001, tiny but not zero; the cut to exact silence
    // comes at -100 dB itself.
    EXPECT_GT (ZandrelDSP::gainFromDb (-99.9f), 0.0f);

    Engine e;
    e.prepare();
    e.dsp.setGainDb (-100.0f);
    const auto output = e.runInBlocks (constantBlock (2, 4800, { 0.8f, -0.8f }), 512);
    // The ramp down takes 2400 samples, so the second half of the output must be exactly zero on
    // both channels, not merely very quiet.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (output.getMagnitude (ch, 2400, 2400), 0.0f);
}

TEST (ZandrelDSP, GainChangeRampsOverFiftyMillisecondsAlikeOnEveryChannel)
{
    Engine e;
    e.prepare();
    e.dsp.setGainDb (-20.0f);

    // 3072 samples are six blocks, and the ramp of 2400 ends inside the fifth, so it has to carry
    // on across block edges.
    const auto output = e.runInBlocks (constantBlock (2, 3072, { 1.0f, -1.0f }), 512);
    for (int s = 0; s < 3072; ++s)
    {
        // -20 dB is a gain of 0.1, so the ramp falls by 0.9 over 2400 samples: 0.999625 at sample
        // 0, 0.55 at sample 1199 and 0.1 at sample 2399.
        const float expected = s < 2400 ? 1.0f - 0.9f * static_cast<float> (s + 1) / 2400.0f : 0.1f;
        ASSERT_NEAR (output.getSample (0, s), expected, 1.0e-4f) << s;
        // Exact equality with the mirrored left channel shows that both channels get the same gain
        // at the same sample; a ramp advanced per channel would differ.
        ASSERT_EQ (output.getSample (1, s), -output.getSample (0, s)) << s;
    }
}

TEST (ZandrelDSP, AfterPrepareTheFirstGainChangeRampsFromTheGainInForce)
{
    Engine e;
    e.dsp.setGainDb (-60.0f);
    e.prepare();
    const auto atOnce = e.runInBlocks (constantBlock (2, 512, { 1.0f, 1.0f }), 512);
    EXPECT_NEAR (atOnce.getSample (0, 0), 0.001f, 1.0e-6f) << "a gain set before prepare is in force at once";

    // Preparing again at another rate must keep the gain at -60 dB. If it restarted from 1.0, the
    // next block would open a thousand times too loud.
    e.spec.sampleRate = 44100.0;
    e.prepare();
    const auto unchanged = e.runInBlocks (constantBlock (2, 512, { 1.0f, 1.0f }), 512);
    EXPECT_NEAR (unchanged.getMagnitude (0, 0, 512), 0.001f, 1.0e-6f) << "no burst after prepare";

    e.dsp.setGainDb (-54.0f);
    // At 44.1 kHz the ramp lasts 2205 samples and goes from 0.001 to about 0.001995. Sample 1102
    // is its middle at 0.0015, and 4410 samples leave the same time again to hold the end value.
    const auto ramp = e.runInBlocks (constantBlock (2, 4410, { 1.0f, 1.0f }), 512);
    EXPECT_LT (ramp.getMagnitude (0, 0, 4410), 0.0021f) << "ramps from -60 dB, not from 0 dB";
    EXPECT_NEAR (ramp.getSample (0, 1102), 0.0015f, 1.0e-4f) << "halfway";
    EXPECT_NEAR (ramp.getSample (0, 4409), ZandrelDSP::gainFromDb (-54.0f), 1.0e-6f);
}

//==============================================================================
TEST (ZandrelDSP, FilterStagesTakeTheirSettingsAndShapeTheOutput)
{
    Engine e;
    e.prepare();
    // The last argument is left out here, and the stage must then not be a notch; stage B below
    // asks for one explicitly.
    e.dsp.setFilterStageA (true, 4000.0f, 2.0f);
    e.dsp.setFilterStageB (true, 500.0f, 3.0f, true);

    EXPECT_TRUE (e.dsp.getFilterStageA().isEnabled());
    EXPECT_FALSE (e.dsp.getFilterStageA().isNotch());
    EXPECT_FLOAT_EQ (e.dsp.getFilterStageA().getFrequency(), 4000.0f);
    EXPECT_TRUE (e.dsp.getFilterStageB().isNotch());
    EXPECT_FLOAT_EQ (e.dsp.getFilterStageB().getQ(), 3.0f);

    juce::AudioBuffer<float> tone (2, 9600);
    Signals::fillSine (tone, 4000.0, 48000.0, 0.5f);
    // 4000 Hz is stage A's own frequency and lies far above the notch at 500 Hz, so the level
    // should be kept. The second half is measured, after the filters have settled.
    auto passed = e.runInBlocks (tone, 512);
    EXPECT_NEAR (passed.getRMSLevel (0, 4800, 4800), tone.getRMSLevel (0, 4800, 4800), 0.01f);

    // 200 Hz is far below stage A's frequency and must come out at under a twentieth of its level.
    Signals::fillSine (tone, 200.0, 48000.0, 0.5f);
    auto stopped = e.runInBlocks (tone, 512);
    EXPECT_LT (stopped.getRMSLevel (0, 4800, 4800), 0.05f * tone.getRMSLevel (0, 4800, 4800));

    e.dsp.setFilterStageA (false, 4000.0f, 2.0f);
    e.dsp.setFilterStageB (false, 500.0f, 3.0f, true);
    // Both stages have just been running, so an exact match from the first sample shows that
    // switching them off leaves no tail and no rounding.
    expectBitExact (e.runInBlocks (tone, 512), tone);
}

//==============================================================================
TEST (ZandrelDSP, BlockSizeDoesNotChangeTheOutput)
{
    // Ramps, mix smoothing, filters and envelopes run per sample, so any block size, also
    // longer than the prepared one, gives the same samples.
    juce::AudioBuffer<float> input (2, 8192);
    Signals::fillNoise (input, 0.5f, 7);

    // Builds a new engine for each block size, so the runs start from the same state and differ in
    // nothing but how the input is cut.
    auto render = [&input] (int blockSize)
    {
        Engine e (48000.0, 512);
        // Mode 2 with the secondary off outputs the transient part, which depends on the running
        // envelopes and would show an envelope updated once per block.
        e.dsp.setChannelMode (2);
        e.dsp.setSecondaryOutputEnabled (false);
        e.prepare();
        // Mix and gain change after prepare(), so their ramps are under way while blocks begin and
        // end.
        e.dsp.setMix (0.5f);
        e.dsp.setGainDb (-6.0f);
        e.dsp.setFilterStageA (true, 2000.0f, 0.7f);
        return e.runInBlocks (input, blockSize);
    };

    const auto reference = render (512);
    // 1 makes a block of each sample, 7 does not divide 8192 and leaves a last block of 2, and
    // 8192 is sixteen times the prepared length.
    for (int blockSize : { 1, 7, 8192 })
    {
        const auto output = render (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 8192; ++s)
                ASSERT_NEAR (output.getSample (ch, s), reference.getSample (ch, s), 1.0e-5f)
                    << "block size " << blockSize << " channel " << ch << " sample " << s;
    }
}

TEST (ZandrelDSP, BlockLongerThanPreparedMixesEverySample)
{
    Engine e (48000.0, 512);
    // Set before prepare(), so the expected value of about 0.6005 holds from sample 0 without a
    // ramp.
    e.dsp.setMix (0.5f);
    e.dsp.setGainDb (-6.0f);
    e.prepare();

    auto buffer = constantBlock (2, 8192, { 0.8f, 0.8f });
    // One call carries sixteen times the prepared length; a mix that stopped at 512 samples would
    // fail the loop at sample 512.
    e.dsp.process (buffer);
    const float expected = 0.8f * (0.5f + 0.5f * ZandrelDSP::gainFromDb (-6.0f));
    for (int s = 0; s < 8192; ++s)
        ASSERT_NEAR (buffer.getSample (0, s), expected, 1.0e-5f) << s;
}

//==============================================================================
struct PeakCase
{
    float left;
    float right;
    // The peak of the mid, |left + right| / 2, in dB: for 0.5 and 0.2 it is 0.35 or -9.119 dB. The
    // side, |left - right| / 2, is 0.15 or -16.478 dB.
    float primaryDb;
    float secondaryDb;
};

class EnginePeaks : public ::testing::TestWithParam<PeakCase> {};

TEST_P (EnginePeaks, ReadMidAndSidePeaksOfTheInput)
{
    const auto& c = GetParam();
    Engine e;
    // The gain is in force from the first sample, so a peak taken after it would read 40 dB lower,
    // -49.119 instead of -9.119.
    e.dsp.setGainDb (-40.0f);
    e.prepare();
    auto buffer = constantBlock (2, 256, { c.left, c.right });
    // A quieter sample in the middle: the reading is the block's largest.
    buffer.setSample (0, 100, 0.5f * c.left);
    buffer.setSample (1, 100, 0.5f * c.right);
    e.dsp.process (buffer);

    EXPECT_NEAR (e.dsp.getPrimaryPeakDb(), c.primaryDb, 0.01f);
    EXPECT_NEAR (e.dsp.getSecondaryPeakDb(), c.secondaryDb, 0.01f);
}

// Equal channels have no side and opposite ones no mid, so that reading sits on the floor. An
// input of 0.000001 would be about -126 dB and is held at -100.
INSTANTIATE_TEST_SUITE_P (Peaks, EnginePeaks, ::testing::Values (
    PeakCase { 0.5f, 0.2f, -9.119f, -16.478f },
    PeakCase { 0.5f, 0.5f, -6.021f, -100.0f },
    PeakCase { 0.5f, -0.5f, -100.0f, -6.021f },
    PeakCase { 0.0f, 0.0f, -100.0f, -100.0f },
    PeakCase { 1.0e-6f, 0.0f, -100.0f, -100.0f }));

TEST (ZandrelDSP, DcOffsetHeldForFiveSecondsReadsAboutMinusTwentyDb)
{
    // Two one-second one-poles in series: 0.1 × (1 - e^-5 × 6) after 5 s.
    Engine e (8000.0);
    e.prepare();
    // 40000 samples at 8 kHz are the five seconds; the low rate keeps the run short. The result is
    // 0.1 × 0.9596, or -20.36 dB.
    e.runInBlocks (constantBlock (2, 40000, { 0.1f, 0.1f }), 512);
    EXPECT_NEAR (e.dsp.getDcLevelDb(), -20.36f, 0.03f);
}

// A mid and a side need two channels, so a mono block must leave both peaks as the last stereo
// block set them, while DC is still tracked on the channel present.
TEST (ZandrelDSP, MonoBlockKeepsThePeaksAndTracksDcOnItsChannel)
{
    Engine e (8000.0);
    e.prepare();
    auto stereo = constantBlock (2, 512, { 0.5f, 0.2f });
    e.dsp.process (stereo);
    const float primary = e.dsp.getPrimaryPeakDb();
    const float secondary = e.dsp.getSecondaryPeakDb();
    const float dcAfterStereo = e.dsp.getDcLevelDb();

    // One second of -0.9 brings the first tracker to roughly -0.9 × (1 - 2/e) = -0.24, far above
    // what 64 ms of stereo left. The level is in dB, so the sign of the offset does not matter.
    e.runInBlocks (constantBlock (1, 8000, { -0.9f }), 512);
    EXPECT_EQ (e.dsp.getPrimaryPeakDb(), primary);
    EXPECT_EQ (e.dsp.getSecondaryPeakDb(), secondary);
    EXPECT_GT (e.dsp.getDcLevelDb(), dcAfterStereo + 10.0f) << "the second channel's tracker holds its old value";
}

TEST (ZandrelDSP, ResetClearsTrackersButKeepsReadings)
{
    Engine e (8000.0);
    e.prepare();
    e.runInBlocks (constantBlock (2, 8000, { 0.1f, 0.1f }), 512);
    const float dc = e.dsp.getDcLevelDb();
    const float primary = e.dsp.getPrimaryPeakDb();

    e.dsp.reset();
    // reset() clears the state behind the readings, but the published values stay until the next
    // block replaces them.
    EXPECT_EQ (e.dsp.getDcLevelDb(), dc);
    EXPECT_EQ (e.dsp.getPrimaryPeakDb(), primary);

    // After a second at 0.1 an uncleared tracker would still read around -32 dB; the floor after
    // 64 silent samples proves that it started from zero.
    auto silence = constantBlock (2, 64, { 0.0f, 0.0f });
    e.dsp.process (silence);
    EXPECT_FLOAT_EQ (e.dsp.getDcLevelDb(), -100.0f);
}

//==============================================================================
TEST (ZandrelDSP, SecondModeSwitchBeforeABlockWins)
{
    Engine e;
    e.dsp.setPrimaryOutputEnabled (false);
    e.prepare();
    // No block runs between the two switches, so the first strategy is replaced before it has been
    // used.
    e.dsp.setChannelMode (1);
    e.dsp.setChannelMode (3);

    auto buffer = constantBlock (2, 512, { 0.5f, 0.2f });
    e.dsp.process (buffer);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 0.0f) << "mono sum mutes both channels, left/right only the left";
    EXPECT_EQ (e.dsp.getChannelMode(), 3);
}

TEST (ZandrelDSP, PrepareBuildsTheStrategyOfTheLastMode)
{
    Engine e;
    e.dsp.setPrimaryOutputEnabled (false);
    // The mode is set ahead of prepare(), which must build the left/right strategy itself and
    // leave nothing for the first block to swap in.
    e.dsp.setChannelMode (1);
    e.prepare();
    EXPECT_FALSE (e.dsp.isStrategySwitchPending()) << "prepare empties the slots";

    auto buffer = constantBlock (2, 64, { 0.5f, 0.2f });
    e.dsp.process (buffer);
    // With the primary off, left/right mutes the left channel and keeps the right at 0.2, whereas
    // mid/side would put 0.15 and -0.15 there.
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 0.2f);
}

//==============================================================================
namespace
{
    struct BadInputCase
    {
        const char* name;
        float value;
        bool wholeBlock;  // every sample, else a few scattered ones
        // The engine is prepared for 512 in each case, so blocks of 1 and 8192 test the bad values
        // together with an unusual length.
        int blockSize;
        int channels;
    };

    class EngineBadInput : public ::testing::TestWithParam<BadInputCase> {};
}

// Bad samples may spoil the block they arrive in, but must not stay in the filters, envelopes,
// ramps or meters. One bad block is followed by four good ones, and the last of those has to be
// finite.
TEST_P (EngineBadInput, RecoversWithFiniteReadingsInLaterBlocks)
{
    const auto& c = GetParam();
    for (int mode = 0; mode < 4; ++mode)
    {
        Engine e (48000.0, 512, static_cast<juce::uint32> (c.channels));
        e.dsp.setChannelMode (mode);
        e.dsp.setSecondaryOutputEnabled (false);
        e.prepare();
        // Mix, gain and both filters are changed after prepare(), so the ramps are moving and the
        // filter states are in use when the bad block comes.
        e.dsp.setMix (0.5f);
        e.dsp.setGainDb (-6.0f);
        e.dsp.setFilterStageA (true, 1000.0f, 1.0f);
        e.dsp.setFilterStageB (true, 3000.0f, 2.0f, true);

        juce::AudioBuffer<float> bad (c.channels, c.blockSize);
        Signals::fillSine (bad, 1000.0, 48000.0, 0.5f);
        // A scattered case hits samples 0, 97, 194 and so on, plus the last one, so the state
        // handed to the next block has just met a bad value.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int s = 0; s < c.blockSize; ++s)
                if (c.wholeBlock || s % 97 == 0 || s == c.blockSize - 1)
                    bad.setSample (ch, s, c.value);
        e.dsp.process (bad);

        juce::AudioBuffer<float> clean (c.channels, 2048);
        Signals::fillSine (clean, 1000.0, 48000.0, 0.5f);
        // The offset lets the DC reading rise off its floor, which tells a tracker that runs again
        // from one stuck at zero.
        for (int ch = 0; ch < c.channels; ++ch)
            juce::FloatVectorOperations::add (clean.getWritePointer (ch), 0.1f, 2048);
        // Three blocks are allowed for recovery; the check covers samples 1536 to 2047, the
        // fourth.
        const auto output = e.runInBlocks (clean, 512);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int s = 1536; s < 2048; ++s)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, s))) << c.name << " mode " << mode << " channel " << ch;

        EXPECT_TRUE (std::isfinite (e.dsp.getPrimaryPeakDb())) << c.name << " mode " << mode;
        EXPECT_TRUE (std::isfinite (e.dsp.getSecondaryPeakDb())) << c.name << " mode " << mode;
        EXPECT_TRUE (std::isfinite (e.dsp.getDcLevelDb())) << c.name << " mode " << mode;
        EXPECT_GT (e.dsp.getDcLevelDb(), -100.0f) << c.name << " mode " << mode << ": the DC tracker runs again";
        // The meter keeps longer histories than the peaks, so one stored NaN could stay in its
        // integrated or maximum values long after the output has recovered.
        const auto& meter = e.dsp.getLoudnessMeter();
        for (float reading : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                               meter.getPeakDb(), meter.getMaxPeakDb(), meter.getCrestFactorDb() })
            EXPECT_TRUE (std::isfinite (reading)) << c.name << " mode " << mode;
    }
}

// 1.0e-40 is below the smallest normal float, about 1.18e-38. It is finite, but goes through the
// same recovery checks as NaN and infinity.
INSTANTIATE_TEST_SUITE_P (BadInput, EngineBadInput, ::testing::Values (
    BadInputCase { "scattered NaN", std::numeric_limits<float>::quiet_NaN(), false, 512, 2 },
    BadInputCase { "all NaN", std::numeric_limits<float>::quiet_NaN(), true, 512, 2 },
    BadInputCase { "scattered +inf", std::numeric_limits<float>::infinity(), false, 512, 2 },
    BadInputCase { "all -inf", -std::numeric_limits<float>::infinity(), true, 512, 2 },
    BadInputCase { "denormals", 1.0e-40f, true, 512, 2 },
    BadInputCase { "NaN in a block of 1", std::numeric_limits<float>::quiet_NaN(), true, 1, 2 },
    BadInputCase { "inf in a block of 8192", std::numeric_limits<float>::infinity(), false, 8192, 2 },
    BadInputCase { "NaN on a mono bus", std::numeric_limits<float>::quiet_NaN(), false, 512, 1 },
    BadInputCase { "inf on a mono bus, block of 8192", std::numeric_limits<float>::infinity(), true, 8192, 1 }),
    [] (const auto& row) { return "Case" + std::to_string (row.index); });

// Non-finite samples are left out of the peak search, so one infinity and one NaN must give the
// same readings as a plain block of 0.5 and 0.2.
TEST (ZandrelDSP, PeaksOfABlockWithNonFiniteSamplesStayFinite)
{
    Engine e;
    e.prepare();
    auto buffer = constantBlock (2, 64, { 0.5f, 0.2f });
    buffer.setSample (0, 3, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 9, std::numeric_limits<float>::quiet_NaN());
    e.dsp.process (buffer);
    EXPECT_NEAR (e.dsp.getPrimaryPeakDb(), -9.119f, 0.01f);
    EXPECT_NEAR (e.dsp.getSecondaryPeakDb(), -16.478f, 0.01f);
}

//==============================================================================
TEST (ZandrelDSPStress, ModeSwitchesAndSettingsWhileBlocksRun)
{
    Engine e (48000.0, 256);
    e.prepare();
    std::atomic<bool> done { false };
    // Counts finished blocks, which lets the main thread wait for processing to advance without
    // relying on time.
    std::atomic<int> blocks { 0 };

    // This thread alone calls process() until it is joined; the main thread uses setters and
    // getters meanwhile.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        while (! done.load())
        {
            Signals::fillConstant (buffer, 0, 0.5f);
            Signals::fillConstant (buffer, 1, 0.2f);
            e.dsp.process (buffer);
            blocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        // Runs through 0 to 7, so values beyond the four modes are switched in under load too.
        e.dsp.setChannelMode (i % 8);
        e.dsp.setPrimaryOutputEnabled (i % 3 != 0);
        e.dsp.setGainDb (static_cast<float> (-(i % 40)));
        e.dsp.setMix (static_cast<float> (i % 11) / 10.0f);
        e.dsp.setFilterStageB (i % 5 == 0, 200.0f + static_cast<float> (i), 1.0f, i % 2 == 0);
        e.dsp.setBypass (i % 17 == 0);
        (void) e.dsp.getPrimaryPeakDb();
        (void) e.dsp.getDcLevelDb();
        // Giving up the processor now and then lets blocks run between the changes, even on a
        // machine with few cores.
        if (i % 32 == 0)
            std::this_thread::yield();
    }

    // Settle on left/right with the left muted and wait until a block has used it.
    e.dsp.setBypass (false);
    e.dsp.setFilterStageB (false, 1000.0f, 1.0f, false);
    e.dsp.setMix (1.0f);
    e.dsp.setGainDb (0.0f);
    e.dsp.setChannelMode (1);
    e.dsp.setPrimaryOutputEnabled (false);
    // The number of spins is bounded, so a switch that is not picked up ends in the failed
    // expectation below instead of a hang here.
    for (int spins = 0; e.dsp.isStrategySwitchPending() && spins < 1000000; ++spins)
        std::this_thread::yield();
    // Twenty more blocks are 5120 samples, over twice the 2400 of a gain ramp, so the gain is back
    // at 0 dB before the output is compared.
    const int seen = blocks.load();
    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    // The thread must have ended before the main thread calls process() itself and before the
    // engine and the counters go out of scope.
    done.store (true);
    audio.join();

    EXPECT_FALSE (e.dsp.isStrategySwitchPending());
    auto buffer = constantBlock (2, 256, { 0.5f, 0.2f });
    e.dsp.process (buffer);
    // The muted left must be exactly zero; the right gets a small tolerance because it has passed
    // through gain and mix.
    EXPECT_EQ (buffer.getSample (0, 255), 0.0f);
    EXPECT_NEAR (buffer.getSample (1, 255), 0.2f, 1.0e-5f);
}
