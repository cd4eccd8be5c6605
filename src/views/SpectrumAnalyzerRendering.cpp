#include "SpectrumAnalyzer.h"

#include "ViewHelpers.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"

void SpectrumAnalyzer::updateLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (w < 1 || h < 1)
        return;

    plotArea = { 40.0f, 24.0f, (float) (w - 62), (float) (h - 50 - (pianoKeyboardVisible ? 16 : 0)) };
    physicalScale = physicalScaleOf (*this);
    subPixelOffset = subPixelOffsetOf (*this);
    rebuildBinPositions();
}

void SpectrumAnalyzer::resized()
{
    updateLayout();
    curveImageDirty = true;
    fullscreenButton.setBounds (getWidth() - 50, 28, 24, 24);
}

void SpectrumAnalyzer::rebuildCurvePaths()
{
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    if (w > 0.0f && h > 0.0f)
    {
        updateLiveCurves (w, h, false, true);
        if (ghostVisible)
            updateGhostCurves (w, h, false, true);
        if (peakHold.infinite)
        {
            rebuildLivePeakPaths (w, h);
            rebuildGhostPeakPaths (w, h);
        }
    }
    curveImageDirty = true;
}

void SpectrumAnalyzer::rebuildLivePeakPaths (float width, float height)
{
    const auto paneHeight = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (livePeakPaths[0], peakHold.livePrimary, width, paneHeight, false, 0.0f);
    buildCurvePath (livePeakPaths[1], peakHold.liveSecondary, width, paneHeight, false, splitSpectrum ? paneHeight : 0.0f);
}

void SpectrumAnalyzer::rebuildGhostPeakPaths (float width, float height)
{
    const auto paneHeight = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (ghostPeakPaths[0], peakHold.ghostPrimary, width, paneHeight, false, 0.0f);
    buildCurvePath (ghostPeakPaths[1], peakHold.ghostSecondary, width, paneHeight, false, splitSpectrum ? paneHeight : 0.0f);
}

void SpectrumAnalyzer::buildCurvePath (juce::Path& path, const std::vector<float>&, float, float, bool, float)
{
    path.clear();
}

void SpectrumAnalyzer::refreshThemeColours()
{
    backgroundColour = ThemePalette::background;
    gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    labelColour = ThemePalette::textDim;
    auditionColour = ThemePalette::textBright;
    midColour = ThemePalette::accentGreen;
    sideColour = ThemePalette::accentYellow;
    refMidColour = ThemePalette::accentBlue;
    refSideColour = ThemePalette::accentPink;

    {
        auto settings = AppSettings::open();
        if (auto* file = settings.get())
            AppSettings::loadThemeColours (*file, *this);
    }

    updateLayout();
    curveImageDirty = true;
    repaint();
}

void SpectrumAnalyzer::render (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}
