/*
 * Stateless functions that turn component sizes, pointer positions and wheel steps into
 * rectangles, hit tests, image sizes and level ranges. The plot rectangle from plotArea is what
 * the strip and hit-test functions take, so layout and hit testing agree when callers pass the
 * same one. curveImageLayout gets its scale from imageScale and is therefore bound by the same
 * pixel limits.
 */
#include "views/spectrum/SpectrumGeometry.h"

#include <cmath>

namespace SpectrumGeometry
{
    juce::Rectangle<float> plotArea (int width, int height, bool pianoKeyboardVisible) noexcept
    {
        // An 800 x 400 component with the keyboard shown gives 800 - 40 - 22 = 738 by 400 - 24 -
        // 26 - 16 = 334.
        const auto w = width - plotLeft - plotRightMargin;
        const auto h = height - plotTop - plotBottomMargin - (pianoKeyboardVisible ? pianoHeight : 0);
        return { (float) plotLeft, (float) plotTop, (float) std::max (0, w), (float) std::max (0, h) };
    }

    juce::Rectangle<int> fullscreenButtonBounds (int width) noexcept
    {
        return { width - 50, 28, 24, 24 };
    }

    juce::Rectangle<int> bandStripArea (juce::Rectangle<float> plot) noexcept
    {
        return { (int) plot.getX(), bandStripTop, (int) plot.getWidth(), bandStripHeight };
    }

    bool isInBandStrip (juce::Rectangle<float> plot, bool bandHintsVisible, juce::Point<float> p) noexcept
    {
        // The strip spans y 3 to 19 and the plot starts at 24, so a point cannot be in both.
        return bandHintsVisible && p.y >= (float) bandStripTop && p.y <= (float) (bandStripTop + bandStripHeight)
            && p.x >= plot.getX() && p.x <= plot.getRight();
    }

    bool isInPlot (juce::Rectangle<float> plot, juce::Point<float> p) noexcept
    {
        return p.x >= plot.getX() && p.x < plot.getRight() && p.y >= plot.getY() && p.y < plot.getBottom();
    }

    namespace
    {
        // The pixel budget of an 8K display: larger components get their images at a lower scale.
        constexpr double maxImagePixels = 7680.0 * 4320.0;

        float affordableScale (float scale, int width, int height) noexcept
        {
            const auto w = (double) std::max (1, width);
            const auto h = (double) std::max (1, height);
            // The square root bounds the area, since the pixel count grows with the scale squared:
            // 4000 x 3000 at scale 2 is lowered to about 1.66.
            const auto limit = std::min ({ (double) maxImageSide / w, (double) maxImageSide / h,
                                           std::sqrt (maxImagePixels / (w * h)) });
            return (float) std::min ((double) scale, limit);
        }
    }

    float imageScale (float physicalScale, int width, int height) noexcept
    {
        // NaN fails the first comparison; infinity needs the second test.
        const auto s = physicalScale > 0.0f && std::isfinite (physicalScale) ? physicalScale : 1.0f;
        return affordableScale (s, width, height);
    }

    CurveImageLayout curveImageLayout (bool highDpiRendering, float physicalScale, float fallbackScale,
                                       int width, int height, juce::Point<float> subPixelOffset) noexcept
    {
        const auto s = imageScale (physicalScale > 0.0f ? physicalScale : fallbackScale, width, height);
        // With high DPI off, a physical scale of 2 gives 1 and a stretched image, while a physical
        // scale of 1 still counts as full resolution.
        const auto m = highDpiRendering ? s : std::min (1.0f, s);

        CurveImageLayout layout;
        layout.scale = m;
        layout.fullResolution = m >= s - 0.001f;

        if (layout.fullResolution)
        {
            // The offset shifts the drawing, so the image must grow to hold it: 100 units at 1.5
            // with an offset of 0.5 need 151 pixels.
            layout.width = std::max (1, (int) std::ceil ((float) width * m + subPixelOffset.x));
            layout.height = std::max (1, (int) std::ceil ((float) height * m + subPixelOffset.y));
        }
        else
        {
            layout.width = std::max (1, juce::roundToInt ((float) width * m));
            layout.height = std::max (1, juce::roundToInt ((float) height * m));
        }

        return layout;
    }

    std::optional<juce::Range<float>> zoomLevelRange (float minDb, float maxDb, float deltaY, bool reversed) noexcept
    {
        const auto d = reversed ? -deltaY : deltaY;
        // An infinite step is only a very large one; NaN says nothing.
        if (std::isnan (d) || std::abs (d) < 0.00001f)
            return std::nullopt;

        // Both ends scale about 0 dB: a step of 1 gives 0.92 and turns -90..6 into -82.8..5.52.
        const auto factor = juce::jlimit (0.1f, 4.0f, 1.0f - 0.08f * d);
        const auto newMin = juce::jlimit (-120.0f, -12.0f, minDb * factor);
        const auto newMax = juce::jlimit (-24.0f, 12.0f, maxDb * factor);

        // Written as a negation so that a NaN range is dropped too. For example, -30..-12 at
        // factor 0.5 becomes -15..-6, 9 dB wide, and is refused.
        if (! (newMax - newMin >= 12.0f))
            return std::nullopt;

        // Zooming out at -120..12 is clamped back to the same range and ends here.
        if (std::abs (newMin - minDb) < 0.0001f && std::abs (newMax - maxDb) < 0.0001f)
            return std::nullopt;

        return juce::Range<float> (newMin, newMax);
    }
}
