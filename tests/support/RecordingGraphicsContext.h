/*
 * Stands in for a real renderer so a test can draw through JUCE and then inspect path fills and
 * images in drawing order. The state that counts is the clip and the fill: clip calls narrow the
 * first, setFill replaces the second, and save and restore keep both on a stack. fillPath copies
 * the current colour into its record, so later fill changes leave earlier records as they were.
 * Rectangles, lines and glyphs leave no trace.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A graphics context that draws nothing and records every path fill and image draw with the
    colour and transform in force, at a chosen physical pixel scale. For counting strokes. */
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    struct Fill
    {
        juce::Path path;
        juce::Colour colour;
        /* As passed to fillPath; origin shifts and added transforms are not folded in. */
        juce::AffineTransform transform;
    };

    explicit RecordingGraphicsContext (float physicalScale, juce::Rectangle<int> clipArea = { 0, 0, 1000, 1000 })
        : scale (physicalScale), clip (clipArea) {}

    std::vector<Fill> fills;
    std::vector<juce::AffineTransform> images;

    bool isVectorDevice() const override { return false; }
    /* Re-expresses the clip relative to the new origin: with p at (10, 20), a clip starting at (0,
       0) starts at (-10, -20) and keeps its size. */
    void setOrigin (juce::Point<int> p) override { clip = clip - p; }
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() override { return scale; }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { clip = clip.getIntersection (r); return ! clip.isEmpty(); }
    /* Narrows to the list's bounding box, so gaps between its rectangles stay inside the clip. */
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { clip = clip.getIntersection (r.getBounds()); return ! clip.isEmpty(); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return clip.intersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return clip; }
    bool isClipEmpty() const override { return clip.isEmpty(); }
    /* The font is not part of the saved state. */
    void saveState() override { saved.push_back ({ clip, fill }); }
    void restoreState() override
    {
        /* An unmatched restore changes nothing, since back() on an empty vector is undefined. */
        if (saved.empty())
            return;
        clip = saved.back().clip;
        fill = saved.back().fill;
        saved.pop_back();
    }
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType& f) override { fill = f; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { fills.push_back ({ p, fill.colour, t }); }
    void drawImage (const juce::Image&, const juce::AffineTransform& t) override { images.push_back (t); }
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::Rectangle<int> clip;
        juce::FillType fill;
    };

    float scale;
    juce::Rectangle<int> clip;
    juce::FillType fill;
    juce::Font font;
    std::vector<State> saved;
};
