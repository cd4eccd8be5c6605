/*
 * Compares the generator's output with closed-form sines, a computed sweep step, fixed noise
 * values and, for pink noise, a measured spectrum. Each test fills a Settings, gets a prepared and
 * active generator from makeGenerator and pulls audio through render. Phase, sweep frequency and
 * noise state live in the generator and carry over from one render to the next, so the number of
 * samples already rendered is part of each expectation. The phase advances before a sample is
 * computed, which is why the formulas use i + 1.
 */
#include "core/TestSignalGenerator.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // 10^(-18/20), the gain of the default level in Settings.
    const float minus18DbGain = 0.125893f;

    // The defaults describe a 1 kHz sine at -18 dB on both channels, so a test names only what it
    // changes. The DC offset is in percent of full scale: 5 means 0.05.
    struct Settings
    {
        int type = TestSignalGenerator::sine;
        int stereoMode = TestSignalGenerator::mono;
        float frequency = 1000.0f;
        float levelDb = -18.0f;
        float sweepRate = 10.0f;
        float dcOffset = 0.0f;
    };

    TestSignalGenerator makeGenerator (const Settings& s, double sampleRate = rate)
    {
        TestSignalGenerator g;
        // Parameters are set after prepare and take effect at the next render.
        g.prepare (sampleRate);
        g.active = true;
        g.type = s.type;
        g.stereoMode = s.stereoMode;
        g.frequency = s.frequency;
        g.levelDb = s.levelDb;
        g.sweepRate = s.sweepRate;
        g.dcOffset = s.dcOffset;
        // Returned by value, so each test case owns its phase and noise state.
        return g;
    }

    juce::AudioBuffer<float> render (TestSignalGenerator& g, int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (g.render (buffer));
        return buffer;
    }

    // Phase of a sine of known increment, from its samples: y[i] = a sin (phi + (i + 1) inc).
    double estimatePhase (const float* y, int n, double inc)
    {
        // Since sin (phi + x) = sin (phi) cos (x) + cos (phi) sin (x), the sum against the sine is
        // proportional to cos (phi) and the sum against the cosine to sin (phi), both with the
        // same positive factor. The cross terms cancel only over whole cycles, so n has to be a
        // multiple of 48 at 1 kHz and 48 kHz.
        double s = 0.0, c = 0.0;
        for (int i = 0; i < n; ++i)
        {
            s += y[i] * std::sin ((i + 1) * inc);
            c += y[i] * std::cos ((i + 1) * inc);
        }
        return std::atan2 (c, s);
    }

    // The difference of two estimated phases can come close to a full turn although the angles
    // nearly agree. This brings it back between -pi and pi: 1.5 pi becomes -0.5 pi. The input must
    // be finite, or the loops would not end.
    double wrapPhase (double p)
    {
        while (p > juce::MathConstants<double>::pi) p -= twoPi;
        while (p < -juce::MathConstants<double>::pi) p += twoPi;
        return p;
    }
}

TEST (TestSignalGenerator, InactiveLeavesTheBufferAlone)
{
    // Built directly, since makeGenerator would switch it on.
    TestSignalGenerator g;
    g.prepare (rate);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    // A marker that would be lost if render cleared or overwrote the buffer while inactive.
    buffer.setSample (0, 3, 0.7f);
    EXPECT_FALSE (g.render (buffer));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.7f);
}

TEST (TestSignalGenerator, SineLevelAndFirstSample)
{
    auto g = makeGenerator ({});
    const auto out = render (g, 480);
    // 2 pi / 48, so one cycle takes 48 samples.
    const double inc = 1000.0 * twoPi / rate;

    // The first sample is sin (inc) and not 0.
    EXPECT_NEAR (out.getSample (0, 0), minus18DbGain * std::sin (inc), 1.0e-6);
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        ASSERT_NEAR (out.getSample (0, i), minus18DbGain * std::sin ((i + 1) * inc), 2.0e-6) << i;
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
    }
    // Sample 11 lies exactly a quarter cycle in (12 * inc = pi / 2), so the peak falls on a sample
    // and equals the gain.
    EXPECT_NEAR (out.getMagnitude (0, 0, 480), minus18DbGain, 1.0e-5);
}

TEST (TestSignalGenerator, PhaseRunsOnAcrossBlocks)
{
    auto g = makeGenerator ({});
    const auto first = render (g, 100);
    const auto second = render (g, 100);
    const double inc = 1000.0 * twoPi / rate;
    // The second block begins with the 101st sample. 100 samples are not a whole number of
    // 48-sample cycles, so a phase that restarted with the block would give a different value.
    EXPECT_NEAR (second.getSample (0, 0), minus18DbGain * std::sin (101 * inc), 2.0e-6);
    EXPECT_NE (first.getSample (0, 0), second.getSample (0, 0));
}

TEST (TestSignalGenerator, FrequencyIsClamped)
{
    struct Case { float requested; double expected; };
    // Requests are held between 20 Hz and 20 kHz, and NaN ends up at the lower limit.
    for (const auto& c : { Case { 10.0f, 20.0 }, Case { 25000.0f, 20000.0 }, Case { 440.0f, 440.0 },
                           Case { std::nanf (""), 20.0 } })
    {
        Settings s;
        s.frequency = c.requested;
        auto g = makeGenerator (s);
        const auto out = render (g, 64);
        const double inc = c.expected * twoPi / rate;
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (out.getSample (0, i), minus18DbGain * std::sin ((i + 1) * inc), 2.0e-6)
                << "requested " << c.requested << " sample " << i;
    }
}

TEST (TestSignalGenerator, LevelAndDcOffset)
{
    struct Case { float levelDb; float dcPercent; int type; float expectedGain; float expectedDc; };
    // The level scales the signal alone and the offset is added on top, so an offset remains at
    // levels that silence the sine. Percent becomes a fraction before the limit applies: 250 is
    // 2.5 and is held at 1.
    const Case cases[] = {
        { 0.0f, 0.0f, TestSignalGenerator::sine, 1.0f, 0.0f },
        { -6.0f, 0.0f, TestSignalGenerator::sine, 0.501187f, 0.0f },
        { -100.0f, 0.0f, TestSignalGenerator::sine, 0.0f, 0.0f },     // at -100 only the offset remains
        { -120.0f, 5.0f, TestSignalGenerator::sine, 0.0f, 0.05f },
        { -18.0f, 5.0f, TestSignalGenerator::silence, 0.0f, 0.05f },  // silence still carries the offset
        { -18.0f, -5.0f, TestSignalGenerator::silence, 0.0f, -0.05f },
        { -18.0f, 0.00005f, TestSignalGenerator::silence, 0.0f, 0.0f }, // below 1e-6 of full scale
        { -18.0f, 250.0f, TestSignalGenerator::silence, 0.0f, 1.0f },   // held at full scale
        { -18.0f, -250.0f, TestSignalGenerator::silence, 0.0f, -1.0f },
        { -18.0f, 3.0f, 17, 0.0f, 0.03f },                              // unknown type is silence
    };

    for (const auto& c : cases)
    {
        Settings s;
        s.levelDb = c.levelDb;
        s.dcOffset = c.dcPercent;
        s.type = c.type;
        auto g = makeGenerator (s);
        const auto out = render (g, 96);
        const double inc = 1000.0 * twoPi / rate;
        for (int i = 0; i < 96; ++i)
        {
            // For silence and for the unknown type the expected output is the offset by itself.
            const double sineValue = c.type == TestSignalGenerator::sine ? std::sin ((i + 1) * inc) : 0.0;
            ASSERT_NEAR (out.getSample (0, i), c.expectedGain * sineValue + c.expectedDc, 2.0e-6)
                << "level " << c.levelDb << " dc " << c.dcPercent << " sample " << i;
        }
    }
}

TEST (TestSignalGenerator, SweepStepPerSampleAndWrap)
{
    struct Case { float sweepRate; double effectiveRate; };
    // The rate is held between 1 and 60, so 0.5 acts as 1 and 90 as 60.
    for (const auto& c : { Case { 1.0f, 1.0 }, Case { 0.5f, 1.0 }, Case { 90.0f, 60.0 }, Case { 10.0f, 10.0 } })
    {
        Settings s;
        s.type = TestSignalGenerator::sweep;
        s.sweepRate = c.sweepRate;
        auto g = makeGenerator (s);
        // The sweep has not moved before the first render, which gives the step count below a
        // known start.
        ASSERT_DOUBLE_EQ (g.sweepFrequency, 20.0);

        // The 19980 Hz between 20 Hz and 20 kHz are spread over 3 s times the rate, so a larger
        // sweepRate is a slower sweep: 3 s at 1 and 30 s at 10.
        const double step = 19980.0 / (c.effectiveRate * 3.0 * rate);
        const auto out = render (g, 1000);
        // At rate 1 the step is 0.13875 Hz, so 1000 samples lead from 20 to 158.75 Hz.
        EXPECT_NEAR (g.sweepFrequency, 20.0 + 1000 * step, 1.0e-6) << c.sweepRate;
        // The first sample already runs at the first stepped frequency.
        EXPECT_NEAR (out.getSample (0, 0), minus18DbGain * std::sin ((20.0 + step) * twoPi / rate), 1.0e-6);
    }

    Settings s;
    s.type = TestSignalGenerator::sweep;
    s.sweepRate = 1.0f;
    auto g = makeGenerator (s);
    EXPECT_NEAR (19980.0 / (3.0 * rate), 0.13875, 1.0e-12);

    // 20 Hz to 20 kHz takes 3 s at rate 1, then the sweep starts again at 20 Hz.
    render (g, 143990);
    // 143990 steps reach about 19998.6 Hz, ten samples short of the 144000 that a full sweep
    // takes.
    EXPECT_GT (g.sweepFrequency, 19990.0);
    render (g, 20);
    // The next 20 samples cross the end, leaving about ten steps into the new sweep, near 21.4 Hz.
    EXPECT_LT (g.sweepFrequency, 30.0);
    EXPECT_GE (g.sweepFrequency, 20.0);
}

TEST (TestSignalGenerator, StereoModesOnTheOutput)
{
    const double inc = 1000.0 * twoPi / rate;
    using Expect = std::function<void (int i, float left, float right)>;
    // Each mode brings its own check of a left and right pair. Muted, copied and inverted channels
    // are compared exactly, while computed sines get a tolerance. The unknown mode 9 has to
    // silence both channels.
    struct Case { int mode; Expect check; };

    const auto sineAt = [inc] (int i) { return minus18DbGain * std::sin ((i + 1) * inc); };
    const Case cases[] = {
        { TestSignalGenerator::mono, [&] (int i, float l, float r) { EXPECT_NEAR (l, sineAt (i), 2e-6); EXPECT_EQ (l, r); } },
        { TestSignalGenerator::antiPhase, [&] (int i, float l, float r) { EXPECT_NEAR (l, sineAt (i), 2e-6); EXPECT_EQ (r, -l); } },
        { TestSignalGenerator::leftOnly, [&] (int i, float l, float r) { EXPECT_NEAR (l, sineAt (i), 2e-6); EXPECT_EQ (r, 0.0f); } },
        { TestSignalGenerator::rightOnly, [&] (int i, float l, float r) { EXPECT_EQ (l, 0.0f); EXPECT_NEAR (r, sineAt (i), 2e-6); } },
        { TestSignalGenerator::quadrature, [&] (int i, float l, float r)
          {
              EXPECT_NEAR (l, sineAt (i), 2e-6);
              // -cos (x) equals sin (x - pi / 2).
              EXPECT_NEAR (r, -minus18DbGain * std::cos ((i + 1) * inc), 2e-6); // 90 degrees behind
          } },
        { 9, [] (int, float l, float r) { EXPECT_EQ (l, 0.0f); EXPECT_EQ (r, 0.0f); } },
    };

    for (const auto& c : cases)
    {
        Settings s;
        s.stereoMode = c.mode;
        auto g = makeGenerator (s);
        const auto out = render (g, 200);
        for (int i = 0; i < 200; ++i)
        {
            // The checks run inside lambdas that know nothing of the mode, so the trace supplies
            // it when one fails.
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " sample " << i);
            c.check (i, out.getSample (0, i), out.getSample (1, i));
        }
    }
}

TEST (TestSignalGenerator, DecorrelatedSineHasTheSameFrequencyAndAFixedOffset)
{
    Settings s;
    s.stereoMode = TestSignalGenerator::decorrelated;
    auto g = makeGenerator (s);
    const auto out = render (g, 960);
    const double inc = 1000.0 * twoPi / rate;

    const auto* right = out.getReadPointer (1);
    // A sine's RMS is its peak divided by the square root of 2 only over whole cycles, hence the
    // 960 samples.
    EXPECT_NEAR (out.getRMSLevel (1, 0, 960), minus18DbGain / std::sqrt (2.0f), 1.0e-5); // 20 whole cycles
    // sin (x + inc) = 2 cos (inc) sin (x) - sin (x - inc) holds for whatever amplitude and start
    // phase, so the frequency can be checked without knowing where the second oscillator began.
    for (int i = 1; i + 1 < 960; ++i) // same frequency: the sine recurrence holds
        ASSERT_NEAR (right[i + 1], 2.0 * std::cos (inc) * right[i] - right[i - 1], 1.0e-5) << i;

    // Both channels are measured over the same samples, so what is left is the offset between the
    // two oscillators.
    const double offset = wrapPhase (estimatePhase (right, 960, inc) - estimatePhase (out.getReadPointer (0), 960, inc));
    EXPECT_GT (std::abs (offset), 1.0e-3);
}

TEST (TestSignalGenerator, ResetDrawsANewStartPhaseForTheSecondOscillator)
{
    Settings s;
    s.stereoMode = TestSignalGenerator::decorrelated;
    auto g = makeGenerator (s);
    const double inc = 1000.0 * twoPi / rate;

    std::vector<double> offsets;
    for (int round = 0; round < 4; ++round)
    {
        // 480 samples are ten whole cycles, as estimatePhase needs.
        const auto out = render (g, 480);
        offsets.push_back (wrapPhase (estimatePhase (out.getReadPointer (1), 480, inc)
                                      - estimatePhase (out.getReadPointer (0), 480, inc)));
        // Comes after the measurement, so each round hears the start phase drawn by the reset
        // before it. The first oscillator goes back to 0, so a change in the offset comes from the
        // second one.
        g.reset();
        EXPECT_DOUBLE_EQ (g.phase, 0.0);
        EXPECT_GE (g.phase2, 0.0);
        EXPECT_LT (g.phase2, twoPi);
    }

    // The differences are wrapped again, because two offsets near pi and -pi are almost the same
    // angle.
    for (size_t i = 1; i < offsets.size(); ++i)
        EXPECT_GT (std::abs (wrapPhase (offsets[i] - offsets[i - 1])), 1.0e-3) << i;
}

TEST (TestSignalGenerator, WhiteNoiseFollowsItsFixedSeeds)
{
    Settings s;
    s.type = TestSignalGenerator::whiteNoise;
    // Lets the right channel run from its own seed; in mono it would repeat the left.
    s.stereoMode = TestSignalGenerator::decorrelated;
    // 0 dB is a gain of 1, so the raw noise values appear unscaled in the output.
    s.levelDb = 0.0f;
    auto g = makeGenerator (s);
    const auto out = render (g, 3);

    // First values of the 48-bit generator from the two seeds, as single-precision samples.
    const float expectedLeft[] = { 0.843640804f, 0.652697563f, 0.987304091f };
    const float expectedRight[] = { 0.442427516f, 0.51523912f, 0.18775475f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (out.getSample (0, i), expectedLeft[i]) << i;
        EXPECT_FLOAT_EQ (out.getSample (1, i), expectedRight[i]) << i;
    }

    // A reset does not reseed; a second generator starts the same sequence.
    g.reset();
    // The noise carries on where the first three samples left off.
    const auto afterReset = render (g, 1);
    EXPECT_NE (afterReset.getSample (0, 0), expectedLeft[0]);

    auto other = makeGenerator (s);
    EXPECT_FLOAT_EQ (render (other, 1).getSample (0, 0), expectedLeft[0]);
}

TEST (TestSignalGenerator, WhiteNoiseStaysInRangeWithUniformStatistics)
{
    // Passed by reference and advanced by each call, so the run is the same every time and the
    // statistics below do not vary.
    std::uint64_t state = 0x12345679;
    double sum = 0.0, sumSquares = 0.0;
    constexpr int count = 200000;
    for (int i = 0; i < count; ++i)
    {
        const float w = TestSignalGenerator::nextWhiteSample (state);
        ASSERT_GE (w, -1.0f);
        ASSERT_LE (w, 0.99999976f);
        sum += w;
        sumSquares += w * w;
    }
    // Uniform values between -1 and 1 have a mean of 0 and a mean square of 1/3. With 200000
    // samples the mean is expected to stray by about 0.0013, well inside the tolerance.
    EXPECT_NEAR (sum / count, 0.0, 0.01);
    EXPECT_NEAR (sumSquares / count, 1.0 / 3.0, 0.01);

    // A state whose next draw is all ones rounds up to 1 in single precision; the sample stays below 1.
    std::uint64_t largest = 0x4597e77e352dULL;
    EXPECT_FLOAT_EQ (TestSignalGenerator::nextWhiteSample (largest), 0.99999976f);
}

TEST (TestSignalGenerator, MonoNoiseIsIdenticalOnBothChannels)
{
    for (int type : { static_cast<int> (TestSignalGenerator::whiteNoise), static_cast<int> (TestSignalGenerator::pinkNoise) })
    {
        Settings s;
        s.type = type;
        auto g = makeGenerator (s);
        const auto out = render (g, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << type << " " << i;
        // Two silent channels would also be identical, so this makes sure there was noise to
        // compare.
        EXPECT_GT (out.getMagnitude (0, 0, 256), 0.0f);
    }
}

TEST (TestSignalGenerator, PinkNoiseFallsThreeDecibelsPerOctave)
{
    Settings s;
    s.type = TestSignalGenerator::pinkNoise;
    s.levelDb = 0.0f;
    auto g = makeGenerator (s);

    constexpr int order = 12;
    // 4096 points at 48 kHz give bins about 11.7 Hz apart.
    constexpr int size = 1 << order;
    constexpr int frames = 96;
    // About 8.2 s of noise in one run. Averaging 96 frames brings the random scatter of each bin
    // down far enough for the tolerances below.
    const auto out = render (g, size * frames, 1);

    juce::dsp::FFT fft (order);
    // The window is left unnormalised: its scale is the same for each bin and drops out of the
    // differences in decibels.
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> power (size / 2 + 1, 0.0);
    // The transform works in place and needs twice the FFT size.
    std::vector<float> work (2 * size);

    for (int f = 0; f < frames; ++f)
    {
        // The previous transform left its results in the whole array, so it is cleared before the
        // next frame is copied in.
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy_n (out.getReadPointer (0, f * size), size, work.begin());
        window.multiplyWithWindowingTable (work.data(), size);
        fft.performFrequencyOnlyForwardTransform (work.data());
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += static_cast<double> (work[(size_t) k]) * work[(size_t) k];
    }

    // Mean power density per octave band from 100 Hz to 12.8 kHz.
    std::vector<double> bandDb;
    for (double low = 100.0; low < 12800.0; low *= 2.0)
    {
        // The band takes only bins inside its limits: 100 to 200 Hz covers bins 9 to 16.
        const int k0 = (int) std::ceil (low * size / rate);
        const int k1 = (int) std::floor (2.0 * low * size / rate);
        double sum = 0.0;
        for (int k = k0; k < k1; ++k)
            sum += power[(size_t) k];
        // The mean per bin, not the sum. Pink noise has equal total power in each octave, so only
        // its density falls, by half or 3.01 dB when the frequency doubles.
        bandDb.push_back (10.0 * std::log10 (sum / (k1 - k0)));
    }

    ASSERT_EQ (bandDb.size(), 7u);
    // A single step gets a wide tolerance, because the lowest bands average only a few bins.
    for (size_t i = 1; i < bandDb.size(); ++i)
        EXPECT_NEAR (bandDb[i] - bandDb[i - 1], -3.01, 0.6) << "octave " << i;

    // Seven bands make six steps. The mean slope scatters less and is held to a tighter limit.
    const double overall = (bandDb.back() - bandDb.front()) / 6.0;
    EXPECT_NEAR (overall, -3.01, 0.25);
}

TEST (TestSignalGenerator, BusWidths)
{
    // Four channels: the extra two are cleared. One channel: only the left value.
    {
        auto g = makeGenerator ({});
        juce::AudioBuffer<float> buffer (4, 64);
        // Filled beforehand, so that the zeros expected in channels 2 and 3 can only come from
        // render clearing them.
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 64);
        ASSERT_TRUE (g.render (buffer));
        EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.1f);
        EXPECT_GT (buffer.getMagnitude (1, 0, 64), 0.1f);
        EXPECT_EQ (buffer.getMagnitude (2, 0, 64), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, 64), 0.0f);
    }
    {
        Settings s;
        // With one channel the right signal is not moved to the left. The 0.5 in the buffer must
        // become 0, which also shows that render replaces the content and does not add to it.
        s.stereoMode = TestSignalGenerator::rightOnly;
        auto g = makeGenerator (s);
        juce::AudioBuffer<float> buffer (1, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
        ASSERT_TRUE (g.render (buffer));
        EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    }
    {
        auto g = makeGenerator ({});
        juce::AudioBuffer<float> empty;
        // An active generator reports success even with no channels and no samples.
        EXPECT_TRUE (g.render (empty));
    }
}

TEST (TestSignalGenerator, PrepareSubstitutesAPositiveRateAndResets)
{
    for (double requested : { 0.0, -48000.0 })
    {
        auto g = makeGenerator ({}, requested);
        // A rate of zero or below is replaced by 44100 Hz, and the first sample confirms that the
        // oscillator runs at it.
        EXPECT_DOUBLE_EQ (g.sampleRate, 44100.0);
        const auto out = render (g, 1);
        EXPECT_NEAR (out.getSample (0, 0), minus18DbGain * std::sin (1000.0 * twoPi / 44100.0), 1.0e-6);
    }

    Settings s;
    s.type = TestSignalGenerator::sweep;
    auto g = makeGenerator (s);
    render (g, 5000);
    // Without the reset, the sweep would go on from where the 5000 samples had taken it.
    g.prepare (96000.0);
    EXPECT_DOUBLE_EQ (g.sweepFrequency, 20.0);
    EXPECT_DOUBLE_EQ (g.phase, 0.0);
}

TEST (TestSignalGenerator, FrequencyAboveTheSampleRateKeepsThePhaseBounded)
{
    Settings s;
    s.frequency = 20000.0f;
    // At 1000 Hz this is 20 whole turns per sample. Taking off a single turn after each step would
    // let the phase grow without limit, so the wrap has to remove as many as needed.
    auto g = makeGenerator (s, 1000.0);
    render (g, 10000);
    EXPECT_GE (g.phase, 0.0);
    EXPECT_LT (g.phase, twoPi);
}
