#pragma once

#include "core/TestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    A page of the preferences: its controls sit on rounded section cards that the page records in
    each layout, and the panel calls the three hooks on every page at once. Message thread.
*/
class PreferenceTab : public juce::Component
{
public:
    PreferenceTab();
    ~PreferenceTab() override;

    /** Fonts and colours from the palette; after construction and after every appearance change. */
    virtual void applyThemeColours() {}
    /** The panel's Cancel: puts back what the page captured when it opened. */
    virtual void revertChanges() {}
    /** The panel's Reset. */
    virtual void resetToDefaults() {}
    /** A Cancel after a Reset has put the stored settings back: what revertChanges leaves alone
        follows the settings file again. */
    virtual void reloadStoredSettings() {}

    void paint (juce::Graphics&) override;

    /** Whether a mouse button is held down on a control: a slider's value reaches the settings file
        only when it is not (at the end of a drag). Tests replace it; the default asks JUCE. */
    std::function<bool (const juce::Component&)> isMouseButtonDownOn;

protected:
    /** Takes a card of contentHeight + 16 px off the top of area (no more than it has), records it
        and returns the area inside it. */
    juce::Rectangle<int> addSection (juce::Rectangle<int>& area, int contentHeight);
    /** Records the card as given and returns the area inside it. */
    juce::Rectangle<int> addSection (juce::Rectangle<int> card);

    bool mouseButtonDownOn (const juce::Component& c) const;

    std::vector<juce::Rectangle<int>> sections; // local coordinates, cleared by each layout

private:
    friend struct TestAccess<PreferenceTab>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceTab)
};

/** Text and arrow in the text colour, the given background, no outline; then a repaint. */
void setComboBoxColours (juce::ComboBox& box, juce::Colour text, juce::Colour background);

/** The row grid, fonts and control set-up every page shares. */
namespace PreferenceRows
{
    inline constexpr int rowHeight = 30;
    inline constexpr int rowGap = 4;

    /** At most height px off the top of area. */
    juce::Rectangle<int> take (juce::Rectangle<int>& area, int height);

    /** min (content width, base x text scale rounded). */
    int labelColumn (int contentWidth, float base = 120.0f);

    /** The next row (after a gap unless it is the first), with its label on the left and the control
        in the rest. Either may be null. */
    void placeRow (juce::Rectangle<int>& area, bool first, int labelWidth, juce::Component* label, juce::Component* control);

    void initHeading (juce::Component& parent, juce::Label& heading, const juce::String& text);
    void initRowLabel (juce::Component& parent, juce::Label& label, const juce::String& text);

    /** Horizontal slider with an editable text box on the right. */
    void initSlider (juce::Component& parent, juce::Slider& slider, int boxWidth, int boxHeight);

    /** Row labels: regular monospace 14 x text scale in textBright; headings the bold form in textBrightDim. */
    void styleRowLabel (juce::Label& label);
    void styleHeading (juce::Label& heading);
    /** The palette's combo colours (textBright on panelBackground). */
    void styleComboBox (juce::ComboBox& box);
    /** Text box in textBright on panelBackground, no outline; then a repaint. */
    void styleSliderTextBox (juce::Slider& slider);
}
