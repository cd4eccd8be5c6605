/*
 * Holds the analyser's curves from samples to paths. analyse feeds new samples through the one
 * shared engine into the live and ghost spectra; updateLive and updateGhost then ease the
 * displayed levels towards those spectra and rebuild the paths, and peak hold follows the raw
 * spectra rather than the eased ones. The setters keep the engine in step with the members.
 * Changing the FFT order or sample rate leaves the bin positions as they were, so
 * rebuildBinPositions has to run before paths are built again.
 */
#include "views/spectrum/SpectrumCurves.h"

#include "views/analysis/CurveEasing.h"

#include <algorithm>
#include <cmath>

// The engine gets its settings first; setFftOrder comes last because it sizes the buffers and
// clears the curves.
SpectrumCurves::SpectrumCurves (const FrequencyAxis& axisToFollow)
    : axis (axisToFollow)
{
    ghost.resetFifo (GhostChannel::fifoSize);

    engine.channelMode = static_cast<int> (channelMode);
    engine.slopeDbPerOctave = slopeDb;
    engine.updateTilt();
    engine.decay = juce::jlimit (0.0f, 1.0f, curveDecay);

    setFftOrder (fftOrder);
}

//==============================================================================
void SpectrumCurves::setSampleRate (double newRate)
{
    sampleRate = newRate;
    engine.setSampleRate (sampleRate);
}

// Every size follows from the order: with order 12 and an overlap of 4, fftSize is 4096, numBins
// 2049, hopSize 1024 and fifoCapacity 16384. Since the bin count changes, all spectra and peaks
// start again from the floor.
void SpectrumCurves::setFftOrder (int order)
{
    // Larger orders would need more than the FIFOs hold; others make 1 << order undefined.
    fftOrder = juce::jlimit (minFftOrder, maxFftOrder, order);
    fftSize = 1 << fftOrder;
    fifoCapacity = std::max (2 * fftSize, 16384);
    numBins = fftSize / 2 + 1;
    hopSize = std::max (1, fftSize / overlapFactor);

    engine.setOrder (fftOrder, axis.minDb);
    engine.setSampleRate (sampleRate);
    liveWindows.prepare (fftSize);

    hopCounter = 0;
    // A whole window of fresh samples has to arrive before analyse reports anything.
    warmUpSamples = fftSize;
    resetLiveCurves();
    ghost.reset (fftSize, axis.minDb);
    peakHold.reset (numBins, axis.minDb);
    ghost.resetFifo (fifoCapacity);
}

void SpectrumCurves::setOverlapFactor (int factor)
{
    overlapFactor = juce::jlimit (minOverlap, maxOverlap, factor);
    // At least 1, since getCurveEasing divides by it.
    hopSize = std::max (1, fftSize / overlapFactor);
    hopCounter = 0;
}

void SpectrumCurves::setSmoothingMode (int mode)
{
    smoothingMode = mode;
    engine.setSmoothingMode (mode);
}

void SpectrumCurves::setCurveDecay (float decay)
{
    // jlimit lets NaN through, so it is refused here and the previous value stays.
    if (std::isnan (decay))
        return;

    curveDecay = juce::jlimit (0.0f, 1.0f, decay);
    engine.decay = curveDecay;
}

void SpectrumCurves::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

    slopeDb = juce::jlimit (-9.0f, 9.0f, dbPerOctave);
    engine.slopeDbPerOctave = slopeDb;
    // Has to follow the assignment, as the tilt is derived from the slope.
    engine.updateTilt();
}

void SpectrumCurves::setChannelMode (ChannelMode mode)
{
    channelMode = mode;
    engine.channelMode = static_cast<int> (mode);
}

//==============================================================================
SpectrumCurves::Computed SpectrumCurves::analyse (const StereoSampleFifo& liveFifo, int numNewSamples)
{
    Computed computed;
    if (numNewSamples <= 0)
        return computed;

    if (warmUpSamples > 0)
    {
        // The call that brings the count to zero goes on to analyse. With 4096 to wait for and
        // 1500 samples per call, 2596 and 1096 remain, and the third call proceeds.
        warmUpSamples = std::max (0, warmUpSamples - numNewSamples);
        if (warmUpSamples > 0)
            return computed;
    }

    computed.warm = true;
    computed.live = liveWindows.run (liveFifo, numNewSamples, fftSize, hopSize, hopCounter,
                                     [this] (const std::vector<float>& left, const std::vector<float>& right, int start)
                                     { engine.process (left, right, start, primarySpectrum, secondarySpectrum); });

    // The ghost passes its own destination vectors, but the same engine does the work, so mode,
    // slope and smoothing apply equally to both curves.
    computed.reference = ghost.analyseNewSamples (fftSize, hopSize,
                                                  [this] (const std::vector<float>& left, const std::vector<float>& right,
                                                          int start, std::vector<float>& primary, std::vector<float>& secondary)
                                                  { engine.process (left, right, start, primary, secondary); });
    return computed;
}

float SpectrumCurves::getCurveEasing() const noexcept
{
    if (! interpolation)
        return 1.0f;

    // The value is the number of samples in a sixtieth of a second. At 48000 Hz that is 800, so a
    // hop of 1024 gives an easing of about 0.78 and a hop of 512 is capped at 1. Without a sample
    // rate the result is 1, a full step.
    const auto framesPerHop = sampleRate > 0.0 ? (float) (sampleRate / 60.0) : (float) hopSize;
    return juce::jlimit (0.0f, 1.0f, framesPerHop / (float) hopSize);
}

bool SpectrumCurves::updateLive (Plot plot, bool spectrumComputed, bool force)
{
    jassert (! plot.isEmpty()); // the caller skips a plot without area
    // The first spectrum after a reset is shown at once; easing would make the curve climb from
    // the floor.
    if (spectrumComputed && snapDisplay)
    {
        primaryDisplay = primarySpectrum;
        secondaryDisplay = secondarySpectrum;
        snapDisplay = false;
    }

    const auto maxDelta = easeCurvePair (primarySpectrum, primaryDisplay, secondarySpectrum, secondaryDisplay,
                                         getCurveEasing());

    // The display has already moved by this step even when the paths are left alone, so small
    // remainders are not lost but show up in the next rebuild.
    if (! spectrumComputed && ! force && maxDelta < easingThresholdDb)
        return false;

    const auto paneHeight = plot.split ? plot.height * 0.5f : plot.height;
    const auto secondaryOffset = plot.split ? paneHeight : 0.0f;
    buildCurvePath (primaryPath, primaryDisplay, plot.width, paneHeight, true, 0.0f);
    buildCurvePath (secondaryPath, secondaryDisplay, plot.width, paneHeight, true, secondaryOffset);

    // Tied to new spectra rather than to repaints, so that forced rebuilds neither speed up the
    // subsonic smoothing nor feed the same spectrum to the peaks again.
    if (spectrumComputed)
    {
        updateSubsonicLevel();
        if (peakHold.infinite && peakHold.updateLive (primarySpectrum, secondarySpectrum, numBins))
            rebuildLivePeakPaths (plot);
    }

    return true;
}

bool SpectrumCurves::updateGhost (Plot plot, bool spectrumComputed, bool force)
{
    jassert (! plot.isEmpty());
    // Eased before the early return, so the ghost keeps moving towards its target on calls that
    // rebuild nothing.
    const auto changed = ghost.easeDisplay (getCurveEasing(), spectrumComputed, easingThresholdDb);
    if (! spectrumComputed && ! changed && ! force)
        return false;

    const auto paneHeight = plot.split ? plot.height * 0.5f : plot.height;
    ghost.buildPaths ([this] (juce::Path& path, const std::vector<float>& levels, float w, float h, float yOffset)
                      { buildCurvePath (path, levels, w, h, true, yOffset); },
                      plot.width, paneHeight, plot.split ? paneHeight : 0.0f);

    if (spectrumComputed && peakHold.infinite
        && peakHold.updateGhost (ghost.primarySpectrum, ghost.secondarySpectrum, numBins))
        rebuildGhostPeakPaths (plot);

    return true;
}

// For changes of size or layout. The forced updates pass no new spectrum and therefore skip the
// peak paths, which is why these are rebuilt separately below.
void SpectrumCurves::rebuildPaths (Plot plot, bool ghostShown)
{
    if (plot.isEmpty())
        return;

    updateLive (plot, false, true);
    if (ghostShown)
        updateGhost (plot, false, true);
    if (peakHold.infinite)
    {
        rebuildLivePeakPaths (plot);
        rebuildGhostPeakPaths (plot);
    }
}

void SpectrumCurves::updateSubsonicLevel()
{
    const auto size = (int) primarySpectrum.size();
    if (size == 0)
        return;

    const auto binHz = sampleRate > 0.0 ? (float) sampleRate / (float) fftSize : 1.0f;
    // Rounded up so that the range reaches 20 Hz: at 48000 Hz and 4096 points a bin is about 11.7
    // Hz wide, k is 2 and bins 0 to 2 are searched.
    const auto k = (int) std::ceil (20.0f / binHz);
    const auto last = std::min (k < 1 ? 1 : k, size - 1);

    auto level = -20.0f;
    for (int i = 0; i <= last; ++i)
        level = std::max (level, primarySpectrum[(size_t) i]); // a NaN bin leaves level as it is

    // Maps -20 dB to 0 and -1 dB to 1, so -10.5 dB gives 0.5.
    const auto target = juce::jlimit (0.0f, 1.0f, (level + 20.0f) / 19.0f);
    // Rises fast and falls slowly: from 0 towards 1 the first step reaches 0.6, from 1 towards 0
    // it only drops to 0.95.
    subsonicLevel += (target - subsonicLevel) * (target > subsonicLevel ? 0.6f : 0.05f);
}

//==============================================================================
void SpectrumCurves::rebuildBinPositions (float plotWidth)
{
    const auto binHz = (float) sampleRate / (float) fftSize;
    // Written as a negation so that a NaN width is caught as well as zero. The old positions stay
    // in place.
    if (! (binHz > 0.0f) || plotWidth <= 0.0f)
        return;

    binPositions.resize ((size_t) numBins, 0.0f);
    for (int i = 1; i < numBins; ++i)
        binPositions[(size_t) i] = axis.frequencyToPosition ((float) i * binHz, plotWidth);
}

void SpectrumCurves::resetLiveCurves()
{
    const auto bins = (size_t) numBins;
    primarySpectrum.assign (bins, axis.minDb);
    secondarySpectrum.assign (bins, axis.minDb);
    primaryDisplay.assign (bins, axis.minDb);
    secondaryDisplay.assign (bins, axis.minDb);
    snapDisplay = true;
}

// Empties what is shown but leaves warmUpSamples and hopCounter alone, so analysis carries on with
// the next samples. The paths are cleared too, as they would otherwise show the old curves until
// the next update.
void SpectrumCurves::reset()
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
}

//==============================================================================
const juce::Path& SpectrumCurves::getLivePeakPath (int component) const noexcept
{
    // Checked in debug builds only; 0 is the primary curve and 1 the secondary.
    jassert (component == 0 || component == 1);
    return livePeakPaths[component];
}

const juce::Path& SpectrumCurves::getGhostPeakPath (int component) const noexcept
{
    jassert (component == 0 || component == 1);
    return ghostPeakPaths[component];
}

// The live, ghost and peak curves all come through here and share curveScratch, so they are built
// one after another.
void SpectrumCurves::buildCurvePath (juce::Path& path, const std::vector<float>& levelsDb, float width, float height,
                                     bool closed, float yOffset)
{
    SpectrumCurveShape::Geometry geometry;
    geometry.binPositions = &binPositions;
    geometry.numBins = numBins;
    geometry.minDb = axis.minDb;
    geometry.maxDb = axis.maxDb;
    geometry.width = width;
    geometry.height = height;
    geometry.yOffset = yOffset;
    SpectrumCurveShape::build (path, levelsDb, geometry, closed, curveSimplify, curveScratch);
}

void SpectrumCurves::rebuildLivePeakPaths (Plot plot)
{
    const auto h = plot.split ? plot.height * 0.5f : plot.height;
    // Peak curves are open, as they are outlines without a fill. When split, the second one moves
    // down by one pane height.
    buildCurvePath (livePeakPaths[0], peakHold.livePrimary, plot.width, h, false, 0.0f);
    buildCurvePath (livePeakPaths[1], peakHold.liveSecondary, plot.width, h, false, plot.split ? h : 0.0f);
}

void SpectrumCurves::rebuildGhostPeakPaths (Plot plot)
{
    const auto h = plot.split ? plot.height * 0.5f : plot.height;
    buildCurvePath (ghostPeakPaths[0], peakHold.ghostPrimary, plot.width, h, false, 0.0f);
    buildCurvePath (ghostPeakPaths[1], peakHold.ghostSecondary, plot.width, h, false, plot.split ? h : 0.0f);
}
