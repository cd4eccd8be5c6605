#pragma once

#include "support/ViewFixture.h"

/** A view whose ticks the benchmark drives: visible, at 1100 x 600 units drawn at the given scale,
    with the rate taken over. */
template <typename View>
void prepareBenchView (View& view, float scale, double sampleRate = 48000.0)
{
    prepareDrivenView (view, 1100, 600, sampleRate, scale);
}

/** The whole component with its children, painted into a fresh software image. */
inline juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
