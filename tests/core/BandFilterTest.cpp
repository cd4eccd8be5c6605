/*
 * Checks the design and the audio path of BandFilter: clamping, the recompute threshold, the
 * switch to notch, the measured response, bypass, surplus channels and recovery from non-finite
 * input. Most tests go through Prepared: they prepare the filter, store settings with set, let a
 * block run so that they take effect, then read back the coefficients or the designed values. A
 * block must run between set and such a read. The response test skips the design and compares the
 * level of a sine before and after filtering.
 */
#include "core/BandFilter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // The AudioBlock refers to the buffer's own memory, so the filtered samples replace the input.
    // Callers that need the input afterwards copy or measure it first.
    void run (BandFilter& filter, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    struct Prepared
    {
        explicit Prepared (double rate, juce::uint32 channels = 2, juce::uint32 block = 512)
        {
            // ProcessSpec lists rate, maximum block size, channel count, so block and channels
            // change places relative to the constructor's parameters.
            filter.prepare ({ rate, block, channels });
        }

        // Stores the settings without processing audio. Follow it with tick or run before reading
        // the design back.
        void set (bool enabled, float frequency, float q, bool notch)
        {
            filter.setFrequency (frequency);
            filter.setQ (q);
            filter.setNotch (notch);
            filter.setEnabled (enabled);
        }

        /** Runs one short block so that the audio side takes the settings up. */
        void tick()
        {
            juce::AudioBuffer<float> buffer (2, 16);
            buffer.clear();
            run (filter, buffer);
        }

        // Returns a copy, so a result taken before a redesign can be compared with one taken after
        // it. The checks below show the order: three numerator terms at 0 to 2, then the
        // denominator terms from 3.
        std::array<float, 5> coefficients() const
        {
            std::array<float, 5> c {};
            std::memcpy (c.data(), filter.getCoefficients(), sizeof (float) * c.size());
            return c;
        }

        BandFilter filter;
    };

    /** Steady-state gain in dB of a sine at frequency through the prepared filter. */
    float measuredGainDb (BandFilter& filter, double frequency, double rate)
    {
        // Half a second, 24000 samples at 48 kHz. Both levels are taken over the second half,
        // which leaves the first 12000 samples for the filter to settle.
        const int n = static_cast<int> (rate / 2);
        juce::AudioBuffer<float> buffer (2, n);
        Signals::fillSine (buffer, frequency, rate, 0.5f);
        // Has to be measured before run, which overwrites the buffer.
        const float inputRms = buffer.getRMSLevel (0, n / 2, n / 2);
        run (filter, buffer);
        // The floor of 1e-10 keeps log10 finite when the output is silent; the lowest result is
        // then about -200 dB.
        return 20.0f * std::log10 (juce::jmax (1.0e-10f, buffer.getRMSLevel (0, n / 2, n / 2) / inputRms));
    }
}

//==============================================================================
namespace
{
    struct ClampCase
    {
        float frequency;
        float q;
        double rate;
        float designedFrequency;
        float designedQ;
    };

    class BandFilterClamp : public ::testing::TestWithParam<ClampCase> {};
}

TEST_P (BandFilterClamp, DesignsWithinTheUsableRange)
{
    const auto& c = GetParam();
    Prepared p (c.rate);
    p.set (true, c.frequency, c.q, false);
    p.tick();

    EXPECT_FLOAT_EQ (p.filter.getDesignedFrequency(), c.designedFrequency);
    EXPECT_FLOAT_EQ (p.filter.getDesignedQ(), c.designedQ);
    for (float v : p.coefficients())
        EXPECT_TRUE (std::isfinite (v));
}

// The upper frequency limit follows the rate at 0.49 times its value: 48000 gives 23520 and 44100
// gives 21609. The lower limit is 10 Hz, and Q is held within 0.1 to 30. The last row lies inside
// both ranges and passes unchanged.
INSTANTIATE_TEST_SUITE_P (Clamps, BandFilterClamp, ::testing::Values (
    ClampCase { 5.0f, 1.0f, 48000.0, 10.0f, 1.0f },
    ClampCase { 30000.0f, 1.0f, 48000.0, 23520.0f, 1.0f },
    ClampCase { 30000.0f, 1.0f, 44100.0, 21609.0f, 1.0f },
    ClampCase { 1000.0f, 0.05f, 48000.0, 1000.0f, 0.1f },
    ClampCase { 1000.0f, 50.0f, 48000.0, 1000.0f, 30.0f },
    ClampCase { 1000.0f, 2.0f, 48000.0, 1000.0f, 2.0f }));

// A rate of 0 must not reach the design as a divisor. The expected 21609 is 0.49 times 44100,
// which shows the rate used instead.
TEST (BandFilter, NonPositiveRateDesignsAt44100)
{
    Prepared p (0.0);
    p.set (true, 30000.0f, 1.0f, false);
    p.tick();
    EXPECT_FLOAT_EQ (p.filter.getDesignedFrequency(), 21609.0f);
}

//==============================================================================
namespace
{
    struct ThresholdCase
    {
        // Goes into failure messages. The suite names its cases by index because these strings
        // hold spaces and signs that GoogleTest does not accept in test names.
        const char* name;
        float frequencyStep;
        float qStep;
        bool recomputes;
    };

    class BandFilterThreshold : public ::testing::TestWithParam<ThresholdCase> {};
}

TEST_P (BandFilterThreshold, RecomputesOnlyForMovesAboveOneHundredth)
{
    const auto& c = GetParam();
    Prepared p (48000.0);
    p.set (true, 1000.0f, 2.0f, false);
    p.tick();
    const auto before = p.coefficients();

    p.set (true, 1000.0f + c.frequencyStep, 2.0f + c.qStep, false);
    p.tick();

    EXPECT_EQ (p.coefficients() != before, c.recomputes) << c.name;
    // The comparison allows 4 units in the last place, about 0.00024 at 1000, so a design that
    // wrongly followed the 0.005 Hz step would still fail.
    EXPECT_FLOAT_EQ (p.filter.getDesignedFrequency(), c.recomputes ? 1000.0f + c.frequencyStep : 1000.0f) << c.name;
    EXPECT_FLOAT_EQ (p.filter.getDesignedQ(), c.recomputes ? 2.0f + c.qStep : 2.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Threshold, BandFilterThreshold, ::testing::Values (
    ThresholdCase { "frequency +0.005 Hz", 0.005f, 0.0f, false },
    ThresholdCase { "frequency +0.05 Hz", 0.05f, 0.0f, true },
    ThresholdCase { "q +0.005", 0.0f, 0.005f, false },
    ThresholdCase { "q -0.05", 0.0f, -0.05f, true }),
    [] (const auto& row) { return "Case" + std::to_string (row.index); });

TEST (BandFilter, SwitchingBetweenBandPassAndNotchRecomputes)
{
    Prepared p (48000.0);
    p.set (true, 1000.0f, 2.0f, false);
    p.tick();
    const auto bandPass = p.coefficients();
    // A band-pass numerator has the form b, 0, -b, which puts its zeros at 0 Hz and at Nyquist.
    EXPECT_FLOAT_EQ (bandPass[1], 0.0f);
    EXPECT_FLOAT_EQ (bandPass[2], -bandPass[0]);

    p.set (true, 1000.0f, 2.0f, true);
    p.tick();
    const auto notch = p.coefficients();
    EXPECT_TRUE (p.filter.isDesignedNotch());
    EXPECT_NE (notch, bandPass);
    // The notch numerator is symmetric and its middle term equals the first denominator term, so
    // the zeros share the poles' angle.
    EXPECT_FLOAT_EQ (notch[0], notch[2]);
    EXPECT_FLOAT_EQ (notch[1], notch[3]);
    EXPECT_FLOAT_EQ (notch[3], bandPass[3]) << "the poles stay";

    p.set (true, 1000.0f, 2.0f, false);
    p.tick();
    // Exact equality: the design depends on the current settings and keeps no trace of the notch
    // in between.
    EXPECT_EQ (p.coefficients(), bandPass);
}

//==============================================================================
namespace
{
    struct ResponseCase
    {
        bool notch;
        double frequency;
        float expectedDb;
        float toleranceDb;
    };

    class BandFilterResponse : public ::testing::TestWithParam<ResponseCase> {};
}

TEST_P (BandFilterResponse, MeasuredGainAtCentreAndOneOctaveOff)
{
    // Q 1 at 1 kHz; the biquad runs twice, so every figure is twice the biquad's.
    const auto& c = GetParam();
    // The prepared block size is 24000 because measuredGainDb sends its half second through in one
    // call.
    Prepared p (48000.0, 2, 24000);
    p.set (true, 1000.0f, 1.0f, c.notch);

    EXPECT_NEAR (measuredGainDb (p.filter, c.frequency, 48000.0), c.expectedDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (Response, BandFilterResponse, ::testing::Values (
    ResponseCase { false, 1000.0, 0.0f, 0.05f },
    ResponseCase { false, 2000.0, -10.32f, 0.15f },
    ResponseCase { false, 500.0, -10.28f, 0.15f },
    ResponseCase { true, 2000.0, -3.16f, 0.1f },
    ResponseCase { true, 500.0, -3.17f, 0.1f },
    ResponseCase { true, 1000.0, -120.0f, 80.0f }));

//==============================================================================
TEST (BandFilter, DisabledPassesBitExactAndReenablingRedesigns)
{
    Prepared p (48000.0);
    p.set (true, 1000.0f, 1.0f, false);
    p.tick();

    p.set (false, 1000.0f, 1.0f, false);
    juce::AudioBuffer<float> buffer (2, 256);
    Signals::fillNoise (buffer, 0.5f);
    const auto before = buffer;
    run (p.filter, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < 256; ++s)
            ASSERT_EQ (buffer.getSample (ch, s), before.getSample (ch, s));
    // -1 marks that no design is in force once a disabled block has run.
    EXPECT_FLOAT_EQ (p.filter.getDesignedFrequency(), -1.0f);

    // Frequency and Q are the same as before the bypass, so the movement threshold alone would not
    // cause this redesign.
    p.set (true, 1000.0f, 1.0f, false);
    p.tick();
    EXPECT_FLOAT_EQ (p.filter.getDesignedFrequency(), 1000.0f);
}

TEST (BandFilter, ChannelsBeyondThePreparedCountPassUnchanged)
{
    Prepared p (48000.0, 2);
    p.set (true, 1000.0f, 1.0f, false);

    juce::AudioBuffer<float> buffer (4, 128);
    Signals::fillNoise (buffer, 0.5f);
    const auto before = buffer;
    run (p.filter, buffer);

    // Shows that the filter really ran; otherwise the untouched channels below would prove
    // nothing.
    EXPECT_NE (buffer.getSample (0, 100), before.getSample (0, 100));
    for (int ch = 2; ch < 4; ++ch)
        for (int s = 0; s < 128; ++s)
            ASSERT_EQ (buffer.getSample (ch, s), before.getSample (ch, s));
}

TEST (BandFilter, RecoversFromNonFiniteInputInTheNextBlock)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (bool notch : { false, true })
        {
            Prepared p (48000.0);
            p.set (true, 1000.0f, 1.0f, notch);

            juce::AudioBuffer<float> buffer (2, 512);
            Signals::fillSine (buffer, 1000.0, 48000.0, 0.5f);
            buffer.setSample (0, 300, bad);
            // The last sample of the block, so the filter state is hit with no clean sample after
            // it. Channel 0 takes the bad value mid-block instead.
            buffer.setSample (1, 511, bad);
            run (p.filter, buffer);

            // Refilled because run left the first block's non-finite output in the buffer.
            Signals::fillSine (buffer, 1000.0, 48000.0, 0.5f);
            run (p.filter, buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 512; ++s)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s))) << bad << " notch " << notch;
        }
    }
}
