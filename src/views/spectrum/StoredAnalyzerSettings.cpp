/*
 * Copies the analyser's display settings to and from the application's property file. Saving
 * writes the values under their keys through one open handle, and loading passes the stored ones
 * to the setters, mostly guarded by a key test so that a partial file changes just what it holds.
 * Trace colours go through the current theme, and reference lines are stored as a count plus a
 * group of fields per line. The count also tells the loader how to treat a missing slope, so both
 * directions must agree on it.
 */
#include "views/spectrum/StoredAnalyzerSettings.h"

#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/spectrum/ReferenceLine.h"

namespace AppSettings
{
namespace
{
    namespace K = AnalyzerKeys;

    // Slopes that lines 0 to 3 take when the file stores neither their slope nor a line count.
    constexpr float fixedSlopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };

    void loadReferenceLine (const juce::PropertySet& file, ISpectrumDisplaySettings& settings, int i,
                            bool countStored)
    {
        const auto slopeKey = K::refLine (i, "Slope");
        if (file.containsKey (slopeKey))
            settings.setSlope (i, readStoredFloat (file, slopeKey, 0.0f));
        else if (! countStored && i < 4)
            settings.setSlope (i, fixedSlopes[i]);

        if (const auto key = K::refLine (i, "Enabled"); file.containsKey (key))
            settings.setEnabled (i, file.getBoolValue (key, false));
        if (const auto key = K::refLine (i, "AnchorDb"); file.containsKey (key))
            settings.setAnchorDb (i, readStoredFloat (file, key, 0.0f));
        if (const auto colour = readStoredColour (file, K::refLine (i, "Colour")))
            settings.setColour (i, *colour);
        // Cuts the stored text to the permitted length before it reaches the settings.
        if (const auto key = K::refLine (i, "Label"); file.containsKey (key))
            settings.setLabel (i, file.getValue (key, {}).substring (0, maxReferenceLineLabelLength));
    }
}

void saveAnalyzerSettings (ISpectrumDisplaySettings& settings)
{
    auto handle = open();
    auto* file = handle.get();
    // Without a file nothing is saved and the caller is not told.
    if (file == nullptr)
        return;

    // The limits must be written as pairs: the loader looks for the minimum's key alone and then
    // reads both.
    writeStoredFloat (*file, K::minDb, settings.getMinDb());
    writeStoredFloat (*file, K::maxDb, settings.getMaxDb());
    writeStoredFloat (*file, K::minFreq, settings.getMinFrequency());
    writeStoredFloat (*file, K::maxFreq, settings.getMaxFrequency());
    file->setValue (K::followNyquist, settings.isFollowNyquist());

    const auto theme = ThemePalette::currentTheme;
    // The entries are used by position: mid, side, reference mid, reference side.
    const auto defaults = defaultTraceColours (theme);
    saveThemeColour (*file, theme, K::midColour, settings.getMidColour(), defaults[0]);
    saveThemeColour (*file, theme, K::sideColour, settings.getSideColour(), defaults[1]);
    saveThemeColour (*file, theme, K::refMidColour, settings.getRefMidColour(), defaults[2]);
    saveThemeColour (*file, theme, K::refSideColour, settings.getRefSideColour(), defaults[3]);

    file->setValue (K::smoothingMode, settings.getSmoothingMode());
    file->setValue (K::fftOrder, settings.getFftOrder());
    file->setValue (K::overlapFactor, settings.getOverlapFactor());
    writeStoredFloat (*file, K::curveDecay, settings.getCurveDecay());
    writeStoredFloat (*file, K::slopeDb, settings.getSlopeDb());
    // Once this key exists the loader ignores solidFill, which is not written here.
    file->setValue (K::fillMode, settings.getFillMode());
    file->setValue (K::showTooltip, settings.isShowTooltip());
    file->setValue (K::interpolation, settings.isInterpolation());
    file->setValue (K::curveSimplify, settings.isCurveSimplify());
    file->setValue (K::frequencyScale, settings.getFrequencyScale());

    const auto count = settings.getNumLines();
    file->setValue (K::refLineCount, count);

    // Runs over all storable slots, not just those in use, so that lines deleted since the last
    // save lose their fields. With a count of 2, slots 0 and 1 are written and the rest are
    // removed. Lines beyond numStoredReferenceLines are not stored, and the loader limits the
    // count to match.
    for (int i = 0; i < numStoredReferenceLines; ++i)
    {
        if (i < count)
        {
            file->setValue (K::refLine (i, "Enabled"), settings.isEnabled (i));
            writeStoredFloat (*file, K::refLine (i, "Slope"), settings.getSlope (i));
            writeStoredFloat (*file, K::refLine (i, "AnchorDb"), settings.getAnchorDb (i));
            file->setValue (K::refLine (i, "Colour"), toStoredColour (settings.getColour (i)));
            file->setValue (K::refLine (i, "Label"), settings.getLabel (i));
        }
        else
        {
            for (const auto* field : K::refLineFields)
                file->removeValue (K::refLine (i, field));
        }
    }
}

void loadThemeColours (const juce::PropertySet& file, IColorSettings& colours)
{
    // Read once so that the four colours come from the same theme.
    const auto theme = ThemePalette::currentTheme;
    loadThemeColour (file, theme, K::midColour, [&] (juce::Colour c) { colours.setMidColour (c); });
    loadThemeColour (file, theme, K::sideColour, [&] (juce::Colour c) { colours.setSideColour (c); });
    loadThemeColour (file, theme, K::refMidColour, [&] (juce::Colour c) { colours.setRefMidColour (c); });
    loadThemeColour (file, theme, K::refSideColour, [&] (juce::Colour c) { colours.setRefSideColour (c); });
}

void loadAnalyzerSettings (ISpectrumDisplaySettings& settings)
{
    auto handle = open();
    // The handle stays in scope during the call, so the file remains held while its keys are read.
    // Without a file the settings stay untouched.
    if (auto* file = handle.get())
        loadAnalyzerSettings (*file, settings);
}

void loadAnalyzerSettings (const juce::PropertySet& stored, ISpectrumDisplaySettings& settings)
{
    // The minimum's key decides for both limits: a stored maximum alone is ignored, and a minimum
    // alone is paired with 3 dB.
    if (stored.containsKey (K::minDb))
        settings.setDbRange (readStoredFloat (stored, K::minDb, -90.0f), readStoredFloat (stored, K::maxDb, 3.0f));

    if (stored.containsKey (K::minFreq))
        settings.setFrequencyRange (readStoredFloat (stored, K::minFreq, 20.0f), readStoredFloat (stored, K::maxFreq, 20000.0f));

    // Applied even when the key is absent, in which case it switches following on.
    settings.setFollowNyquist (stored.getBoolValue (K::followNyquist, true));

    loadThemeColours (stored, settings);

    if (stored.containsKey (K::smoothingMode))
        settings.setSmoothingMode (stored.getIntValue (K::smoothingMode, 0));
    if (stored.containsKey (K::fftOrder))
        settings.setFftOrder (stored.getIntValue (K::fftOrder, 13));
    if (stored.containsKey (K::overlapFactor))
        settings.setOverlapFactor (stored.getIntValue (K::overlapFactor, 4));
    if (stored.containsKey (K::curveDecay))
        settings.setCurveDecay (readStoredFloat (stored, K::curveDecay, 0.95f));
    if (stored.containsKey (K::slopeDb))
        settings.setSlopeDb (readStoredFloat (stored, K::slopeDb, 0.0f));

    // A stored fillMode wins over solidFill, whose true and false become 2 and 0, the numbers of
    // FillMode::Solid and FillMode::Line.
    if (stored.containsKey (K::fillMode))
        settings.setFillMode (stored.getIntValue (K::fillMode, 0));
    else if (stored.containsKey (K::solidFill))
        settings.setFillMode (stored.getBoolValue (K::solidFill, false) ? 2 : 0);

    if (stored.containsKey (K::showTooltip))
        settings.setShowTooltip (stored.getBoolValue (K::showTooltip, true));
    if (stored.containsKey (K::interpolation))
        settings.setInterpolation (stored.getBoolValue (K::interpolation, false));
    if (stored.containsKey (K::curveSimplify))
        settings.setCurveSimplify (stored.getBoolValue (K::curveSimplify, false));
    // Stored numbers other than 1 read as 0.
    if (stored.containsKey (K::frequencyScale))
        settings.setFrequencyScale (stored.getIntValue (K::frequencyScale, 0) == 1 ? 1 : 0);

    const bool countStored = stored.containsKey (K::refLineCount);
    int linesToLoad = 4;
    if (countStored)
    {
        linesToLoad = juce::jlimit (0, numStoredReferenceLines, stored.getIntValue (K::refLineCount, 4));
        // The count is set before the loop so that the lines exist when their fields are applied.
        settings.setNumLines (linesToLoad);
    }
    else if (stored.containsKey (K::refLine (0, "Enabled")))
    {
        settings.setNumLines (4);
    }

    for (int i = 0; i < linesToLoad; ++i)
        loadReferenceLine (stored, settings, i, countStored);
}
}
