#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A rounded pill button, momentary or toggleable, showing a bold monospace label or a monochrome
    SVG icon in its accent colour. Paints itself (not through the look-and-feel), reading the theme
    palette at paint time, and caches its rendering aligned to physical pixels. Message thread.
*/
class PillButton : public juce::Button
{
public:
    PillButton (const juce::String& text, juce::Colour accent, float fontSize);
    ~PillButton() override;

    /** Replaces the label by an icon drawn black in its SVG source; text that does not parse keeps
        the current icon, SVG that yields nothing clears it. */
    void setIcon (const juce::String& svgText);

    /** The colour of the label and of the lit fill; repaints. */
    void setAccent (juce::Colour newAccent);

    /** Height with an icon, else the bold label's width plus 8 px on each side. */
    int getIdealWidth() const;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Font labelFont() const;

    juce::Colour accent;
    float fontSize;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour lastIconColour { 0xff000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};
