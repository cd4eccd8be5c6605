/*
 * Tests a cache that renders a component into an image at physical pixel size, shifted by the
 * fraction of a pixel at which the component sits on screen. ProbeComponent counts its paints and
 * records the clip, Target supplies a drawing context with a chosen render scale, and an injected
 * function supplies the display scale so that results do not depend on the monitor. Many tests
 * paint, change one thing and paint again; paint count, pixel storage and valid area then tell a
 * full rebuild from a partial update or a mere redraw.
 */
#include "ui/PixelAlignedCachedImage.h"

#include <gtest/gtest.h>

namespace
{
    // Fills itself with a settable colour and records what each paint was asked to cover.
    struct ProbeComponent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paintCount;
            // The fill below always covers the whole component and leaves the limiting to the
            // context, so this clip is what shows which part was really asked for.
            lastClip = g.getClipBounds();
            g.setColour (fill);
            g.fillRect (getLocalBounds().toFloat());
        }

        juce::Colour fill { juce::Colours::red };
        int paintCount = 0;
        juce::Rectangle<int> lastClip;
    };

    struct Target
    {
        // The render scale reaches the cache only as a transform on the context, separately from
        // the display scale that the injected function returns. A software image is used so that
        // its pixels can be read back directly.
        explicit Target (float renderScale = 1.0f, int w = 200, int h = 60)
            : image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()), g (image)
        {
            if (renderScale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (renderScale));
        }

        // Must be declared before g, which is constructed from it and draws into it.
        juce::Image image;
        juce::Graphics g;
    };

    PixelAlignedCachedImage::DisplayScaleFunction fixedScale (float s)
    {
        return [s] (const juce::Component&) { return s; };
    }

    // Discards what was drawn; callers look at the state the cache is left in.
    void paintAt (PixelAlignedCachedImage& cache, float renderScale)
    {
        Target target (renderScale);
        cache.paint (target.g);
    }

    // juce::Image is a handle to shared pixel storage, so comparing this pointer between paints
    // shows whether the cache kept its image or allocated another.
    const juce::ImagePixelData* pixelsOf (const PixelAlignedCachedImage& cache)
    {
        return cache.getImage().getPixelData();
    }
}

TEST (PixelAlignedCachedImage, GeometryAtFractionalScales)
{
    struct Case
    {
        juce::Point<float> screen;
        float scale;
        int width, height;
        juce::Point<float> offset;
        juce::Point<int> size;
    };

    // First row: 10.5 * 1.5 = 15.75 leaves an offset of 0.75, and 100 * 1.5 + 0.75 = 150.75 rounds
    // up to 151 columns. The third row's height is 10 * 1.25 + 0.75 = 13.25, so 14. An empty
    // component still gets 1 x 1. Negative positions count from the pixel to the left, so -1.25
    // gives 0.75, not -0.25.
    const Case cases[] = {
        { { 10.5f, 4.0f }, 1.5f, 100, 20, { 0.75f, 0.0f }, { 151, 30 } },
        { { 10.0f, 4.0f }, 1.0f, 100, 20, { 0.0f, 0.0f }, { 100, 20 } },
        { { 3.0f, 7.0f }, 1.25f, 40, 10, { 0.75f, 0.75f }, { 51, 14 } },
        { { 0.0f, 0.0f }, 2.0f, 0, 0, { 0.0f, 0.0f }, { 1, 1 } },
        { { -0.5f, -1.25f }, 1.0f, 8, 8, { 0.5f, 0.75f }, { 9, 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screen.toString() + " @ " + juce::String (c.scale));
        const auto offset = PixelAlignedCachedImage::subPixelOffsetFor (c.screen, c.scale);
        EXPECT_NEAR (offset.x, c.offset.x, 1e-5f);
        EXPECT_NEAR (offset.y, c.offset.y, 1e-5f);
        EXPECT_EQ (PixelAlignedCachedImage::physicalImageSize (c.width, c.height, c.scale, offset), c.size);
    }
}

TEST (PixelAlignedCachedImage, SubPixelOffsetStaysBelowOne)
{
    // Taking the fraction of -1e-9 downwards gives 1 - 1e-9, which rounds to exactly 1.0f. The
    // offset must stay below one, so this case needs handling of its own.
    const auto offset = PixelAlignedCachedImage::subPixelOffsetFor ({ -1.0e-9f, -3.0e-8f }, 1.0f);
    EXPECT_GE (offset.x, 0.0f);
    EXPECT_LT (offset.x, 1.0f);
    EXPECT_LT (offset.y, 1.0f);
}

TEST (PixelAlignedCachedImage, DisplayScaleFallsBackToOneWithoutDisplays)
{
    juce::Component c;
    c.setBounds (10, 4, 100, 20);
    c.setTransform (juce::AffineTransform::translation (0.25f, 0.0f));

    // A machine without any display, such as a headless build server, must still get a usable
    // scale.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_EQ (getDisplayScale (c), 1.0f);
    }

    // The bounds and the transform add up to x = 10.25. The expected value uses whatever scale
    // this machine reports, so the check holds with or without a display.
    EXPECT_NEAR (getSubPixelOffset (c).x, std::fmod (10.25f * getDisplayScale (c), 1.0f), 1e-5f);
    // Neither a null image nor an ordinary valid one counts as lost.
    EXPECT_FALSE (isCachedImageLost ({}));
    EXPECT_FALSE (isCachedImageLost (juce::Image (juce::Image::ARGB, 4, 4, true)));
}

TEST (PixelAlignedCachedImage, RendersAtPhysicalSizeWithSubPixelOffset)
{
    ProbeComponent c;
    c.setBounds (10, 4, 100, 20);
    c.setTransform (juce::AffineTransform::translation (0.5f, 0.0f)); // origin at screen (10.5, 4)
    PixelAlignedCachedImage cache (c, fixedScale (1.5f));

    paintAt (cache, 1.5f);

    EXPECT_EQ (cache.getImage().getWidth(), 151);
    EXPECT_EQ (cache.getImage().getHeight(), 30);
    EXPECT_EQ (cache.getImage().getFormat(), juce::Image::ARGB);
    EXPECT_NEAR (cache.getLastScale(), 1.5f, 1e-6f);
    EXPECT_NEAR (cache.getLastOffset().x, 0.75f, 1e-5f);
    EXPECT_NEAR (cache.getLastOffset().y, 0.0f, 1e-5f);
    EXPECT_EQ (c.paintCount, 1);

    // Column 0 lies left of the shifted content; column 1 is covered by it.
    EXPECT_LT (cache.getImage().getPixelAt (0, 10).getAlpha(), 255);
    EXPECT_EQ (cache.getImage().getPixelAt (1, 10), juce::Colours::red);
    // The content runs from 0.75 to 150.75, so 149 is the last fully covered column and 150 is
    // covered only in part.
    EXPECT_EQ (cache.getImage().getPixelAt (149, 29), juce::Colours::red);
    EXPECT_LT (cache.getImage().getPixelAt (150, 29).getAlpha(), 255);
}

TEST (PixelAlignedCachedImage, EmptyComponentGetsOnePixelAndNoValidArea)
{
    // Without setBounds the component is 0 x 0. The image is still created at the smallest size,
    // but no part of it is marked valid.
    ProbeComponent c;
    PixelAlignedCachedImage cache (c, fixedScale (1.0f));

    paintAt (cache, 1.0f);

    EXPECT_EQ (cache.getImage().getWidth(), 1);
    EXPECT_EQ (cache.getImage().getHeight(), 1);
    EXPECT_TRUE (cache.getValidArea().isEmpty());
}

TEST (PixelAlignedCachedImage, KeepsOrRebuildsTheImage)
{
    struct Case
    {
        const char* name;
        float moveX;       // logical move after the first paint, at display scale 1
        float renderScale; // of the second paint
        int width;         // of the second paint
        bool rebuilt;
    };

    // A shift of 0.005 pixel keeps the image and one of 0.02 does not, so the tolerance for
    // movement lies between the two. A change of render scale or size rebuilds even though the
    // position is the same.
    const Case cases[] = {
        { "unchanged", 0.0f, 1.0f, 100, false },
        { "move 0.005 px", 0.005f, 1.0f, 100, false },
        { "move 0.02 px", 0.02f, 1.0f, 100, true },
        { "render scale", 0.0f, 1.25f, 100, true },
        { "resize", 0.0f, 1.0f, 101, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbeComponent comp;
        comp.setBounds (10, 4, 100, 20);
        // Starting at 0.3 keeps both small moves away from whole pixels, where the offset would
        // jump between almost 1 and 0.
        comp.setTransform (juce::AffineTransform::translation (0.3f, 0.0f));
        PixelAlignedCachedImage cache (comp, fixedScale (1.0f));

        paintAt (cache, 1.0f);
        const auto* firstPixels = pixelsOf (cache);

        comp.setTransform (juce::AffineTransform::translation (0.3f + c.moveX, 0.0f));
        comp.setSize (c.width, 20);
        paintAt (cache, c.renderScale);

        EXPECT_EQ (pixelsOf (cache) != firstPixels, c.rebuilt);
        // A rebuild costs exactly one more paint, and a kept image costs none.
        EXPECT_EQ (comp.paintCount, c.rebuilt ? 2 : 1);
        EXPECT_TRUE (cache.getValidArea().containsRectangle (comp.getLocalBounds()));
    }
}

TEST (PixelAlignedCachedImage, DisplayScaleChangeRebuilds)
{
    ProbeComponent comp;
    comp.setBounds (0, 0, 50, 10);
    comp.setTransform (juce::AffineTransform::translation (0.25f, 0.0f));
    float displayScale = 1.0f;
    // Captures the variable by reference, so the display scale can change between paints while the
    // render scale stays at 1.
    PixelAlignedCachedImage cache (comp, [&displayScale] (const juce::Component&) { return displayScale; });

    paintAt (cache, 1.0f);
    displayScale = 2.0f; // offset 0.25 -> 0.5
    paintAt (cache, 1.0f);

    EXPECT_EQ (comp.paintCount, 2);
    EXPECT_NEAR (cache.getLastOffset().x, 0.5f, 1e-5f);
}

TEST (PixelAlignedCachedImage, ReRendersOnlyTheInvalidArea)
{
    struct Case
    {
        bool opaque;
        // Blue at alpha 0x80 over opaque red gives red 0x7f and blue 0x80 at full alpha. Over a
        // cleared area nothing mixes in, and the pixel stays 0x800000ff.
        juce::Colour expectedRight; // red underneath, then half-transparent blue painted on the right
    };

    // An opaque owner paints over what is there; a transparent one gets its invalid part cleared first.
    const Case cases[] = {
        { true, juce::Colour (0xff7f0080) },
        { false, juce::Colour (0x800000ff) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opaque ? "opaque" : "transparent");
        ProbeComponent comp;
        comp.setOpaque (c.opaque);
        comp.setBounds (0, 0, 100, 20);
        comp.setVisible (true);
        // The component takes ownership of the cache, hence the bare new. It has to be installed,
        // not just created beside the component as in other tests, because only then does repaint
        // reach it.
        comp.setCachedComponentImage (new PixelAlignedCachedImage (comp, fixedScale (1.0f)));
        auto& cache = *static_cast<PixelAlignedCachedImage*> (comp.getCachedComponentImage());

        paintAt (cache, 1.0f);
        // Changing the colour invalidates nothing by itself; only the repaint of the right half
        // does.
        comp.fill = juce::Colours::blue.withAlpha ((juce::uint8) 0x80);
        comp.repaint (50, 0, 50, 20); // JUCE hands this to the cache as an invalid area
        paintAt (cache, 1.0f);

        EXPECT_EQ (comp.paintCount, 2);
        EXPECT_EQ (comp.lastClip, juce::Rectangle<int> (50, 0, 50, 20));

        const auto right = cache.getImage().getPixelAt (75, 10);
        // The left half keeps its red although the fill is now blue, which shows that the second
        // paint did not touch it.
        EXPECT_EQ (cache.getImage().getPixelAt (10, 10), juce::Colours::red);
        EXPECT_NEAR (right.getAlpha(), c.expectedRight.getAlpha(), 1);
        EXPECT_NEAR (right.getRed(), c.expectedRight.getRed(), 2);
        EXPECT_NEAR (right.getBlue(), c.expectedRight.getBlue(), 2);

        paintAt (cache, 1.0f); // all valid now: only drawn
        EXPECT_EQ (comp.paintCount, 2);
    }
}

TEST (PixelAlignedCachedImage, AppliesOwnerAlphaWhenDrawing)
{
    struct Case
    {
        float alpha;
        int expectedByte;
    };

    // The bytes are alpha times 255, rounded: 0.5 gives 127.5, so 128, and 0.25 gives 63.75, so
    // 64.
    const Case cases[] = { { 0.5f, 128 }, { 1.0f, 255 }, { 0.25f, 64 }, { 0.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alpha);
        ProbeComponent comp;
        comp.fill = juce::Colours::white;
        comp.setBounds (0, 0, 20, 10);
        comp.setAlpha (c.alpha);
        PixelAlignedCachedImage cache (comp, fixedScale (1.0f));

        // Built here instead of through paintAt because the pixels drawn into the target are what
        // is checked.
        Target target;
        cache.paint (target.g);

        EXPECT_NEAR (target.image.getPixelAt (5, 5).getAlpha(), c.expectedByte, 1);
        // The image itself is rendered at full opacity.
        EXPECT_EQ (cache.getImage().getPixelAt (5, 5), juce::Colours::white);
    }
}

TEST (PixelAlignedCachedImage, ReleaseDropsImageAndNextPaintRendersAgain)
{
    ProbeComponent comp;
    comp.setBounds (0, 0, 30, 10);
    PixelAlignedCachedImage cache (comp, fixedScale (1.0f));

    paintAt (cache, 1.0f);
    cache.releaseResources();
    EXPECT_TRUE (cache.getImage().isNull());
    // Releasing drops the pixels but not the valid area, so the next paint must treat a missing
    // image as a reason to render everything, whatever the valid area says.
    EXPECT_FALSE (cache.getValidArea().isEmpty());

    paintAt (cache, 1.0f);
    EXPECT_EQ (comp.paintCount, 2);
    EXPECT_EQ (cache.getImage().getPixelAt (15, 5), juce::Colours::red);
}

TEST (PixelAlignedCachedImage, InvalidateAllRendersEverythingAgain)
{
    ProbeComponent comp;
    comp.setBounds (0, 0, 30, 10);
    PixelAlignedCachedImage cache (comp, fixedScale (1.0f));

    paintAt (cache, 1.0f);
    EXPECT_TRUE (cache.invalidateAll());
    // The opposite of a release: the whole area becomes invalid, so the next paint covers the full
    // bounds.
    EXPECT_TRUE (cache.getValidArea().isEmpty());
    comp.fill = juce::Colours::green;
    paintAt (cache, 1.0f);

    EXPECT_EQ (comp.lastClip, comp.getLocalBounds());
    EXPECT_EQ (cache.getImage().getPixelAt (1, 1), juce::Colours::green);
}

TEST (PixelAlignedCachedImage, SetCachingInstallsFreshCacheOrRemovesIt)
{
    juce::Component comp;

    // Turning caching off when none is installed is allowed and changes nothing.
    setPixelAlignedCaching (comp, false);
    EXPECT_EQ (comp.getCachedComponentImage(), nullptr);

    setPixelAlignedCaching (comp, true);
    auto* first = comp.getCachedComponentImage();
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (first), nullptr);

    // Turning it on again swaps in a new cache instead of keeping the present one.
    setPixelAlignedCaching (comp, true);
    auto* second = comp.getCachedComponentImage();
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (second), nullptr);
    EXPECT_NE (first, second);

    setPixelAlignedCaching (comp, false);
    EXPECT_EQ (comp.getCachedComponentImage(), nullptr);
}
