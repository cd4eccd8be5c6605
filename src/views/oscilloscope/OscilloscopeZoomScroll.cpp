/*
 * Turns mouse events over the scope into zoom, scroll and time offset changes. A press is sorted
 * by zone and may arm one drag, the drag events that follow work from the state recorded at the
 * press, and the release disarms it. Zoom and scroll are changed here and only flagged in the
 * returned Outcome, whereas a new time offset is handed back for the caller to apply and returns
 * through the settings. Hit testing and drawing take the track and thumb from the same two
 * getters, so they agree on where the scrollbar is.
 */
#include "views/oscilloscope/OscilloscopeZoomScroll.h"

#include <cmath>
#include <utility>

using namespace OscilloscopeMath;

juce::Rectangle<float> OscilloscopeZoomScroll::getScrollbarTrack (juce::Rectangle<float> plot) const noexcept
{
    return scrollbarTrack (plot, zoom);
}

juce::Rectangle<float> OscilloscopeZoomScroll::getScrollbarThumb (juce::Rectangle<float> plot) const noexcept
{
    return scrollbarThumb (plot, { zoom, scrollPosition });
}

// The track is tested before the plot, so a point that lies in both counts as the scrollbar.
ScopeZone OscilloscopeZoomScroll::zoneAt (juce::Point<float> position, juce::Rectangle<float> plot) const noexcept
{
    const auto track = getScrollbarTrack (plot);
    if (! track.isEmpty() && track.contains (position))
        return ScopeZone::Scrollbar;
    return isInsidePlot (position, plot) ? ScopeZone::Plot : ScopeZone::Outside;
}

// Records both the scroll and the offset whatever the kind. mouseDrag adds the whole distance from
// the press to these values instead of summing small steps, so rounding does not build up during a
// long drag.
void OscilloscopeZoomScroll::beginDrag (ScopeDrag kind, int x, double offsetBeats) noexcept
{
    drag = kind;
    dragStartScroll = scrollPosition;
    dragStartOffset = offsetBeats;
    dragStartX = x;
}

OscilloscopeZoomScroll::Outcome OscilloscopeZoomScroll::mouseDown (const juce::MouseEvent& e, juce::Rectangle<float> plot,
                                                                   const OscilloscopeSettings& settings)
{
    Outcome outcome;
    switch (zoneAt (e.position, plot))
    {
        case ScopeZone::Scrollbar:
            // A press beside the thumb jumps there first; the drag starts from where it landed.
            if (! getScrollbarThumb (plot).contains (e.position))
            {
                // This must come before beginDrag, which copies scrollPosition as the start of the
                // drag; otherwise the first drag event would throw the thumb back to where it was
                // before the press.
                scrollPosition = scrollAfterTrackPress (e.position.x, plot, zoom);
                outcome.zoomOrScrollChanged = true;
            }
            beginDrag (ScopeDrag::Scrollbar, e.x, settings.timeOffsetBeats);
            outcome.cursor = juce::MouseCursor::DraggingHandCursor;
            break;

        case ScopeZone::Plot:
            // Alt is tested first, so the offset can be dragged while zoomed in too. A plain press
            // at zoom 1 arms nothing, and the drag and release after it then do nothing.
            if (e.mods.isAltDown())
            {
                beginDrag (ScopeDrag::TimeOffset, e.x, settings.timeOffsetBeats);
                outcome.cursor = juce::MouseCursor::LeftRightResizeCursor;
            }
            else if (zoom > 1.0f)
            {
                beginDrag (ScopeDrag::Pan, e.x, settings.timeOffsetBeats);
                outcome.cursor = juce::MouseCursor::DraggingHandCursor;
            }
            break;

        case ScopeZone::Outside:
            break;
    }
    return outcome;
}

OscilloscopeZoomScroll::Outcome OscilloscopeZoomScroll::mouseDrag (const juce::MouseEvent& e, juce::Rectangle<float> plot,
                                                                   const OscilloscopeSettings& settings)
{
    Outcome outcome;
    switch (drag)
    {
        case ScopeDrag::TimeOffset:
            // JUCE sets this flag once the mouse has moved a few pixels or the button has been
            // held for a while. mouseUp tests the same flag, so a gesture counts either as an
            // offset drag or as a click, not both.
            if (e.mouseWasDraggedSinceMouseDown())
                outcome.timeOffset = offsetAfterDrag (dragStartOffset, e.x - dragStartX, plot.getWidth(), zoom, settings.timeDivisionIndex);
            break;
        case ScopeDrag::Scrollbar:
            scrollPosition = scrollAfterThumbDrag (dragStartScroll, e.x - dragStartX, plot, zoom);
            outcome.zoomOrScrollChanged = true;
            break;
        case ScopeDrag::Pan:
            scrollPosition = scrollAfterPan (dragStartScroll, e.x - dragStartX, plot.getWidth(), zoom);
            outcome.zoomOrScrollChanged = true;
            break;
        case ScopeDrag::None:
            break;
    }
    return outcome;
}

OscilloscopeZoomScroll::Outcome OscilloscopeZoomScroll::mouseUp (const juce::MouseEvent& e, juce::Rectangle<float> plot,
                                                                 const OscilloscopeSettings& settings)
{
    Outcome outcome;
    // Disarms first, so the repaint requested below already draws the thumb without its highlight.
    // A release with no drag armed leaves the cursor alone.
    const auto ended = std::exchange (drag, ScopeDrag::None);
    if (ended == ScopeDrag::None)
        return outcome;

    outcome.cursor = juce::MouseCursor::NormalCursor;
    if (ended == ScopeDrag::Scrollbar)
        outcome.repaint = true; // the thumb loses its highlight

    // A click that slipped into a drag does not set the start.
    if (ended == ScopeDrag::TimeOffset && ! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() < 2 && plot.getWidth() > 0.0f)
        outcome.timeOffset = offsetAfterClick (settings.timeOffsetBeats, e.position.x, plot, { zoom, scrollPosition },
                                               settings.timeDivisionIndex);
    return outcome;
}

// JUCE calls this after the second release, which mouseUp ignores because of its click count, so
// the zero replaces whatever offset the first click set. An optional holding 0.0 means "set to
// zero", unlike an empty one, which means no change.
OscilloscopeZoomScroll::Outcome OscilloscopeZoomScroll::mouseDoubleClick (const juce::MouseEvent& e, juce::Rectangle<float> plot) const
{
    Outcome outcome;
    if (e.mods.isAltDown() && isInsidePlot (e.position, plot))
        outcome.timeOffset = 0.0;
    return outcome;
}

OscilloscopeZoomScroll::Outcome OscilloscopeZoomScroll::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel,
                                                                        juce::Rectangle<float> plot)
{
    Outcome outcome;
    if (! isInsidePlot (e.position, plot))
        return outcome;

    // X11 sends no horizontal wheel: Shift turns the vertical wheel into the horizontal one.
    auto deltaX = wheel.deltaX, deltaY = wheel.deltaY;
    // A real horizontal movement is left as it is. With Shift, deltas of (0, 0.2) become (0.2, 0),
    // which scrolls and stays below the zoom threshold.
    if (e.mods.isShiftDown() && deltaX == 0.0f)
        std::swap (deltaX, deltaY);

    // One event can scroll and zoom: the scroll is applied first, and the zoom then starts from
    // the scrolled position. The copy is kept for the comparison at the end.
    const auto before = ZoomState { zoom, scrollPosition };
    scrollPosition = scrollAfterHorizontalWheel (before, deltaX);

    if (std::abs (deltaY) >= 0.001f)
    {
        // The pointer's place across the plot as a fraction: x = 150 over a plot that starts at 50
        // and is 400 wide gives 0.25.
        const auto u = (e.position.x - plot.getX()) / plot.getWidth();
        const auto zoomed = zoomAt ({ zoom, scrollPosition }, deltaY, u);
        zoom = zoomed.zoom;
        scrollPosition = zoomed.scroll;
    }

    outcome.zoomOrScrollChanged = zoom != before.zoom || scrollPosition != before.scroll;
    return outcome;
}

void OscilloscopeZoomScroll::drawScrollbar (juce::Graphics& g, juce::Rectangle<float> plot, const OscilloscopeColours& colours) const
{
    const auto track = getScrollbarTrack (plot);
    if (track.isEmpty())
        return;

    g.setColour (colours.grid.withAlpha ((juce::uint8) 89));
    g.fillRoundedRectangle (track, 3.0f);
    // About 0.95 opacity while the thumb is dragged, 0.6 otherwise. The cast picks the byte
    // overload of withAlpha; the float one expects 0..1.
    g.setColour (colours.label.withAlpha ((juce::uint8) (drag == ScopeDrag::Scrollbar ? 242 : 153)));
    g.fillRoundedRectangle (getScrollbarThumb (plot), 3.0f);
}
