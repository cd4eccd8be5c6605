#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The 5 px strip between the view and the side column; dragging it reports the horizontal
    movement in screen pixels, positive to the left. Message thread. */
class PanelDivider : public juce::Component
{
public:
    PanelDivider();

    std::function<void (float delta)> onDrag;

    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The event's raw screen x in desktop units (undoing a global scale other than 1). */
    static float screenX (const juce::MouseEvent&);

private:
    float lastScreenX = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelDivider)
};
