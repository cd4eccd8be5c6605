/*
 * Converts the analyser's numbers and colours to and from the text held under their keys. Nothing
 * here opens the settings file: the readers and writers work on the property set they are given,
 * so opening and saving are the caller's part. For theme colours a missing key stands for the
 * theme's default: saving leaves such a key out, and loading then leaves the receiver's colour
 * alone.
 */
#include "AnalyzerSettings.h"

#include "AppSettings.h"

#include <cmath>
#include <limits>

namespace AppSettings
{
juce::String AnalyzerKeys::refLine (int index, const char* field)
{
    return "refLine" + juce::String (index) + field;
}

float readStoredFloat (const juce::PropertySet& file, juce::StringRef key, float fallback)
{
    const auto value = (float) file.getDoubleValue (key, (double) fallback);
    return std::isfinite (value) ? value : fallback;
}

void writeStoredFloat (juce::PropertiesFile& file, const juce::String& key, float value)
{
    file.setValue (key, juce::var ((double) value));
}

// Read as a number, any other text would give transparent black or a wrapped value, and Save
// would write that back.
std::optional<juce::Colour> readStoredColour (const juce::PropertySet& file, const juce::String& key)
{
    const auto text = file.getValue (key).trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Ten digits are enough for the largest unsigned 32-bit value, 4294967295, and keep the 64-bit
    // conversion below from overflowing. A lone minus sign leaves no digits and is refused.
    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    const auto value = text.getLargeIntValue();
    if (value < (juce::int64) std::numeric_limits<juce::int32>::min()
        || value > (juce::int64) std::numeric_limits<juce::uint32>::max())
        return std::nullopt;

    // The cast wraps modulo 2^32, so -12727186 and 4282240110 both become 0xff3dcc6e.
    return juce::Colour ((juce::uint32) value);
}

std::array<juce::Colour, 4> defaultTraceColours (int theme)
{
    switch (theme)
    {
        case 1: return { juce::Colour (0xff165b33), juce::Colour (0xff885810), juce::Colour (0xff236f9e), juce::Colour (0xffa53c80) };
        case 2: return { juce::Colour (0xff45b97c), juce::Colour (0xffcf9a3d), juce::Colour (0xff5ea9f2), juce::Colour (0xffe075ac) };
        default: return { juce::Colour (0xff3dcc6e), juce::Colour (0xffffff00), juce::Colour (0xff4499ff), juce::Colour (0xffff66aa) };
    }
}

juce::String themeColourKey (const char* name, int theme)
{
    return juce::String (name) + "_" + juce::String (theme);
}

void saveThemeColour (juce::PropertiesFile& file, int theme, const char* name, juce::Colour colour,
                      juce::Colour themeDefault)
{
    const auto key = themeColourKey (name, theme);
    // A colour stored earlier must go too, or the next load would bring it back over the default.
    if (colour.getARGB() == themeDefault.getARGB())
        file.removeValue (key);
    else
        file.setValue (key, toStoredColour (colour));
}

void loadThemeColour (const juce::PropertySet& file, int theme, const char* name,
                      const std::function<void (juce::Colour)>& setter)
{
    if (const auto colour = readStoredColour (file, themeColourKey (name, theme)))
        setter (*colour);
}
}
