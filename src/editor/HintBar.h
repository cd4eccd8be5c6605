#pragma once

#include "ui/HintManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bottom bar showing the top hover hint. This form shows the hint text only; its pills are
    still to come. Message thread. */
class HintBar : public juce::Component
{
public:
    HintBar() = default;

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    /** Repaints only when the action or the description differs from the one shown. */
    void setHint (const HintManager::HintContent& hint);
    const HintManager::HintContent& getHint() const noexcept { return currentHint; }

    /** The spectrum view's controls; none in this form. */
    void setControlsVisible (bool visible);
    bool areControlsVisible() const noexcept { return controlsVisible; }

    void paint (juce::Graphics&) override;

private:
    HintManager::HintContent currentHint;
    HintManager* hintManager = nullptr;
    bool controlsVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};
