#include "views/spectrum/SpectrumAnalyzer.h"

#include "views/analysis/CurveEasing.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Four corner brackets of the full-screen button, black, recoloured when painted.
    const char* const fullscreenIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 12 12\">"
        "<polyline points=\"0,3.5 0,0 3.5,0\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"8.5,0 12,0 12,3.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"0,8.5 0,12 3.5,12\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"12,8.5 12,12 8.5,12\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "</svg>";

    // Keeps the +1 dB widening of the level range exact in float.
    constexpr float levelLimitDb = 1.0e6f;
    // The top of the axis is at most this, so a lowest frequency above it could not be shown.
    constexpr float highestFrequency = 400000.0f;
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (fifoSize, 8192)
{
    axis.minFrequency = 20.0f;
    axis.maxFrequency = 20000.0f;
    axis.octaves = std::log2 (1000.0f);
    axis.minDb = -90.0f;
    axis.maxDb = 3.0f;
    axis.frequencyScale = FrequencyAxis::logarithmic;

    midColour = ThemePalette::accentGreen;
    sideColour = ThemePalette::accentYellow;
    refMidColour = ThemePalette::accentBlue;
    refSideColour = ThemePalette::accentPink;
    ReferenceLineSlots::setDefaults (referenceLines, numReferenceLines);
    ghost.resetFifo (fifoSize);

    refreshThemeColours();

    engine.channelMode = channelMode;
    engine.slopeDbPerOctave = slopeDb;
    engine.updateTilt();
    engine.decay = juce::jlimit (0.0f, 1.0f, curveDecay);

    setFftOrder (13);
    setOpaque (true);

    curveDrawOrder.onChange = [this]
    {
        curveImageDirty = true;
        repaint();
    };
    curveDrawOrder.load();

    fullscreenButton.setIcon (fullscreenIconSvg);
    fullscreenButton.boxed = true;
    fullscreenButton.setClickingTogglesState (true);
    fullscreenButton.onClick = [this]
    {
        if (onFullscreenChange)
            onFullscreenChange (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    stopTimer();
    hoverHint = HintManager::ScopedHint();
}

void SpectrumAnalyzer::setFullscreenButtonState (bool fullscreen)
{
    fullscreenButton.setToggleState (fullscreen, juce::dontSendNotification);
}

void SpectrumAnalyzer::redraw()
{
    curveImageDirty = true;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::processNewData (int numNewSamples)
{
    if (frozen || ! isVisible())
    {
        ghost.discardPending();
        return;
    }

    if (numNewSamples <= 0)
        return;

    if (warmUpSamples > 0)
    {
        warmUpSamples = std::max (0, warmUpSamples - numNewSamples);
        if (warmUpSamples > 0)
            return;
    }

    const auto liveComputed = liveWindows.run (fifo, numNewSamples, fftSize, hopSize, hopCounter,
                                               [this] (const std::vector<float>& left, const std::vector<float>& right, int start)
                                               { engine.process (left, right, start, primarySpectrum, secondarySpectrum); });

    const auto ghostComputed = ghost.analyseNewSamples (fftSize, hopSize,
                                                        [this] (const std::vector<float>& left, const std::vector<float>& right, int start,
                                                                std::vector<float>& primary, std::vector<float>& secondary)
                                                        { engine.process (left, right, start, primary, secondary); });

    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();
    if (w > 0.0f && h > 0.0f)
    {
        auto changed = updateLiveCurves (w, h, liveComputed, false);
        if (ghostVisible)
            changed = updateGhostCurves (w, h, ghostComputed, false) || changed;
        if (changed)
            curveImageDirty = true;
    }
}

float SpectrumAnalyzer::getCurveEasing() const noexcept
{
    if (! interpolation)
        return 1.0f;

    const auto framesPerHop = sampleRate > 0.0 ? (float) (sampleRate / 60.0) : (float) hopSize;
    return juce::jlimit (0.0f, 1.0f, framesPerHop / (float) hopSize);
}

bool SpectrumAnalyzer::updateLiveCurves (float plotWidth, float plotHeight, bool spectrumComputed, bool force)
{
    if (spectrumComputed && snapDisplay)
    {
        primaryDisplay = primarySpectrum;
        secondaryDisplay = secondarySpectrum;
        snapDisplay = false;
    }

    const auto maxDelta = easeCurvePair (primarySpectrum, primaryDisplay, secondarySpectrum, secondaryDisplay,
                                         getCurveEasing());

    if (! spectrumComputed && ! force && maxDelta < easingThresholdDb)
        return false;

    const auto paneHeight = splitSpectrum ? plotHeight * 0.5f : plotHeight;
    const auto secondaryOffset = splitSpectrum ? paneHeight : 0.0f;
    buildCurvePath (primaryPath, primaryDisplay, plotWidth, paneHeight, true, 0.0f);
    buildCurvePath (secondaryPath, secondaryDisplay, plotWidth, paneHeight, true, secondaryOffset);

    if (spectrumComputed)
    {
        updateSubsonicLevel();
        if (peakHold.infinite && peakHold.updateLive (primarySpectrum, secondarySpectrum, numBins))
            rebuildLivePeakPaths (plotWidth, plotHeight);
    }

    return true;
}

bool SpectrumAnalyzer::updateGhostCurves (float plotWidth, float plotHeight, bool spectrumComputed, bool force)
{
    const auto changed = ghost.easeDisplay (getCurveEasing(), spectrumComputed, easingThresholdDb);
    if (! spectrumComputed && ! changed && ! force)
        return false;

    const auto paneHeight = splitSpectrum ? plotHeight * 0.5f : plotHeight;
    ghost.buildPaths ([this] (juce::Path& path, const std::vector<float>& levels, float w, float h, float yOffset)
                      { buildCurvePath (path, levels, w, h, true, yOffset); },
                      plotWidth, paneHeight, splitSpectrum ? paneHeight : 0.0f);

    if (spectrumComputed && peakHold.infinite
        && peakHold.updateGhost (ghost.primarySpectrum, ghost.secondarySpectrum, numBins))
        rebuildGhostPeakPaths (plotWidth, plotHeight);

    return true;
}

void SpectrumAnalyzer::updateSubsonicLevel()
{
    const auto size = (int) primarySpectrum.size();
    if (size == 0)
        return;

    const auto binHz = sampleRate > 0.0 ? (float) sampleRate / (float) fftSize : 1.0f;
    const auto k = (int) std::ceil (20.0f / binHz);
    const auto last = std::min (k < 1 ? 1 : k, size - 1);

    auto level = -20.0f;
    for (int i = 0; i <= last; ++i)
        level = std::max (level, primarySpectrum[(size_t) i]); // a NaN bin leaves level as it is

    const auto target = juce::jlimit (0.0f, 1.0f, (level + 20.0f) / 19.0f);
    subsonicLevel += (target - subsonicLevel) * (target > subsonicLevel ? 0.6f : 0.05f);
}

//==============================================================================
void SpectrumAnalyzer::updateFrequencyAxis()
{
    auto top = (followNyquist && sampleRate > 0.0) ? (float) sampleRate * 0.5f : requestedMaxFrequency;
    top = std::isfinite (top) ? std::min (top, highestFrequency) : 20000.0f;

    axis.maxFrequency = std::max (top, axis.minFrequency + 1.0f);
    axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);

    if (plotArea.getWidth() > 0.0f)
        rebuildBinPositions();
    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::rebuildBinPositions()
{
    const auto binHz = (float) sampleRate / (float) fftSize;
    const auto width = plotArea.getWidth();
    if (! (binHz > 0.0f) || width <= 0.0f)
        return;

    axis.minFrequency = requestedMinFrequency;
    axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);

    binPositions.resize ((size_t) numBins, 0.0f);
    for (int i = 1; i < numBins; ++i)
        binPositions[(size_t) i] = axis.frequencyToPosition ((float) i * binHz, width);
}

void SpectrumAnalyzer::resetLiveCurves()
{
    const auto bins = (size_t) numBins;
    primarySpectrum.assign (bins, axis.minDb);
    secondarySpectrum.assign (bins, axis.minDb);
    primaryDisplay.assign (bins, axis.minDb);
    secondaryDisplay.assign (bins, axis.minDb);
    snapDisplay = true;
}

void SpectrumAnalyzer::resetCurves()
{
    resetLiveCurves();
    engine.setFloorDb (axis.minDb);
    ghost.reset (fftSize, axis.minDb);

    primaryPath.clear();
    secondaryPath.clear();
    for (auto& p : livePeakPaths)
        p.clear();
    for (auto& p : ghostPeakPaths)
        p.clear();
    ghost.clearPaths();

    peakHold.reset (numBins, axis.minDb);
    redraw();
}

void SpectrumAnalyzer::sampleRateChanged()
{
    engine.setSampleRate (sampleRate);

    if (followNyquist)
    {
        updateFrequencyAxis();
    }
    else if (plotArea.getWidth() > 0.0f)
    {
        rebuildBinPositions();
        updateLayout();
    }

    curveImageDirty = true;
}

//==============================================================================
void SpectrumAnalyzer::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setGhostVisible (bool visible)
{
    // Show the reference at its current shape instead of easing in from old values.
    if (visible && ! ghostVisible)
        ghost.seedDisplay();

    ghostVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    channelMode = (mode >= 1 && mode <= 3) ? mode : 0;
    engine.channelMode = channelMode;
    resetCurves();
}

void SpectrumAnalyzer::setInfinitePeakHold (bool enabled)
{
    peakHold.infinite = enabled;
    resetCurves();
}

void SpectrumAnalyzer::setBandFilter (bool active, float centreHz, float q, bool notch)
{
    if (onBandFilter)
        onBandFilter (active, centreHz, q, notch);
}

void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    if (! std::isfinite (minDb) || ! std::isfinite (maxDb))
        return;

    minDb = juce::jlimit (-levelLimitDb, levelLimitDb, minDb);
    maxDb = juce::jlimit (-levelLimitDb, levelLimitDb, maxDb);

    axis.minDb = minDb;
    engine.setFloorDb (minDb);
    axis.maxDb = std::max (maxDb, minDb + 1.0f);

    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    if (std::isnan (minHz))
        return;

    minHz = juce::jlimit (1.0f, highestFrequency - 1.0f, minHz);
    requestedMaxFrequency = maxHz;
    requestedMinFrequency = minHz;
    axis.minFrequency = minHz;
    updateFrequencyAxis();
}

void SpectrumAnalyzer::setFollowNyquist (bool follow)
{
    if (follow == followNyquist)
        return;

    followNyquist = follow;
    updateFrequencyAxis();
}

void SpectrumAnalyzer::setFillMode (int mode)
{
    fillMode = mode;
    redraw();
}

void SpectrumAnalyzer::setHighDpiRendering (bool enabled)
{
    highDpiRendering = enabled;
    redraw();
}

void SpectrumAnalyzer::setShowTooltip (bool show)
{
    showTooltip = show;
    repaint();
}

void SpectrumAnalyzer::setCurveSimplify (bool enabled)
{
    curveSimplify = enabled;
    redraw();
}

void SpectrumAnalyzer::setBrightness (float newBrightness)
{
    if (std::isnan (newBrightness))
        return;

    brightness = juce::jlimit (0.0f, 2.0f, newBrightness);
    redraw();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
    if (scale == axis.frequencyScale)
        return;

    axis.frequencyScale = scale;
    if (plotArea.getWidth() > 0.0f)
        rebuildBinPositions();
    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setSplitSpectrum (bool split)
{
    if (split == splitSpectrum)
        return;

    splitSpectrum = split;
    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setMidColour (juce::Colour colour)
{
    midColour = colour;
    redraw();
}

void SpectrumAnalyzer::setSideColour (juce::Colour colour)
{
    sideColour = colour;
    redraw();
}

void SpectrumAnalyzer::setRefMidColour (juce::Colour colour)
{
    refMidColour = colour;
    redraw();
}

void SpectrumAnalyzer::setRefSideColour (juce::Colour colour)
{
    refSideColour = colour;
    redraw();
}

//==============================================================================
void SpectrumAnalyzer::setFftOrder (int order)
{
    // Larger orders would need more than the FIFOs hold; others make 1 << order undefined.
    fftOrder = juce::jlimit (minFftOrder, maxFftOrder, order);
    fftSize = 1 << fftOrder;
    fifoCapacity = std::max (2 * fftSize, 16384);
    numBins = fftSize / 2 + 1;
    hopSize = std::max (1, fftSize / overlapFactor);

    engine.setOrder (fftOrder, axis.minDb);
    engine.setSampleRate (sampleRate);

    // Room for a whole tick beyond the window, so every hop reads its own window in time order.
    fifo.resizeHistory (HopWindowReader::historyLengthFor (fftSize, fifoCapacity));
    liveWindows.prepare (fftSize);

    hopCounter = 0;
    warmUpSamples = fftSize;
    resetLiveCurves();
    ghost.reset (fftSize, axis.minDb);
    peakHold.reset (numBins, axis.minDb);

    fifo.reset (fifoCapacity);
    ghost.resetFifo (fifoCapacity);

    if (plotArea.getWidth() > 0.0f)
    {
        rebuildBinPositions();
        updateLayout();
    }

    redraw();
}

void SpectrumAnalyzer::setOverlapFactor (int factor)
{
    overlapFactor = juce::jlimit (minOverlap, maxOverlap, factor);
    hopSize = std::max (1, fftSize / overlapFactor);
    hopCounter = 0;
}

void SpectrumAnalyzer::setSmoothingMode (int mode)
{
    smoothingMode = mode;
    engine.setSmoothingMode (mode);
    redraw();
}

void SpectrumAnalyzer::setCurveDecay (float decay)
{
    if (std::isnan (decay))
        return;

    curveDecay = juce::jlimit (0.0f, 1.0f, decay);
    engine.decay = curveDecay;
}

void SpectrumAnalyzer::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

    slopeDb = juce::jlimit (-9.0f, 9.0f, dbPerOctave);
    engine.slopeDbPerOctave = slopeDb;
    engine.updateTilt();
    redraw();
}

//==============================================================================
void SpectrumAnalyzer::setNumLines (int count)
{
    if (ReferenceLineSlots::setCount (referenceLines, numReferenceLines, count))
        redraw();
}

int SpectrumAnalyzer::addLine()
{
    const auto index = ReferenceLineSlots::add (referenceLines, numReferenceLines);
    if (index >= 0)
        redraw();
    return index;
}

void SpectrumAnalyzer::removeLine (int index)
{
    if (ReferenceLineSlots::remove (referenceLines, numReferenceLines, index))
        redraw();
}

void SpectrumAnalyzer::setSlope (int index, float dbPerOctave)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines) || std::isnan (dbPerOctave))
        return;

    referenceLines[index].slope = ReferenceLineSlots::clampSlope (dbPerOctave);
    redraw();
}

float SpectrumAnalyzer::getSlope (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].slope : 0.0f;
}

void SpectrumAnalyzer::setEnabled (int index, bool enabled)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].enabled = enabled;
    redraw();
}

bool SpectrumAnalyzer::isEnabled (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) && referenceLines[index].enabled;
}

void SpectrumAnalyzer::setAnchorDb (int index, float db)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines) || ! std::isfinite (db))
        return;

    referenceLines[index].anchorDb = db;
    redraw();
}

float SpectrumAnalyzer::getAnchorDb (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setColour (int index, juce::Colour colour)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].colour = colour;
    redraw();
}

juce::Colour SpectrumAnalyzer::getColour (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].colour : juce::Colour (0xff808080);
}

void SpectrumAnalyzer::setLabel (int index, const juce::String& label)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].label = label;
    redraw();
}

juce::String SpectrumAnalyzer::getLabel (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].label : juce::String();
}

const ReferenceLine& SpectrumAnalyzer::getReferenceLineSlot (int slot) const noexcept
{
    return referenceLines[juce::jlimit (0, maxReferenceLines - 1, slot)];
}

//==============================================================================
void SpectrumAnalyzer::setBandHintsVisible (bool visible)
{
    bandHintsVisible = visible;
    updateLayout();
    repaint();
}

void SpectrumAnalyzer::setPianoKeyboardVisible (bool visible)
{
    if (visible == pianoKeyboardVisible)
        return;

    pianoKeyboardVisible = visible;
    updateLayout();
    rebuildCurvePaths();
    redraw();
}

void SpectrumAnalyzer::setReferenceListening (bool listening)
{
    referenceListening = listening;
    redraw();
}
