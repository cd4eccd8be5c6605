#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look-and-feel of the interface: JetBrains Mono everywhere, palette colours,
    fonts scaled by the text scale. Message thread only.

    The seven colour members are a snapshot of the palette taken by the last applyThemeColours;
    button backgrounds read the live palette instead.
*/
class ZandrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZandrelLookAndFeel();

    /** Copies the palette into the members and the JUCE colour ids. Repaints nothing. */
    void applyThemeColours();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Colour backgroundColour;
    juce::Colour gridColour;
    juce::Colour borderColour;
    juce::Colour accentColour;
    juce::Colour textColour;
    juce::Colour textDimColour;
    juce::Colour panelColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandrelLookAndFeel)
};
