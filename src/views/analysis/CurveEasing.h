#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** Moves two displayed curves towards their spectra by the fraction e of the remaining distance,
    over the entries all four hold; returns the largest step in dB. Allocates nothing. */
inline float easeCurvePair (const std::vector<float>& targetA, std::vector<float>& displayA,
                            const std::vector<float>& targetB, std::vector<float>& displayB, float e) noexcept
{
    const auto n = std::min ({ targetA.size(), displayA.size(), targetB.size(), displayB.size() });
    float largest = 0.0f;

    for (size_t i = 0; i < n; ++i)
    {
        const auto d1 = (targetA[i] - displayA[i]) * e;
        displayA[i] += d1;
        const auto d2 = (targetB[i] - displayB[i]) * e;
        displayB[i] += d2;
        largest = std::max ({ largest, std::abs (d1), std::abs (d2) });
    }

    return largest;
}
