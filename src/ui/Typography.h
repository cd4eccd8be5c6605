#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded JetBrains Mono typefaces and the font getters every painting component uses.

    The typefaces and the family name are made once per process on first use (thread-safe)
    and kept until exit; a typeface whose resource is missing or empty stays null.
*/
namespace Typography
{
    /** The embedded Regular weight, or null when it could not be made. */
    juce::Typeface::Ptr getRegularTypeface();

    /** The embedded Light weight, or null when it could not be made. */
    juce::Typeface::Ptr getLightTypeface();

    /** Bold fonts get Bold, styles containing "Light" get Light, everything else Regular;
        Regular stands in for a missing weight. Null only when Regular is missing.
        The font's family name plays no part. */
    juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font);

    /** The first installed of the preferred monospace families, else JUCE's monospace placeholder.
        Computed on the first call; later installations are not seen. */
    juce::String getMonospaceFamilyName();

    /** The preferred family chosen from a list of installed family names (exact, case-sensitive). */
    juce::String chooseMonospaceFamily (const juce::StringArray& installedFamilies);

    /** A plain font of exactly this height; the text scale is not applied. */
    juce::Font getMonoFont (float height);

    /** getMonoFont (height * text scale), bold. */
    juce::Font getBoldMonoFont (float height);

    /** getMonoFont (height * text scale) with the typeface style "Light". */
    juce::Font getLightMonoFont (float height);
}
