#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The transparent cover behind an overlay panel: any press on it reports a click, so nothing
    behind the overlay is reached. Message thread. */
class PanelBackdrop : public juce::Component
{
public:
    PanelBackdrop() = default;

    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBackdrop)
};
