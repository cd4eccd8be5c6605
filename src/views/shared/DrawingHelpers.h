#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GhostChannel;

// Drawing routines shared by the views and panels. Message thread.

/** Strokes a path so that its width is a whole number of physical pixels: one stroke when that
    is a single pixel, otherwise 2n - 1 one-pixel strokes offset right and down whose combined
    coverage approximates the colour's alpha. */
void drawHairlineStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                         const juce::AffineTransform& transform, float thickness);

/** Alpha as a byte: 0 at or below 0, 255 at or above 1, otherwise rounded. */
juce::uint8 alphaToByte (float alpha) noexcept;

/** Fills the path moved by origin at fillAlpha, then strokes it as a hairline at strokeAlpha;
    both alphas replace the colour's own. */
void drawFilledCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float fillAlpha,
                      float strokeAlpha, juce::Point<float> origin);

/** Fill and line alpha of a reference curve. */
struct ReferenceCurveAlphas
{
    float fill, line;
};

/** The reference curves' faint fill under a stronger line. */
inline constexpr ReferenceCurveAlphas referenceCurveAlphas { 0.08f, 0.35f };

/** The reference spectrum at referenceCurveAlphas: secondary underneath, primary on top; nothing
    before the first path. */
void drawReferenceCurves (juce::Graphics& g, const GhostChannel& ghost, juce::Point<float> plotOrigin,
                          bool primaryVisible, bool secondaryVisible, juce::Colour refMidColour,
                          juce::Colour refSideColour);

/** Stretches the whole image over (x, y, w, h); nothing for a null image or a rectangle outside the clip. */
void drawImageInRect (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h);
