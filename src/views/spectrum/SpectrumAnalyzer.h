#pragma once

#include "views/shared/AudioVisualizerBase.h"
#include "views/shared/CurveDrawOrder.h"
#include "views/shared/FrequencyAxis.h"
#include "views/spectrum/GhostChannel.h"
#include "views/analysis/HopWindowReader.h"
#include "views/spectrum/ISpectrumControls.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/analysis/PeakHoldStore.h"
#include "views/spectrum/ReferenceLine.h"
#include "views/spectrum/SpectrumCurveRaster.h"
#include "views/spectrum/SpectrumCurveShape.h"
#include "views/analysis/SpectrumEngine.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "ui/HintManager.h"
#include "ui/ThemePalette.h"
#include "ui/ToggleButton.h"

#include <functional>
#include <vector>

/**
    The live FFT spectrum of the two components of the channel split, with the reference ("ghost")
    spectrum, infinite peak hold, guidelines and the overlays. The audio thread only writes the two
    FIFOs (pushSamples, pushGhostSamples); the analysis runs on the view's 16 ms timer and every
    other operation on the message thread.
*/
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public ISpectrumControls,
                         public ISpectrumDisplaySettings
{
public:
    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    std::function<void (bool active, float frequencyHz, float q)> onAuditionFilter;
    std::function<void (bool active, float centreHz, float q, bool notch)> onBandFilter;
    std::function<void (bool fullscreen)> onFullscreenChange;
    std::function<void()> onSettingsChanged; // a change made inside the view (the wheel zoom)

    HintManager* hintManager = nullptr; // set by the editor

    // Sinks. Audio thread: pushSamples, pushGhostSamples. Any thread: setSampleRate.
    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }
    void setTransportState (double, bool, double, double) override {}
    void pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock) override { ghost.push (referenceBlock); }

    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override { frozen = shouldFreeze; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setGhostSourceAvailable (bool) override {}

    // ISpectrumControls
    void setInfinitePeakHold (bool enabled) override;
    bool isInfinitePeakHold() const override { return peakHold.infinite; }
    void setBandFilter (bool active, float centreHz, float q, bool notch) override;

    // IRangeSettings
    void setDbRange (float minDb, float maxDb) override;
    void setFrequencyRange (float minHz, float maxHz) override;
    float getMinDb() const override { return axis.minDb; }
    float getMaxDb() const override { return axis.maxDb; }
    float getMinFrequency() const override { return axis.minFrequency; }
    float getMaxFrequency() const override { return requestedMaxFrequency; }
    void setFollowNyquist (bool follow) override;
    bool isFollowNyquist() const override { return followNyquist; }
    float getDisplayedMaxFrequency() const override { return axis.maxFrequency; }

    // ISpectrumDisplaySettings
    void setFillMode (int mode) override;
    int getFillMode() const override { return fillMode; }
    void setHighDpiRendering (bool enabled) override;
    void setShowTooltip (bool show) override;
    bool isShowTooltip() const override { return showTooltip; }
    void setInterpolation (bool enabled) override { interpolation = enabled; }
    bool isInterpolation() const override { return interpolation; }
    void setCurveSimplify (bool enabled) override;
    bool isCurveSimplify() const override { return curveSimplify; }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return brightness; }
    void setFrequencyScale (int scale) override;
    int getFrequencyScale() const override { return axis.frequencyScale; }
    void setSplitSpectrum (bool split) override;
    bool isSplitSpectrum() const override { return splitSpectrum; }

    // IColorSettings
    void setMidColour (juce::Colour colour) override;
    void setSideColour (juce::Colour colour) override;
    void setRefMidColour (juce::Colour colour) override;
    void setRefSideColour (juce::Colour colour) override;
    juce::Colour getMidColour() const override { return midColour; }
    juce::Colour getSideColour() const override { return sideColour; }
    juce::Colour getRefMidColour() const override { return refMidColour; }
    juce::Colour getRefSideColour() const override { return refSideColour; }

    // IFftSettings
    void setFftOrder (int order) override;
    int getFftOrder() const override { return fftOrder; }
    void setOverlapFactor (int factor) override;
    int getOverlapFactor() const override { return overlapFactor; }
    void setSmoothingMode (int mode) override;
    int getSmoothingMode() const override { return smoothingMode; }
    void setCurveDecay (float decay) override;
    float getCurveDecay() const override { return curveDecay; }
    void setSlopeDb (float dbPerOctave) override;
    float getSlopeDb() const override { return slopeDb; }

    // IReferenceLineSettings
    int getNumLines() const override { return numReferenceLines; }
    void setNumLines (int count) override;
    int addLine() override;
    void removeLine (int index) override;
    void setSlope (int index, float dbPerOctave) override;
    float getSlope (int index) const override;
    void setEnabled (int index, bool enabled) override;
    bool isEnabled (int index) const override;
    void setAnchorDb (int index, float db) override;
    float getAnchorDb (int index) const override;
    void setColour (int index, juce::Colour colour) override;
    juce::Colour getColour (int index) const override;
    void setLabel (int index, const juce::String& label) override;
    juce::String getLabel (int index) const override;

    // Further operations of the editor and the preferences.
    void setBandHintsVisible (bool visible);
    void setPianoKeyboardVisible (bool visible);
    /** Draws the reference trace more strongly while the user listens to it. */
    void setReferenceListening (bool listening);
    bool isReferenceListening() const noexcept { return referenceListening; }
    void setFullscreenButtonState (bool fullscreen);

    /** Clears every measured curve, the reference curves and the held peaks. */
    void resetCurves();
    void updateFrequencyAxis();
    void rebuildBinPositions();
    /** Eases the display curves and rebuilds their paths; true when something was rebuilt. */
    bool updateLiveCurves (float plotWidth, float plotHeight, bool spectrumComputed, bool force);
    bool updateGhostCurves (float plotWidth, float plotHeight, bool spectrumComputed, bool force);
    /** Fraction of the remaining distance a displayed curve moves per tick, 0..1. */
    float getCurveEasing() const noexcept;

    // Layout and drawing.
    void updateLayout();
    void rebuildCurvePaths();
    void refreshThemeColours();
    void buildCurvePath (juce::Path& path, const std::vector<float>& levelsDb, float width, float height, bool closed,
                         float yOffset);
    void rebuildLivePeakPaths (float width, float height);
    void rebuildGhostPeakPaths (float width, float height);
    void resized() override;
    /** The piano strip below the plot while it is shown, else empty. */
    juce::Rectangle<float> getPianoStripArea() const noexcept;

    // Mouse: band strip, plot readout, audition, clear and level zoom.
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    /** Ends a held band and tells the owner; nothing when no band is held. */
    void releaseBandFilter();

    // Cursor readout and audition overlay.
    void setCursor (float x, float y);
    /** The plot joined with the piano strip while it is shown, rounded. */
    juce::Rectangle<int> getCursorRepaintArea() const;
    void startAudition (juce::Point<float> position);
    void updateAudition (juce::Point<float> position);
    void stopAudition();
    void updateAuditionLabel();
    void rebuildAuditionPath (float width, float height);

    // State the drawing, the tests and the owner read.
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getFifoCapacity() const noexcept { return fifoCapacity; }
    int getHopSize() const noexcept { return hopSize; }
    int getHopCounter() const noexcept { return hopCounter; }
    int getWarmUpSamples() const noexcept { return warmUpSamples; }
    int getChannelMode() const noexcept { return channelMode; }
    bool isPrimaryVisible() const noexcept { return primaryVisible; }
    bool isSecondaryVisible() const noexcept { return secondaryVisible; }
    bool isGhostVisible() const noexcept { return ghostVisible; }
    bool isBandHintsVisible() const noexcept { return bandHintsVisible; }
    bool isPianoKeyboardVisible() const noexcept { return pianoKeyboardVisible; }
    bool isHighDpiRendering() const noexcept { return highDpiRendering; }
    bool isCurveImageDirty() const noexcept { return curveImageDirty; }
    float getSubsonicLevel() const noexcept { return subsonicLevel; }
    const FrequencyAxis& getAxis() const noexcept { return axis; }
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }
    const std::vector<float>& getBinPositions() const noexcept { return binPositions; }
    const std::vector<float>& getPrimarySpectrum() const noexcept { return primarySpectrum; }
    const std::vector<float>& getSecondarySpectrum() const noexcept { return secondarySpectrum; }
    const std::vector<float>& getPrimaryDisplay() const noexcept { return primaryDisplay; }
    const std::vector<float>& getSecondaryDisplay() const noexcept { return secondaryDisplay; }
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getSecondaryPath() const noexcept { return secondaryPath; }
    const GhostChannel& getGhost() const noexcept { return ghost; }
    const PeakHoldStore& getPeakHold() const noexcept { return peakHold; }
    const ReferenceLine& getReferenceLineSlot (int slot) const noexcept;
    CurveDrawOrder& getCurveDrawOrder() noexcept { return curveDrawOrder; }
    const SpectrumEngine& getEngine() const noexcept { return engine; }
    bool isCursorActive() const noexcept { return cursorActive; }
    float getCursorFrequency() const noexcept { return cursorFrequency; }
    float getCursorDb() const noexcept { return cursorDb; }
    int getActiveBand() const noexcept { return activeBand; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    bool isBandLatched() const noexcept { return bandLatched; }
    bool isBandNotch() const noexcept { return bandNotch; }
    bool isAuditionActive() const noexcept { return auditionActive; }
    float getAuditionFrequency() const noexcept { return auditionFrequency; }
    float getAuditionQ() const noexcept { return auditionQ; }
    const juce::String& getAuditionLabel() const noexcept { return auditionLabel; }
    int getAuditionLabelWidth() const noexcept { return auditionLabelWidth; }
    const juce::Path& getAuditionPath() const noexcept { return auditionPath; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::Image& getCurveImage() const noexcept { return curveImage; }
    bool isCurveImageFullResolution() const noexcept { return curveImageFullResolution; }

    static constexpr int fifoSize = 131072;
    static constexpr int minFftOrder = 8, maxFftOrder = 16;
    static constexpr int minOverlap = 2, maxOverlap = 64;
    static constexpr float easingThresholdDb = 0.001f;

protected:
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;
    void render (juce::Graphics& g) override;

private:
    void redraw();
    void renderCurveImage();
    void drawCurve (const juce::Path& path, juce::Colour colour);
    void drawGradientFill (const juce::Path& path, juce::Colour colour, float b);
    void drawGhostCurves();
    void drawPeakStrokes();
    void drawAuditionOverlay (juce::Graphics& g);
    void holdBand (int band);
    void resetLiveCurves();
    void updateSubsonicLevel();
    void analyseLive (int numNewSamples, bool& computed);


    CurveDrawOrder curveDrawOrder;
    ToggleButton fullscreenButton { "FS", ThemePalette::accentBlueDeep, 14.0f };
    int fftOrder = 13;
    int fftSize = 8192;
    int fifoCapacity = 16384;
    int numBins = 4097;
    int overlapFactor = 4;
    int hopSize = 2048;
    SpectrumEngine engine;
    HopWindowReader liveWindows;
    int hopCounter = 0;
    int warmUpSamples = 8192;
    std::vector<float> primarySpectrum, secondarySpectrum; // dB, newest computed
    std::vector<float> primaryDisplay, secondaryDisplay;   // dB, eased, drawn
    bool snapDisplay = true;
    juce::Path primaryPath, secondaryPath;
    juce::Image backgroundImage;
    juce::Image curveImage;
    bool curveImageDirty = true;
    bool curveImageFullResolution = false;
    bool curveImageHoldsBackground = false; // drawn over a copy of the background, opaque
    SpectrumCurveRaster curveRaster; // the curve pass's strokes and fills
    int curveStrokeWidth = 1;        // device pixels

    juce::Rectangle<float> plotArea;
    FrequencyAxis axis;
    float requestedMinFrequency = 20.0f;
    float requestedMaxFrequency = 20000.0f;
    bool followNyquist = true;
    SpectrumCurveShape::Scratch curveScratch; // points and keep flags of the curve-path builder
    std::vector<float> binPositions; // x of every bin, relative to the plot's left edge
    juce::Colour midColour, sideColour, refMidColour, refSideColour;
    bool primaryVisible = true, secondaryVisible = true;
    bool ghostVisible = false;
    juce::Colour backgroundColour, gridColour, labelColour;
    float subsonicLevel = 0.0f; // 0..1, content below 20 Hz
    bool cursorActive = false;
    juce::Point<float> cursorPosition;
    float cursorFrequency = 0.0f, cursorDb = 0.0f;
    bool bandHintsVisible = true;
    bool pianoKeyboardVisible = false;
    int activeBand = -1;
    float activeBandLow = 0.0f, activeBandHigh = 0.0f;
    bool bandLatched = false;
    bool bandNotch = false;
    int hoveredBand = -1;
    bool frozen = false;
    ReferenceLine referenceLines[maxReferenceLines];
    int numReferenceLines = 4;
    PeakHoldStore peakHold;
    juce::Path livePeakPaths[2], ghostPeakPaths[2]; // primary, secondary
    float slopeDb = 0.0f;
    int fillMode = 0;
    bool highDpiRendering = true;
    bool showTooltip = true;
    bool interpolation = false;
    bool curveSimplify = false;
    float brightness = 1.0f;
    bool auditionActive = false;
    float auditionFrequency = 1000.0f;
    float auditionQ = 4.0f;
    juce::Path auditionPath;
    juce::Colour auditionColour;
    juce::String auditionLabel;
    int auditionLabelWidth = 0;
    bool splitSpectrum = false;
    float physicalScale = 0.0f;
    juce::Point<float> subPixelOffset;
    int smoothingMode = 0;
    float curveDecay = 0.95f;
    GhostChannel ghost;
    int channelMode = 0;
    bool referenceListening = false;
    HintManager::ScopedHint hoverHint;
    int hoverZone = 0; // 0 none, 1 band strip, 2 plot

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
