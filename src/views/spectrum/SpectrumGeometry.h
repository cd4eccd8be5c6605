#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Layout of the spectrum analyser and the laws of its gestures, in component units. */
namespace SpectrumGeometry
{
    constexpr int plotLeft = 40, plotTop = 24, plotRightMargin = 22, plotBottomMargin = 26;
    constexpr int pianoHeight = 16;
    constexpr int bandStripTop = 3, bandStripHeight = 16;

    /** The plot of a component of width x height; never of negative size. */
    juce::Rectangle<float> plotArea (int width, int height, bool pianoKeyboardVisible) noexcept;

    /** The full-screen button in the top right corner. */
    juce::Rectangle<int> fullscreenButtonBounds (int width) noexcept;

    /** The band strip above the plot as it is repainted: plot x and width truncated. */
    juce::Rectangle<int> bandStripArea (juce::Rectangle<float> plot) noexcept;

    /** Inside the band strip (all bounds inclusive). */
    bool isInBandStrip (juce::Rectangle<float> plot, bool bandHintsVisible, juce::Point<float> p) noexcept;

    /** Inside the plot (left and top inclusive, right and bottom exclusive). */
    bool isInPlot (juce::Rectangle<float> plot, juce::Point<float> p) noexcept;

    /** Scale and size of the curve image. */
    struct CurveImageLayout
    {
        float scale = 1.0f;       // component units to image pixels
        bool fullResolution = false; // drawn at the physical scale, aligned by the sub-pixel offset
        int width = 1, height = 1;
    };

    // Beyond this many pixels per side no image is made: the allocation could fail.
    constexpr int maxImageSide = 16384;

    /** Scale of the cached images of a component: the physical scale (1 when not usable), lowered
        so that no image exceeds maxImageSide per side or the pixels of an 8K display. */
    float imageScale (float physicalScale, int width, int height) noexcept;

    /** The curve image of a component of width x height. physicalScale <= 0 falls back to
        fallbackScale. With high-DPI off the curves are drawn at scale 1 and stretched. */
    CurveImageLayout curveImageLayout (bool highDpiRendering, float physicalScale, float fallbackScale,
                                       int width, int height, juce::Point<float> subPixelOffset) noexcept;

    /** Level range after a Ctrl-wheel step of deltaY (reversed flips it); nothing when the step is
        dropped: too small, not finite, narrower than 12 dB or no change. */
    std::optional<juce::Range<float>> zoomLevelRange (float minDb, float maxDb, float deltaY, bool reversed) noexcept;
}
