/*
 * Draws a rounded selector showing the current entry and opens a popup menu on a click. mouseUp
 * starts the menu and returns at once; menuClosed later receives the result, updates the selection
 * and calls onChange. Setting the index from code repaints but does not call onChange.
 */
#include "ui/DropdownPill.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/WidgetPainting.h"

DropdownPill::DropdownPill (juce::StringArray entries, juce::Colour accentColour)
    : items (std::move (entries)), accent (accentColour)
{
    // The component takes ownership of the raw pointer, so nothing here deletes it.
    setCachedComponentImage (new PixelAlignedCachedImage (*this));
}

DropdownPill::~DropdownPill() = default;

void DropdownPill::setSelectedIndex (int index)
{
    // The index is stored unchecked: with a value such as -1 the pill shows no text and the menu
    // ticks no entry.
    selectedIndex = index;
    repaint();
}

juce::String DropdownPill::getSelectedText() const
{
    return juce::isPositiveAndBelow (selectedIndex, items.size()) ? items[selectedIndex] : juce::String();
}

void DropdownPill::setAccent (juce::Colour newAccent)
{
    accent = newAccent;
    repaint();
}

// A kept icon keeps the colour it was painted in, so only a fresh (black) one resets its colour.
void DropdownPill::setIcon (const juce::String& svgText, float size)
{
    if (WidgetPainting::loadSvgIcon (svgText, icon))
        lastIconColour = juce::Colour (0xff000000);

    iconSize = size;
    repaint();
}

juce::PopupMenu DropdownPill::createMenu() const
{
    juce::PopupMenu menu;

    // PopupMenu reports 0 when nothing was chosen, so ids start at 1: entry 2 gets id 3, and
    // menuClosed turns it back into 2.
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i == selectedIndex);

    return menu;
}

juce::uint32 DropdownPill::getMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

void DropdownPill::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> onResult)
{
    menu.showMenuAsync (options, std::move (onResult));
}

//==============================================================================
void DropdownPill::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    repaint();
}

void DropdownPill::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    repaint();
}

// The click that dismisses an open menu can also end here, and the guard time keeps it from
// reopening the menu at once. everDismissed lets the first click through, before any dismissal
// time exists.
void DropdownPill::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // Unsigned difference: correct across the counter's wrap.
    if (everDismissed && getMillisecondCounter() - lastDismissTime < reopenGuardMs)
        return;

    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());

    // The menu stays open after this call returns, and the pill may be deleted meanwhile; the safe
    // pointer then turns null and the result is dropped.
    showMenu (createMenu(), options, [safe = juce::Component::SafePointer<DropdownPill> (this)] (int result)
    {
        if (safe != nullptr)
            safe->menuClosed (result);
    });
}

void DropdownPill::menuClosed (int result)
{
    // Stamped before the early return, so closing the menu without a choice starts the guard time
    // too.
    lastDismissTime = getMillisecondCounter();
    everDismissed = true;

    if (result <= 0)
        return;

    selectedIndex = result - 1;
    repaint();

    // The selection is already updated here, so a handler that calls getSelectedText gets the new
    // entry. Picking the entry that was already selected also calls it.
    if (onChange)
        onChange (result - 1);
}

//==============================================================================
void DropdownPill::paint (juce::Graphics& g)
{
    static const auto mark = juce::String::fromUTF8 ("\xe2\x96\xbe"); // U+25BE

    const auto bounds = WidgetPainting::pillBounds (getWidth(), getHeight());
    const auto h = (float) getHeight();
    const auto font = Typography::getBoldMonoFont (14.0f);
    const auto text = getSelectedText();

    // The row holds the optional icon, the text, a 1 px divider slot and the mark, with 8 px gaps.
    // Only the text may grow, so it takes the spare width and pushes the divider and mark to the
    // right edge.
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.items.add (juce::FlexItem (8.0f, h));

    if (icon != nullptr)
    {
        // Without a positive size the icon follows the height: a 24 px pill gives a 16 px icon.
        const auto side = iconSize > 0.0f ? iconSize : h - 8.0f;
        row.items.add (juce::FlexItem (side, side));
        row.items.add (juce::FlexItem (8.0f, h));
    }

    // The text is item 3 with an icon and item 1 without, so the divider and the mark are looked
    // up relative to it, at +2 and +4. A new item in between would shift those offsets.
    const auto textIndex = row.items.size();
    row.items.add (juce::FlexItem (font.getStringWidthFloat (text), h).withFlex (1.0f));
    row.items.add (juce::FlexItem (8.0f, h));
    row.items.add (juce::FlexItem (1.0f, h));
    row.items.add (juce::FlexItem (8.0f, h));
    row.items.add (juce::FlexItem (font.getStringWidthFloat (mark), h));
    row.items.add (juce::FlexItem (8.0f, h));
    row.performLayout (getLocalBounds().toFloat());

    juce::Colour foreground;

    if (! isEnabled())
    {
        foreground = WidgetPainting::dimmed (ThemePalette::textDim);
        g.setColour (ThemePalette::controlBackground);
        g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
        g.setColour (foreground);
        g.drawRoundedRectangle (bounds, WidgetPainting::cornerSize, 1.0f);
    }
    else
    {
        foreground = accent;

        if (mouseOver)
            g.setGradientFill (WidgetPainting::hoverGradient (ThemePalette::controlBackground, getHeight()));
        else
            g.setColour (ThemePalette::controlBackground);

        g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
    }

    const auto divider = row.items.getReference (textIndex + 2).currentBounds.getCentreX();
    // 0x40 is 64 of 255, about a quarter opaque; the cast picks the 8-bit overload over the float
    // one, which expects 0 to 1.
    g.setColour (foreground.withAlpha ((juce::uint8) 0x40));
    g.drawLine (divider, 8.0f, divider, h - 8.0f, 1.0f);

    if (icon != nullptr)
        WidgetPainting::drawRecolouredIcon (g, *icon, lastIconColour, foreground, row.items.getReference (1).currentBounds);

    g.setColour (foreground);
    g.setFont (font);
    // Text too long for its slot ends in an ellipsis; the mark is drawn without one, as its slot
    // was measured from its own width.
    g.drawText (text, row.items.getReference (textIndex).currentBounds, juce::Justification::centredLeft, true);
    g.drawText (mark, row.items.getReference (textIndex + 4).currentBounds, juce::Justification::centred, false);
}
