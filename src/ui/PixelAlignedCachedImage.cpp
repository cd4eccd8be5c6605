/*
 * Keeps a component's rendering in an image laid out on the screen's physical pixel grid. paint
 * works out scale, sub-pixel offset and image size, replaces the image if they no longer match,
 * renders whatever validArea does not cover, and draws the result back through the inverse
 * transform. The invalidate methods just shrink validArea, so the rendering itself waits for the
 * next paint. The free functions offer the same scale and offset calculations to other code and
 * install or remove the cache.
 */
#include "ui/PixelAlignedCachedImage.h"

#include <cfloat>
#include <cmath>

namespace
{
    // floor rather than truncation keeps the result non-negative left of or above the screen
    // origin: -0.25 gives 0.75.
    float fractionOf (float v) noexcept
    {
        const auto f = v - std::floor (v);
        return f < 1.0f ? f : 0.0f; // a tiny negative v rounds up to exactly 1
    }

    // JUCE 7's approximatelyEqual misbehaves for negatives; compare magnitudes.
    bool nearlyEqual (float a, float b) noexcept
    {
        const auto diff = std::abs (a - b);
        return diff <= FLT_MIN || diff <= FLT_EPSILON * juce::jmax (std::abs (a), std::abs (b));
    }

    juce::uint8 alphaByte (float alpha) noexcept
    {
        if (alpha <= 0.0f)
            return 0;

        if (alpha >= 1.0f)
            return 255;

        return (juce::uint8) juce::roundToInt (alpha * 255.0f);
    }
}

float getDisplayScale (const juce::Component& component)
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds()))
        return (float) display->scale;

    return 1.0f;
}

juce::Point<float> getSubPixelOffset (const juce::Component& component)
{
    return PixelAlignedCachedImage::subPixelOffsetFor (component.localPointToGlobal (juce::Point<float>()),
                                                       getDisplayScale (component));
}

bool isCachedImageLost (const juce::Image&)
{
    // JUCE 7 images on Linux are software images in main memory: nothing can be lost.
    return false;
}

void setPixelAlignedCaching (juce::Component& component, bool enable)
{
    // JUCE replaces (deleting the old cache) and repaints only when the pointer differs.
    component.setCachedComponentImage (enable ? new PixelAlignedCachedImage (component) : nullptr);
}

//==============================================================================
PixelAlignedCachedImage::PixelAlignedCachedImage (juce::Component& c, DisplayScaleFunction displayScale)
    : owner (c), displayScaleOf (displayScale ? std::move (displayScale) : DisplayScaleFunction (getDisplayScale))
{
}

PixelAlignedCachedImage::~PixelAlignedCachedImage() = default;

juce::Point<float> PixelAlignedCachedImage::subPixelOffsetFor (juce::Point<float> screenPosition, float displayScale) noexcept
{
    return { fractionOf (screenPosition.x * displayScale), fractionOf (screenPosition.y * displayScale) };
}

// The offset is added before rounding up so the shifted content's last partial pixel still fits:
// width 101 at scale 1.25 with offset 0.125 is 126.375, hence 127. The minimum of 1 keeps the
// image valid for an empty component.
juce::Point<int> PixelAlignedCachedImage::physicalImageSize (int width, int height, float scale, juce::Point<float> offset) noexcept
{
    return { juce::jmax (1, (int) std::ceil ((float) width * scale + offset.x)),
             juce::jmax (1, (int) std::ceil ((float) height * scale + offset.y)) };
}

// Offsets may drift by a hundredth of a pixel before the image is rebuilt. The distance does not
// wrap around: 0.995 and 0.002 count as 0.993 apart, which costs one extra rendering.
bool PixelAlignedCachedImage::canKeepImage (float scale, float previousScale,
                                            juce::Point<float> offset, juce::Point<float> previousOffset) noexcept
{
    return nearlyEqual (scale, previousScale)
        && std::hypot (offset.x - previousOffset.x, offset.y - previousOffset.y) <= 0.01f;
}

void PixelAlignedCachedImage::paint (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    // The render scale comes from the context being drawn into, while the offset uses the
    // display's scale.
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto offset = subPixelOffsetFor (owner.localPointToGlobal (juce::Point<float>()), displayScaleOf (owner));
    const auto size = physicalImageSize (owner.getWidth(), owner.getHeight(), scale, offset);

    const auto keep = image.isValid()
                   && image.getWidth() == size.x && image.getHeight() == size.y
                   && canKeepImage (scale, lastScale, offset, lastOffset);

    if (! keep)
    {
        // JUCE 7 has no preferred temporary type and no backup extensions: a plain software image.
        image = juce::Image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
        lastScale = scale;
        lastOffset = offset;
        validArea.clear();
    }

    if (isCachedImageLost (image))
        validArea.clear();

    const auto compBounds = owner.getLocalBounds();
    // Scales first, then shifts by physical pixels. A component at screen x 10.5 on a 1.5 display
    // starts at 15.75, so its content is moved 0.75 into the image; drawn back through the
    // inverse, image pixel 0 lands on physical pixel 15.
    const auto toImage = juce::AffineTransform::scale (scale).translated (offset);

    if (! validArea.containsRectangle (compBounds))
    {
        // After invalidateAll the kept image still holds the old picture, which would show through
        // wherever the component paints nothing.
        if (validArea.isEmpty())
            image.clear (image.getBounds());

        {
            auto imageContext = image.createLowLevelContext();
            imageContext->addTransform (toImage);

            // Clipping out the parts that are still good confines both the erasing and the
            // repainting below to the stale ones.
            for (const auto& r : validArea)
                imageContext->excludeClipRectangle (r);

            // Stale pixels are replaced by transparent ones, or translucent painting would blend
            // over its own earlier result. An opaque component covers them itself, and an empty
            // validArea means the image was just cleared. The fill then goes back to black for the
            // component's painting.
            if (! owner.isOpaque() && ! validArea.isEmpty())
            {
                imageContext->setFill (juce::Colours::transparentBlack);
                imageContext->fillRect (compBounds, true);
                imageContext->setFill (juce::Colours::black);
            }

            juce::Graphics imageGraphics (*imageContext);
            owner.paintEntireComponent (imageGraphics, true); // alpha is applied when drawing back
        }
    }

    validArea = compBounds;

    // Drawing an image uses the opacity of the current colour, so this is where the component's
    // alpha takes effect; an alpha of 0.5 becomes 128.
    g.setColour (juce::Colours::black.withAlpha (alphaByte (owner.getAlpha())));

    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (image, toImage.inverted(), false);
}

bool PixelAlignedCachedImage::invalidateAll()
{
    // Returning true, here and in invalidate, lets JUCE carry the repaint on to the screen.
    validArea.clear();
    return true;
}

bool PixelAlignedCachedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void PixelAlignedCachedImage::releaseResources()
{
    // validArea may stay as it is: the next paint finds no valid image, creates one and clears the
    // area then.
    image = juce::Image();
}
