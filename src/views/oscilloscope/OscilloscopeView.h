#pragma once

#include "views/shared/AudioVisualizerBase.h"
#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/oscilloscope/OscilloscopeCapture.h"
#include "views/oscilloscope/OscilloscopeDbCursor.h"
#include "views/oscilloscope/OscilloscopeMath.h"
#include "views/oscilloscope/OscilloscopeSettings.h"
#include "views/oscilloscope/OscilloscopeTraceImages.h"
#include "views/oscilloscope/OscilloscopeZoomScroll.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "core/TestAccess.h"
#include "ui/HintManager.h"

#include <vector>

/**
    Waveform view of the two components of the channel split, with the reference behind them.
    While the host plays, the window is locked to the musical grid (one time division at the host
    tempo, less the user's offset); before the transport was first seen playing it runs free, and
    after that a stopped transport leaves the picture standing.

    The component holds the settings and lays out, paints and dispatches the mouse; its parts do
    the work: the capture into the display buffers, the cached images, zoom and scroll with the
    gestures, and the level cursor. The audio thread only writes the two FIFOs (the base's and
    the capture's reference FIFO) and the capture's transport hand-over; everything else runs on
    the message thread.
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
    void setFrozen (bool shouldFreeze) override { settings.frozen = shouldFreeze; }
    bool isFrozen() const override { return settings.frozen; }
    void setChannelMode (int mode) override;
    void setGhostSourceAvailable (bool available) override;

    // message thread: IOscilloscopeControls
    void setVerticalScale (float scale) override;
    void setTimeDivision (int index) override;
    float getWindowLengthMs() const override { return settings.windowLengthMs; }
    void setTimeOffset (double beats) override;
    double getTimeOffset() const override { return settings.timeOffsetBeats; }
    void setTempoBpm (double bpm) override;
    void setSpectralColouring (bool on) override;
    bool isSpectralColouring() const override { return settings.spectralColouring; }
    void setSplitView (bool on) override;
    bool isSplitView() const override { return settings.splitView; }
    void setDbCursorEnabled (bool on) override;
    bool isDbCursorEnabled() const override { return dbCursor.isEnabled(); }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return settings.brightness; }

    // message thread: the owner's direct operations
    void setTraceColours (juce::Colour primary, juce::Colour secondary, juce::Colour ghostPrimary, juce::Colour ghostSecondary);
    /** Keeps the kinds 0 (reference), 1 and 2 of a curve order, in their order. */
    void setTraceOrder (const std::vector<int>& curveOrder);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }
    void refreshThemeColours();

    /** One sample of the live or reference split: (primary, secondary); modes outside 0..3 split mid/side. */
    static std::pair<float, float> splitSample (int mode, float left, float right, SplitEnvelope& state) noexcept
    {
        return OscilloscopeCapture::splitSample (channelModeFromInt (mode), left, right, state);
    }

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

    // Layout margins in component units.
    static constexpr int plotLeft = 40, plotTop = 24, plotRightMargin = 22, plotBottomMargin = 26;

protected:
    void render (juce::Graphics& g) override;
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;
    void repaintNewFrame() override;

private:
    friend struct TestAccess<OscilloscopeView>;

    void updateWindowLength();
    void clearDisplay();
    /** The traces change: they are drawn again in full at the next paint. */
    void redraw();
    /** The grid shows the change too. */
    void redrawWithGrid();
    void apply (const OscilloscopeZoomScroll::Outcome& outcome);
    void showHint (bool altHeld);
    void drawOffsetLabel (juce::Graphics& g) const;

    OscilloscopeSettings settings;
    OscilloscopeCapture capture { settings };
    OscilloscopeZoomScroll zoomScroll;
    OscilloscopeTraceImages images { *this, settings, capture, zoomScroll };
    OscilloscopeDbCursor dbCursor;
    juce::Rectangle<float> plotBounds; // component units
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint activeHint;
    bool captured = false; // this tick took samples into the traces

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};
