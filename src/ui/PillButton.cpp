/*
 * Draws a pill-shaped button whose content is either a centred label or an icon, which takes
 * precedence when one is loaded. JUCE's button base keeps the toggle and hover state and calls
 * paintButton with it; the drawing lands in the pixel-aligned cache installed by the constructor.
 * A setter therefore has to call repaint, since changing a field alone leaves the cached picture
 * as it was.
 */
#include "ui/PillButton.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/WidgetPainting.h"

#include <cmath>

PillButton::PillButton (const juce::String& buttonText, juce::Colour accentColour, float labelFontSize)
    : juce::Button (buttonText), accent (accentColour), fontSize (labelFontSize)
{
    // Clicks toggle unless the owner turns that off; within a radio group a click turns this one
    // on and the others off before onClick runs (JUCE's button does both).
    setClickingTogglesState (true);
    // The component takes ownership of the cache object.
    setCachedComponentImage (new PixelAlignedCachedImage (*this));
}

PillButton::~PillButton() = default;

void PillButton::setIcon (const juce::String& svgText)
{
    // Only a fresh icon is black again; a kept one still carries the colour it was painted in.
    if (WidgetPainting::loadSvgIcon (svgText, icon))
        lastIconColour = juce::Colour (0xff000000);

    repaint();
}

void PillButton::setAccent (juce::Colour newAccent)
{
    accent = newAccent;
    repaint();
}

juce::Font PillButton::labelFont() const
{
    return Typography::getBoldMonoFont (fontSize);
}

int PillButton::getIdealWidth() const
{
    if (icon != nullptr)
        return getHeight();

    // Rounded up so the label is not cut: a text 40.2 wide gives 56.2, hence 57.
    return (int) std::ceil (labelFont().getStringWidthFloat (getButtonText()) + 16.0f);
}

void PillButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = WidgetPainting::pillBounds (getWidth(), getHeight());
    const auto on = getToggleState();
    // 0x2e is 46 of 255, so the lit fill is the accent at about 18 % opacity.
    const auto fill = on ? accent.withAlpha ((juce::uint8) 0x2e) : ThemePalette::controlBackground;
    auto foreground = accent;

    // A disabled button gets no fill at all, just dimmed content; hover is not considered either.
    if (! isEnabled())
    {
        foreground = WidgetPainting::dimmed (accent);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        const auto c = fill.brighter (0.1f);
        g.setGradientFill ({ c.brighter (0.06f), 0.0f, 0.0f,
                             c.darker (0.14f), 0.0f, (float) juce::jmax (0, getHeight() - 1), false });
        g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
    }
    else
    {
        g.setColour (fill);
        g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
    }

    const auto font = labelFont();
    const auto h = (float) getHeight();
    // The icon keeps 8 px free above and below: height 24 gives a side of 8, and heights up to 16
    // give 0.
    const auto iconSide = juce::jmax (0.0f, h - 16.0f);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;
    // Gap, content, gap, centred as a group, which makes the content item 1. In a button 100 wide,
    // a 40 wide label makes a row of 56 starting at 22, so the text spans 30 to 70.
    row.items.add (juce::FlexItem (8.0f, h));
    row.items.add (icon != nullptr ? juce::FlexItem (iconSide, iconSide)
                                   : juce::FlexItem (font.getStringWidthFloat (getButtonText()), h));
    row.items.add (juce::FlexItem (8.0f, h));
    row.performLayout (getLocalBounds().toFloat());
    const auto content = row.items.getReference (1).currentBounds;

    if (icon != nullptr)
    {
        // lastIconColour is the colour the drawable has now, which the recolouring needs to find
        // what to replace.
        WidgetPainting::drawRecolouredIcon (g, *icon, lastIconColour, foreground, content);
        return;
    }

    g.setColour (on ? ThemePalette::textBright : foreground);
    g.setFont (font);
    g.drawText (getButtonText(), content, juce::Justification::centred, true);
}
