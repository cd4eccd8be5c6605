#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace juce { class ColourSelector; }

/**
    A colour chip. A click opens a colour selector (no alpha channel) in a call-out box on the
    editor's content root; every colour picked there is handed to the owner. The box owns the
    selector; the swatch only listens to it, and stops listening when it is destroyed first.
    Message thread.
*/
class ColourSwatch : public juce::Component,
                     public juce::ChangeListener
{
public:
    ColourSwatch() = default;
    ~ColourSwatch() override;

    juce::Colour colour;  // written by the owner, who repaints; writing it fires nothing
    juce::String name;    // drawn centred on the chip
    std::function<void (juce::Colour)> onColourChange;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr const char* contentRootId = "zandrel.contentRoot";

private:
    // Selectors this swatch listens to; a box deletes its selector when dismissed.
    std::vector<juce::Component::SafePointer<juce::ColourSelector>> openSelectors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};
