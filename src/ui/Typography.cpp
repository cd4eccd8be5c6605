/*
 * Makes three weights of an embedded typeface and builds fonts that carry an installed monospace
 * family's name. These are two separate paths: the font getters set only family, height and style,
 * while getEmbeddedTypefaceForFont later maps such a font to an embedded face by its bold flag and
 * style string. Typefaces and family name are worked out on first use and cached for the life of
 * the process.
 */
#include "Typography.h"

#include "ThemePalette.h"

#include "BinaryData.h"

namespace
{
    juce::Typeface::Ptr makeEmbeddedTypeface (const char* resourceName)
    {
        int size = 0;
        // A missing or empty resource ends in null, and the callers cache that null too, so a
        // failed load is not tried again.
        if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
            return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
        return {};
    }

    // Function-local statics: made once, thread-safe, released at exit.
    const juce::Typeface::Ptr& regularTypeface()
    {
        static const juce::Typeface::Ptr face = makeEmbeddedTypeface ("JetBrainsMonoRegular_ttf");
        return face;
    }

    const juce::Typeface::Ptr& boldTypeface()
    {
        static const juce::Typeface::Ptr face = makeEmbeddedTypeface ("JetBrainsMonoBold_ttf");
        return face;
    }

    const juce::Typeface::Ptr& lightTypeface()
    {
        static const juce::Typeface::Ptr face = makeEmbeddedTypeface ("JetBrainsMonoLight_ttf");
        return face;
    }
}

namespace Typography
{
    juce::Typeface::Ptr getRegularTypeface()
    {
        return regularTypeface();
    }

    juce::Typeface::Ptr getLightTypeface()
    {
        return lightTypeface();
    }

    juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font)
    {
        juce::Typeface::Ptr chosen;

        // Bold is tested first, so it wins over a style that also contains "Light".
        if (font.isBold())
            chosen = boldTypeface();
        else if (font.getTypefaceStyle().contains ("Light"))
            chosen = lightTypeface();

        return chosen != nullptr ? chosen : regularTypeface();
    }

    juce::String chooseMonospaceFamily (const juce::StringArray& installedFamilies)
    {
        static const char* const candidates[] = { "JetBrains Mono", "Menlo", "SF Mono", "Consolas",
                                                  "DejaVu Sans Mono", "Liberation Mono", "Monaco",
                                                  "Courier New" };

        // The order of the candidates is the priority: with Menlo and Consolas both installed,
        // Menlo wins whatever their order in installedFamilies.
        for (const auto* candidate : candidates)
            if (installedFamilies.contains (candidate, false))
                return candidate;

        return juce::Font::getDefaultMonospacedFontName();
    }

    juce::String getMonospaceFamilyName()
    {
        static const juce::String family = chooseMonospaceFamily (juce::Font::findAllTypefaceNames());
        return family;
    }

    juce::Font getMonoFont (float height)
    {
        juce::Font font (height, juce::Font::plain);
        font.setTypefaceName (getMonospaceFamilyName());
        return font;
    }

    juce::Font getBoldMonoFont (float height)
    {
        return getMonoFont (height * ThemePalette::textScale).boldened();
    }

    juce::Font getLightMonoFont (float height)
    {
        auto font = getMonoFont (height * ThemePalette::textScale);
        // This style string is what getEmbeddedTypefaceForFont searches for to pick the light
        // face.
        font.setTypefaceStyle ("Light");
        return font;
    }
}
