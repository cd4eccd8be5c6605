#pragma once

#include "core/TestAccess.h"
#include "ui/HintManager.h"
#include "views/analysis/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The spectrum analyser's mouse: the band strip (hover, press and drag to solo a band, held
    with Cmd), the plot's cursor readout, the right-button audition (frequency from x, Q from y),
    the left click that clears the curves and the Cmd-wheel level zoom, with the hints and the
    mouse cursor of each zone. What the gestures change in the view goes through the Host.
    Message thread only.
*/
class SpectrumGestures
{
public:
    /** Where the pointer is, for the hint and the mouse cursor shown. */
    enum class HoverZone
    {
        None = 0,
        BandStrip = 1,
        Plot = 2
    };

    /** The view the gestures act on. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** Repaints and the mouse cursor go to this component. */
        virtual juce::Component& gestureComponent() = 0;
        virtual juce::Rectangle<float> gesturePlot() const = 0;
        virtual const FrequencyAxis& gestureAxis() const = 0;
        virtual bool gestureBandHintsVisible() const = 0;
        virtual bool gestureSplitSpectrum() const = 0;
        /** What a move of the cursor readout repaints. */
        virtual juce::Rectangle<int> gestureCursorArea() const = 0;
        virtual HintManager* gestureHints() const = 0;
        /** The held band was taken or released: it shows in the background. */
        virtual void heldBandChanged() = 0;
        /** A left click in the plot clears the measured curves. */
        virtual void clearRequested() = 0;
        /** A Cmd-wheel step asks for this level range. */
        virtual void levelZoomRequested (juce::Range<float> levels) = 0;
        /** The audition started, moved or stopped. */
        virtual void auditionChanged() = 0;
        virtual void bandFilterChanged (bool active, float centreHz, float q, bool notch) = 0;
        virtual void auditionFilterChanged (bool active, float frequencyHz, float q) = 0;
    };

    explicit SpectrumGestures (Host& hostToUse) : host (hostToUse) {}

    void mouseMove (const juce::MouseEvent& e);
    void mouseExit();
    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);
    /** False when the wheel is not the level zoom and goes on to the parent. */
    bool mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    /** Ends a held band and tells the host; nothing when no band is held. */
    void releaseBandFilter();
    /** Drops the hint the hover pushed (before the hint manager goes). */
    void releaseHint() { hoverHint = HintManager::ScopedHint(); }

    // What the overlays draw.
    bool isCursorActive() const noexcept { return cursorActive; }
    juce::Point<float> getCursorPosition() const noexcept { return cursorPosition; }
    float getCursorFrequency() const noexcept { return cursorFrequency; }
    float getCursorDb() const noexcept { return cursorDb; }
    /** Index into frequencyBands, or -1. */
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getActiveBand() const noexcept { return activeBand; }
    juce::Range<float> getActiveBandRange() const noexcept { return { activeBandLow, activeBandHigh }; }
    bool isBandNotch() const noexcept { return bandNotch; }
    bool isAuditionActive() const noexcept { return auditionActive; }
    float getAuditionFrequency() const noexcept { return auditionFrequency; }
    float getAuditionQ() const noexcept { return auditionQ; }

private:
    friend struct TestAccess<SpectrumGestures>;

    void setCursor (float x, float y);
    void hideCursor();
    void holdBand (int band);
    void startAudition (juce::Point<float> position);
    void updateAudition (juce::Point<float> position);
    void stopAudition();
    int bandAt (float x) const;

    Host& host;
    HintManager::ScopedHint hoverHint;
    HoverZone hoverZone = HoverZone::None;

    bool cursorActive = false;
    juce::Point<float> cursorPosition;
    float cursorFrequency = 0.0f, cursorDb = 0.0f;

    int hoveredBand = -1;
    int activeBand = -1;
    float activeBandLow = 0.0f, activeBandHigh = 0.0f;
    bool bandLatched = false;
    bool bandNotch = false;

    bool auditionActive = false;
    float auditionFrequency = 1000.0f;
    float auditionQ = 4.0f;

    JUCE_DECLARE_NON_COPYABLE (SpectrumGestures)
};
