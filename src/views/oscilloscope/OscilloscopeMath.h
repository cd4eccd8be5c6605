#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The oscilloscope's rules as pure functions: timing, label texts, trace colours, the cursor box
    and the mouse laws. Nothing here touches a component. */
namespace OscilloscopeMath
{
    /** Quarter-note beats of the eight time divisions, 1/16 to 8 bars. */
    inline constexpr std::array<double, 8> divisionBeats { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    inline constexpr int numDivisions = (int) divisionBeats.size();
    inline constexpr double offsetRangeBeats = 32.0;
    inline constexpr double lowestTempoBpm = 20.0;
    inline constexpr float lowestZoom = 1.0f, highestZoom = 32.0f;

    /** Beats of a division; the index is clamped to the table. */
    double beatsOfDivision (int index) noexcept;

    /** value mod modulus in [0, modulus); 0 for a non-finite value or a modulus that is not positive. */
    double positiveModulo (double value, double modulus) noexcept;
    int positiveModulo (int value, int modulus) noexcept;

    /** Into [0, 32) beats; non-finite gives 0. */
    double wrapTimeOffset (double beats) noexcept;

    /** At least 20 BPM; NaN gives 20. */
    double sanitiseTempo (double bpm) noexcept;

    /** 60000 / tempo (as a float) times the division's beats. */
    float windowLengthMs (double tempoBpm, int divisionIndex) noexcept;

    /** Beats as samples at the tempo, truncated; 0 when the result is not finite, limited to the int range. */
    int beatsToSamples (double beats, double sampleRate, double tempoBpm) noexcept;

    /** The stored curve draw order reduced to the three trace kinds (0 reference, 1 first,
        2 second component): exactly three must remain, otherwise 0, 1, 2. */
    std::vector<int> parseTraceOrder (const juce::String& stored);

    //==============================================================================
    struct SampleRange
    {
        int start = 0, end = 0;
    };

    /** The scroll position limited to [0, 1 - 1/zoom]. */
    float clampScroll (float scroll, float zoom) noexcept;

    /** The samples of a buffer of count samples that the zoomed window shows. */
    SampleRange visibleSamples (int count, float zoom, float scroll) noexcept;

    /** Centre line and half-height of a component's lane; the second component takes the lower
        half in split view. */
    struct Lane
    {
        float centre = 0.0f, halfHeight = 0.0f;
    };

    Lane laneOf (bool splitView, bool secondComponent, float top, float height) noexcept;

    /** y of an amplitude in its lane, limited to the lane. */
    float amplitudeToY (float amplitude, Lane lane, float verticalScale) noexcept;

    /** Base colour's hue and saturation; its brightness raised by brightness above 1 (at most 1);
        alpha factor x brightness. The base colour's own alpha is not used. */
    juce::Colour traceColour (juce::Colour base, float factor, float brightness);

    //==============================================================================
    /** "125ms" below a second, "1.5s" from a second on. */
    juce::String formatTimeLabel (double ms);

    /** "0" for level 0, otherwise level / verticalScale with 2 decimals. */
    juce::String formatLevelLabel (float level, float verticalScale);

    /** "-inf dB" below 0.00001, otherwise the level with 1 decimal and a "+" above 0 dB. */
    juce::String formatDbValue (float amplitude);

    /** The linear amplitude with 3 decimals. */
    juce::String formatAmplitude (float amplitude);

    /** "Offset 250 ms", or empty when the offset within the division is under 0.5 ms or a whole division. */
    juce::String offsetLabelText (double offsetBeats, int divisionIndex, double tempoBpm);

    /** Inside the plot's half-open area. */
    bool isInsidePlot (juce::Point<float> position, juce::Rectangle<float> plot) noexcept;

    /** Signed linear amplitude at the cursor's height (limited to the plot). */
    float cursorAmplitude (float cursorY, juce::Rectangle<float> plot, bool splitView, float verticalScale) noexcept;

    /** Top-left of the readout box: above the line and right of the mouse, flipped left near the
        right edge, kept inside the plot. */
    juce::Point<float> cursorBoxPosition (juce::Point<float> cursor, float lineY, float boxWidth, float boxHeight,
                                          juce::Rectangle<float> plot) noexcept;

    //==============================================================================
    struct ZoomState
    {
        float zoom = 1.0f, scroll = 0.0f;
    };

    /** Wheel zoom by (2 deltaY + 1), within 1..32, keeping the time under the mouse (at fraction u
        of the plot width) in place unless the scroll clamp intervenes. */
    ZoomState zoomAt (ZoomState state, float deltaY, float u) noexcept;

    /** Horizontal wheel: moves by 2 deltaX / zoom, only while zoomed. */
    float scrollAfterHorizontalWheel (ZoomState state, float deltaX) noexcept;

    /** Empty when not zoomed or the plot is too narrow. */
    juce::Rectangle<float> scrollbarTrack (juce::Rectangle<float> plot, float zoom) noexcept;
    juce::Rectangle<float> scrollbarThumb (juce::Rectangle<float> plot, ZoomState state) noexcept;

    /** A press on the track beside the thumb: the thumb is centred on the press. */
    float scrollAfterTrackPress (float x, juce::Rectangle<float> plot, float zoom) noexcept;
    float scrollAfterThumbDrag (float startScroll, int dx, juce::Rectangle<float> plot, float zoom) noexcept;
    /** The content follows the mouse. */
    float scrollAfterPan (float startScroll, int dx, float plotWidth, float zoom) noexcept;

    /** Alt-click: the window fraction under the mouse becomes the start of the window. */
    double offsetAfterClick (double offset, float x, juce::Rectangle<float> plot, ZoomState state, int divisionIndex) noexcept;
    /** Alt-drag: a drag across the plot moves the offset by the visible part of the division. */
    double offsetAfterDrag (double startOffset, int dx, float plotWidth, float zoom, int divisionIndex) noexcept;
}
