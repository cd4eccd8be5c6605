#pragma once

#include <juce_graphics/juce_graphics.h>

/** What is drawn under a live curve. The numbers are the stored ones ("fillMode"). */
enum class FillMode : int
{
    Line = 0,
    Gradient = 1,
    Solid = 2
};

/** The analyser's drawing options and colours, shared by its images and overlays. Message thread. */
struct SpectrumStyle
{
    juce::Colour midColour, sideColour, refMidColour, refSideColour; // traces
    juce::Colour backgroundColour, gridColour, labelColour, auditionColour; // theme
    bool primaryVisible = true, secondaryVisible = true;
    bool ghostVisible = false;
    bool bandHintsVisible = true;
    bool pianoKeyboardVisible = false;
    bool splitSpectrum = false;
    bool highDpiRendering = true;
    bool showTooltip = true;
    FillMode fillMode = FillMode::Line;
    float brightness = 1.0f;
};
