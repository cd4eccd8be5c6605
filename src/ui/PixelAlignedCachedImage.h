#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Scale factor of the display holding the component's screen bounds; 1 when there is none
    (also headless, where JUCE reports no displays). Message thread. */
float getDisplayScale (const juce::Component&);

/** Fractional part of the component's physical screen origin, each axis in [0, 1). Message thread. */
juce::Point<float> getSubPixelOffset (const juce::Component&);

/** True when an image's graphics-memory content is gone. Software images live in main memory,
    so with this JUCE it is always false. */
bool isCachedImageLost (const juce::Image&);

/** Installs a fresh pixel-aligned cache on the component (enable) or removes any cache (disable),
    repainting when that changes anything. Message thread. */
void setPixelAlignedCaching (juce::Component&, bool enable);

/**
    A cached component image whose pixels coincide with the screen's physical pixels: sized in
    physical pixels, its content shifted by the sub-pixel part of the component's position and drawn
    back through the inverse shift, so fractional UI scales stay crisp. Re-renders only the invalid
    parts, and everything when the physical size, the render scale or the sub-pixel position moves.
    Message thread only.
*/
class PixelAlignedCachedImage : public juce::CachedComponentImage
{
public:
    using DisplayScaleFunction = std::function<float (const juce::Component&)>;

    /** The display-scale source can be replaced where no real display exists (tests). */
    explicit PixelAlignedCachedImage (juce::Component& owner, DisplayScaleFunction displayScale = {});
    ~PixelAlignedCachedImage() override;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Sub-pixel part of a screen position scaled to physical pixels. */
    static juce::Point<float> subPixelOffsetFor (juce::Point<float> screenPosition, float displayScale) noexcept;

    /** Physical image size of a component of the given logical size; at least 1 x 1. */
    static juce::Point<int> physicalImageSize (int width, int height, float scale, juce::Point<float> offset) noexcept;

    /** True when an image made for (lastScale, lastOffset) can serve (scale, offset). */
    static bool canKeepImage (float scale, float lastScale, juce::Point<float> offset, juce::Point<float> lastOffset) noexcept;

    const juce::Image& getImage() const noexcept { return image; }
    const juce::RectangleList<int>& getValidArea() const noexcept { return validArea; }
    float getLastScale() const noexcept { return lastScale; }
    juce::Point<float> getLastOffset() const noexcept { return lastOffset; }

private:
    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::Component& owner;
    float lastScale = 0.0f;
    juce::Point<float> lastOffset;
    DisplayScaleFunction displayScaleOf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelAlignedCachedImage)
};
