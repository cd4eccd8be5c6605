#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An overlay the editor opens over its content; this form is an empty component, its content is
    still to come. Message thread. */
class PreferencePanel : public juce::Component
{
public:
    PreferencePanel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};
