#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The thin vertical line between groups of controls. Owners make it transparent to the mouse.
    Message thread.
*/
class VerticalDivider : public juce::Component
{
public:
    float verticalInset = 8.0f;   // gap above and below the line
    float horizontalInset = 4.0f; // side inset of the area whose centre holds the line

    void paint (juce::Graphics&) override;
};
