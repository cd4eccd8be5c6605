/*
 * Checks ::ToggleButton, the program's own class rather than juce::ToggleButton, by sending it
 * mouse events and by painting it into an image and reading single pixels. The routing and hover
 * tests share ZoneToggle, which counts callbacks; the painting tests compare pixels with
 * ThemePalette colours and with hoverFillAt, which recomputes the hover gradient. Theme and text
 * scale are set through static calls on ThemePalette, so the tests that change them set the value
 * before they build a toggle. Pixel coordinates follow from bounds, icon side and zone width, so
 * changing one of these means recomputing the others.
 */
#include "ui/ToggleButton.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

namespace
{
    // Handed to the toggles as their own accent, so the expected colour of a lit icon is the same
    // in both themes.
    const juce::Colour accent (0xff3dcc6e);

    // A footer-style toggle: 30 px high, zone icon of side 10 (zone width 26), custom clicks.
    struct ZoneToggle
    {
        // The lambdas capture this to reach the counters. That holds because a juce component
        // cannot be copied, so a ZoneToggle stays where it was built.
        ZoneToggle()
        {
            toggle.setBounds (0, 0, 140, 30);
            toggle.setVisible (true);
            toggle.setZoneIcon (UiTest::squareSvg(), 0.0f, 10.0f);
            toggle.customClicks = true;
            // With JUCE's own toggling off, a state change after a click comes from the
            // customClicks path, which the routing test relies on.
            toggle.setClickingTogglesState (false);
            toggle.onClick = nullptr;
            toggle.zoneEnabled = true;
            toggle.onToggle = [this] { ++toggles; };
            toggle.onZoneClick = [this] (const juce::ModifierKeys& m) { ++zoneClicks; lastMods = m; };
        }

        // Kept out of the constructor so that a case can run with no onModifierClick set. A shift
        // click then does nothing: it neither toggles nor counts.
        void listenForModifierClicks()
        {
            toggle.onModifierClick = [this] (const juce::ModifierKeys& m) { ++modifierClicks; lastMods = m; };
        }

        ::ToggleButton toggle { "REF", accent, 12.0f };
        int toggles = 0, zoneClicks = 0, modifierClicks = 0;
        juce::ModifierKeys lastMods;
    };

    // The hover fill at pixel row y of a button h high: controlBackground brighter(0.1) fading to half.
    juce::Colour hoverFillAt (int y, int h)
    {
        // darker (1.0f) multiplies the channels by 1 / (1 + 1) = 0.5. Adding 0.5 samples the
        // centre of the pixel, and the fade spans h - 1 px: row 3 of 30 gives 3.5 / 29 = 0.12,
        // about 94 % of the top colour. h must be above 1.
        const auto top = ThemePalette::controlBackground.brighter (0.1f);
        return top.interpolatedWith (top.darker (1.0f), ((float) y + 0.5f) / (float) (h - 1));
    }
}

// Each case builds a new ZoneToggle, so the counters start at 0 and the state starts off. Shift
// and alt win over the zone: shift at x 5 reaches onModifierClick, not onZoneClick.
TEST (ToggleButton, RoutesClicksByZoneAndModifiers)
{
    struct Case
    {
        const char* name;
        int x;
        juce::ModifierKeys mods;
        bool modifierCallback;
        int zoneClicks, toggles, modifierClicks;
        bool stateAfter;
    };

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // The columns after the modifiers say whether onModifierClick is set, then give the expected
    // zone clicks, toggles, modifier clicks and final state. The zone covers x 0 to 25, so 25 and
    // 26 pin its edge.
    const Case cases[] = {
        { "last zone pixel", 25, {}, true, 1, 0, 0, false },
        { "first main pixel", 26, {}, true, 0, 1, 0, true },
        { "far main area", 100, {}, true, 0, 1, 0, true },
        { "zone start", 0, {}, true, 1, 0, 0, false },
        { "ctrl is a plain click", 100, ctrl, true, 0, 1, 0, true },
        { "shift in the zone", 5, shift, true, 0, 0, 1, false },
        { "alt in the main area", 100, alt, true, 0, 0, 1, false },
        { "shift without a callback", 100, shift, false, 0, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZoneToggle t;

        if (c.modifierCallback)
            t.listenForModifierClicks();

        UiTest::click (t.toggle, c.x, 15, c.mods);

        EXPECT_EQ (t.zoneClicks, c.zoneClicks);
        EXPECT_EQ (t.toggles, c.toggles);
        EXPECT_EQ (t.modifierClicks, c.modifierClicks);
        EXPECT_EQ (t.toggle.getToggleState(), c.stateAfter);

        // onToggle is given no modifiers, so lastMods means something only after a zone or
        // modifier click.
        if (c.zoneClicks + c.modifierClicks > 0)
        {
            EXPECT_EQ (t.lastMods.isShiftDown(), c.mods.isShiftDown());
            EXPECT_EQ (t.lastMods.isAltDown(), c.mods.isAltDown());
        }
    }
}

// customClicks is left at its default here. JUCE then flips the state itself and calls onClick,
// while onToggle stays silent, so an owner has to hook the callback that matches the mode.
TEST (ToggleButton, WithoutCustomClicksUsesJuceButtonHandling)
{
    ::ToggleButton toggle ("FS", accent, 12.0f);
    toggle.setBounds (0, 0, 60, 24);
    toggle.setVisible (true);
    toggle.setClickingTogglesState (true);
    int clicks = 0, toggles = 0;
    toggle.onClick = [&] { ++clicks; };
    toggle.onToggle = [&] { ++toggles; };

    UiTest::click (toggle, 5, 5);

    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (toggles, 0);
}

// getZoneWidth answers -1 when there is no zone, even if a zone icon is set. With a zone, an icon
// of side 10 gives 26, and a side of 0 lets the button height decide: 38 at height 30.
TEST (ToggleButton, ZoneAndIdealWidths)
{
    struct Case
    {
        const char* name;
        bool zoneIcon, zoneEnabled, icon;
        float zoneIconSize;
        float zoneWidth;
        float fixedPart; // ideal width = ceil (fixedPart + text width); 0 means the height
    };

    // With a zone the fixed part is the zone width plus 17: 26 + 17 = 43 and 38 + 17 = 55. Text
    // alone adds 16. A plain icon makes the button square, so its row holds 0 and expects the
    // height, 30.
    const Case cases[] = {
        { "zone of side 10", true, true, false, 10.0f, 26.0f, 43.0f },
        { "zone sized by the height", true, true, false, 0.0f, 38.0f, 55.0f },
        { "zone icon without a zone", true, false, false, 6.0f, -1.0f, 30.0f },
        { "text only", false, false, false, 0.0f, -1.0f, 16.0f },
        { "icon", false, false, true, 0.0f, -1.0f, 0.0f },
    };

    const ScopedPalette palette;

    for (const auto scale : { 1.0f, 1.3f })
    {
        ThemePalette::setTextScale (scale);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at text scale " + juce::String (scale));
            ::ToggleButton toggle ("LISTEN", accent, 10.0f);
            toggle.setBounds (0, 0, 200, 30);

            if (c.zoneIcon)
                toggle.setZoneIcon (UiTest::squareSvg(), 0.0f, c.zoneIconSize);

            if (c.icon)
                toggle.setIcon (UiTest::squareSvg());

            toggle.zoneEnabled = c.zoneEnabled;

            EXPECT_FLOAT_EQ (toggle.getZoneWidth(), c.zoneWidth);

            // The label is measured in the bold monospace font of 10 x text scale.
            const auto text = Typography::getMonoFont (10.0f * scale).boldened().getStringWidthFloat ("LISTEN");
            // getMonoFont leaves the text scale out, hence the explicit factor above. Rounding up
            // leaves room for the whole label: a text width of 36.2 with a fixed part of 43 gives
            // 79.2, so 80.
            const auto expected = c.fixedPart > 0.0f ? (int) std::ceil (c.fixedPart + text) : 30;
            EXPECT_EQ (toggle.getIdealWidth(), expected);
        }
    }
}

TEST (ToggleButton, HoverFollowsTheZoneHalves)
{
    ZoneToggle t;
    auto& toggle = t.toggle;

    // x 60 lies right of the 26 px zone, so the main part, 1, is hovered. Part 0 is the zone and
    // -1 means no hover.
    toggle.mouseEnter (UiTest::mouseEvent (toggle, 60.0f, 4.0f));
    EXPECT_EQ (toggle.getHoverPart(), 1);

    auto image = UiTest::paint (toggle);
    // The fill depends on the row alone, so one expected colour serves both halves. Row 3 lies
    // above the 10 px icon, which is centred on y 15.
    const auto lit = hoverFillAt (3, 30);
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (60, 3), lit, 6)) << image.getPixelAt (60, 3).toDisplayString (true);
    EXPECT_EQ (image.getPixelAt (20, 3).getAlpha(), 0); // zone half stays unlit
    EXPECT_EQ (image.getPixelAt (26, 12), ThemePalette::border); // divider at the zone width

    // x 25 is the last zone pixel. A move inside the button has to shift the light without a new
    // mouseEnter.
    toggle.mouseMove (UiTest::mouseEvent (toggle, 25.0f, 4.0f));
    EXPECT_EQ (toggle.getHoverPart(), 0);
    image = UiTest::paint (toggle);
    EXPECT_EQ (image.getPixelAt (60, 3).getAlpha(), 0);
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (20, 3), lit, 6));

    // x 130 is still within the 140 px width, so it is the exit event that clears the hover, not
    // the position.
    toggle.mouseExit (UiTest::mouseEvent (toggle, 130.0f, 4.0f));
    EXPECT_EQ (toggle.getHoverPart(), -1);
    image = UiTest::paint (toggle);
    EXPECT_EQ (image.getPixelAt (60, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 3).getAlpha(), 0);
}

TEST (ToggleButton, LitAndUnlitColoursInTwoThemes)
{
    // Names for colours instead of values: the table is built before a theme is set, and colourOf
    // looks each name up once the theme is active.
    enum Paint { Accent, Text, TextDim, Neutral, DisabledDim };

    struct Case
    {
        const char* name;
        bool state, hovered, enabled, externalOn, displayOn;
        Paint icon, label;
    };

    // The last two rows split icon from label. With externalOnState set, displayOn picks the icon
    // colour, while the label keeps following the toggle state.
    const Case cases[] = {
        { "idle off", false, false, true, false, false, TextDim, TextDim },
        { "hovered off", false, true, true, false, false, Neutral, Neutral },
        { "on", true, false, true, false, false, Accent, Text },
        { "hovered on", true, true, true, false, false, Accent, Text },
        { "disabled on", true, false, false, false, false, DisabledDim, DisabledDim },
        { "shown on from outside, state off", false, false, true, true, true, Accent, TextDim },
        { "shown off from outside, state on", true, false, true, true, false, TextDim, Text },
    };

    const ScopedPalette palette;

    for (const auto theme : { ThemePalette::dark, ThemePalette::light })
    {
        ThemePalette::setTheme (theme);

        const auto colourOf = [] (Paint p)
        {
            switch (p)
            {
                case Accent:      return accent;
                case Text:        return ThemePalette::text;
                case TextDim:     return ThemePalette::textDim;
                case Neutral:     return ThemePalette::controlNeutral;
                case DisabledDim: return ThemePalette::textDim.withAlpha ((juce::uint8) 0x4c);
            }

            // Not reached for the five enumerators, which all return above; it gives the lambda a
            // result for other values.
            return juce::Colour();
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", theme " + juce::String (theme));

            // Zone icon (square of side 10 at x 8..18) followed by the label from x 26, no zone;
            // a large label so that some pixels lie fully inside a glyph.
            ::ToggleButton toggle ("REF", accent, 22.0f);
            toggle.setBounds (0, 0, 140, 30);
            toggle.setVisible (true);
            toggle.setZoneIcon (UiTest::squareSvg(), 0.0f, 10.0f);
            toggle.setToggleState (c.state, juce::dontSendNotification);
            toggle.externalOnState = c.externalOn;
            toggle.displayOn = c.displayOn;
            toggle.setEnabled (c.enabled);
            // Sets the hover state directly, with no mouse event, so the whole button is lit
            // rather than one half.
            toggle.setState (c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);

            const auto image = UiTest::paint (toggle);
            // What lies behind the label at row y: the hover gradient, or transparent when the
            // toggle is not hovered.
            const auto background = [&c] (int y) { return c.hovered ? hoverFillAt (y, 30) : juce::Colour(); };

            const auto icon = image.getPixelAt (13, 15);
            EXPECT_TRUE (UiTest::closeTo (icon, colourOf (c.icon), 3)) << icon.toDisplayString (true);

            const auto label = UiTest::textPixel (image, { 26, 3, 60, 24 }, background); // inside the pill edge
            EXPECT_TRUE (UiTest::closeTo (label, colourOf (c.label), 4)) << label.toDisplayString (true);

            // x 120 is right of the sampled label box, which ends at x 86, so this pixel shows the
            // background alone.
            const auto idleCorner = image.getPixelAt (120, 3);

            if (c.hovered)
                EXPECT_TRUE (UiTest::closeTo (idleCorner, hoverFillAt (3, 30), 3)) << idleCorner.toDisplayString (true);
            else
                EXPECT_EQ (idleCorner.getAlpha(), 0); // an idle toggle that is not boxed is transparent
        }
    }
}

TEST (ToggleButton, BoxedTogglePaintsPanelAndBorder)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    ::ToggleButton toggle ("FS", accent, 12.0f);
    toggle.setBounds (0, 0, 40, 20);
    toggle.boxed = true;

    const auto image = UiTest::paint (toggle);

    // Mid-height just inside the left edge shows the panel; the middle of the top row shows the
    // border.
    EXPECT_EQ (image.getPixelAt (3, 10), ThemePalette::panelBackground);
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (20, 0), ThemePalette::border, 3))
        << image.getPixelAt (20, 0).toDisplayString (true);
}

// The alpha at the icon's centre (13, 15) tells which icon was painted: hollowSvg fills two
// opposite corners and leaves the centre empty, while the square covers it.
TEST (ToggleButton, ZoneOffIconShowsWhileOff)
{
    // The off icon is a full square, the on icon a small square in the middle of its box.
    const char* hollowSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
                            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#000000\"/>"
                            "<rect x=\"9\" y=\"9\" width=\"1\" height=\"1\" fill=\"#000000\"/></svg>";
    ZoneToggle t;
    // Replaces the square icon that ZoneToggle installed, keeping side 10 so that the centre stays
    // at x 13.
    t.toggle.setZoneIcon (hollowSvg, 0.0f, 10.0f);
    t.toggle.setZoneOffIcon (UiTest::squareSvg());

    t.toggle.displayOn = false;
    EXPECT_GT (UiTest::paint (t.toggle).getPixelAt (13, 15).getAlpha(), 200);

    t.toggle.displayOn = true;
    EXPECT_EQ (UiTest::paint (t.toggle).getPixelAt (13, 15).getAlpha(), 0);

    // With the off icon cleared, the on icon is used in the off state too, so the centre is empty
    // again.
    t.toggle.displayOn = false;
    t.toggle.setZoneOffIcon ({});
    EXPECT_EQ (UiTest::paint (t.toggle).getPixelAt (13, 15).getAlpha(), 0);
}
