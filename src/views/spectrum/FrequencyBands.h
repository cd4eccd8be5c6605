#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct BackgroundStyle;

/** A named frequency band of the band strip; it contains f when lowHz <= f < highHz. */
struct FrequencyBand
{
    const char* name;
    float lowHz;
    float highHz;

    /** Centre and Q of the band filter a click on the band starts. */
    float centreHz() const noexcept { return (lowHz + highHz) * 0.5f; }
    float q() const noexcept { return centreHz() / (highHz - lowHz); }
};

inline constexpr int numFrequencyBands = 7;

/** Sub, Low, Low-Mid, Mid, Hi-Mid, High, Air: 20 Hz to 20 kHz. */
extern const FrequencyBand frequencyBands[numFrequencyBands];

/** Index of the band that contains hz, or -1 (below 20 Hz, from 20 kHz on, NaN). */
int findBandAt (float hz) noexcept;

/** The band strip above the plot (y 3 to 19), in the current font. Message thread. */
void drawBandStrip (juce::Graphics& g, const BackgroundStyle& style);
