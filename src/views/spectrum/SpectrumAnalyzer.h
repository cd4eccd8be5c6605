#pragma once

#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "core/TestAccess.h"
#include "ui/HintManager.h"
#include "ui/ThemePalette.h"
#include "ui/ToggleButton.h"
#include "views/shared/AudioVisualizerBase.h"
#include "views/shared/CurveDrawOrder.h"
#include "views/analysis/FrequencyAxis.h"
#include "views/spectrum/ISpectrumControls.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/spectrum/ReferenceLine.h"
#include "views/spectrum/SpectrumCurves.h"
#include "views/spectrum/SpectrumGestures.h"
#include "views/spectrum/SpectrumImages.h"
#include "views/spectrum/SpectrumOverlays.h"
#include "views/spectrum/SpectrumStyle.h"

#include <functional>

/**
    The live FFT spectrum of the two components of the channel split, with the reference ("ghost")
    spectrum, infinite peak hold, guidelines and the overlays. It holds the settings, the axis and
    the layout, and four parts that do the work: SpectrumCurves (analysis and curve paths),
    SpectrumImages (the cached images and their composition), SpectrumGestures (the mouse) and
    SpectrumOverlays (what is drawn over the images). The audio thread only writes the two FIFOs
    (pushSamples, pushGhostSamples); the analysis runs on the view's 16 ms timer and every other
    operation on the message thread.
*/
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public ISpectrumControls,
                         public ISpectrumDisplaySettings,
                         private SpectrumGestures::Host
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
    void pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock) override { curves.pushReference (referenceBlock); }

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
    bool isInfinitePeakHold() const override { return curves.isInfinitePeakHold(); }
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
    int getFillMode() const override { return static_cast<int> (style.fillMode); }
    void setHighDpiRendering (bool enabled) override;
    void setShowTooltip (bool show) override;
    bool isShowTooltip() const override { return style.showTooltip; }
    void setInterpolation (bool enabled) override { curves.setInterpolation (enabled); }
    bool isInterpolation() const override { return curves.isInterpolation(); }
    void setCurveSimplify (bool enabled) override;
    bool isCurveSimplify() const override { return curves.isCurveSimplify(); }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return style.brightness; }
    void setFrequencyScale (int scale) override;
    int getFrequencyScale() const override { return axis.frequencyScale; }
    void setSplitSpectrum (bool split) override;
    bool isSplitSpectrum() const override { return style.splitSpectrum; }

    // IColorSettings
    void setMidColour (juce::Colour colour) override;
    void setSideColour (juce::Colour colour) override;
    void setRefMidColour (juce::Colour colour) override;
    void setRefSideColour (juce::Colour colour) override;
    juce::Colour getMidColour() const override { return style.midColour; }
    juce::Colour getSideColour() const override { return style.sideColour; }
    juce::Colour getRefMidColour() const override { return style.refMidColour; }
    juce::Colour getRefSideColour() const override { return style.refSideColour; }

    // IFftSettings
    void setFftOrder (int order) override;
    int getFftOrder() const override { return curves.getFftOrder(); }
    void setOverlapFactor (int factor) override { curves.setOverlapFactor (factor); }
    int getOverlapFactor() const override { return curves.getOverlapFactor(); }
    void setSmoothingMode (int mode) override;
    int getSmoothingMode() const override { return curves.getSmoothingMode(); }
    void setCurveDecay (float decay) override { curves.setCurveDecay (decay); }
    float getCurveDecay() const override { return curves.getCurveDecay(); }
    void setSlopeDb (float dbPerOctave) override;
    float getSlopeDb() const override { return curves.getSlopeDb(); }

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
    /** The reference trace's alphas while the user listens to it. */
    static constexpr ReferenceCurveAlphas listeningReferenceAlphas { 0.11f, 0.5f };
    void setFullscreenButtonState (bool fullscreen);
    /** The stacking order of the curve kinds; the preferences reorder it. */
    CurveDrawOrder& getCurveDrawOrder() noexcept { return curveDrawOrder; }

    /** Clears every measured curve, the reference curves and the held peaks. */
    void resetCurves();
    /** Lays the plot out for the current size and repaints the background image. */
    void updateLayout();
    /** Every curve path again, for the current plot, levels and bins. */
    void rebuildCurvePaths();
    /** The theme's colours, then the stored trace colours of the current theme. */
    void refreshThemeColours();
    /** Ends a held band and tells the owner; nothing when no band is held. */
    void releaseBandFilter() { gestures.releaseBandFilter(); }

    // What the benches and the fixtures read to size their blocks.
    int getFftSize() const noexcept { return curves.getFftSize(); }
    int getHopSize() const noexcept { return curves.getHopSize(); }

    void resized() override;

    // Mouse: band strip, plot readout, audition, clear and level zoom.
    void mouseMove (const juce::MouseEvent& e) override { gestures.mouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override { gestures.mouseExit(); }
    void mouseDown (const juce::MouseEvent& e) override { gestures.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { gestures.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { gestures.mouseUp (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    static constexpr int fifoSize = 131072;
    static constexpr int minFftOrder = SpectrumCurves::minFftOrder, maxFftOrder = SpectrumCurves::maxFftOrder;
    static constexpr int minOverlap = SpectrumCurves::minOverlap, maxOverlap = SpectrumCurves::maxOverlap;

protected:
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;
    void repaintNewFrame() override;
    void render (juce::Graphics& g) override;

private:
    friend struct TestAccess<SpectrumAnalyzer>;

    void redraw();
    SpectrumImages::CurveScene curveScene() const noexcept;
    void updateFrequencyAxis();
    void rebuildBinPositions();
    SpectrumCurves::Plot curvePlot() const noexcept;
    /** The piano strip below the plot while it is shown, else empty. */
    juce::Rectangle<float> getPianoStripArea() const noexcept;
    /** The plot joined with the piano strip while it is shown, rounded, and the reach of the
        cursor's level markers around it. */
    juce::Rectangle<int> getCursorRepaintArea() const;
    /** The column of the cursor's level markers within the cursor's repaint area. */
    juce::Rectangle<int> getCursorMarkerArea() const;

    // SpectrumGestures::Host
    juce::Component& gestureComponent() override { return *this; }
    juce::Rectangle<float> gesturePlot() const override { return plotArea; }
    const FrequencyAxis& gestureAxis() const override { return axis; }
    bool gestureBandHintsVisible() const override { return style.bandHintsVisible; }
    bool gestureSplitSpectrum() const override { return style.splitSpectrum; }
    juce::Rectangle<int> gestureCursorArea() const override { return getCursorRepaintArea(); }
    HintManager* gestureHints() const override { return hintManager; }
    void heldBandChanged() override;
    void clearRequested() override { resetCurves(); }
    void levelZoomRequested (juce::Range<float> levels) override;
    void auditionChanged() override;
    void bandFilterChanged (bool active, float centreHz, float q, bool notch) override;
    void auditionFilterChanged (bool active, float frequencyHz, float q) override;

    FrequencyAxis axis;
    float requestedMinFrequency = 20.0f;
    float requestedMaxFrequency = 20000.0f;
    bool followNyquist = true;
    juce::Rectangle<float> plotArea;

    SpectrumStyle style;
    CurveDrawOrder curveDrawOrder;
    ToggleButton fullscreenButton { "FS", ThemePalette::accentBlueDeep, 14.0f };
    ReferenceLine referenceLines[maxReferenceLines];
    int numReferenceLines = 4;
    bool frozen = false;
    bool referenceListening = false;

    SpectrumCurves curves { axis };
    SpectrumImages images;
    SpectrumGestures gestures { *this };
    SpectrumOverlays overlays;
    juce::RectangleList<int> frameRepaint; // what this tick's analysis changed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
