/*
 * Keeps cached component images aligned with the physical pixel grid and draws them back. The two
 * update functions measure a value afresh, overwrite the caller's cache only when it moved by more
 * than 0.01, and return true in that case. An image rendered through physicalTransform lands in
 * place when drawCachedImage gets the same scale and offset, because it applies the inverse.
 */
#include "ViewHelpers.h"

#include <cmath>

namespace
{
    // Scale of the display holding the component; 1 when none is known (headless runs).
    float scaleOfContainingDisplay (const juce::Component& component)
    {
        const auto area = component.getScreenBounds();
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area))
            if (display->scale > 0.0 && std::isfinite (display->scale))
                return (float) display->scale;

        return 1.0f;
    }

    // Floor instead of truncation keeps negative screen coordinates consistent: -0.25 gives 0.75.
    float fractionalPart (float v) noexcept { return v - std::floor (v); }
}

bool updatePhysicalScale (const juce::Component& component, float& cachedScale)
{
    auto scale = juce::Component::getApproximateScaleFactorForComponent (&component)
                 * scaleOfContainingDisplay (component);

    // A zero, negative or non-finite factor would size images at nothing or at infinity.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        scale = 1.0f;

    // A NaN cache makes the difference test false, so it needs its own check to get replaced.
    if (std::abs (cachedScale - scale) > 0.01f || ! std::isfinite (cachedScale))
    {
        cachedScale = scale;
        return true;
    }

    return false;
}

bool updateSubPixelOffset (const juce::Component& component, juce::Point<float>& cachedOffset)
{
    const auto origin = component.localPointToGlobal (juce::Point<float>());
    const auto scale = scaleOfContainingDisplay (component);
    const juce::Point<float> offset { fractionalPart (origin.x * scale), fractionalPart (origin.y * scale) };

    if (std::hypot (offset.x - cachedOffset.x, offset.y - cachedOffset.y) > 0.01f)
    {
        cachedOffset = offset;
        return true;
    }

    return false;
}

juce::AffineTransform physicalTransform (float scale, juce::Point<float> offset) noexcept
{
    // Scaling comes first, so the offset counts in physical pixels: scale 2 and offset 0.5 take 10
    // to 20.5.
    return juce::AffineTransform::scale (scale).translated (offset.x, offset.y);
}

void drawCachedImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<float> offset)
{
    if (image.isNull() || g.getClipBounds().isEmpty())
        return;

    g.drawImageTransformed (image, physicalTransform (scale, offset).inverted());
}
