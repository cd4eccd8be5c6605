/*
 * Checks an engine that moves spectral energy from bin centres to the frequency a tone really has,
 * and then draws it into plot columns. prepare sets the size, rate and floor and has to come
 * first. analyseFrame exposes the reassigned frequency per bin, while process goes on to fill a
 * vector with one level per column. The tests feed sines that fall between bins, where a plain
 * transform would misplace them, and look for the loudest column.
 */
#include "views/analysis/ReassignmentEngine.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int order = 12;
    constexpr int size = 1 << order;
    constexpr double rate = 48000.0;
    // 48000 / 4096 = 11.71875 Hz.
    constexpr double binHz = rate / size;

    // One frame, started off a zero crossing.
    std::vector<float> sine (double hz, double amplitude = 1.0) { return Signals::sine (rate, hz, amplitude, size, 0, 1.1); }

    FrequencyAxis logAxis (float lo = 20.0f, float hi = 20000.0f)
    {
        FrequencyAxis axis;
        axis.minFrequency = lo;
        axis.maxFrequency = hi;
        axis.octaves = std::log2 (hi / lo);
        return axis;
    }

    // On a tie the first column wins, so a plot that is all floor gives 0. The result is no valid
    // index if columns is empty.
    int loudestColumn (const std::vector<float>& columns)
    {
        return (int) (std::max_element (columns.begin(), columns.end()) - columns.begin());
    }
}

class ReassignedFrequency : public ::testing::TestWithParam<double> {};

TEST_P (ReassignedFrequency, OffBinToneIsPlacedAtItsTrueFrequency)
{
    const auto hz = (200.0 + GetParam()) * binHz;
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);

    std::vector<float> reassigned, magnitude;
    const auto frame = sine (hz);
    engine.analyseFrame (frame.data(), reassigned, magnitude);

    // The bin nearest to the tone: offsets 0.37 and -0.41 both give 200, while 0.5 rounds up to
    // 201. The neighbours on either side therefore lie within the main lobe in each case.
    const auto k = (size_t) std::lround (hz / binHz);
    EXPECT_NEAR (reassigned[k], hz, 0.02 * binHz);
    // Every bin of the main lobe points at the tone.
    EXPECT_NEAR (reassigned[k + 1], hz, 0.05 * binHz);
    EXPECT_NEAR (reassigned[k - 1], hz, 0.05 * binHz);
}

INSTANTIATE_TEST_SUITE_P (ReassignmentEngine, ReassignedFrequency, ::testing::Values (0.0, 0.25, 0.37, 0.5, -0.41));

TEST (ReassignmentEngine, PeakLandsInTheColumnOfTheTrueFrequency)
{
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);
    const auto axis = logAxis();
    constexpr int columns = 4000;

    // Half a bin off 20 bins: on this wide plot the bin centre and the tone are columns apart.
    const auto hz = 20.5 * binHz;
    std::vector<float> columnsDb;
    const auto frame = sine (hz, 0.5);
    engine.process (frame, frame, 0, 0, columns, axis, columnsDb);

    ASSERT_EQ ((int) columnsDb.size(), columns);
    const auto expected = (int) std::lround (axis.frequencyToPosition ((float) hz, (float) columns));
    const auto nearestBin = (int) std::lround (axis.frequencyToPosition ((float) (20.0 * binHz), (float) columns));
    // Makes sure that the test can tell the two apart: 20.5 against 20 bins is 0.0356 octaves,
    // about 14 of the 4000 columns.
    ASSERT_GT (std::abs (expected - nearestBin), 3);
    EXPECT_NEAR (loudestColumn (columnsDb), expected, 1);
    // Amplitude 0.5 is -6.02 dB, and a tone halfway between two bins loses another 0.83 dB to the
    // window.
    EXPECT_NEAR (columnsDb[(size_t) loudestColumn (columnsDb)], -6.0f - 0.83f, 0.3f);
}

TEST (ReassignmentEngine, ChannelModeOneShowsTheLeftChannel)
{
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);
    const auto tone = sine (3000.0);
    const std::vector<float> silence ((size_t) size, 0.0f);

    std::vector<float> leftOnly, mixed;
    engine.process (tone, silence, 0, 1, 800, logAxis(), leftOnly);
    engine.process (tone, silence, 0, 0, 800, logAxis(), mixed);

    const auto c = loudestColumn (leftOnly);
    // Mode 0 halves the sum of the channels, so with a silent right channel it reads 20 * log10
    // (2) = 6.02 dB less than the left alone.
    EXPECT_NEAR (leftOnly[(size_t) c] - mixed[(size_t) c], 6.02f, 0.1f);
}

TEST (ReassignmentEngine, ToneOutsideTheAxisOrSilenceLightsNoColumn)
{
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);
    std::vector<float> columnsDb;

    const auto high = sine (15000.0);
    // The tone lies above the 10 kHz end of the axis. It must not pile up in the last column, so
    // the whole plot stays at the floor given to prepare.
    engine.process (high, high, 0, 0, 500, logAxis (20.0f, 10000.0f), columnsDb);
    EXPECT_EQ (columnsDb, std::vector<float> (500, -100.0f));

    const std::vector<float> silence ((size_t) size, 0.0f);
    engine.process (silence, silence, 0, 0, 500, logAxis(), columnsDb);
    EXPECT_EQ (columnsDb, std::vector<float> (500, -100.0f));

    // The vector still has 500 entries from the call before, so this also shows that it is
    // emptied.
    engine.process (silence, silence, 0, 0, 0, logAxis(), columnsDb);
    EXPECT_TRUE (columnsDb.empty());
}

TEST (ReassignmentEngine, NonFiniteFramesLightNothingAndRecover)
{
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);
    std::vector<float> columnsDb;

    // One engine serves both bad values, so anything left over from the first would spoil the
    // second.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto frame = sine (1000.0);
        frame[50] = bad;
        engine.process (frame, frame, 0, 0, 600, logAxis(), columnsDb);
        for (auto v : columnsDb)
            ASSERT_TRUE (std::isfinite (v));

        const auto clean = sine (1000.0);
        engine.process (clean, clean, 0, 0, 600, logAxis(), columnsDb);
        // A clean full-scale tone loses at most 0.83 dB between bins, so -3 dB leaves room and
        // still proves that the level came back.
        EXPECT_GT (*std::max_element (columnsDb.begin(), columnsDb.end()), -3.0f);
    }
}

TEST (ReassignmentEngine, ProcessAllocatesNothingOnceTheColumnsAreSized)
{
    ReassignmentEngine engine;
    engine.prepare (order, rate, -100.0f);
    const auto frame = sine (1000.0);
    std::vector<float> columnsDb;
    // Sizes columnsDb before counting starts. The 900 columns further down fit into the storage of
    // these 1000.
    engine.process (frame, frame, 0, 0, 1000, logAxis(), columnsDb);

    AllocationCounter::Scope scope;
    engine.process (frame, frame, 5, 0, 1000, logAxis(), columnsDb);
    engine.process (frame, frame, 9, 1, 900, logAxis(), columnsDb);
    EXPECT_EQ (scope.allocations(), 0u);
}
