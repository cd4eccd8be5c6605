/*
 * Averages each bin over a band that widens in proportion to its frequency. prepare turns the
 * factor into inclusive bin ranges and stores the reciprocal of each width; apply builds running
 * sums once and gets each mean from two of them. The mean is taken over the values as they come,
 * so dB levels are averaged as dB.
 */
#include "views/analysis/OctaveSmoothingStrategy.h"

#include <algorithm>
#include <cmath>

void OctaveSmoothingStrategy::prepare (int numBins, double sampleRate, int fftSize, std::vector<SmoothingRange>& ranges)
{
    if (numBins <= 0 || fftSize <= 0)
        return;

    ranges.resize ((size_t) numBins);
    ranges[0] = { 0, 0 };
    inverseCounts.assign ((size_t) numBins, 1.0f);
    if (numBins < 2)
        return;

    const auto binHz = (float) sampleRate / (float) fftSize;
    for (int i = 1; i < numBins; ++i)
    {
        const auto f = (float) i * binHz;
        // The bin width cancels out, leaving i / factor and i * factor: bin 100 with factor
        // 1.122462 covers 89 to 112, which is 24 bins. The lower limit of 1 keeps bin 0 out of its
        // neighbours' means.
        const auto first = std::max (1, (int) (f / factor / binHz));
        const auto last = std::min (numBins - 1, (int) (factor * f / binHz));
        ranges[(size_t) i] = { std::min (first, last), last };
        inverseCounts[(size_t) i] = 1.0f / (float) (last - std::min (first, last) + 1);
    }
}

void OctaveSmoothingStrategy::apply (std::vector<float>& values, const std::vector<SmoothingRange>& ranges,
                                     std::vector<float>& prefix, std::vector<float>& scratch)
{
    const auto n = values.size();
    if (n == 0 || ranges.size() > n || prefix.size() < n + 1 || scratch.size() < n)
        return;

    // prefix[i] is the sum of the values before i: 1, 2, 3, 4 give 0, 1, 3, 6, 10, and the range 1
    // to 2 has the mean (6 - 1) / 2 = 2.5. A NaN would carry into every later sum, so the input
    // has to be finite.
    prefix[0] = 0.0f;
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + values[i];

    scratch[0] = values[0];
    if (inverseCounts.size() == ranges.size())
    {
        // The ranges this strategy prepared: a multiply by the stored reciprocal, not a division.
        for (size_t i = 1; i < ranges.size(); ++i)
        {
            const auto r = ranges[i];
            scratch[i] = (prefix[(size_t) r.last + 1] - prefix[(size_t) r.first]) * inverseCounts[i];
        }
    }
    else
    {
        for (size_t i = 1; i < ranges.size(); ++i)
        {
            const auto r = ranges[i];
            scratch[i] = (prefix[(size_t) r.last + 1] - prefix[(size_t) r.first]) / (float) (r.last - r.first + 1);
        }
    }

    // Swapping avoids a copy, but values also takes over scratch's size, so both should be equally
    // long.
    if (&values != &scratch)
        values.swap (scratch);
}
