#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>

/** The spectrum analyser's block of keys in the settings file and the forms its values are
    stored in. The analyser's side, which reads and writes the block through its settings
    interfaces, is views/spectrum/StoredAnalyzerSettings.h. Message thread. */
namespace AppSettings
{
    namespace AnalyzerKeys
    {
        inline constexpr const char* minDb = "minDb";
        inline constexpr const char* maxDb = "maxDb";
        inline constexpr const char* minFreq = "minFreq";
        inline constexpr const char* maxFreq = "maxFreq";
        inline constexpr const char* followNyquist = "followNyquist";
        inline constexpr const char* smoothingMode = "smoothingMode";
        inline constexpr const char* fftOrder = "fftOrder";
        inline constexpr const char* overlapFactor = "overlapFactor";
        inline constexpr const char* curveDecay = "curveDecay";
        inline constexpr const char* slopeDb = "slopeDb";
        inline constexpr const char* fillMode = "fillMode";
        inline constexpr const char* solidFill = "solidFill"; // read only, when "fillMode" is absent
        inline constexpr const char* showTooltip = "showTooltip";
        inline constexpr const char* interpolation = "interpolation";
        inline constexpr const char* curveSimplify = "curveSimplify";
        inline constexpr const char* frequencyScale = "frequencyScale";
        inline constexpr const char* refLineCount = "refLineCount";

        inline constexpr const char* midColour = "midColour";
        inline constexpr const char* sideColour = "sideColour";
        inline constexpr const char* refMidColour = "refMidColour";
        inline constexpr const char* refSideColour = "refSideColour";

        /** The fields of one stored guideline, in the order they are written. */
        inline constexpr const char* refLineFields[] = { "Enabled", "Slope", "AnchorDb", "Colour", "Label" };

        /** "refLine" + the one-digit index + field, e.g. refLine3Slope. */
        juce::String refLine (int index, const char* field);
    }

    /** A stored number that is not finite once narrowed to float reads as the fallback. */
    float readStoredFloat (const juce::PropertySet& file, juce::StringRef key, float fallback);
    void writeStoredFloat (juce::PropertiesFile& file, const juce::String& key, float value);

    /** A colour stored as its ARGB value in decimal (signed as written, or unsigned by hand);
        any other text, or a number beyond 32 bits, is no colour. */
    std::optional<juce::Colour> readStoredColour (const juce::PropertySet& file, const juce::String& key);

    /** Guideline slots that the block stores. */
    inline constexpr int numStoredReferenceLines = 6;

    /** Mid, side, reference mid and reference side defaults of a theme; indices other than 1 and
        2 take the row of theme 0. */
    std::array<juce::Colour, 4> defaultTraceColours (int theme);

    /** name + "_" + the decimal theme index, e.g. midColour_2. */
    juce::String themeColourKey (const char* name, int theme);

    /** One colour of the save: removed when it equals the theme's default, else stored. */
    void saveThemeColour (juce::PropertiesFile& file, int theme, const char* name, juce::Colour colour,
                          juce::Colour themeDefault);

    /** One colour of the load: passed to the setter only when its key is present. */
    void loadThemeColour (const juce::PropertySet& file, int theme, const char* name,
                          const std::function<void (juce::Colour)>& setter);
}
