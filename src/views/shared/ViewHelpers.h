#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Helpers with which views render cached images at physical-pixel resolution. Message thread.

/** The component's transforms and peer scale times its display's scale; 1 when that is not a
    positive finite number. */
float physicalScaleOf (const juce::Component& component);

/** Fractional part of the component's origin in device pixels, each axis in [0, 1). */
juce::Point<float> subPixelOffsetOf (const juce::Component& component);

/** The render scale from a component's scale factor and its display's scale. A display scale that
    is zero, negative or not finite counts as 1, and so does an unusable product. */
float physicalScaleFrom (float componentScale, float displayScale) noexcept;

/** Fractional parts of a screen position at the display's scale (an unusable scale counts as 1);
    an axis whose position is not finite gets 0. */
juce::Point<float> subPixelOffsetFrom (juce::Point<float> screenPosition, float displayScale) noexcept;

/** Updates cachedScale to the component's physical render scale; true when it moved by > 0.01. */
bool updatePhysicalScale (const juce::Component& component, float& cachedScale);

/** Updates cachedOffset to the fractional device-pixel position of the component's origin;
    true when it moved by more than 0.01 pixel. */
bool updateSubPixelOffset (const juce::Component& component, juce::Point<float>& cachedOffset);

/** Draws an image rendered at physical resolution (scale, then offset) back onto component units. */
void drawCachedImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<float> offset);

/** The transform from component units to the device pixels of a cached image. */
juce::AffineTransform physicalTransform (float scale, juce::Point<float> offset) noexcept;
