/*
 * Draws a waveform overview with a loop region and turns mouse gestures into loop changes. A press
 * picks a zone by comparing the pointer with the loop's edges in pixels; drags convert the pointer
 * back to seconds and go through setLoop, which clamps, stores, repaints and calls onLoopChanged;
 * the release sends a final call. Loop, duration and play position are shared by the gestures, the
 * conversions and paint, so setData has to supply a positive duration before setLoop or the
 * conversions take effect.
 */
#include "ReferenceWaveform.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

void ReferenceWaveform::setData (std::vector<float> minima, std::vector<float> maxima, double duration)
{
    // The loop and the play position keep their old values here, so for a new file they have to be
    // set separately.
    overviewMin = std::move (minima);
    overviewMax = std::move (maxima);
    durationSeconds = duration;
    repaint();
}

void ReferenceWaveform::setLoop (double a, double b, bool final)
{
    const double d = durationSeconds;
    // Written as a negated comparison so that a NaN duration is turned away along with zero and
    // negative ones.
    if (! (d > 0.0))
        return;

    // In a file of 0.4 s both limits become 0.4, which forces the start to 0 and the end to 0.4.
    const double minLength = juce::jmin (d, 1.0);
    const double maxLength = juce::jmin (d, 60.0);
    // The start is settled first, leaving room for the shortest loop, and the end is then limited
    // relative to it. With d = 100, a = 99.5 and b = 120 the start becomes 99 and the end 100.
    const double start = a < 0.0 ? 0.0 : juce::jmin (a, d - minLength);
    const double end = b < start + minLength ? start + minLength : juce::jmin (b, start + maxLength, d);

    // A final call passes even when nothing moved, since the last drag has usually stored the same
    // values already and listeners still need to hear that the gesture ended.
    if (std::abs (start - loopStart) < 1.0e-6 && std::abs (end - loopEnd) < 1.0e-6 && ! final)
        return;

    loopStart = start;
    loopEnd = end;
    repaint();

    if (onLoopChanged)
        onLoopChanged (start, end, final);
}

void ReferenceWaveform::setLoopRange (double start, double end)
{
    loopStart = start;
    loopEnd = end;
    repaint();
}

void ReferenceWaveform::setPlayPosition (double seconds)
{
    // The comparison is with the stored position, not the last one passed in, so steps too small
    // to pass add up until one does.
    if (std::abs (seconds - playPosition) >= 1.0e-4)
    {
        playPosition = seconds;
        repaint();
    }
}

void ReferenceWaveform::setMessage (const juce::String& text)
{
    message = text;
    repaint();
}

//==============================================================================
float ReferenceWaveform::timeToX (double t) const
{
    if (! hasFile())
        return 0.0f;

    // Not clamped: a time outside the file gives an x outside the component. At 200 px and 50 s, t
    // = 12.5 gives x = 50.
    return (float) (t / durationSeconds) * (float) getWidth();
}

double ReferenceWaveform::xToTime (float x) const
{
    if (getWidth() <= 0 || ! hasFile())
        return 0.0;

    // A drag may leave the component; the limit then pins the time to the file's start or end.
    return juce::jlimit (0.0, durationSeconds, (double) x / (double) getWidth() * durationSeconds);
}

int ReferenceWaveform::zoneAt (float x) const
{
    const auto s = timeToX (loopStart);
    const auto e = timeToX (loopEnd);

    // Distances are in pixels, so the zones do not shrink on a long file. With edges at 100 and
    // 108, x = 104 takes the start edge and x = 107 the end edge; a move zone exists only when the
    // edges are more than 12 px apart.
    if (std::abs (x - s) <= 6.0f)
        return dragStartEdge;
    if (std::abs (x - e) <= 6.0f)
        return dragEndEdge;
    if (s < x && x < e)
        return dragMove;
    return dragNone;
}

//==============================================================================
void ReferenceWaveform::mouseMove (const juce::MouseEvent& e)
{
    if (! hasFile())
    {
        setMouseCursor (onBrowse ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }

    switch (zoneAt ((float) e.x))
    {
        case dragMove:      setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case dragStartEdge:
        case dragEndEdge:   setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        default:            setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void ReferenceWaveform::mouseDown (const juce::MouseEvent& e)
{
    if (! hasFile())
    {
        if (onBrowse)
            onBrowse();
        return;
    }

    const auto t = xToTime ((float) e.x);
    dragMode = zoneAt ((float) e.x);

    if (dragMode != dragNone)
    {
        dragOffset = t - loopStart;
        return;
    }

    // A click outside moves the loop to start there, keeping its length; a drag then moves it on.
    setLoop (t, t + (loopEnd - loopStart), true);
    // The click goes on as a move with no offset, so the following drags put the loop's start
    // under the pointer.
    dragMode = dragMove;
    dragOffset = 0.0;
}

void ReferenceWaveform::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == dragNone || ! hasFile())
        return;

    const auto t = xToTime ((float) e.x);

    if (dragMode == dragMove)
    {
        // Subtracting the offset keeps the grabbed point under the pointer: a press at 12 s in a
        // loop from 10 s stores 2, and dragging to 15 s asks for a start of 13 s.
        const auto u = t - dragOffset;
        setLoop (u, u + (loopEnd - loopStart), false);
    }
    else if (dragMode == dragStartEdge)
    {
        // The start is held a millisecond short of the end, and setLoop restores the minimum
        // length by moving the end. Dragging the start of 10..20 to 25 in a long file gives
        // 19.999..20.999.
        setLoop (juce::jmin (loopEnd - 0.001, t), loopEnd, false);
    }
    else
    {
        setLoop (loopStart, t, false);
    }
}

void ReferenceWaveform::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == dragNone)
        return;

    // The stored loop is sent through setLoop once more unchanged; the final flag carries it past
    // the check for no change.
    dragMode = dragNone;
    setLoop (loopStart, loopEnd, true);
}

//==============================================================================
void ReferenceWaveform::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    if (! overviewMin.empty() && hasFile())
    {
        const auto s = timeToX (loopStart);
        const auto u = timeToX (loopEnd);
        const auto e = juce::jmax (s + 4.0f, u); // the region stays visible on a long file

        g.setColour (ThemePalette::accentBlue.withAlpha ((juce::uint8) 26));
        g.fillRect (s, 0.0f, e - s, h);

        const auto mid = h * 0.5f;
        const auto half = h * 0.5f - 2.0f;
        const auto n = (int) overviewMin.size();
        const auto nMax = (int) overviewMax.size();
        const auto widthPx = juce::jmax (1, getWidth());
        const auto inside = ThemePalette::accentBlue.withAlpha ((juce::uint8) 217);
        const auto outside = ThemePalette::textDim.withAlpha ((juce::uint8) 89);

        for (int i = 0; i < getWidth(); ++i)
        {
            // Each column covers the samples from n * i / width up to the next column's first.
            // With 1000 samples on 400 px, column 1 takes samples 2 to 4; with 100 samples on 400
            // px, column 5 takes sample 1 alone, since last never falls below first. The products
            // are 64-bit so that a long overview cannot overflow them.
            const auto first = juce::jlimit (0, n - 1, (int) ((juce::int64) n * i / widthPx));
            const auto last = juce::jmax (first, (int) juce::jmin ((juce::int64) n * (i + 1) / widthPx, (juce::int64) n) - 1);

            // Starting from zero makes each column touch the middle line, even where all its
            // samples lie on one side. The maxima may be fewer than the minima, hence the separate
            // bound check.
            float lo = 0.0f, hi = 0.0f;
            for (int k = first; k <= last; ++k)
            {
                lo = juce::jmin (lo, overviewMin[(size_t) k]);
                if (k < nMax)
                    hi = juce::jmax (hi, overviewMax[(size_t) k]);
            }

            lo = juce::jlimit (-1.0f, 1.0f, lo);
            hi = juce::jlimit (-1.0f, 1.0f, hi);
            const auto top = mid - hi * half;
            // At least one pixel tall, so silence still shows as a line.
            const auto bottom = juce::jmax (mid - lo * half, top + 1.0f);
            const auto x = (float) i;

            g.setColour (s <= x && x < e ? inside : outside);
            g.fillRect (x, top, 1.0f, bottom - top);
        }

        g.setColour (ThemePalette::accentBlue);
        g.fillRect (s, 0.0f, 1.0f, h);
        g.fillRect (e - 1.0f, 0.0f, 1.0f, h);

        if (playPosition >= 0.0)
        {
            g.setColour (ThemePalette::accentGreen);
            g.fillRect (timeToX (playPosition), 0.0f, 1.0f, h);
        }

        g.setColour (ThemePalette::border);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);
    }
    else if (message.isNotEmpty())
    {
        g.setColour (ThemePalette::textDim);
        g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale));
        g.drawText (message, getLocalBounds(), juce::Justification::centred, true);
    }
}
