#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The cover shown while files are dragged over the editor. This form holds its message; the
    drop handling is still to come. It never takes mouse clicks. Message thread. */
class DropOverlay : public juce::Component
{
public:
    explicit DropOverlay (const juce::String& message);

    const juce::String& getMessage() const noexcept { return message; }

private:
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropOverlay)
};
