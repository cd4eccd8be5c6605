#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Gives the editor of the standalone application the keyboard focus of its window. A key goes
    from the focused component up to its parents, and the window takes the focus itself when it is
    shown, or activated with no live component to give it back to: the editor's keys would wait for
    a click. The owner takes the focus when it lands on a component that holds the owner (the
    window), and when the window is activated with the focus elsewhere in it. Never while a modal
    component blocks it. Message thread.
*/
class StandaloneKeyFocus : private juce::FocusChangeListener
{
public:
    explicit StandaloneKeyFocus (juce::Component& owner);
    ~StandaloneKeyFocus() override;

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& owner;
    bool focusWasInWindow = false; // at the last focus change, so that an activation shows
};
