#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The loudness panel's pure rules: value texts, value colours, scale mapping, tick step, target
    label and drag steps. No component state; message thread only because of the palette. */
namespace LufsMeterRules
{
    /** A reading at or below this (or not finite) is absent. */
    inline constexpr float absentAtOrBelow = -99.5f;

    bool isPresent (float reading) noexcept;

    /** Float equality within float precision on magnitudes (JUCE 7's helper fails for negatives). */
    bool nearlyEqual (float a, float b) noexcept;

    /** "--" when absent, else one decimal. */
    juce::String formatReading (float reading);
    /** "--" when not finite; rounded to a tenth, "+" for zero and above, never "-0.0". */
    juce::String formatSignedLu (float difference);
    /** formatReading in absolute mode; LU against the target in relative mode. */
    juce::String formatLoudness (float lufs, bool relative, float targetLufs);

    juce::Colour loudnessColour (float lufs);
    juce::Colour peakColour (float db);
    juce::Colour dynamicsColour (float lu);
    juce::Colour dcOffsetColour (float db);

    /** Non-finite gives the default; clamped to [-40, 0]. */
    float sanitiseTarget (float target) noexcept;
    /** Minimum in [-60, 6] (non-finite -15); maximum non-finite 2, at least minimum + 6, at most 12. */
    juce::Range<float> sanitiseScaleRange (float minLufs, float maxLufs) noexcept;

    /** The meter bar inside the 48-px meter column. */
    juce::Rectangle<float> barBounds (juce::Rectangle<int> meterBounds) noexcept;
    /** y of a loudness on the bar, the value clamped to the scale; never NaN. */
    float valueToY (float lufs, float scaleMin, float scaleMax, juce::Rectangle<float> bar) noexcept;
    /** First of 1, 2, 3, 5, 10, 20 LU whose spacing is at least 14 px; 20 when none; 1 for no span. */
    int chooseTickStep (float span, float barHeight) noexcept;

    /** The longest candidate of the target label whose width fits, or empty. */
    juce::String makeTargetLabel (float targetLufs, float width,
                                  const std::function<float (const juce::String&)>& textWidth);

    /** Half-LU steps of a target drag: 4 px upwards is one step, halves away from zero. */
    int targetDragSteps (float dragDistanceY) noexcept;
    /** The target a drag leads to from its start. */
    float draggedTarget (float startTarget, float dragDistanceY) noexcept;

    /** The three fixed value colours, the same in every theme. */
    inline const juce::Colour red { 0xffcc4444 };
    inline const juce::Colour orange { 0xffd9881f };
    inline const juce::Colour green { 0xff2ea862 };
}
