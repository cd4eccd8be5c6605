/*
 * Converts between frequency and plot position, linearly or by octaves above minFrequency. Only
 * the way back clamps, so frequencies outside the range give positions outside the plot. octaves
 * must match the two limits, or maxFrequency misses the plot's end.
 */
#include "views/analysis/FrequencyAxis.h"

#include <cmath>

float FrequencyAxis::frequencyToPosition (float hz, float length) const noexcept
{
    if (! (hz > 0.0f))
        return 0.0f;

    if (frequencyScale == linear)
    {
        const auto span = maxFrequency - minFrequency;
        return span > 0.0f ? (hz - minFrequency) / span * length : 0.0f;
    }

    if (octaves == 0.0f)
        return 0.0f;

    // With the default range, 200 Hz on a length of 300 gives 3.32 / 9.97 * 300, about 100.
    return std::log2 (hz / minFrequency) / octaves * length;
}

float FrequencyAxis::positionToFrequency (float position, float length) const noexcept
{
    if (length <= 0.0f)
        return minFrequency;

    const auto f = frequencyScale == linear
                       ? minFrequency + position / length * (maxFrequency - minFrequency)
                       : minFrequency * std::exp2 (position / length * octaves);

    // Negated so that a NaN also ends at minFrequency.
    if (! (f >= minFrequency))
        return minFrequency;

    return f > maxFrequency ? maxFrequency : f;
}
