/*
 * Finds the scale and sub-pixel offset that line a cached image up with the device pixels, and
 * draws such an image back in component units. The functions ending in Of read a component and
 * hand plain numbers to those ending in From, which do the arithmetic and replace unusable values.
 * The update functions overwrite the caller's cached value only on a real change, so their result
 * tells when an image is out of date. drawCachedImage inverts physicalTransform, so it needs the
 * same scale and offset the image was rendered with.
 */
#include "views/shared/ViewHelpers.h"

#include "ui/PixelAlignedCachedImage.h"

#include <cmath>

namespace
{
    // A display that reports a zero, negative or non-finite scale is taken as scale 1.
    float sanitisedScale (float scale) noexcept
    {
        return scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
    }
}

float physicalScaleFrom (float componentScale, float displayScale) noexcept
{
    // A zero, negative or non-finite factor would size images at nothing or at infinity.
    return sanitisedScale (componentScale * sanitisedScale (displayScale));
}

juce::Point<float> subPixelOffsetFrom (juce::Point<float> screenPosition, float displayScale) noexcept
{
    // The same display scale as the render scale, so that offset and image size agree.
    const auto offset = PixelAlignedCachedImage::subPixelOffsetFor (screenPosition, sanitisedScale (displayScale));
    return std::isfinite (offset.x) && std::isfinite (offset.y) ? offset : juce::Point<float>();
}

float physicalScaleOf (const juce::Component& component)
{
    return physicalScaleFrom (juce::Component::getApproximateScaleFactorForComponent (&component),
                              getDisplayScale (component));
}

juce::Point<float> subPixelOffsetOf (const juce::Component& component)
{
    return subPixelOffsetFrom (component.localPointToGlobal (juce::Point<float>()), getDisplayScale (component));
}

bool updatePhysicalScale (const juce::Component& component, float& cachedScale)
{
    const auto scale = physicalScaleOf (component);

    // A NaN in cachedScale makes the first comparison false, so without the finite test it would
    // never be replaced.
    if (std::abs (cachedScale - scale) > 0.01f || ! std::isfinite (cachedScale))
    {
        cachedScale = scale;
        return true;
    }

    return false;
}

bool updateSubPixelOffset (const juce::Component& component, juce::Point<float>& cachedOffset)
{
    const auto offset = subPixelOffsetOf (component);

    if (std::hypot (offset.x - cachedOffset.x, offset.y - cachedOffset.y) > 0.01f)
    {
        cachedOffset = offset;
        return true;
    }

    return false;
}

juce::AffineTransform physicalTransform (float scale, juce::Point<float> offset) noexcept
{
    // The offset is in device pixels and therefore comes after the scaling: at scale 1.5 and
    // offset 0.25, x = 10 maps to 15.25.
    return juce::AffineTransform::scale (scale).translated (offset.x, offset.y);
}

void drawCachedImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<float> offset)
{
    if (image.isNull() || g.getClipBounds().isEmpty())
        return;

    g.drawImageTransformed (image, physicalTransform (scale, offset).inverted());
}
