#include "AnalyzerSettings.h"

#include "AppSettings.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/spectrum/ReferenceLine.h"

#include <cmath>
#include <limits>
#include <optional>

namespace AppSettings
{
namespace
{
    namespace K = AnalyzerKeys;

    constexpr const char* lineFields[] = { "Enabled", "Slope", "AnchorDb", "Colour", "Label" };

    // Slopes that lines 0 to 3 take when the file stores neither their slope nor a line count.
    constexpr float fixedSlopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };

    // A stored number that is not finite once narrowed to float reads as the key's default.
    float readFloat (const juce::PropertiesFile& file, juce::StringRef key, float fallback)
    {
        const auto value = (float) file.getDoubleValue (key, (double) fallback);
        return std::isfinite (value) ? value : fallback;
    }

    // A colour is stored as its ARGB value in decimal (signed as written, or unsigned by hand).
    // Any other text is no colour: read as a number it would give transparent black or a wrapped
    // value, and Save would write that back.
    std::optional<juce::Colour> readColour (const juce::PropertiesFile& file, const juce::String& key)
    {
        const auto text = file.getValue (key).trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
            return std::nullopt;

        const auto value = text.getLargeIntValue();
        if (value < (juce::int64) std::numeric_limits<juce::int32>::min()
            || value > (juce::int64) std::numeric_limits<juce::uint32>::max())
            return std::nullopt;

        return juce::Colour ((juce::uint32) value);
    }

    void writeFloat (juce::PropertiesFile& file, const juce::String& key, float value)
    {
        file.setValue (key, juce::var ((double) value));
    }

    void loadReferenceLine (const juce::PropertiesFile& file, ISpectrumDisplaySettings& settings, int i,
                            bool countStored)
    {
        const auto slopeKey = K::refLine (i, "Slope");
        if (file.containsKey (slopeKey))
            settings.setSlope (i, readFloat (file, slopeKey, 0.0f));
        else if (! countStored && i < 4)
            settings.setSlope (i, fixedSlopes[i]);

        if (const auto key = K::refLine (i, "Enabled"); file.containsKey (key))
            settings.setEnabled (i, file.getBoolValue (key, false));
        if (const auto key = K::refLine (i, "AnchorDb"); file.containsKey (key))
            settings.setAnchorDb (i, readFloat (file, key, 0.0f));
        if (const auto colour = readColour (file, K::refLine (i, "Colour")))
            settings.setColour (i, *colour);
        if (const auto key = K::refLine (i, "Label"); file.containsKey (key))
            settings.setLabel (i, file.getValue (key, {}).substring (0, maxReferenceLineLabelLength));
    }
}

juce::String AnalyzerKeys::refLine (int index, const char* field)
{
    return "refLine" + juce::String (index) + field;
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
    if (colour.getARGB() == themeDefault.getARGB())
        file.removeValue (key);
    else
        file.setValue (key, toStoredColour (colour));
}

void loadThemeColour (const juce::PropertiesFile& file, int theme, const char* name,
                      const std::function<void (juce::Colour)>& setter)
{
    if (const auto colour = readColour (file, themeColourKey (name, theme)))
        setter (*colour);
}

void saveAnalyzerSettings (ISpectrumDisplaySettings& settings)
{
    auto handle = open();
    auto* file = handle.get();
    if (file == nullptr)
        return;

    writeFloat (*file, K::minDb, settings.getMinDb());
    writeFloat (*file, K::maxDb, settings.getMaxDb());
    writeFloat (*file, K::minFreq, settings.getMinFrequency());
    writeFloat (*file, K::maxFreq, settings.getMaxFrequency());
    file->setValue (K::followNyquist, settings.isFollowNyquist());

    const auto theme = ThemePalette::currentTheme;
    const auto defaults = defaultTraceColours (theme);
    saveThemeColour (*file, theme, K::midColour, settings.getMidColour(), defaults[0]);
    saveThemeColour (*file, theme, K::sideColour, settings.getSideColour(), defaults[1]);
    saveThemeColour (*file, theme, K::refMidColour, settings.getRefMidColour(), defaults[2]);
    saveThemeColour (*file, theme, K::refSideColour, settings.getRefSideColour(), defaults[3]);

    file->setValue (K::smoothingMode, settings.getSmoothingMode());
    file->setValue (K::fftOrder, settings.getFftOrder());
    file->setValue (K::overlapFactor, settings.getOverlapFactor());
    writeFloat (*file, K::curveDecay, settings.getCurveDecay());
    writeFloat (*file, K::slopeDb, settings.getSlopeDb());
    file->setValue (K::fillMode, settings.getFillMode());
    file->setValue (K::showTooltip, settings.isShowTooltip());
    file->setValue (K::interpolation, settings.isInterpolation());
    file->setValue (K::curveSimplify, settings.isCurveSimplify());
    file->setValue (K::frequencyScale, settings.getFrequencyScale());

    const auto count = settings.getNumLines();
    file->setValue (K::refLineCount, count);

    for (int i = 0; i < numStoredReferenceLines; ++i)
    {
        if (i < count)
        {
            file->setValue (K::refLine (i, "Enabled"), settings.isEnabled (i));
            writeFloat (*file, K::refLine (i, "Slope"), settings.getSlope (i));
            writeFloat (*file, K::refLine (i, "AnchorDb"), settings.getAnchorDb (i));
            file->setValue (K::refLine (i, "Colour"), toStoredColour (settings.getColour (i)));
            file->setValue (K::refLine (i, "Label"), settings.getLabel (i));
        }
        else
        {
            for (const auto* field : lineFields)
                file->removeValue (K::refLine (i, field));
        }
    }
}

void loadThemeColours (juce::PropertiesFile& file, IColorSettings& colours)
{
    const auto theme = ThemePalette::currentTheme;
    loadThemeColour (file, theme, K::midColour, [&] (juce::Colour c) { colours.setMidColour (c); });
    loadThemeColour (file, theme, K::sideColour, [&] (juce::Colour c) { colours.setSideColour (c); });
    loadThemeColour (file, theme, K::refMidColour, [&] (juce::Colour c) { colours.setRefMidColour (c); });
    loadThemeColour (file, theme, K::refSideColour, [&] (juce::Colour c) { colours.setRefSideColour (c); });
}

void loadAnalyzerSettings (ISpectrumDisplaySettings& settings)
{
    auto handle = open();
    auto* file = handle.get();
    if (file == nullptr)
        return;

    if (file->containsKey (K::minDb))
        settings.setDbRange (readFloat (*file, K::minDb, -90.0f), readFloat (*file, K::maxDb, 3.0f));

    if (file->containsKey (K::minFreq))
        settings.setFrequencyRange (readFloat (*file, K::minFreq, 20.0f), readFloat (*file, K::maxFreq, 20000.0f));

    settings.setFollowNyquist (file->getBoolValue (K::followNyquist, true));

    loadThemeColours (*file, settings);

    if (file->containsKey (K::smoothingMode))
        settings.setSmoothingMode (file->getIntValue (K::smoothingMode, 0));
    if (file->containsKey (K::fftOrder))
        settings.setFftOrder (file->getIntValue (K::fftOrder, 13));
    if (file->containsKey (K::overlapFactor))
        settings.setOverlapFactor (file->getIntValue (K::overlapFactor, 4));
    if (file->containsKey (K::curveDecay))
        settings.setCurveDecay (readFloat (*file, K::curveDecay, 0.95f));
    if (file->containsKey (K::slopeDb))
        settings.setSlopeDb (readFloat (*file, K::slopeDb, 0.0f));

    if (file->containsKey (K::fillMode))
        settings.setFillMode (file->getIntValue (K::fillMode, 0));
    else if (file->containsKey (K::solidFill))
        settings.setFillMode (file->getBoolValue (K::solidFill, false) ? 2 : 0);

    if (file->containsKey (K::showTooltip))
        settings.setShowTooltip (file->getBoolValue (K::showTooltip, true));
    if (file->containsKey (K::interpolation))
        settings.setInterpolation (file->getBoolValue (K::interpolation, false));
    if (file->containsKey (K::curveSimplify))
        settings.setCurveSimplify (file->getBoolValue (K::curveSimplify, false));
    if (file->containsKey (K::frequencyScale))
        settings.setFrequencyScale (file->getIntValue (K::frequencyScale, 0) == 1 ? 1 : 0);

    const bool countStored = file->containsKey (K::refLineCount);
    int linesToLoad = 4;
    if (countStored)
    {
        linesToLoad = juce::jlimit (0, numStoredReferenceLines, file->getIntValue (K::refLineCount, 4));
        settings.setNumLines (linesToLoad);
    }
    else if (file->containsKey (K::refLine (0, "Enabled")))
    {
        settings.setNumLines (4);
    }

    for (int i = 0; i < linesToLoad; ++i)
        loadReferenceLine (*file, settings, i, countStored);
}
}
