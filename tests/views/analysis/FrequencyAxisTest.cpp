/*
 * Checks the mapping between frequency and plot position in both directions, on a logarithmic and
 * a linear scale. makeAxis builds the axis, two parameter tables test each direction against known
 * values, and a round trip ties the two together. The directions differ at the edges: a frequency
 * above the range maps past the end of the plot, while a position outside the plot comes back as
 * the nearest limit.
 */
#include "views/analysis/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    FrequencyAxis makeAxis (float lo, float hi, int scale)
    {
        FrequencyAxis axis;
        axis.minFrequency = lo;
        axis.maxFrequency = hi;
        // Derived from both limits: 20 Hz to 20 kHz gives log2 (1000), about 9.97 octaves.
        axis.octaves = std::log2 (hi / lo);
        axis.frequencyScale = static_cast<FrequencyAxis::Scale> (scale);
        return axis;
    }
}

struct PositionCase
{
    int scale;
    float hz;
    float expected;
};

class AxisPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P (AxisPosition, MapsFrequencyToPosition)
{
    const auto c = GetParam();
    const auto axis = makeAxis (20.0f, 20000.0f, c.scale);
    EXPECT_NEAR (axis.frequencyToPosition (c.hz, 1000.0f), c.expected, 1.0e-2f);
}

// On the logarithmic scale the middle of the plot is the geometric mean, sqrt (20 * 20000) =
// 632.46 Hz; on the linear one it is the arithmetic mean, 10010 Hz. 40 kHz lies one octave past
// the end: 1000 * log2 (2000) / log2 (1000) = 1100.34. Zero and negative frequencies give 0, also
// on the linear scale, where -1 Hz would otherwise land at about -1.05.
INSTANTIATE_TEST_SUITE_P (FrequencyAxis, AxisPosition,
                          ::testing::Values (PositionCase { FrequencyAxis::logarithmic, 20.0f, 0.0f },
                                             PositionCase { FrequencyAxis::logarithmic, 20000.0f, 1000.0f },
                                             PositionCase { FrequencyAxis::logarithmic, 632.45553f, 500.0f },
                                             PositionCase { FrequencyAxis::logarithmic, 0.0f, 0.0f },
                                             PositionCase { FrequencyAxis::logarithmic, -5.0f, 0.0f },
                                             PositionCase { FrequencyAxis::logarithmic, 40000.0f, 1100.34f }, // not clamped
                                             PositionCase { FrequencyAxis::linear, 20.0f, 0.0f },
                                             PositionCase { FrequencyAxis::linear, 10010.0f, 500.0f },
                                             PositionCase { FrequencyAxis::linear, -1.0f, 0.0f }));

TEST (FrequencyAxis, DegenerateRangesGiveZero)
{
    // Equal limits make both the octave count and the linear span zero, so either scale would
    // divide by zero.
    auto axis = makeAxis (100.0f, 100.0f, FrequencyAxis::logarithmic);
    EXPECT_EQ (axis.frequencyToPosition (1000.0f, 500.0f), 0.0f);
    axis.frequencyScale = FrequencyAxis::linear;
    EXPECT_EQ (axis.frequencyToPosition (1000.0f, 500.0f), 0.0f);
}

struct InverseCase
{
    int scale;
    float position;
    float length;
    float expected;
};

class AxisInverse : public ::testing::TestWithParam<InverseCase> {};

TEST_P (AxisInverse, MapsPositionToClampedFrequency)
{
    const auto c = GetParam();
    const auto axis = makeAxis (20.0f, 20000.0f, c.scale);
    // The tolerance is relative: 0.002 Hz at 20 Hz, 2 Hz at 20 kHz.
    EXPECT_NEAR (axis.positionToFrequency (c.position, c.length), c.expected, c.expected * 1.0e-4f);
}

// A length of 0 gives the lower limit instead of a division by zero.
INSTANTIATE_TEST_SUITE_P (FrequencyAxis, AxisInverse,
                          ::testing::Values (InverseCase { FrequencyAxis::logarithmic, 500.0f, 1000.0f, 632.45553f },
                                             InverseCase { FrequencyAxis::logarithmic, -50.0f, 1000.0f, 20.0f },
                                             InverseCase { FrequencyAxis::logarithmic, 5000.0f, 1000.0f, 20000.0f },
                                             InverseCase { FrequencyAxis::logarithmic, 10.0f, 0.0f, 20.0f },
                                             InverseCase { FrequencyAxis::linear, 500.0f, 1000.0f, 10010.0f },
                                             InverseCase { FrequencyAxis::linear, 2000.0f, 1000.0f, 20000.0f },
                                             InverseCase { FrequencyAxis::linear, -1.0f, 1000.0f, 20.0f }));

TEST (FrequencyAxis, RoundTripsOnBothScales)
{
    for (int scale : { (int) FrequencyAxis::logarithmic, (int) FrequencyAxis::linear })
    {
        const auto axis = makeAxis (30.0f, 18000.0f, scale);
        // The frequencies stay within the limits, ends included, because the way back clamps and
        // could not return one from outside.
        for (float hz : { 30.0f, 97.0f, 1000.0f, 12345.0f, 18000.0f })
            EXPECT_NEAR (axis.positionToFrequency (axis.frequencyToPosition (hz, 800.0f), 800.0f), hz, hz * 1.0e-4f);
    }
}
