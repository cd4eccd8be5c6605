#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The cover shown while a drag holding a supported audio file is over the editor. It never takes
    mouse clicks; the editor gives it the content root's bounds when a drag enters. Message thread. */
class DropOverlay : public juce::Component
{
public:
    explicit DropOverlay (const juce::String& message);

    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics&) override;

private:
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropOverlay)
};
