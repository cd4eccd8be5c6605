#pragma once

#include "views/shared/AudioVisualizerBase.h"
#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/oscilloscope/OscilloscopeMath.h"
#include "views/analysis/SpectralCentroidAnalyzer.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "ui/HintManager.h"

#include <atomic>
#include <vector>

/** Envelope followers of the tonal/transient split; one for the live signal, one for the reference. */
struct SplitEnvelope
{
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
};

/**
    Waveform view of the two components of the channel split, with the reference behind them.
    While the host plays, the window is locked to the musical grid (one time division at the host
    tempo, less the user's offset); before the transport was first seen playing it runs free, and
    after that a stopped transport leaves the picture standing.

    The audio thread only writes the two FIFOs and the four transport atomics; capture, drawing
    and the mouse run on the message thread.
*/
class OscilloscopeView : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public IOscilloscopeControls
{
public:
    OscilloscopeView();
    ~OscilloscopeView() override;

    // audio thread
    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void setTransportState (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq) override;
    void pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock) override;
    // any thread
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }

    // message thread: IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override { frozen = shouldFreeze; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setGhostSourceAvailable (bool available) override;

    // message thread: IOscilloscopeControls
    void setVerticalScale (float scale) override;
    void setTimeDivision (int index) override;
    float getWindowLengthMs() const override { return windowLengthMs; }
    void setTimeOffset (double beats) override;
    double getTimeOffset() const override { return timeOffsetBeats; }
    void setTempoBpm (double bpm) override;
    void setSpectralColouring (bool on) override;
    bool isSpectralColouring() const override { return spectralColouring; }
    void setSplitView (bool on) override;
    bool isSplitView() const override { return splitView; }
    void setDbCursorEnabled (bool on) override;
    bool isDbCursorEnabled() const override { return dbCursorEnabled; }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return brightness; }

    // message thread: the owner's direct operations
    void setTraceColours (juce::Colour primary, juce::Colour secondary, juce::Colour ghostPrimary, juce::Colour ghostSecondary);
    /** Keeps the kinds 0 (reference), 1 and 2 of a curve order, in their order. */
    void setTraceOrder (const std::vector<int>& curveOrder);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }
    void refreshThemeColours();

    /** One sample of the live or reference split: (primary, secondary). */
    static std::pair<float, float> splitSample (int mode, float left, float right, SplitEnvelope& state) noexcept;

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Read-outs of the state, message thread.
    double getTempoBpm() const noexcept { return tempoBpm; }
    int getTimeDivision() const noexcept { return timeDivisionIndex; }
    float getVerticalScale() const noexcept { return verticalScale; }
    int getChannelMode() const noexcept { return channelMode; }
    int getDisplayLength() const noexcept { return displayLength; }
    int getWritePosition() const noexcept { return writePosition; }
    int getValidExtent() const noexcept { return validExtent; }
    int getLoopStartPosition() const noexcept { return loopStartPosition; }
    int getLoopLengthSamples() const noexcept { return loopLengthSamples; }
    bool hasSeenTransportPlaying() const noexcept { return hasSeenPlayback; }
    bool isTraceDirty() const noexcept { return traceDirty; }
    bool isCursorActive() const noexcept { return cursorActive; }
    float getZoom() const noexcept { return zoom; }
    float getScrollPosition() const noexcept { return scrollPosition; }
    const std::vector<int>& getTraceOrder() const noexcept { return traceOrder; }
    const std::vector<float>& getPrimaryTrace() const noexcept { return primaryTrace; }
    const std::vector<float>& getSecondaryTrace() const noexcept { return secondaryTrace; }
    const std::vector<float>& getGhostPrimaryTrace() const noexcept { return ghostPrimaryTrace; }
    const std::vector<float>& getGhostSecondaryTrace() const noexcept { return ghostSecondaryTrace; }
    const std::vector<float>& getPrimaryHue() const noexcept { return primaryHue; }
    juce::Rectangle<float> getPlotBounds() const noexcept { return plotBounds; }
    juce::Rectangle<int> getTraceBounds() const noexcept { return traceBounds; }
    const juce::Image& getTraceImage() const noexcept { return traceImage; }
    const juce::Image& getGridImage() const noexcept { return gridImage; }
    float getPhysicalScale() const noexcept { return physicalScale; }
    juce::Rectangle<float> getScrollbarTrack() const noexcept;
    juce::Rectangle<float> getScrollbarThumb() const noexcept;

    // Layout margins in component units.
    static constexpr int plotLeft = 40, plotTop = 24, plotRightMargin = 22, plotBottomMargin = 26;

protected:
    void render (juce::Graphics& g) override;
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;

private:
    // Which columns of the trace image one drawing pass covers.
    struct ColumnSpan
    {
        int end = 0;       // last display position (exclusive) of the pass
        int c0 = 0, c1 = 0;
        int vs = 0, ve = 0;
        float samplesPerColumn = 0.0f;
        int imageWidth = 0, imageHeight = 0;
    };

    void loadTraceOrder();
    void updateWindowLength();
    void clearDisplay();
    void rotateDisplay (int shift);
    void redraw();
    void captureSynchronised();
    void captureFreeRunning (int numNewSamples);
    void splitGhost (int start, int count, int ghostIndex);

    void rebuildGridImage();
    void drawHalfGrid (juce::Graphics& g, float centre, float halfHeight) const;
    void drawLevelLabel (juce::Graphics& g, float level, float y) const;
    void rebuildTraceImage();
    /** The visible samples and their columns in the trace image; false when nothing can be drawn. */
    bool mapTraceColumns (ColumnSpan& span) const;
    void drawTraceColumns (int startSample, int endSample);
    void clearTraceColumns (int startSample, int endSample);
    void clearOutsideLoop();
    void drawEnvelopeTrace (juce::Graphics& g, const std::vector<float>& buffer, bool secondHalf, juce::Colour colour,
                            float factor, const ColumnSpan& span) const;
    void drawSpectralTrace (juce::Graphics& g, const std::vector<float>& buffer, const std::vector<float>& hues,
                            bool secondHalf, float factor, const ColumnSpan& span) const;
    void traceColumnsChanged (int c0, int c1);
    void updatePlotImage();
    void drawWriteMarker (juce::Graphics& g) const;
    void drawScrollbar (juce::Graphics& g) const;
    void drawOffsetLabel (juce::Graphics& g) const;
    void drawDbCursor (juce::Graphics& g) const;

    void showHint (bool altHeld);
    void updateCursor (juce::Point<float> position);
    bool isInsidePlot (juce::Point<float> position) const noexcept;
    void zoomOrScrollChanged();

    double tempoBpm = 120.0;
    int timeDivisionIndex = 2;
    float windowLengthMs = 500.0f;
    double timeOffsetBeats = 0.0;
    float verticalScale = 0.75f;
    bool spectralColouring = false;
    bool splitView = false;
    bool dbCursorEnabled = true;
    bool cursorActive = false;
    juce::Point<float> cursorPosition;
    float brightness = 1.0f;
    int channelMode = 0;
    bool frozen = false;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool ghostSourceAvailable = false;
    juce::Colour primaryColour, secondaryColour, ghostPrimaryColour, ghostSecondaryColour;
    juce::Colour ghostTintBase, backgroundColour, gridColour, labelColour;
    std::vector<float> primaryTrace, secondaryTrace;
    int displayLength = 0;
    StereoSampleFifo ghostFifo { 8192, 1048576 };
    std::vector<float> ghostPrimaryTrace, ghostSecondaryTrace;
    SplitEnvelope ghostSplitState;
    juce::Image gridImage;
    juce::Image traceImage;
    juce::Rectangle<int> traceBounds;
    bool traceDirty = true;
    // The grid under the plot with the traces blended on, opaque: painting copies it instead of
    // blending the mostly transparent trace image on every repaint. Only changed columns are re-blended.
    juce::Image plotImage;
    juce::Range<int> changedColumns;
    bool plotImageStale = true;
    juce::Rectangle<float> plotBounds;
    std::atomic<double> transportPpq { 0.0 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<double> loopLengthPpq { 0.0 };
    std::atomic<double> loopStartPpq { 0.0 };
    bool hasSeenPlayback = false;
    SpectralCentroidAnalyzer centroidAnalyzer;
    std::vector<float> primaryHue, secondaryHue;
    int hueProgress = 0;
    int writePosition = 0;
    int validExtent = 0;
    int loopStartPosition = 0;
    int loopLengthSamples = 0;
    int samplesSinceClear = 2147483647;
    SplitEnvelope liveSplitState;
    std::vector<int> traceOrder { 0, 1, 2 };
    float zoom = 1.0f;
    float scrollPosition = 0.0f;
    bool panDragging = false;
    float panStartScroll = 0.0f;
    int panStartX = 0;
    bool offsetDragging = false;
    double offsetStartBeats = 0.0;
    int offsetStartX = 0;
    bool scrollbarDragging = false;
    float scrollbarStartScroll = 0.0f;
    int scrollbarStartX = 0;
    float physicalScale = 0.0f;
    juce::Point<float> subPixelOffset;
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint activeHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};
