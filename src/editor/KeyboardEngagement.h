#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Whether keys reach the editor: inside a plug-in host only after a click into it, ended when the
    focus goes to another window other than a pop-up. Message thread.
*/
class KeyboardEngagement : public juce::MouseListener,
                           public juce::FocusChangeListener
{
public:
    KeyboardEngagement (juce::Component& owner, bool required);
    ~KeyboardEngagement() override;

    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

    /** No key is handled while this holds. */
    bool blocksKeys() const noexcept { return required && ! engaged; }

    juce::Component& owner;
    const bool required;
    bool engaged = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardEngagement)
};
