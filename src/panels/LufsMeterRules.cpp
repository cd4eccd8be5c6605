/*
 * Turns loudness readings and bar geometry into the texts, colours, positions and steps that a
 * meter shows. The functions keep no state between calls. The colour functions rule out absent
 * readings first, then test their thresholds from the highest down, so the order of those tests
 * matters. A drag goes through targetDragSteps and draggedTarget into sanitiseTarget, which keeps
 * it in the allowed range.
 */
#include "panels/LufsMeterRules.h"

#include "services/AppSettings.h"
#include "ui/ThemePalette.h"

#include <cmath>
#include <limits>

namespace LufsMeterRules
{
bool isPresent (float reading) noexcept
{
    // The finite test keeps out plus infinity, which would pass the comparison; -99.5 itself is
    // absent.
    return std::isfinite (reading) && reading > absentAtOrBelow;
}

bool nearlyEqual (float a, float b) noexcept
{
    const auto diff = std::abs (a - b);
    // The tolerance grows with the larger magnitude, about 1.7e-6 at -14; NaN equals nothing.
    return diff <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b))
        || diff < std::numeric_limits<float>::min();
}

juce::String formatReading (float reading)
{
    if (! isPresent (reading))
        return "--";

    // A reading that rounds to zero reads 0.0, not -0.0.
    const auto rounded = std::round (reading * 10.0f) / 10.0f;
    return juce::String (std::abs (rounded) < 0.0001f ? 0.0f : reading, 1);
}

juce::String formatSignedLu (float difference)
{
    if (! std::isfinite (difference))
        return "--";

    auto rounded = std::round (difference * 10.0f) / 10.0f;
    // Minus zero passes the test for the plus sign below, so -0.04 would otherwise get both signs.
    if (std::abs (rounded) < 0.0001f)
        rounded = 0.0f;

    return rounded >= 0.0f ? "+" + juce::String (rounded, 1) : juce::String (rounded, 1);
}

juce::String formatLoudness (float lufs, bool relative, float targetLufs)
{
    // Tested before subtracting: -100 against a target of -14 would otherwise read as a plausible
    // -86.0.
    if (! isPresent (lufs))
        return "--";
    return relative ? formatSignedLu (lufs - targetLufs) : formatReading (lufs);
}

juce::Colour loudnessColour (float lufs)
{
    if (! isPresent (lufs))
        return ThemePalette::textDim;
    if (lufs >= -1.0f)
        return red;
    if (lufs >= -8.0f)
        return orange;
    if (lufs >= -23.0f)
        return green;
    return ThemePalette::textDim;
}

juce::Colour peakColour (float db)
{
    if (! isPresent (db))
        return ThemePalette::textDim;
    if (db >= 0.0f)
        return red;
    if (db >= -1.0f)
        return orange;
    return green;
}

juce::Colour dynamicsColour (float lu)
{
    if (! isPresent (lu))
        return ThemePalette::textDim;
    if (lu >= 8.0f)
        return green;
    if (lu >= 4.0f)
        return orange;
    return red;
}

juce::Colour dcOffsetColour (float db)
{
    if (! isPresent (db))
        return ThemePalette::textDim;
    if (db >= -40.0f)
        return red;
    if (db >= -60.0f)
        return orange;
    return green;
}

float sanitiseTarget (float target) noexcept
{
    if (! std::isfinite (target))
        return AppSettings::defaultLufsTarget;
    return juce::jlimit (-40.0f, 0.0f, target);
}

juce::Range<float> sanitiseScaleRange (float minLufs, float maxLufs) noexcept
{
    const auto lo = std::isfinite (minLufs) ? juce::jlimit (-60.0f, 6.0f, minLufs) : AppSettings::defaultLufsScaleMin;
    auto hi = std::isfinite (maxLufs) ? maxLufs : AppSettings::defaultLufsScaleMax;
    // lo is at most 6, so lo + 6 never passes 12; -20 with -18 gives -20 to -14.
    hi = hi < lo + 6.0f ? lo + 6.0f : juce::jmin (hi, 12.0f);
    return { lo, hi };
}

juce::Rectangle<float> barBounds (juce::Rectangle<int> meterBounds) noexcept
{
    return { (float) (meterBounds.getX() + 32), (float) (meterBounds.getY() + 6),
             (float) juce::jmax (0, meterBounds.getWidth() - 34), (float) juce::jmax (0, meterBounds.getHeight() - 12) };
}

float valueToY (float lufs, float scaleMin, float scaleMax, juce::Rectangle<float> bar) noexcept
{
    const auto span = scaleMax - scaleMin;
    // Written as a negation so that a NaN span also ends here, before the division.
    if (! (span > 0.0f) || ! std::isfinite (span))
        return bar.getBottom();

    const auto v = std::isfinite (lufs) ? juce::jlimit (scaleMin, scaleMax, lufs) : scaleMin;
    // On a scale of -15 to 2, a 170 px bar puts -5 at 100 px above its bottom.
    return bar.getBottom() - (v - scaleMin) / span * bar.getHeight();
}

int chooseTickStep (float span, float barHeight) noexcept
{
    if (! (span > 0.0f))
        return 1;

    // A span of 17 over 170 px gives 10 px per LU, so 1 is too tight and 2 is chosen.
    for (const int step : { 1, 2, 3, 5, 10, 20 })
        if ((float) step * barHeight / span >= 14.0f)
            return step;

    return 20;
}

juce::String makeTargetLabel (float targetLufs, float width,
                              const std::function<float (const juce::String&)>& textWidth)
{
    const auto t = juce::String (targetLufs, 1);
    for (const auto& candidate : { "TARGET " + t + " LUFS", "TARGET " + t, t + " LUFS", t })
        if (textWidth (candidate) <= width)
            return candidate;

    return {};
}

int targetDragSteps (float dragDistanceY) noexcept
{
    if (! std::isfinite (dragDistanceY))
        return 0;
    // The limit keeps the cast to int below in range.
    const auto dy = juce::jlimit (-1.0e6f, 1.0e6f, std::round (dragDistanceY));
    return (int) std::round (-dy / 4.0f);
}

float draggedTarget (float startTarget, float dragDistanceY) noexcept
{
    // Counted from the drag's start, so rounding never adds up: -14 dragged 12 px up is three
    // steps, giving -12.5.
    return sanitiseTarget (startTarget + 0.5f * (float) targetDragSteps (dragDistanceY));
}
}
