/*
 * Draws a toggle button that can carry a separate clickable zone at its left end, and sorts clicks
 * between the two. getZoneWidth sets the boundary that hover tracking, click handling and painting
 * share, so the lit part is the part a click will reach. Mouse events record the hovered part and
 * the press position; clicked then chooses a callback or flips the state, and paintButton draws
 * from the same fields. The on look may come from displayOn instead of the toggle state, which
 * lets the zone show something other than the label.
 */
#include "ui/ToggleButton.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "ui/WidgetPainting.h"

#include <cmath>

ToggleButton::ToggleButton (const juce::String& buttonText, juce::Colour accentColour, float labelFontSize)
    : juce::Button (buttonText), accent (accentColour), fontSize (labelFontSize)
{
    // This leaves JUCE's own toggling on click alone; with customClicks set, clicked flips the
    // state itself.
    setToggleable (true);
    setCachedComponentImage (new PixelAlignedCachedImage (*this));
}

ToggleButton::~ToggleButton() = default;

// A kept icon keeps the colour it was painted in, so only a fresh (black) one resets its colour.
void ToggleButton::setIcon (const juce::String& svgText)
{
    if (WidgetPainting::loadSvgIcon (svgText, icon))
        lastIconColour = juce::Colour (0xff000000);

    repaint();
}

void ToggleButton::setZoneIcon (const juce::String& svgText, float, float size)
{
    if (WidgetPainting::loadSvgIcon (svgText, zoneIcon))
        lastZoneIconColour = juce::Colour (0xff000000);

    // A size of 0 or less lets the icon follow the button's height.
    zoneIconSize = size;
    repaint();
}

void ToggleButton::setZoneOffIcon (const juce::String& svgText)
{
    // Removing the off icon makes paintButton use the normal zone icon for both looks.
    if (svgText.isEmpty())
        zoneOffIcon.reset();
    else if (WidgetPainting::loadSvgIcon (svgText, zoneOffIcon))
        lastZoneOffIconColour = juce::Colour (0xff000000);

    repaint();
}

float ToggleButton::zoneIconSide() const
{
    return zoneIconSize > 0.0f ? zoneIconSize : (float) getHeight() - 8.0f;
}

float ToggleButton::getZoneWidth() const
{
    // -1 stands for no zone, so callers test for a width above 0. At height 24 with no explicit
    // size, the icon side is 16 and the zone 32 wide: the icon plus 8 px on either side.
    return zoneEnabled ? zoneIconSide() + 16.0f : -1.0f;
}

juce::Font ToggleButton::labelFont() const
{
    return Typography::getBoldMonoFont (fontSize);
}

int ToggleButton::getIdealWidth() const
{
    // A main icon replaces both label and zone icon when painting, so the button is square.
    if (icon != nullptr)
        return getHeight();

    const auto textWidth = labelFont().getStringWidthFloat (getButtonText());

    // Mirrors the row laid out in paintButton, where the extra 9 is the 1 px divider and the gap
    // after it. At height 24 with the zone enabled and a text 40 wide: 16 + 8 + 8 + 9 + 40 + 8 =
    // 89.
    if (zoneIcon != nullptr)
        return (int) std::ceil (zoneIconSide() + 8.0f + 8.0f + (zoneEnabled ? 9.0f : 0.0f) + textWidth + 8.0f);

    return (int) std::ceil (textWidth + 16.0f);
}

void ToggleButton::setAccent (juce::Colour newAccent)
{
    accent = newAccent;
    repaint();
}

//==============================================================================
void ToggleButton::updateZoneHover (int x)
{
    const auto zoneWidth = getZoneWidth();

    if (! zoneEnabled || zoneWidth <= 0.0f)
        return;

    // 0 is the zone, 1 the rest, and -1 means the mouse is outside. The boundary belongs to the
    // rest, as in clicked: with a zone 32 wide, x = 31 gives 0 and x = 32 gives 1.
    const auto part = (float) x >= zoneWidth ? 1 : 0;

    // Repainting on a change of part alone keeps mouse moves from re-rendering the cached image.
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

void ToggleButton::mouseMove (const juce::MouseEvent& e)
{
    updateZoneHover (e.x);
}

void ToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    // Sets the part before the base class handles the hover, so the first highlighted paint
    // already lights the right side without waiting for a move.
    updateZoneHover (e.x);
    juce::Button::mouseEnter (e);
}

void ToggleButton::mouseExit (const juce::MouseEvent& e)
{
    if (hoverPart != -1)
    {
        hoverPart = -1;
        repaint();
    }

    juce::Button::mouseExit (e);
}

void ToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // clicked receives modifiers but no position, so the press is remembered here. Where the press
    // began decides the part, even if the button is released over the other one.
    lastMouseDownX = e.x;
    juce::Button::mouseDown (e);
}

void ToggleButton::clicked (const juce::ModifierKeys& mods)
{
    if (! customClicks)
    {
        juce::Button::clicked (mods);
        return;
    }

    // Shift and Alt are tested before the zone, so a modified click goes to onModifierClick
    // wherever it lands. It is used up even when no callback is set, and does not toggle.
    if (mods.isShiftDown() || mods.isAltDown())
    {
        if (onModifierClick)
            onModifierClick (mods);

        return;
    }

    const auto zoneWidth = getZoneWidth();

    if (zoneEnabled && zoneWidth > 0.0f && (float) lastMouseDownX < zoneWidth)
    {
        if (onZoneClick)
            onZoneClick (mods);

        return;
    }

    // The state changes before onToggle runs, so the callback reads the new value from
    // getToggleState.
    setToggleState (! getToggleState(), juce::dontSendNotification);

    if (onToggle)
        onToggle();
}

//==============================================================================
void ToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = WidgetPainting::pillBounds (getWidth(), getHeight());
    const auto h = getHeight();
    const auto zoneWidth = getZoneWidth();
    const auto hasZone = zoneEnabled && zoneWidth > 0.0f;
    // With a zone or an external on state, the owner's displayOn decides the look; otherwise it
    // follows the toggle state.
    const auto on = (zoneEnabled || externalOnState) ? displayOn : getToggleState();

    if (boxed)
    {
        g.setColour (ThemePalette::panelBackground);
        g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
    }

    if (shouldDrawButtonAsHighlighted)
    {
        g.setGradientFill (WidgetPainting::hoverGradient (ThemePalette::controlBackground, h));

        if (hasZone && hoverPart >= 0)
        {
            // The whole pill is filled through a clip of one part, which keeps the rounded outer
            // corners and a straight inner edge. With width 100 and a zone of 32, part 0 covers 0
            // to 31 and part 1 covers 32 to 99. The saved state ends with this block, so the
            // outline below is drawn unclipped.
            const auto divider = juce::roundToInt (zoneWidth);
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (hoverPart == 0 ? juce::Rectangle<int> (0, 0, divider, h)
                                               : juce::Rectangle<int> (divider, 0, juce::jmax (0, getWidth() - divider), h));
            g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
        }
        else
        {
            g.fillRoundedRectangle (bounds, WidgetPainting::cornerSize);
        }

        if (zoneEnabled)
        {
            g.setColour (ThemePalette::border);
            g.drawRoundedRectangle (bounds, WidgetPainting::cornerSize, 1.0f);
        }
    }

    // Drawn after the hover fill, which would otherwise cover the inner half of the outline.
    if (boxed)
    {
        g.setColour (ThemePalette::border);
        g.drawRoundedRectangle (bounds, WidgetPainting::cornerSize, 1.0f);
    }

    // The text colour follows the toggle state, the icon colour the on look.
    juce::Colour textColour, iconColour;

    if (! isEnabled())
    {
        textColour = iconColour = WidgetPainting::dimmed (ThemePalette::textDim);
    }
    else
    {
        const auto idle = shouldDrawButtonAsHighlighted ? ThemePalette::controlNeutral : ThemePalette::textDim;
        textColour = getToggleState() ? ThemePalette::text : idle;
        iconColour = on ? accent : idle;
    }

    if (icon != nullptr)
    {
        // At height 25 the inset is 0.28 * 24 = 6.72 on each side.
        const auto inset = 0.28f * (float) juce::jmax (0, h - 1);
        WidgetPainting::drawRecolouredIcon (g, *icon, lastIconColour, iconColour, bounds.reduced (inset));
        // Leaves before the zone row and the divider, so a button with a main icon shows neither.
        return;
    }

    const auto font = labelFont();
    g.setFont (font);

    if (zoneIcon == nullptr)
    {
        g.setColour (textColour);
        g.drawText (getButtonText(), bounds, juce::Justification::centred, true);
    }
    else
    {
        const auto fh = (float) h;
        const auto side = zoneIconSize > 0.0f ? zoneIconSize : (float) juce::jmax (0, h - 1) - 8.0f;

        juce::FlexBox row;
        row.flexDirection = juce::FlexBox::Direction::row;
        row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
        row.alignItems = juce::FlexBox::AlignItems::center;
        row.items.add (juce::FlexItem (8.0f, fh));
        row.items.add (juce::FlexItem (side, side));
        row.items.add (juce::FlexItem (8.0f, fh));

        // The divider's slot and the gap after it are reserved here; the line itself is drawn at
        // the end.
        if (zoneEnabled)
        {
            row.items.add (juce::FlexItem (1.0f, fh));
            row.items.add (juce::FlexItem (8.0f, fh));
        }

        row.items.add (juce::FlexItem (font.getStringWidthFloat (getButtonText()), fh));
        row.items.add (juce::FlexItem (8.0f, fh));
        row.performLayout (getLocalBounds().toFloat());

        const auto iconArea = row.items.getReference (1).currentBounds;
        // The text is second to last with or without the divider items: index 3 of 5, or index 5
        // of 7.
        const auto textArea = row.items.getReference (row.items.size() - 2).currentBounds;

        if (! on && zoneOffIcon != nullptr)
            WidgetPainting::drawRecolouredIcon (g, *zoneOffIcon, lastZoneOffIconColour, iconColour, iconArea);
        else
            WidgetPainting::drawRecolouredIcon (g, *zoneIcon, lastZoneIconColour, iconColour, iconArea);

        g.setColour (textColour);
        g.drawText (getButtonText(), textArea, juce::Justification::centredLeft, true);
    }

    if (hasZone)
    {
        // The line stops 8 px short of top and bottom: height 24 leaves 8 px, and heights up to 16
        // leave nothing.
        g.setColour (ThemePalette::border);
        g.fillRect (juce::roundToInt (zoneWidth), 8, 1, juce::jmax (0, h - 16));
    }
}
