/*
 * Converts between musical time, samples, amplitudes and pixels for the scope, and turns mouse
 * input into new zoom, scroll and offset values. Scroll and the visible span are fractions of the
 * whole time window, so a zoom of z shows 1/z of it and scroll ends at 1 - 1/z. The functions keep
 * no state: callers pass in the old value and store the result. Drawing and mouse handling depend
 * on matching pairs, such as amplitudeToY with cursorAmplitude and scrollbarThumb with
 * scrollAfterTrackPress, so a change to one side needs the same change in the other.
 */
#include "views/oscilloscope/OscilloscopeMath.h"

#include "views/shared/CurveDrawOrder.h"

#include <cmath>

namespace OscilloscopeMath
{
    double beatsOfDivision (int index) noexcept
    {
        return divisionBeats[(size_t) juce::jlimit (0, numDivisions - 1, index)];
    }

    double positiveModulo (double value, double modulus) noexcept
    {
        // The negated comparison also rejects a NaN modulus, which modulus <= 0.0 would let
        // through.
        if (! std::isfinite (value) || ! (modulus > 0.0))
            return 0.0;

        // fmod keeps the sign of the value: -1 with modulus 32 gives -1, which the next step lifts
        // to 31.
        auto r = std::fmod (value, modulus);
        if (r < 0.0)
            r += modulus;
        // A tiny negative remainder plus the modulus rounds to the modulus itself.
        return r >= modulus ? 0.0 : r;
    }

    int positiveModulo (int value, int modulus) noexcept
    {
        if (modulus <= 0)
            return 0;

        const auto r = value % modulus;
        return r < 0 ? r + modulus : r;
    }

    double wrapTimeOffset (double beats) noexcept
    {
        return positiveModulo (beats, offsetRangeBeats);
    }

    double sanitiseTempo (double bpm) noexcept
    {
        // std::max would pass a NaN through.
        return std::isnan (bpm) ? lowestTempoBpm : std::max (bpm, lowestTempoBpm);
    }

    float windowLengthMs (double tempoBpm, int divisionIndex) noexcept
    {
        // At 120 BPM and index 2 this is 500 ms per beat times 1 beat. The tempo must not be zero;
        // sanitiseTempo ensures that.
        return (float) (60000.0 / tempoBpm) * (float) beatsOfDivision (divisionIndex);
    }

    int beatsToSamples (double beats, double sampleRate, double tempoBpm) noexcept
    {
        // One beat at 48000 Hz and 120 BPM is 1 * 60 * 48000 / 120 = 24000 samples.
        const auto samples = std::trunc (beats * 60.0 * sampleRate / tempoBpm);
        if (! std::isfinite (samples))
            return 0;
        // Limiting before the cast matters because converting an out-of-range double to int is
        // undefined.
        return (int) juce::jlimit (-2147483647.0, 2147483647.0, samples);
    }

    std::vector<int> parseTraceOrder (const juce::String& stored)
    {
        auto kinds = CurveDrawOrder::parseStoredKinds (stored, 2);
        if (kinds.size() != 3 || ! CurveDrawOrder::eachKindOnce (kinds))
            return { 0, 1, 2 };
        return kinds;
    }

    //==============================================================================
    float clampScroll (float scroll, float zoom) noexcept
    {
        // The inner max keeps the upper limit from falling below the lower one when zoom is under
        // 1. At zoom 4 the limit is 0.75.
        return juce::jlimit (0.0f, std::max (0.0f, 1.0f - 1.0f / zoom), scroll);
    }

    SampleRange visibleSamples (int count, float zoom, float scroll) noexcept
    {
        const auto visible = 1.0 / zoom;
        const auto s = (double) clampScroll (scroll, zoom);
        const auto start = (int) ((double) count * s);
        // With 1000 samples, zoom 4 and scroll 0.5 the range is 500 to 750, end exclusive. The min
        // keeps rounding in the sum from reaching past the buffer.
        const auto end = std::min (count, (int) ((double) count * (s + visible)));
        return { start, end };
    }

    Lane laneOf (bool splitView, bool secondComponent, float top, float height) noexcept
    {
        if (! splitView)
            return { top + height * 0.5f, height * 0.5f };

        // For top 0 and height 200 the split lanes are centred at 50 and 150, both with a
        // half-height of 50.
        return { top + height * (secondComponent ? 0.75f : 0.25f), height * 0.25f };
    }

    float amplitudeToY (float amplitude, Lane lane, float verticalScale) noexcept
    {
        // y grows downwards, hence the subtraction. With centre 100, half-height 100 and scale
        // 0.75, amplitude 0.5 lands at 62.5.
        const auto y = lane.centre - amplitude * lane.halfHeight * verticalScale;
        return juce::jlimit (lane.centre - lane.halfHeight, lane.centre + lane.halfHeight, y);
    }

    juce::Colour traceColour (juce::Colour base, float factor, float brightness)
    {
        // Brightness below 1 leaves the colour value alone and acts through alpha only; above 1 it
        // raises both until they saturate.
        const auto v = std::min (base.getBrightness() * std::max (brightness, 1.0f), 1.0f);
        const auto a = factor * brightness;
        const auto alpha = a <= 0.0f ? 0 : a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f);
        return juce::Colour (base.getHue(), base.getSaturation(), v, (juce::uint8) alpha);
    }

    //==============================================================================
    juce::String formatTimeLabel (double ms)
    {
        // The cast truncates, so 62.5 reads "62ms" and 999.9 still reads "999ms".
        if (ms < 1000.0)
            return juce::String ((int) ms) + "ms";
        return juce::String (ms / 1000.0, 1) + "s";
    }

    juce::String formatLevelLabel (float level, float verticalScale)
    {
        if (level == 0.0f)
            return "0";
        // Gives the amplitude that really sits at that lane position: at scale 0.75 the lane's
        // edge, level 1, is labelled 1.33.
        return juce::String (level / verticalScale, 2);
    }

    juce::String formatDbValue (float amplitude)
    {
        const auto magnitude = std::abs (amplitude);
        // Written as a negation so that NaN also reads as "-inf dB". The threshold corresponds to
        // -100 dB.
        if (! (magnitude >= 0.00001f))
            return "-inf dB";

        const auto db = 20.0f * std::log10 (magnitude);
        return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
    }

    juce::String formatAmplitude (float amplitude)
    {
        return juce::String (amplitude, 3);
    }

    juce::String offsetLabelText (double offsetBeats, int divisionIndex, double tempoBpm)
    {
        const auto division = beatsOfDivision (divisionIndex);
        // Whole divisions drop out: 4.5 beats in a 1 beat division leave 0.5, which is 250 ms at
        // 120 BPM.
        const auto o = positiveModulo (offsetBeats, division);
        const auto ms = o * 60000.0 / tempoBpm;

        // A remainder just short of a full division is rounding noise around zero, so it gets no
        // label either. The negated test also catches NaN.
        if (! (ms >= 0.5) || division - o < 0.000001)
            return {};

        return "Offset " + (ms < 100.0 ? juce::String (ms, 1) : juce::String (juce::roundToInt (ms))) + " ms";
    }

    bool isInsidePlot (juce::Point<float> position, juce::Rectangle<float> plot) noexcept
    {
        return position.x >= plot.getX() && position.x < plot.getRight()
            && position.y >= plot.getY() && position.y < plot.getBottom();
    }

    float cursorAmplitude (float cursorY, juce::Rectangle<float> plot, bool splitView, float verticalScale) noexcept
    {
        const auto py = plot.getY(), ph = plot.getHeight();
        const auto cy = juce::jlimit (py, py + ph, cursorY);
        // The exact middle of a split plot belongs to the lower lane, so the reading jumps there
        // from the upper lane's bottom to the lower lane's top.
        const auto lane = laneOf (splitView, splitView && cy >= py + ph * 0.5f, py, ph);
        const auto span = lane.halfHeight * verticalScale;
        // Inverse of amplitudeToY: centre 100, half-height 100 and scale 0.75 turn y 62.5 into
        // 37.5 / 75 = 0.5. A zero span yields 0 rather than a division by zero.
        return span > 0.0f ? (lane.centre - cy) / span : 0.0f;
    }

    juce::Point<float> cursorBoxPosition (juce::Point<float> cursor, float lineY, float boxWidth, float boxHeight,
                                          juce::Rectangle<float> plot) noexcept
    {
        const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();

        auto x1 = cursor.x + 12.0f;
        // In a plot from 0 to 400, a 76 wide box for a mouse at 350 would end at 438, so it moves
        // to 350 - 76 - 12 = 262.
        if (x1 + boxWidth > px + pw)
            x1 = cursor.x - boxWidth - 12.0f;
        const auto bx = x1 < px ? px : std::min (px + pw - boxWidth, x1);

        const auto y1 = lineY - boxHeight - 6.0f;
        const auto by = y1 < py ? py : std::min (py + ph - boxHeight, y1);
        return { bx, by };
    }

    //==============================================================================
    ZoomState zoomAt (ZoomState state, float deltaY, float u) noexcept
    {
        // A deltaY of 0.1 multiplies the zoom by 1.2. At -0.5 or lower the factor is zero or
        // negative, and the clamp turns that into the lowest zoom.
        const auto z = juce::jlimit (lowestZoom, highestZoom, (2.0f * deltaY + 1.0f) * state.zoom);
        // u / zoom + scroll is the window fraction under the mouse; subtracting u / z puts it back
        // at u. From zoom 1 to 2 at u = 0.5, scroll becomes 0.5 - 0.25 = 0.25.
        const auto scroll = juce::jlimit (0.0f, 1.0f - 1.0f / z, u / state.zoom + state.scroll - u / z);
        return { z, scroll };
    }

    float scrollAfterHorizontalWheel (ZoomState state, float deltaX) noexcept
    {
        if (state.zoom <= 1.0f || std::abs (deltaX) <= 0.001f)
            return state.scroll;
        return juce::jlimit (0.0f, 1.0f - 1.0f / state.zoom, state.scroll - deltaX * 2.0f / state.zoom);
    }

    juce::Rectangle<float> scrollbarTrack (juce::Rectangle<float> plot, float zoom) noexcept
    {
        if (zoom <= 1.0f || plot.getWidth() - 2.0f <= 0.0f)
            return {};
        return { plot.getX() + 1.0f, plot.getBottom() - 7.0f, plot.getWidth() - 2.0f, 6.0f };
    }

    namespace
    {
        struct ThumbGeometry
        {
            float usable, width, travel;
        };

        ThumbGeometry thumbGeometry (juce::Rectangle<float> plot, float zoom) noexcept
        {
            const auto usable = plot.getWidth() - 2.0f;
            // The 16 unit minimum keeps the thumb large enough to grab at high zoom. Travel is
            // what remains for it to move in, and can be zero or negative in a narrow plot.
            const auto width = std::max (16.0f, usable / zoom);
            return { usable, width, usable - width };
        }
    }

    juce::Rectangle<float> scrollbarThumb (juce::Rectangle<float> plot, ZoomState state) noexcept
    {
        const auto track = scrollbarTrack (plot, state.zoom);
        if (track.isEmpty())
            return {};

        const auto g = thumbGeometry (plot, state.zoom);
        const auto maxScroll = 1.0f - 1.0f / state.zoom;
        // Maps 0..maxScroll onto 0..travel, so the thumb meets the track's end even at its minimum
        // width. With 400 usable units and zoom 4, the width is 100, the travel 300, and scroll
        // 0.375 puts it 150 in.
        const auto x = maxScroll <= 0.0f ? plot.getX() + 1.0f
                                         : plot.getX() + 1.0f + g.travel * clampScroll (state.scroll, state.zoom) / maxScroll;
        return { x, track.getY(), g.width, track.getHeight() };
    }

    float scrollAfterTrackPress (float x, juce::Rectangle<float> plot, float zoom) noexcept
    {
        const auto g = thumbGeometry (plot, zoom);
        if (g.travel <= 0.0f)
            return 0.0f;

        const auto maxScroll = 1.0f - 1.0f / zoom;
        // Reverses the thumb mapping after taking off half the thumb: 200 units into that 400 unit
        // track gives 150 / 300 * 0.75 = 0.375.
        return juce::jlimit (0.0f, g.travel, x - (plot.getX() + 1.0f) - g.width * 0.5f) / g.travel * maxScroll;
    }

    float scrollAfterThumbDrag (float startScroll, int dx, juce::Rectangle<float> plot, float zoom) noexcept
    {
        const auto g = thumbGeometry (plot, zoom);
        const auto maxScroll = 1.0f - 1.0f / zoom;
        // dx must be counted from the moment startScroll was taken, because the step is added to
        // that value and not to the current scroll.
        const auto step = g.travel > 0.0f ? (float) dx / g.travel * maxScroll : 0.0f;
        return juce::jlimit (0.0f, maxScroll, startScroll + step);
    }

    float scrollAfterPan (float startScroll, int dx, float plotWidth, float zoom) noexcept
    {
        if (plotWidth <= 0.0f)
            return clampScroll (startScroll, zoom);
        // A drag across the full plot width moves by 1/zoom, the visible share. Dragging right
        // lowers the scroll, which brings earlier time into view.
        return juce::jlimit (0.0f, 1.0f - 1.0f / zoom, startScroll - (float) dx / plotWidth / zoom);
    }

    double offsetAfterClick (double offset, float x, juce::Rectangle<float> plot, ZoomState state, int divisionIndex) noexcept
    {
        if (plot.getWidth() <= 0.0f)
            return offset;

        // Converts the plot position to a fraction of the whole window: the middle at zoom 2 and
        // scroll 0.25 gives 0.5, so a 4 beat division adds 2 beats. The sum is not wrapped here;
        // wrapTimeOffset does that.
        const auto f = juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth()) / state.zoom
                     + clampScroll (state.scroll, state.zoom);
        return offset + (double) f * beatsOfDivision (divisionIndex);
    }

    double offsetAfterDrag (double startOffset, int dx, float plotWidth, float zoom, int divisionIndex) noexcept
    {
        // Beats per pixel: 4 beats at zoom 2 over 400 pixels make 0.005, so dragging 100 to the
        // right subtracts 0.5 beats. The result may be negative and is not wrapped here.
        const auto k = plotWidth > 0.0f ? beatsOfDivision (divisionIndex) / zoom / plotWidth : 0.0;
        return startOffset - dx * k;
    }
}
