#pragma once

#include "core/ChannelMode.h"
#include "core/TestAccess.h"
#include "views/analysis/HopWindowReader.h"
#include "views/analysis/PeakHoldStore.h"
#include "views/analysis/SpectrumEngine.h"
#include "views/analysis/FrequencyAxis.h"
#include "views/spectrum/GhostChannel.h"
#include "views/spectrum/SpectrumCurveShape.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    The spectrum analyser's analysis and curves: the hop schedule over the live history, the
    reference channel, the engine both run through, the eased display curves, the held peaks, the
    sub-20 Hz level, the bin positions and the curve paths. It reads the level range of the axis
    it is given and never changes it. Message thread only (the view's timer and its setters).
*/
class SpectrumCurves
{
public:
    explicit SpectrumCurves (const FrequencyAxis& axisToFollow);

    static constexpr int minFftOrder = 8, maxFftOrder = 16;
    static constexpr int minOverlap = 2, maxOverlap = 64;
    static constexpr float easingThresholdDb = 0.001f;

    /** The plot the paths are built for; split puts the secondary curves in a lower pane. */
    struct Plot
    {
        float width = 0.0f, height = 0.0f;
        bool split = false;
        bool isEmpty() const noexcept { return ! (width > 0.0f && height > 0.0f); }
    };

    /** What one tick's analysis produced; nothing is computed until the warm-up has passed. */
    struct Computed
    {
        bool warm = false;
        bool live = false, reference = false;
    };

    // Settings. The caller resizes the live FIFO after setFftOrder (fftSize, fifoCapacity).
    void setSampleRate (double newRate);
    void setFftOrder (int order);
    void setOverlapFactor (int factor);
    void setSmoothingMode (int mode);
    void setCurveDecay (float decay);
    void setSlopeDb (float dbPerOctave);
    void setChannelMode (ChannelMode mode);
    void setInterpolation (bool enabled) noexcept { interpolation = enabled; }
    void setCurveSimplify (bool enabled) noexcept { curveSimplify = enabled; }
    void setInfinitePeakHold (bool enabled) noexcept { peakHold.infinite = enabled; }
    /** The engine's floor follows the lowest level of the axis. */
    void setFloorDb (float floorDb) { engine.setFloorDb (floorDb); }

    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getFifoCapacity() const noexcept { return fifoCapacity; }
    int getOverlapFactor() const noexcept { return overlapFactor; }
    int getHopSize() const noexcept { return hopSize; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    float getCurveDecay() const noexcept { return curveDecay; }
    float getSlopeDb() const noexcept { return slopeDb; }
    bool isInterpolation() const noexcept { return interpolation; }
    bool isCurveSimplify() const noexcept { return curveSimplify; }
    bool isInfinitePeakHold() const noexcept { return peakHold.infinite; }

    // Analysis, on the view's tick.
    /** Counts the warm-up down, then runs the due live hops over the history of liveFifo and
        the reference channel's. */
    Computed analyse (const StereoSampleFifo& liveFifo, int numNewSamples);
    /** The reference channel's pending samples are dropped (a frozen or hidden view). */
    void discardPendingReference() noexcept { ghost.discardPending(); }
    /** The reference display takes the newest reference spectra (when it is shown again). */
    void seedReferenceDisplay() { ghost.seedDisplay(); }

    /** Eases the display curves and rebuilds their paths on a plot with an area; true when
        something was rebuilt. */
    bool updateLive (Plot plot, bool spectrumComputed, bool force);
    bool updateGhost (Plot plot, bool spectrumComputed, bool force);
    /** Every path again, after a change of the plot, the levels or the bins; the reference only when shown. */
    void rebuildPaths (Plot plot, bool ghostShown);

    /** x of every bin on a plot of the given width, from the axis; nothing without a rate or width. */
    void rebuildBinPositions (float plotWidth);
    /** Clears every measured curve, the reference curves, their paths and the held peaks. */
    void reset();

    // What the drawing reads.
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getSecondaryPath() const noexcept { return secondaryPath; }
    /** 0 primary, 1 secondary. */
    const juce::Path& getLivePeakPath (int component) const noexcept;
    const juce::Path& getGhostPeakPath (int component) const noexcept;
    const GhostChannel& getGhost() const noexcept { return ghost; }
    const std::vector<float>& getPrimarySpectrum() const noexcept { return primarySpectrum; }
    const std::vector<float>& getSecondarySpectrum() const noexcept { return secondarySpectrum; }
    float getSubsonicLevel() const noexcept { return subsonicLevel; }

    // audio thread
    /** Copies a reference block into the reference channel's FIFO. */
    void pushReference (const juce::AudioBuffer<float>& block) noexcept { ghost.push (block); }

private:
    friend struct TestAccess<SpectrumCurves>;

    /** Fraction of the remaining distance a displayed curve moves per tick, 0..1. */
    float getCurveEasing() const noexcept;
    void resetLiveCurves();
    void updateSubsonicLevel();
    void buildCurvePath (juce::Path& path, const std::vector<float>& levelsDb, float width, float height, bool closed,
                         float yOffset);
    void rebuildLivePeakPaths (Plot plot);
    void rebuildGhostPeakPaths (Plot plot);

    const FrequencyAxis& axis;
    double sampleRate = 44100.0;

    int fftOrder = 13;
    int fftSize = 8192;
    int fifoCapacity = 16384;
    int numBins = 4097;
    int overlapFactor = 4;
    int hopSize = 2048;
    int hopCounter = 0;
    int warmUpSamples = 8192;
    int smoothingMode = 0;
    float curveDecay = 0.95f;
    float slopeDb = 0.0f;
    ChannelMode channelMode = ChannelMode::MidSide;
    bool interpolation = false;
    bool curveSimplify = false;

    SpectrumEngine engine;
    HopWindowReader liveWindows;
    GhostChannel ghost;
    PeakHoldStore peakHold;

    std::vector<float> primarySpectrum, secondarySpectrum; // dB, newest computed
    std::vector<float> primaryDisplay, secondaryDisplay;   // dB, eased, drawn
    bool snapDisplay = true;
    float subsonicLevel = 0.0f; // 0..1, content below 20 Hz

    std::vector<float> binPositions; // x of every bin, relative to the plot's left edge
    SpectrumCurveShape::Scratch curveScratch; // points and keep flags of the curve-path builder
    juce::Path primaryPath, secondaryPath;
    juce::Path livePeakPaths[2], ghostPeakPaths[2]; // primary, secondary

    JUCE_DECLARE_NON_COPYABLE (SpectrumCurves)
};
