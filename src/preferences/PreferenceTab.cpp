/*
 * Draws the rounded cards behind a page's controls and gives the pages a common way to cut their
 * area into cards and rows. A layout works from the top down: addSection() cuts off a card,
 * records it and returns its inside, and placeRow() then cuts rows off that inside. paint() later
 * draws whatever was recorded, so a page must clear sections at the start of each layout or old
 * cards stay. The style functions copy the palette's present values and have to be called again
 * after it changes.
 */
#include "PreferenceTab.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <algorithm>
#include <cmath>

namespace
{
    juce::Rectangle<int> inside (juce::Rectangle<int> card)
    {
        return { card.getX() + 8, card.getY() + 8, std::max (0, card.getWidth() - 16), std::max (0, card.getHeight() - 16) };
    }
}

PreferenceTab::PreferenceTab()
    : isMouseButtonDownOn ([] (const juce::Component& c) { return c.isMouseButtonDown(); })
{
}

PreferenceTab::~PreferenceTab() = default;

// With 300 px left, a content height of 100 gives a card of 116 with an inside of 100 and leaves
// 184 for the next card. With only 50 left the card is 50 and its inside 34, so the content can be
// shorter than asked.
juce::Rectangle<int> PreferenceTab::addSection (juce::Rectangle<int>& area, int contentHeight)
{
    const auto card = area.removeFromTop (std::clamp (contentHeight + 16, 0, area.getHeight()));
    sections.push_back (card);
    return inside (card);
}

juce::Rectangle<int> PreferenceTab::addSection (juce::Rectangle<int> card)
{
    sections.push_back (card);
    return inside (card);
}

// An emptied function counts as no button held; calling it would throw.
bool PreferenceTab::mouseButtonDownOn (const juce::Component& c) const
{
    return isMouseButtonDownOn != nullptr && isMouseButtonDownOn (c);
}

void PreferenceTab::paint (juce::Graphics& g)
{
    for (const auto& card : sections)
    {
        if (card.getWidth() <= 0 || card.getHeight() <= 0)
            continue;

        g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle (card.toFloat(), 4.0f);

        g.setColour (ThemePalette::border);
        // A stroke 1 px wide is centred on its path, so the path is moved in by half a pixel: a
        // card from 10 to 110 gets a path from 10.5 to 109.5, and the line stays inside the card.
        const juce::Rectangle<float> outline ((float) card.getX() + 0.5f, (float) card.getY() + 0.5f,
                                              std::max (0.0f, (float) card.getWidth() - 1.0f),
                                              std::max (0.0f, (float) card.getHeight() - 1.0f));
        g.drawRoundedRectangle (outline, 4.0f, 1.0f);
    }
}

void setComboBoxColours (juce::ComboBox& box, juce::Colour text, juce::Colour background)
{
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::arrowColourId, text);
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    box.repaint();
}

namespace PreferenceRows
{
    juce::Rectangle<int> take (juce::Rectangle<int>& area, int height)
    {
        // When the area runs out, rows shrink instead of running past it: asking for 30 of 12 px
        // gives 12, and later calls get 0.
        return area.removeFromTop (std::clamp (height, 0, area.getHeight()));
    }

    int labelColumn (int contentWidth, float base)
    {
        // At a text scale of 1.25 the default 120 becomes 150, but a content width of 100 limits
        // it to 100 and leaves no room for the control.
        return std::max (0, std::min (contentWidth, (int) std::lround (base * ThemePalette::textScale)));
    }

    // A null label still uses up its column, so the control lines up with those of the other rows.
    // A row after the first costs 34 px, so three rows need 98.
    void placeRow (juce::Rectangle<int>& area, bool first, int labelWidth, juce::Component* label, juce::Component* control)
    {
        if (! first)
            take (area, rowGap);

        auto row = take (area, rowHeight);
        const auto labelArea = row.removeFromLeft (std::min (labelWidth, row.getWidth()));
        if (label != nullptr)
            label->setBounds (labelArea);
        if (control != nullptr)
            control->setBounds (row);
    }

    void initHeading (juce::Component& parent, juce::Label& heading, const juce::String& text)
    {
        parent.addAndMakeVisible (heading);
        heading.setText (text, juce::dontSendNotification);
        heading.setJustificationType (juce::Justification::centredLeft);
    }

    void initRowLabel (juce::Component& parent, juce::Label& label, const juce::String& text)
    {
        parent.addAndMakeVisible (label);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredRight);
    }

    void initSlider (juce::Component& parent, juce::Slider& slider, int boxWidth, int boxHeight)
    {
        parent.addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, boxWidth, boxHeight);
    }

    // juce::Label repaints only when the font or the scale actually changes.
    void styleRowLabel (juce::Label& label)
    {
        label.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale));
        label.setMinimumHorizontalScale (1.0f);
        label.setColour (juce::Label::textColourId, ThemePalette::textBright);
    }

    void styleHeading (juce::Label& heading)
    {
        heading.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale).boldened());
        heading.setMinimumHorizontalScale (1.0f);
        heading.setColour (juce::Label::textColourId, ThemePalette::textBrightDim);
    }

    void styleComboBox (juce::ComboBox& box)
    {
        setComboBoxColours (box, ThemePalette::textBright, ThemePalette::panelBackground);
    }

    void styleSliderTextBox (juce::Slider& slider)
    {
        slider.setColour (juce::Slider::textBoxTextColourId, ThemePalette::textBright);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, ThemePalette::panelBackground);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        slider.repaint();
    }
}
