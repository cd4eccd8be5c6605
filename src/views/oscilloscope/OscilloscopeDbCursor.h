#pragma once

#include "views/oscilloscope/OscilloscopeSettings.h"

#include <juce_graphics/juce_graphics.h>

/** The level cursor: a line across the plot at the mouse's height with the level there in dB and
    as a linear amplitude. Shown only while enabled and the mouse is over the plot. Message thread. */
class OscilloscopeDbCursor
{
public:
    bool isEnabled() const noexcept { return enabled; }
    bool isActive() const noexcept { return active; }
    /** Switching it off hides it at once. */
    void setEnabled (bool on) noexcept;

    /** Follows the mouse; true when what is drawn changed. */
    bool moveTo (juce::Point<float> position, juce::Rectangle<float> plot) noexcept;
    /** The mouse left or a drag began elsewhere; true when it was shown. */
    bool hide() noexcept;

    void draw (juce::Graphics& g, juce::Rectangle<float> plot, const OscilloscopeSettings& settings) const;

private:
    bool enabled = true;
    bool active = false;
    juce::Point<float> position; // last mouse position over the plot, component units
};
