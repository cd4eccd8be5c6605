#pragma once

#include "views/oscilloscope/OscilloscopeMath.h"
#include "views/oscilloscope/OscilloscopeSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The drag that the pressed button started; at most one at a time. */
enum class ScopeDrag
{
    None,
    Pan,
    TimeOffset,
    Scrollbar
};

/** Where a press lands. */
enum class ScopeZone
{
    Outside,
    Plot,
    Scrollbar
};

/**
    Horizontal zoom and scroll of the scope and the mouse gestures that move them: the wheel, the
    pan of the zoomed plot, the scrollbar, and the Alt gestures that set the time offset (they share
    the press, drag and release). It only computes; the view applies what each event asks for.
    Message thread.
*/
class OscilloscopeZoomScroll
{
public:
    /** What one mouse event asks of the view. */
    struct Outcome
    {
        bool zoomOrScrollChanged = false;
        std::optional<double> timeOffset;
        std::optional<juce::MouseCursor::StandardCursorType> cursor;
        bool repaint = false;
    };

    float getZoom() const noexcept { return zoom; }
    float getScrollPosition() const noexcept { return scrollPosition; }
    OscilloscopeMath::ZoomState getState() const noexcept { return { zoom, scrollPosition }; }
    ScopeDrag getDrag() const noexcept { return drag; }

    /** Empty when there is no scrollbar (not zoomed, or the plot too narrow). */
    juce::Rectangle<float> getScrollbarTrack (juce::Rectangle<float> plot) const noexcept;
    juce::Rectangle<float> getScrollbarThumb (juce::Rectangle<float> plot) const noexcept;
    ScopeZone zoneAt (juce::Point<float> position, juce::Rectangle<float> plot) const noexcept;

    Outcome mouseDown (const juce::MouseEvent& e, juce::Rectangle<float> plot, const OscilloscopeSettings& settings);
    Outcome mouseDrag (const juce::MouseEvent& e, juce::Rectangle<float> plot, const OscilloscopeSettings& settings);
    Outcome mouseUp (const juce::MouseEvent& e, juce::Rectangle<float> plot, const OscilloscopeSettings& settings);
    Outcome mouseDoubleClick (const juce::MouseEvent& e, juce::Rectangle<float> plot) const;
    Outcome mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, juce::Rectangle<float> plot);

    void drawScrollbar (juce::Graphics& g, juce::Rectangle<float> plot, const OscilloscopeColours& colours) const;

private:
    void beginDrag (ScopeDrag kind, int x, double offsetBeats) noexcept;

    float zoom = 1.0f;           // [1, 32]
    float scrollPosition = 0.0f; // start of the visible part, a fraction of the window
    ScopeDrag drag = ScopeDrag::None;
    // Where the drag began: the scroll or offset then, and the mouse x.
    float dragStartScroll = 0.0f;
    double dragStartOffset = 0.0;
    int dragStartX = 0;
};
