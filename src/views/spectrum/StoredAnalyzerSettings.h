#pragma once

#include "services/AnalyzerSettings.h"

struct IColorSettings;
struct ISpectrumDisplaySettings;

/** The analyser's settings block written from and applied to its settings interfaces, with the
    keys and stored forms of services/AnalyzerSettings.h. Message thread. */
namespace AppSettings
{
    /** Writes the whole block in one access and saves once. */
    void saveAnalyzerSettings (ISpectrumDisplaySettings& settings);

    /** Applies the block in one access; writes nothing. Absent keys leave the values as they are. */
    void loadAnalyzerSettings (ISpectrumDisplaySettings& settings);
    /** The same from keys read before: a file whose access the caller holds, or a copy of one. */
    void loadAnalyzerSettings (const juce::PropertySet& stored, ISpectrumDisplaySettings& settings);

    /** Applies the current theme's stored trace colours from a file whose access the caller holds. */
    void loadThemeColours (const juce::PropertySet& file, IColorSettings& colours);
}
