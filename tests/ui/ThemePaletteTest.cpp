/*
 * Checks the palette's colours against a table for three themes, and the limits on the text scale.
 * Each table row holds the address of a ThemePalette colour beside its expected values, so one
 * loop can read the live colours after a call to setTheme. The palette is shared by the whole
 * process: a global test environment records its starting values before any test changes them, and
 * the tests that do change them hold a ScopedPalette.
 */
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    struct PaletteRow
    {
        const char* name;
        // A pointer, not a copy, because the colour is read at the moment of each check, after
        // setTheme has written it.
        juce::Colour* colour;
        juce::uint32 dark, light, balanced;
    };

    const PaletteRow paletteRows[] = {
        { "background",        &ThemePalette::background,        0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "controlBackground", &ThemePalette::controlBackground, 0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "panelBackground",   &ThemePalette::panelBackground,   0xff111411, 0xffffffff, 0xff2c3038 },
        { "grid",              &ThemePalette::grid,              0xff1a1f1a, 0xffb6b3ac, 0xff363c46 },
        { "plotOutline",       &ThemePalette::plotOutline,       0xff1e221e, 0xffaaa69e, 0xff3c4450 },
        { "border",            &ThemePalette::border,            0xff2a2d2b, 0xff9c988f, 0xff474e58 },
        { "textDim",           &ThemePalette::textDim,           0xff556055, 0xff5c626d, 0xff8893a0 },
        { "controlNeutral",    &ThemePalette::controlNeutral,    0xff666666, 0xff888e99, 0xff93a0af },
        { "text",              &ThemePalette::text,              0xffe0e0e0, 0xff2c313a, 0xffd2dae4 },
        { "textBright",        &ThemePalette::textBright,        0xffffffff, 0xff15181d, 0xfff4f7fa },
        { "textBrightDim",     &ThemePalette::textBrightDim,     0xccffffff, 0xcc15181d, 0xccf4f7fa },
        { "textTranslucent",   &ThemePalette::textTranslucent,   0xb3ffffff, 0xb32c313a, 0xb3f4f7fa },
        { "accentGreen",       &ThemePalette::accentGreen,       0xff3dcc6e, 0xff165b33, 0xff45b97c },
        { "accentYellow",      &ThemePalette::accentYellow,      0xffffff00, 0xff885810, 0xffcf9a3d },
        { "accentBlue",        &ThemePalette::accentBlue,        0xff4499ff, 0xff236f9e, 0xff5ea9f2 },
        { "accentBlueDeep",    &ThemePalette::accentBlueDeep,    0xff1e6ecc, 0xff1e5a8e, 0xff4c8bd8 },
        { "accentPink",        &ThemePalette::accentPink,        0xffff66aa, 0xffa53c80, 0xffe075ac },
        { "axisLabel",         &ThemePalette::axisLabel,         0xff807820, 0xff6e747f, 0xff807820 },
    };

    // Theme 1 is light and 2 is balanced; 0 and every unknown number take the dark column.
    juce::uint32 expectedFor (const PaletteRow& row, int theme)
    {
        switch (theme)
        {
            case 1:  return row.light;
            case 2:  return row.balanced;
            default: return row.dark;
        }
    }

    // The palette as the process found it, captured before the first test runs.
    struct StartupPalette : public ::testing::Environment
    {
        // GoogleTest calls this from RUN_ALL_TESTS, when static initialisation is over, so the
        // palette's colours are already constructed.
        void SetUp() override
        {
            theme = ThemePalette::currentTheme;
            scale = ThemePalette::textScale;
            for (const auto& row : paletteRows)
                colours.push_back (row.colour->getARGB());
        }

        // The initial -1 and 0 differ from the expected 2 and 1, so the startup test would fail if
        // nothing had been captured.
        int theme = -1;
        float scale = 0.0f;
        std::vector<juce::uint32> colours;
    };

    // Registered during static initialisation, ahead of the test run. GoogleTest owns and deletes
    // the environment; this pointer is only for reading the captured values.
    StartupPalette* const startupPalette =
        static_cast<StartupPalette*> (::testing::AddGlobalTestEnvironment (new StartupPalette()));
}

TEST (ThemePalette, StartsAsBalancedAtScaleOne)
{
    EXPECT_EQ (startupPalette->theme, 2);
    EXPECT_FLOAT_EQ (startupPalette->scale, 1.0f);
    // Stops the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ (startupPalette->colours.size(), std::size (paletteRows));

    for (size_t i = 0; i < std::size (paletteRows); ++i)
        EXPECT_EQ (startupPalette->colours[i], paletteRows[i].balanced) << paletteRows[i].name;
}

class ThemePaletteThemes : public ::testing::TestWithParam<int>
{
protected:
    // As a fixture member it is created anew for each parameter and goes away when that test ends.
    ScopedPalette restore;
};

TEST_P (ThemePaletteThemes, WritesEveryColourOfTheColumn)
{
    const int theme = GetParam();
    // Light differs from both dark and balanced in every row, so a colour that setTheme failed to
    // write would be noticed. Starting from dark would not do for balanced, because axisLabel is
    // the same in both.
    ThemePalette::setTheme (theme == 1 ? 0 : 1); // start from a different column
    ThemePalette::setTheme (theme);

    EXPECT_EQ (ThemePalette::currentTheme, theme);
    for (const auto& row : paletteRows)
        EXPECT_EQ (row.colour->getARGB(), expectedFor (row, theme))
            << row.name << " in theme " << theme;
}

// 3 and beyond, and negatives, are unknown and fall back to Dark while the value itself is kept.
INSTANTIATE_TEST_SUITE_P (KnownAndUnknown, ThemePaletteThemes, ::testing::Values (0, 1, 2, 3, 7, -1));

TEST (ThemePalette, UnknownThemeAfterLightKeepsValueAndWritesDark)
{
    ScopedPalette restore;
    // Starts from light so that an unknown theme which wrote nothing would leave light colours
    // behind and fail.
    ThemePalette::setTheme (1);
    ThemePalette::setTheme (7);

    EXPECT_EQ (ThemePalette::currentTheme, 7);
    for (const auto& row : paletteRows)
        EXPECT_EQ (row.colour->getARGB(), row.dark) << row.name;
}

TEST (ThemePalette, TextScaleClamps)
{
    struct Case
    {
        float in, expected;
    };

    // Finite inputs are limited to the range 1.0 to 1.3. Anything not finite gives 1.0, including
    // positive infinity, which a plain clamp would turn into 1.3; NaN needs the same care because
    // its comparisons are false.
    const Case cases[] = {
        { 0.5f, 1.0f },
        { 1.0f, 1.0f },
        { 1.15f, 1.15f },
        { 1.3f, 1.3f },
        { 2.0f, 1.3f },
        { -4.0f, 1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
        { -std::numeric_limits<float>::infinity(), 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    ScopedPalette restore;
    for (const auto& c : cases)
    {
        // No row expects 1.2, although it lies within the range, so a call that left the scale
        // alone would fail on every input.
        ThemePalette::textScale = 1.2f; // a stale value must never survive
        ThemePalette::setTextScale (c.in);
        EXPECT_FLOAT_EQ (ThemePalette::textScale, c.expected) << "input " << c.in;
    }
}
