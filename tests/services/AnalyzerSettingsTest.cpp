/*
 * Checks for themes 0 to 2 that the default trace colours equal the palette accents read after
 * setTheme, and pins how two settings keys are spelled.
 */
#include "services/AnalyzerSettings.h"
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

TEST (AnalyzerSettings, ThemeDefaultsAreThePaletteAccents)
{
    ScopedPalette palette;
    for (int theme : { 0, 1, 2 })
    {
        ThemePalette::setTheme (theme);
        const auto d = AppSettings::defaultTraceColours (theme);
        EXPECT_EQ (d[0], ThemePalette::accentGreen) << theme;
        EXPECT_EQ (d[1], ThemePalette::accentYellow) << theme;
        EXPECT_EQ (d[2], ThemePalette::accentBlue) << theme;
        EXPECT_EQ (d[3], ThemePalette::accentPink) << theme;
    }
    // Theme 7 is outside the tested 0 to 2 and still has to yield a colour.
    EXPECT_EQ (AppSettings::defaultTraceColours (7)[0], juce::Colour (0xff3dcc6e));
    EXPECT_EQ (AppSettings::themeColourKey ("midColour", 2), "midColour_2");
    EXPECT_EQ (AppSettings::AnalyzerKeys::refLine (3, "Slope"), "refLine3Slope");
}
