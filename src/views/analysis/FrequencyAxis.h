#pragma once

/** Displayed frequency and level range of a frequency plot, with the position mappings. */
struct FrequencyAxis
{
    /** The numbers are the stored ones ("frequencyScale"). */
    enum Scale : int
    {
        logarithmic = 0,
        linear = 1
    };

    float minFrequency = 20.0f;  // Hz, lowest displayed
    float maxFrequency = 20000.0f; // Hz, highest displayed
    float octaves = 9.965784f;   // log2 (maxFrequency / minFrequency), kept up to date by the owner
    float minDb = -100.0f;
    float maxDb = 0.0f;
    Scale frequencyScale = logarithmic; // any other number draws as logarithmic

    /** Position along a plot of the given length; 0 for frequencies at or below 0 Hz; not clamped. */
    float frequencyToPosition (float hz, float length) const noexcept;

    /** Frequency at a position, clamped to [minFrequency, maxFrequency]. */
    float positionToFrequency (float position, float length) const noexcept;
};
