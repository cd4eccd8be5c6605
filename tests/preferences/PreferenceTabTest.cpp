/*
 * Checks the base class of the settings pages: how it cuts cards out of an area, how it paints
 * them, and the helpers for combo box colours and the label column. The layout tests call
 * addSection directly and look at three results: the recorded card, the returned inner area and
 * what is left of the area passed in. The painting tests go through CardPage, which rebuilds its
 * cards in resized(), so its list must be filled before setSize.
 */
#include "preferences/PreferenceTab.h"
#include "support/PreferenceTabAccess.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Access = TestAccess<PreferenceTab>;

    /** A page whose layout is a list of cards given by the test. */
    struct CardPage : PreferenceTab
    {
        std::vector<juce::Rectangle<int>> cards;
        void resized() override
        {
            // Without this, each further resize would add the same cards again.
            sections.clear();
            for (auto c : cards)
                Access::addSection (*this, c);
        }
    };

    TEST (PreferenceTabTest, SectionTakesContentPlusSixteenAndInsetsByEight)
    {
        CardPage page;
        juce::Rectangle<int> area (0, 0, 300, 400);
        const auto inner = Access::addSection (page, area, 100);

        // The card is 100 + 16 = 116 high and takes the full width. The inner area loses 8 on each
        // side, giving 284 by 100, and the caller's area shrinks to 400 - 116 = 284 with no gap
        // added.
        EXPECT_EQ (Access::sections (page).back(), juce::Rectangle<int> (0, 0, 300, 116));
        EXPECT_EQ (inner, juce::Rectangle<int> (8, 8, 284, 100));
        EXPECT_EQ (area, juce::Rectangle<int> (0, 116, 300, 284));
    }

    TEST (PreferenceTabTest, OversizedRequestIsClippedAndInnerAreaNeverNegative)
    {
        struct Case { juce::Rectangle<int> area; int contentHeight; juce::Rectangle<int> card, inner; };
        // In the first case 116 is wanted but only 50 is there, so the inner height is 50 - 16 =
        // 34. In the last, -40 + 16 is still negative and the card gets height 0. The inner origin
        // moves by 8 even when nothing fits.
        const Case cases[] = {
            { { 0, 0, 200, 50 }, 100, { 0, 0, 200, 50 }, { 8, 8, 184, 34 } },
            { { 0, 0, 10, 12 }, 100, { 0, 0, 10, 12 }, { 8, 8, 0, 0 } },
            { { 5, 5, 0, 0 }, 30, { 5, 5, 0, 0 }, { 13, 13, 0, 0 } },
            { { 0, 0, 100, 100 }, -40, { 0, 0, 100, 0 }, { 8, 8, 84, 0 } },
        };

        for (const auto& c : cases)
        {
            CardPage page;
            auto area = c.area;
            const auto inner = Access::addSection (page, area, c.contentHeight);
            EXPECT_EQ (Access::sections (page).back(), c.card) << c.area.toString();
            EXPECT_EQ (inner, c.inner) << c.area.toString();
            EXPECT_GE (area.getHeight(), 0);
        }

        CardPage page;
        // This overload takes the whole rectangle as the card: the height is 40 - 16 = 24, and the
        // width of 6 stops at 0 instead of going to -10.
        EXPECT_EQ (Access::addSection (page, juce::Rectangle<int> (10, 10, 6, 40)), juce::Rectangle<int> (18, 18, 0, 24));
    }

    TEST (PreferenceTabTest, CardsArePaintedAndZeroSizeCardsSkipped)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (ThemePalette::dark);

        CardPage page;
        page.cards = { { 10, 10, 60, 40 }, { 100, 10, 0, 40 }, { 100, 60, 40, 0 } };
        page.setSize (200, 120);
        const auto image = UiTest::paint (page);

        // Inside the card: border at alpha 0x38 over nothing.
        const auto fill = image.getPixelAt (40, 30);
        EXPECT_NEAR (fill.getAlpha(), 0x38, 2);
        // The outline on the card's left edge is the border colour itself.
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (10, 30), ThemePalette::border, 40));
        // Nothing of the zero-width or zero-height cards.
        for (auto p : { juce::Point<int> (100, 30), juce::Point<int> (120, 60), juce::Point<int> (99, 30) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
        // Cards of zero size are left out when painting but stay in the list.
        EXPECT_EQ (Access::sections (page).size(), 3u);
    }

    TEST (PreferenceTabTest, PageWithoutCardsPaintsNothing)
    {
        CardPage page;
        page.setSize (80, 80);
        const auto image = UiTest::paint (page);
        // If even the most opaque pixel has alpha 0, the whole image is transparent.
        EXPECT_EQ (UiTest::mostOpaquePixel (image, image.getBounds()).getAlpha(), 0);
    }

    TEST (PreferenceTabTest, ComboBoxColours)
    {
        juce::ComboBox box;
        setComboBoxColours (box, juce::Colour (0xff112233), juce::Colour (0xff445566));
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xff112233));
        EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xff112233));
        EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff445566));
        EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0u);
    }

    TEST (PreferenceTabTest, LabelColumnFollowsTextScaleButNeverExceedsContent)
    {
        ScopedPalette palette;
        struct Case { float scale; int content; float base; int expected; };
        // The base is multiplied by the scale, rounded and then limited to the content: 110 * 1.15
        // = 126.5 becomes 127, and 120 * 1.3 = 156 is cut to 100 when only 100 is available.
        const Case cases[] = { { 1.0f, 500, 120.0f, 120 }, { 1.3f, 500, 120.0f, 156 }, { 1.15f, 500, 110.0f, 127 },
                               { 1.3f, 100, 120.0f, 100 }, { 1.0f, 0, 120.0f, 0 } };
        for (const auto& c : cases)
        {
            ThemePalette::textScale = c.scale;
            EXPECT_EQ (PreferenceRows::labelColumn (c.content, c.base), c.expected) << c.scale << " " << c.content;
        }
    }
}
