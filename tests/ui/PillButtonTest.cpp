/*
 * Tests a pill-shaped button by painting it into an image and reading pixels, by simulated clicks
 * and by asking for its width. Expected colours are worked out from the accent and the current
 * ThemePalette values, and compared with a small tolerance because of blending. Palette and text
 * scale are shared by the whole process, so the tests that change them create a ScopedPalette
 * first.
 */
#include "ui/PillButton.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour accent (0xff5ea9f2);

    struct Pill
    {
        // A fixed 120 x 40 size keeps the sampled pixel positions valid for each test that uses
        // this struct.
        explicit Pill (bool withIcon = false, float fontSize = 22.0f) : button ("ZOOM", accent, fontSize)
        {
            button.setBounds (0, 0, 120, 40);
            button.setVisible (true);

            if (withIcon)
                button.setIcon (UiTest::squareSvg()); // 24 x 24 box centred: x 48..72, y 8..32
        }

        // Paints anew on each call, so the result reflects the button's state at that moment. The
        // point is the centre of the button and lies inside the icon's box.
        juce::Colour iconPixel() { return UiTest::paint (button).getPixelAt (60, 20); }

        PillButton button;
    };
}

TEST (PillButton, IdealWidthMeasuresTheScaledBoldLabel)
{
    const ScopedPalette palette;
    ThemePalette::setTextScale (1.3f);
    PillButton pill ("FREEZE", accent, 10.0f);
    pill.setSize (80, 24);

    // The font size 10 times the text scale 1.3 gives 13, the size measured here. The ideal width
    // adds 16 pixels to the label and rounds up.
    const auto width = Typography::getMonoFont (13.0f).boldened().getStringWidthFloat ("FREEZE");
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (width + 16.0f));

    pill.setIcon (UiTest::squareSvg());
    // With an icon the label no longer counts, and the result equals the pill's height of 24.
    EXPECT_EQ (pill.getIdealWidth(), 24);
}

TEST (PillButton, InstallsItsPixelAlignedCacheAndIsToggleable)
{
    PillButton pill ("A", accent, 12.0f);
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (pill.getCachedComponentImage()), nullptr);
    EXPECT_TRUE (pill.isToggleable());
}

TEST (PillButton, FillAndForegroundFollowTheState)
{
    struct Case
    {
        const char* name;
        bool on, enabled, hovered;
    };

    const Case cases[] = {
        { "idle", false, true, false },
        { "on", true, true, false },
        { "hovered", false, true, true },
        { "disabled", false, false, false },
        { "disabled on", true, false, false },
    };

    const ScopedPalette palette;

    for (const auto theme : { ThemePalette::dark, ThemePalette::light })
    {
        ThemePalette::setTheme (theme);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + ", theme " + juce::String (theme));
            Pill text, icon (true);

            for (auto* p : { &text, &icon })
            {
                p->button.setToggleState (c.on, juce::dontSendNotification);
                p->button.setEnabled (c.enabled);
                // Forces the hover look directly, so no mouse has to be over the button.
                p->button.setState (c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
            }

            // Alpha 0x2e is 46 of 255, about 18 percent, so a pill that is on shows a faint accent
            // tint. Alpha 0x4c is 76 of 255, about 30 percent, and dims the foreground of a
            // disabled one.
            const auto fill = c.on ? accent.withAlpha ((juce::uint8) 0x2e) : ThemePalette::controlBackground;
            // A hovered fill is brightened by 0.1 and then by a further 0.06 at its upper edge,
            // which is why the hover case samples row 1 instead of the middle.
            const auto litTop = fill.brighter (0.1f).brighter (0.06f);
            const auto foreground = c.enabled ? accent : accent.withAlpha ((juce::uint8) 0x4c);

            const auto image = UiTest::paint (text.button);
            const auto side = image.getPixelAt (4, 20);

            if (! c.enabled)
                EXPECT_EQ (side.getAlpha(), 0) << "a disabled pill draws no background";
            else if (c.hovered)
                EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (4, 1), litTop, 3)) << image.getPixelAt (4, 1).toDisplayString (true);
            else
                EXPECT_TRUE (UiTest::closeTo (side, fill, 6)) << side.toDisplayString (true); // unpremultiplied at alpha 2e

            // A label that is on is bright; the icon stays in the foreground colour.
            const auto labelColour = c.on ? ThemePalette::textBright : foreground;
            // Gives textPixel the colour expected behind the label at row y. A disabled pill has
            // nothing behind it, an idle or lit one has a flat fill, and a hovered one has a
            // vertical gradient: at y = 19 the position is 19.5 / 39 = 0.5, halfway from the lit
            // top to the darker bottom.
            const auto background = [&] (int y)
            {
                if (! c.enabled)
                    return juce::Colour();

                if (! c.hovered)
                    return fill;

                const auto top = fill.brighter (0.1f);
                return top.brighter (0.06f).interpolatedWith (top.darker (0.14f), ((float) y + 0.5f) / 39.0f);
            };
            const auto label = UiTest::textPixel (image, { 20, 6, 80, 28 }, background);
            const auto tolerance = c.on && c.enabled ? 8 : 4; // composited over the translucent accent fill

            // Over the translucent fill the sampled pixel need not be opaque, so only its colour
            // is compared here. In the other cases alpha counts too, because a dimmed label
            // differs from the accent by alpha alone.
            if (c.on && c.enabled)
                EXPECT_TRUE (UiTest::closeTo (label.withAlpha ((juce::uint8) 0xff), labelColour, tolerance)) << label.toDisplayString (true);
            else
                EXPECT_TRUE (UiTest::closeTo (label, labelColour, tolerance)) << label.toDisplayString (true);

            const auto iconPixel = icon.iconPixel();
            EXPECT_TRUE (UiTest::closeTo (iconPixel, foreground, 3)) << iconPixel.toDisplayString (true);
        }
    }
}

TEST (PillButton, IconsFromTextThatIsNotSvg)
{
    Pill pill (true);
    EXPECT_TRUE (UiTest::closeTo (pill.iconPixel(), accent, 3));

    pill.button.setIcon ("this is not xml");
    EXPECT_TRUE (UiTest::closeTo (pill.iconPixel(), accent, 3)) << "unparsable text keeps the icon";

    // This parses as XML but yields nothing to draw, which is treated differently from text that
    // does not parse at all: the old icon goes.
    pill.button.setIcon ("<notsvg/>");
    const auto image = UiTest::paint (pill.button);
    // Plain background is expected at the centre although the label is back: with four letters of
    // equal width, the middle of ZOOM falls between the two Os.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (60, 20), ThemePalette::controlBackground, 3))
        << "XML without a drawable clears the icon and brings the label back";
}

TEST (PillButton, KeptIconStillFollowsTheForeground)
{
    Pill pill (true);
    pill.button.setEnabled (false);
    EXPECT_TRUE (UiTest::closeTo (pill.iconPixel(), accent.withAlpha ((juce::uint8) 0x4c), 3));

    // The rejected text arrives while the icon has its dimmed colour. Enabling the button
    // afterwards must still recolour the icon that was kept.
    pill.button.setIcon ("not svg at all");
    pill.button.setEnabled (true);
    EXPECT_TRUE (UiTest::closeTo (pill.iconPixel(), accent, 3)) << pill.iconPixel().toDisplayString (true);
}

TEST (PillButton, ClicksToggleUnlessTheOwnerTurnsThatOffAndRadioGroupsKeepOneOn)
{
    PillButton a ("A", accent, 12.0f), b ("B", accent, 12.0f), plain ("P", accent, 12.0f);
    // JUCE radio groups work among siblings, so the buttons need a common parent. The parent does
    // not own them; they remain local variables.
    juce::Component parent;
    for (auto* p : { &a, &b, &plain })
    {
        parent.addAndMakeVisible (p);
        p->setBounds (0, 0, 40, 20);
    }

    int plainClicks = 0;
    plain.setClickingTogglesState (false);
    plain.onClick = [&] { ++plainClicks; };
    UiTest::click (plain, 5, 5);
    EXPECT_FALSE (plain.getToggleState());
    EXPECT_EQ (plainClicks, 1);

    a.setRadioGroupId (7);
    b.setRadioGroupId (7);
    std::vector<std::string> seen; // the states when onClick runs
    a.onClick = [&] { seen.push_back (std::string ("a:") + (a.getToggleState() ? "on" : "off") + (b.getToggleState() ? " b:on" : " b:off")); };
    b.onClick = [&] { seen.push_back (std::string ("b:") + (b.getToggleState() ? "on" : "off") + (a.getToggleState() ? " a:on" : " a:off")); };

    UiTest::click (a, 5, 5);
    UiTest::click (b, 5, 5);
    UiTest::click (b, 5, 5); // already on: stays on and runs onClick again
    EXPECT_TRUE (b.getToggleState());
    EXPECT_FALSE (a.getToggleState());
    // JUCE also tells the pill that went off; the clicked one hears of its click with the others off.
    EXPECT_EQ (seen, (std::vector<std::string> { "a:on b:off", "a:off b:off", "b:on a:off", "b:on a:off" }));

    PillButton toggling ("T", accent, 12.0f);
    parent.addAndMakeVisible (toggling);
    toggling.setBounds (0, 0, 40, 20);
    UiTest::click (toggling, 5, 5);
    EXPECT_TRUE (toggling.getToggleState());
    // Without a radio group a second click turns the button off again, unlike b above.
    UiTest::click (toggling, 5, 5);
    EXPECT_FALSE (toggling.getToggleState());
}

TEST (PillButton, NewAccentRecoloursTheCachedPill)
{
    Pill pill (true);
    // Painting in the old accent first means that a colour kept from this paint would show up in
    // the check after the change.
    ASSERT_TRUE (UiTest::closeTo (pill.iconPixel(), accent, 3));

    const juce::Colour other (0xffe075ac);
    pill.button.setAccent (other);
    EXPECT_TRUE (UiTest::closeTo (pill.iconPixel(), other, 3)) << pill.iconPixel().toDisplayString (true);
}
