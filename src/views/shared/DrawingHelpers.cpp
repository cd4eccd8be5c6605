/*
 * Draws curves and images for the views. A reference curve passes from drawReferenceCurves to
 * drawFilledCurve, which fills it and hands the outline to drawHairlineStroke, where the display
 * scale decides how many thin strokes make up the line. Images take a separate route, straight to
 * the graphics context.
 */
#include "views/shared/DrawingHelpers.h"

#include "views/spectrum/GhostChannel.h"

#include <cmath>

namespace
{
    void strokeOnce (juce::Graphics& g, const juce::Path& path, float width, const juce::AffineTransform& transform)
    {
        if (g.isClipEmpty() || path.isEmpty())
            return;

        g.strokePath (path, juce::PathStrokeType (width), transform);
    }
}

juce::uint8 alphaToByte (float alpha) noexcept
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the rounding.
    if (! (alpha > 0.0f))
        return 0;

    if (alpha >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (alpha * 255.0f);
}

void drawHairlineStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                         const juce::AffineTransform& transform, float thickness)
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scaleUsable = s > 0.0f && std::isfinite (s);

    // Whole physical pixels; rounding up only from .75 keeps a 1-unit line at 1.5x one pixel wide.
    if (scaleUsable && thickness * s >= 1.0f)
        thickness = std::floor (thickness * s + 0.25f) / s;

    // A 1-unit line gives n = 2 at 2x scale and takes three strokes below; at 1.5x it gives 1 and
    // is stroked once. An unusable scale gives 0 and also ends in the single plain stroke.
    const auto n = scaleUsable ? juce::roundToInt (thickness * s) : 0;

    if (n < 2)
    {
        g.setColour (colour);
        strokeOnce (g, path, thickness, transform);
        return;
    }

    const auto a = colour.getFloatAlpha();
    if (a <= 0.0f)
        return;

    // n overlapping strokes of alpha b cover like one of alpha a when 1 - (1 - b)^(0.7 n) = a.
    const auto strokeAlpha = a >= 1.0f ? 1.0f : 1.0f - std::pow (1.0f - a, 1.0f / (0.7f * (float) n));
    // For a = 0.5 and n = 2 each stroke gets about 0.39.
    g.setColour (colour.withAlpha (alphaToByte (strokeAlpha)));

    const auto pixel = 1.0f / s;
    for (int i = 0; i < n; ++i)
        strokeOnce (g, path, pixel, transform.translated ((float) i / s, 0.0f));

    // Starts at 1 because the loop above has already drawn the unshifted stroke; repeating it
    // would make the line denser.
    for (int i = 1; i < n; ++i)
        strokeOnce (g, path, pixel, transform.translated (0.0f, (float) i / s));
}

void drawFilledCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float fillAlpha,
                      float strokeAlpha, juce::Point<float> origin)
{
    const auto move = juce::AffineTransform::translation (origin);

    g.setColour (colour.withAlpha (alphaToByte (fillAlpha)));
    g.fillPath (path, move);

    drawHairlineStroke (g, path, colour.withAlpha (alphaToByte (strokeAlpha)), move, 1.0f);
}

void drawReferenceCurves (juce::Graphics& g, const GhostChannel& ghost, juce::Point<float> plotOrigin,
                          bool primaryVisible, bool secondaryVisible, juce::Colour refMidColour,
                          juce::Colour refSideColour)
{
    // The primary path stands for the whole reference: while it is empty the secondary is not
    // drawn either.
    if (ghost.primaryPath.isEmpty())
        return;

    // The binding goes by the order of the struct's fields, so swapping them there would swap fill
    // and line here.
    const auto [fillAlpha, strokeAlpha] = referenceCurveAlphas;

    if (secondaryVisible)
        drawFilledCurve (g, ghost.secondaryPath, refSideColour, fillAlpha, strokeAlpha, plotOrigin);

    if (primaryVisible)
        drawFilledCurve (g, ghost.primaryPath, refMidColour, fillAlpha, strokeAlpha, plotOrigin);
}

void drawImageInRect (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    if (! image.isValid())
        return;

    auto& context = g.getInternalContext();
    if (! context.clipRegionIntersects ({ x, y, w, h }))
        return;

    // Scaling comes before the move, so x and y stay unscaled: a 100-pixel image drawn 50 wide at
    // x = 10 starts at 10, not 5.
    context.drawImage (image, juce::AffineTransform::scale ((float) w / (float) image.getWidth(),
                                                            (float) h / (float) image.getHeight())
                                  .translated ((float) x, (float) y));
}
