/*
 * Paints a VerticalDivider and checks which pixels carry the border colour, first with the default
 * insets over several sizes and then with insets set by the owner.
 */
#include "ui/VerticalDivider.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

TEST (VerticalDivider, DrawsOnePixelLineBetweenTheInsets)
{
    struct Case
    {
        int width, height;
        int x, top, bottom; // painted column and rows [top, bottom); top == bottom: nothing drawn
    };

    // The column is half the width rounded down: 9 gives 4 and 20 gives 10. Rows run from 8 to
    // height - 8, so 40 gives 8 to 32 and 17 leaves one row. At 16 or less nothing is left to
    // draw.
    const Case cases[] = {
        { 9, 40, 4, 8, 32 },
        { 20, 40, 10, 8, 32 },
        { 9, 17, 4, 8, 9 },
        { 9, 16, 4, 8, 8 },
        { 9, 10, 4, 8, 8 },
    };

    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::light);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        VerticalDivider divider;
        divider.setSize (c.width, c.height);

        const auto image = UiTest::paint (divider);

        // Visits the whole image, so stray paint beside the line fails too.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const auto expected = (x == c.x && y >= c.top && y < c.bottom) ? ThemePalette::border
                                                                                : juce::Colour();
                ASSERT_EQ (image.getPixelAt (x, y), expected) << "at " << x << ", " << y;
            }
    }
}

// Width 6 puts the line at x 3, and an inset of 2 in height 10 leaves rows 2 to 7. Both ends are
// checked from each side.
TEST (VerticalDivider, OwnerInsetsMoveTheLine)
{
    VerticalDivider divider;
    divider.verticalInset = 2.0f;
    divider.horizontalInset = 0.0f;
    divider.setSize (6, 10);

    const auto image = UiTest::paint (divider);

    EXPECT_EQ (image.getPixelAt (3, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 2), ThemePalette::border);
    EXPECT_EQ (image.getPixelAt (3, 7), ThemePalette::border);
    EXPECT_EQ (image.getPixelAt (3, 8).getAlpha(), 0);
}
