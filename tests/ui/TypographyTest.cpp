/*
 * Pins down how Typography picks typefaces and sizes. A font's style string selects one of the
 * embedded JetBrains Mono faces, the list of installed families selects the monospace name, and
 * the global text scale enlarges some fonts but not others. The size test sets that scale through
 * ThemePalette before it asks for a font.
 */
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

namespace
{
    // Sets family and style as separate strings, so that odd styles such as "Extra Light" reach
    // the chooser exactly as written.
    juce::Font fontWithStyle (const juce::String& family, const juce::String& style)
    {
        juce::Font font (12.0f);
        font.setTypefaceName (family);
        font.setTypefaceStyle (style);
        return font;
    }
}

TEST (Typography, EmbeddedWeightsAreLoaded)
{
    const auto regular = Typography::getRegularTypeface();
    const auto light = Typography::getLightTypeface();
    // ASSERT rather than EXPECT, because the lines below dereference both pointers.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (light, nullptr);

    EXPECT_EQ (regular->getName(), "JetBrains Mono");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (light->getStyle(), "Light");

    // One shared instance per weight.
    EXPECT_EQ (Typography::getRegularTypeface().get(), regular.get());
    EXPECT_EQ (Typography::getLightTypeface().get(), light.get());
}

// The style is searched for "Bold", then for "Light", and otherwise falls back to Regular. "Extra
// Light" therefore gives Light, while "Italic" gives Regular.
TEST (Typography, WeightChoice)
{
    struct Case
    {
        const char* family;
        const char* style;
        const char* expectedStyle;
    };

    const Case cases[] = {
        { "JetBrains Mono", "Regular", "Regular" },
        { "JetBrains Mono", "Bold", "Bold" },
        { "JetBrains Mono", "Light", "Light" },
        { "JetBrains Mono", "Bold Light", "Bold" },     // bold is tested first
        { "JetBrains Mono", "Extra Light", "Light" },
        { "JetBrains Mono", "light", "Regular" },       // the match is case-sensitive
        { "JetBrains Mono", "Italic", "Regular" },
        { "DejaVu Serif", "Regular", "Regular" },       // the family plays no part
        { "<Sans-Serif>", "Bold", "Bold" },
        { "Some Missing Family", "Light", "Light" },
    };

    for (const auto& c : cases)
    {
        const auto face = Typography::getEmbeddedTypefaceForFont (fontWithStyle (c.family, c.style));
        ASSERT_NE (face, nullptr) << c.family << " / " << c.style;
        EXPECT_EQ (face->getName(), "JetBrains Mono") << c.family << " / " << c.style;
        EXPECT_EQ (face->getStyle(), c.expectedStyle) << c.family << " / " << c.style;
    }

    // Compares pointers: the fallback hands out the shared regular instance, not a second typeface
    // with the same name.
    EXPECT_EQ (Typography::getEmbeddedTypefaceForFont (fontWithStyle ("Menlo", "Regular")).get(),
               Typography::getRegularTypeface().get());
}

// Preference belongs to the chooser, not to the order of the installed list: Consolas wins
// although Courier New comes first, and JetBrains Mono wins from last place.
TEST (Typography, MonospaceFamilyChoice)
{
    struct Case
    {
        juce::StringArray installed;
        juce::String expected;
    };

    const Case cases[] = {
        { { "Courier New", "Consolas", "Arial" }, "Consolas" },
        { { "Courier New", "DejaVu Sans Mono", "JetBrains Mono" }, "JetBrains Mono" },
        { { "Liberation Mono", "Monaco" }, "Liberation Mono" },
        { { "Courier New" }, "Courier New" },
        { { "jetbrains mono", "consolas" }, juce::Font::getDefaultMonospacedFontName() }, // exact case only
        { { "JetBrains Mono NL" }, juce::Font::getDefaultMonospacedFontName() },         // no prefix match
        { {}, juce::Font::getDefaultMonospacedFontName() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Typography::chooseMonospaceFamily (c.installed), c.expected)
            << c.installed.joinIntoString (", ");

    // Uses the fonts of the machine running the test, so it holds whichever of them are installed.
    EXPECT_EQ (Typography::getMonospaceFamilyName(),
               Typography::chooseMonospaceFamily (juce::Font::findAllTypefaceNames()));
}

// getMonoFont returns the height it is given, so its callers apply the scale themselves. The bold
// and light variants multiply it in: 12 at scale 1.15 becomes 13.8. Scaling their argument as well
// would enlarge the text twice.
TEST (Typography, FontHeightsUnderTheTextScale)
{
    struct Case
    {
        float scale, height;
    };

    const Case cases[] = { { 1.0f, 10.0f }, { 1.15f, 12.0f }, { 1.3f, 10.0f }, { 1.3f, 17.0f } };

    ScopedPalette restore;
    for (const auto& c : cases)
    {
        ThemePalette::setTextScale (c.scale);

        const auto mono = Typography::getMonoFont (c.height);
        EXPECT_FLOAT_EQ (mono.getHeight(), c.height);
        EXPECT_FALSE (mono.isBold());
        EXPECT_FALSE (mono.isItalic());
        EXPECT_EQ (mono.getTypefaceName(), Typography::getMonospaceFamilyName());

        const auto bold = Typography::getBoldMonoFont (c.height);
        EXPECT_FLOAT_EQ (bold.getHeight(), c.height * c.scale);
        EXPECT_TRUE (bold.isBold());
        EXPECT_EQ (bold.getTypefaceName(), Typography::getMonospaceFamilyName());

        const auto light = Typography::getLightMonoFont (c.height);
        EXPECT_FLOAT_EQ (light.getHeight(), c.height * c.scale);
        EXPECT_EQ (light.getTypefaceStyle(), "Light");
        EXPECT_FALSE (light.isBold());
    }
}
