/*
 * Checks the shared drawing helpers in two ways. Most tests draw into a recording context and
 * inspect the paths, colours and image transforms it received, which shows how many strokes were
 * issued and with what alpha. The others render into a real image and read pixels back, which
 * shows that those strokes land on whole physical rows. The hairline tests come first, because the
 * filled and reference curves end in such a stroke.
 */
#include "views/shared/DrawingHelpers.h"

#include "support/RecordingGraphicsContext.h"
#include "views/spectrum/GhostChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    juce::Path horizontal (float y)
    {
        // The line has no height of its own, so the height of a stroked copy's bounds is the
        // stroke width. It runs from x = 10 to 50, which leaves x = 30 well clear of both ends.
        juce::Path p;
        p.startNewSubPath (10.0f, y);
        p.lineTo (50.0f, y);
        return p;
    }
}

struct HairlineCase
{
    const char* name;
    float scale, thickness;
    juce::uint8 alpha;
    int strokes;
    float strokeWidth;        // component units
    juce::uint8 strokeAlpha;  // byte each stroke carries
    // Distinct left and top positions, the unshifted one included, so a single stroke counts as 1
    // and 1.
    int rightShifts, downShifts;
};

class Hairline : public ::testing::TestWithParam<HairlineCase> {};

TEST_P (Hairline, StrokesWholePhysicalPixels)
{
    const auto& c = GetParam();
    RecordingGraphicsContext context (c.scale);
    juce::Graphics g (context);

    drawHairlineStroke (g, horizontal (20.0f), juce::Colour (0x00336699).withAlpha (c.alpha), {}, c.thickness);

    ASSERT_EQ ((int) context.fills.size(), c.strokes);
    std::set<float> lefts, tops;
    for (const auto& f : context.fills)
    {
        // The recorded transform is not applied here, so the shifts have to be in the path itself.
        const auto b = f.path.getBounds();
        EXPECT_NEAR (b.getHeight(), c.strokeWidth, 0.01f);
        EXPECT_EQ (f.colour.getAlpha(), c.strokeAlpha);
        // Clearing the alpha leaves the plain RGB value, so the colour is compared apart from the
        // alpha checked above.
        EXPECT_EQ (f.colour.withAlpha ((juce::uint8) 0).getARGB(), 0x336699u);
        // Rounded to thousandths of a unit, so float noise does not make two entries of one
        // position in the set.
        lefts.insert (std::round (b.getX() * 1000.0f));
        tops.insert (std::round (b.getY() * 1000.0f));
    }

    if (c.strokes > 0)
    {
        // n strokes moved right by i / s and n - 1 moved down by i / s.
        EXPECT_EQ ((int) lefts.size(), c.rightShifts);
        EXPECT_EQ ((int) tops.size(), c.downShifts);
    }
}

namespace
{
    // Turns an expected alpha into the byte a stroke should carry, rounding to nearest. For alpha
    // 128 split over three strokes, 1 - 0.498^(1/1.4) is 0.392, which gives 100.
    juce::uint8 byteOf (float a) { return (juce::uint8) juce::roundToInt (a * 255.0f); }
    const float a128 = 128.0f / 255.0f;
}

// Thickness times scale gives n physical pixels, with 1.7 still rounding down and 1.75 up. The
// line is then 2n - 1 strokes, each 1 / scale wide: thickness 2 at scale 2 gives n = 4 and seven
// strokes of 0.5. Overlapping strokes build up alpha, so each carries less, with the exponent 1 /
// (0.7 n) for n above 1. Opaque stays 255, since 1 - 0 to any positive power is 1. A line thinner
// than a pixel keeps its width, and scale 0 is treated as 1.
INSTANTIATE_TEST_SUITE_P (
    Scales, Hairline,
    ::testing::Values (
        HairlineCase { "Scale1Single", 1.0f, 1.0f, 128, 1, 1.0f, 128, 1, 1 },
        HairlineCase { "Scale1_5StaysOnePixel", 1.5f, 1.0f, 128, 1, 2.0f / 3.0f, 128, 1, 1 },
        HairlineCase { "Scale2ThreeStrokes", 2.0f, 1.0f, 128, 3, 0.5f,
                       byteOf (1.0f - std::pow (1.0f - a128, 1.0f / 1.4f)), 2, 2 },
        HairlineCase { "Scale2OpaqueStaysOpaque", 2.0f, 1.0f, 255, 3, 0.5f, 255, 2, 2 },
        HairlineCase { "Scale2TransparentDrawsNothing", 2.0f, 1.0f, 0, 0, 0.0f, 0, 0, 0 },
        HairlineCase { "Scale2Thickness2SevenStrokes", 2.0f, 2.0f, 128, 7, 0.5f,
                       byteOf (1.0f - std::pow (1.0f - a128, 1.0f / 2.8f)), 4, 4 },
        HairlineCase { "Scale1Thickness2", 1.0f, 2.0f, 128, 3, 1.0f,
                       byteOf (1.0f - std::pow (1.0f - a128, 1.0f / 1.4f)), 2, 2 },
        HairlineCase { "Scale1Thickness1_7RoundsDownToOne", 1.0f, 1.7f, 128, 1, 1.0f, 128, 1, 1 },
        HairlineCase { "Scale1Thickness1_75RoundsUpToTwo", 1.0f, 1.75f, 128, 3, 1.0f,
                       byteOf (1.0f - std::pow (1.0f - a128, 1.0f / 1.4f)), 2, 2 },
        HairlineCase { "ThinLineAtScale1KeepsItsWidth", 1.0f, 0.5f, 128, 1, 0.5f, 128, 1, 1 },
        HairlineCase { "UnusableScaleOneStroke", 0.0f, 1.0f, 128, 1, 1.0f, 128, 1, 1 }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (Hairline, EmptyPathOrClipDrawsNothing)
{
    // Scale 1 takes the single-stroke path and scale 2 the one with several strokes; both must
    // skip empty input.
    for (float scale : { 1.0f, 2.0f })
    {
        RecordingGraphicsContext context (scale);
        juce::Graphics g (context);
        drawHairlineStroke (g, {}, juce::Colours::white, {}, 1.0f);
        EXPECT_TRUE (context.fills.empty());

        // Comes after the empty-path check because the clip stays empty from here on. This time
        // the path is drawable, so the clip alone must stop it.
        g.reduceClipRegion (0, 0, 0, 0);
        drawHairlineStroke (g, horizontal (20.0f), juce::Colours::white, {}, 1.0f);
        EXPECT_TRUE (context.fills.empty());
    }
}

struct HairlinePixelCase
{
    const char* name;
    float scale;
    float y;                   // path y in component units: the centre of a physical row
    int firstRow, rowCount;    // physical rows fully covered by an opaque line
};

class HairlinePixels : public ::testing::TestWithParam<HairlinePixelCase> {};

TEST_P (HairlinePixels, SoftwareRendererCoversWholeRowsOnly)
{
    const auto& c = GetParam();
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        drawHairlineStroke (g, horizontal (c.y), juce::Colours::white, {}, 1.0f);
    }

    // The middle of the line, where neither its ends nor the sideways shifts of the strokes can
    // affect coverage.
    const auto x = juce::roundToInt (30.0f * c.scale);
    // Also looks at two rows above and two below, which must stay fully transparent: an
    // antialiased edge spilling over would show there.
    for (int row = c.firstRow - 2; row < c.firstRow + c.rowCount + 2; ++row)
    {
        const auto covered = row >= c.firstRow && row < c.firstRow + c.rowCount;
        EXPECT_EQ (image.getPixelAt (x, row).getAlpha(), covered ? 255 : 0) << row;
    }
}

// Each y times its scale falls on a row centre: 31/3 * 1.5 = 15.5 is the middle of row 15, and
// 10.25 * 2 = 20.5 the middle of row 20. At scale 2 the stroke moved down by half a unit fills row
// 21 as well.
INSTANTIATE_TEST_SUITE_P (Scales, HairlinePixels,
                          ::testing::Values (HairlinePixelCase { "Scale1", 1.0f, 20.5f, 20, 1 },
                                             HairlinePixelCase { "Scale1_5", 1.5f, 31.0f / 3.0f, 15, 1 },
                                             HairlinePixelCase { "Scale2", 2.0f, 10.25f, 20, 2 }),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST (Hairline, TranslucentLineAtScale2BuildsItsAlphaFromOverlappingStrokes)
{
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        drawHairlineStroke (g, horizontal (10.25f), juce::Colours::white.withAlpha ((juce::uint8) 128), {}, 1.0f);
    }

    // Row 20 lies under the two side-by-side strokes, row 21 under the one moved down.
    const auto b = 1.0f - std::pow (1.0f - 128.0f / 255.0f, 1.0f / 1.4f);
    // With b at about 0.392, two layers give 1 - 0.608^2 = 0.63, an alpha near 161, while the
    // single layer in row 21 gives about 100. The two rows differ by design; the tolerance of 3
    // absorbs blending and rounding.
    EXPECT_NEAR (image.getPixelAt (60, 20).getAlpha(), 255.0f * (1.0f - (1.0f - b) * (1.0f - b)), 3.0f);
    EXPECT_NEAR (image.getPixelAt (60, 21).getAlpha(), 255.0f * b, 3.0f);
    EXPECT_EQ (image.getPixelAt (60, 22).getAlpha(), 0);
}

TEST (DrawFilledCurve, FillsThenStrokesWithBothAlphasReplacingTheColours)
{
    RecordingGraphicsContext context (1.0f);
    juce::Graphics g (context);
    juce::Path shape;
    shape.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    // The colour's own alpha of 0x80 must not survive. 0.08 * 255 is 20.4, so the fill gets 20,
    // and 1.5 is limited to a full 255 for the stroke.
    drawFilledCurve (g, shape, juce::Colour (0x80ff0000), 0.08f, 1.5f, { 5.0f, 7.0f });

    ASSERT_EQ (context.fills.size(), 2u);
    EXPECT_EQ (context.fills[0].colour, juce::Colour (0xffff0000).withAlpha ((juce::uint8) 20));
    // The fill is recorded as the untouched shape plus a transform, so the translation has to be
    // added to find where it lands.
    EXPECT_EQ (context.fills[0].path.getBounds().translated (context.fills[0].transform.getTranslationX(),
                                                             context.fills[0].transform.getTranslationY()),
               juce::Rectangle<float> (5.0f, 7.0f, 10.0f, 10.0f));
    EXPECT_EQ (context.fills[1].colour.getAlpha(), 255);
    // The stroke's path already contains the offset: the shape's centre at 5 moved by 5 gives 10
    // without any transform.
    EXPECT_NEAR (context.fills[1].path.getBounds().getCentreX(), 10.0f, 0.01f);
}

TEST (DrawFilledCurve, AlphaBytes)
{
    EXPECT_EQ (alphaToByte (-0.5f), 0);
    EXPECT_EQ (alphaToByte (0.0f), 0);
    EXPECT_EQ (alphaToByte (0.35f), 89);
    EXPECT_EQ (alphaToByte (1.0f), 255);
    // NaN needs a defined result, because converting it to an integer is undefined behaviour.
    EXPECT_EQ (alphaToByte (std::nanf ("")), 0);
}

struct ReferenceCurveCase
{
    const char* name;
    bool primaryPathSet, primaryVisible, secondaryVisible;
    std::vector<juce::uint32> fillColours; // in drawing order, without alpha
};

class ReferenceCurves : public ::testing::TestWithParam<ReferenceCurveCase> {};

TEST_P (ReferenceCurves, SecondaryUnderPrimary)
{
    const auto& c = GetParam();
    GhostChannel ghost;
    // The secondary path is set in every case, the primary one by choice. Without a primary path
    // nothing is drawn, not even a visible secondary curve.
    if (c.primaryPathSet)
        ghost.primaryPath.addRectangle (0.0f, 0.0f, 10.0f, 5.0f);
    ghost.secondaryPath.addRectangle (0.0f, 5.0f, 10.0f, 5.0f);

    RecordingGraphicsContext context (1.0f);
    juce::Graphics g (context);
    drawReferenceCurves (g, ghost, { 40.0f, 24.0f }, c.primaryVisible, c.secondaryVisible,
                         juce::Colour (0xff0000ff), juce::Colour (0xffff00ff));

    // A fill (alpha 0.08) and a stroke (alpha 0.35) per curve.
    ASSERT_EQ (context.fills.size(), 2 * c.fillColours.size());
    for (size_t i = 0; i < c.fillColours.size(); ++i)
    {
        EXPECT_EQ (context.fills[2 * i].colour.withAlpha ((juce::uint8) 0).getARGB(), c.fillColours[i]);
        EXPECT_EQ (context.fills[2 * i].colour.getAlpha(), 20);
        EXPECT_EQ (context.fills[2 * i + 1].colour.getAlpha(), 89);
    }
}

INSTANTIATE_TEST_SUITE_P (Visibility, ReferenceCurves,
                          ::testing::Values (ReferenceCurveCase { "Both", true, true, true, { 0xff00ff, 0x0000ff } },
                                             ReferenceCurveCase { "PrimaryOnly", true, true, false, { 0x0000ff } },
                                             ReferenceCurveCase { "SecondaryOnly", true, false, true, { 0xff00ff } },
                                             ReferenceCurveCase { "NoPrimaryPathYet", false, true, true, {} }),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST (DrawImageInRect, StretchesTheWholeImageOverTheRectangle)
{
    juce::Image source (juce::Image::ARGB, 2, 2, true);
    source.setPixelAt (0, 0, juce::Colours::red);
    source.setPixelAt (1, 1, juce::Colours::blue);

    juce::Image target (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (target);
        // Low quality picks the nearest source pixel, so the colours stay pure instead of blending
        // across the enlarged pixels.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        drawImageInRect (g, source, 10, 10, 20, 20);
    }

    // Each source pixel becomes a block of 10 by 10: red covers 10..19 and blue 20..29 on both
    // axes. The points at 5 and 32 lie outside the rectangle.
    EXPECT_EQ (target.getPixelAt (12, 12), juce::Colours::red);
    EXPECT_EQ (target.getPixelAt (27, 27), juce::Colours::blue);
    EXPECT_EQ (target.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (32, 32).getAlpha(), 0);
}

TEST (DrawImageInRect, PassesTheScaleThenTheTranslation)
{
    RecordingGraphicsContext context (1.0f);
    juce::Graphics g (context);
    drawImageInRect (g, juce::Image (juce::Image::ARGB, 200, 100, true), 10, 20, 100, 100);

    ASSERT_EQ (context.images.size(), 1u);
    const auto& t = context.images[0];
    // 200 pixels squeezed into 100 give 0.5, and 100 into 100 give 1. The translation must stay at
    // 10 and 20; applied before the scale, the 10 would shrink to 5.
    EXPECT_FLOAT_EQ (t.mat00, 0.5f);
    EXPECT_FLOAT_EQ (t.mat11, 1.0f);
    EXPECT_FLOAT_EQ (t.getTranslationX(), 10.0f);
    EXPECT_FLOAT_EQ (t.getTranslationY(), 20.0f);
}

struct SkippedImageCase
{
    const char* name;
    bool nullImage;
    int x, y, w, h;
};

class DrawImageInRectSkips : public ::testing::TestWithParam<SkippedImageCase> {};

TEST_P (DrawImageInRectSkips, DrawsNothing)
{
    const auto& c = GetParam();
    RecordingGraphicsContext context (1.0f, { 0, 0, 100, 100 });
    juce::Graphics g (context);

    drawImageInRect (g, c.nullImage ? juce::Image() : juce::Image (juce::Image::ARGB, 4, 4, true), c.x, c.y, c.w, c.h);
    EXPECT_TRUE (context.images.empty());
}

// x = 100 is the first column outside the 100 by 100 clip, and y = -60 with height 50 ends at -10,
// above it. The empty rectangle lies inside the clip, so its size alone must stop the drawing.
INSTANTIATE_TEST_SUITE_P (Cases, DrawImageInRectSkips,
                          ::testing::Values (SkippedImageCase { "NullImage", true, 0, 0, 50, 50 },
                                             SkippedImageCase { "RightOfClip", false, 100, 0, 50, 50 },
                                             SkippedImageCase { "AboveClip", false, 0, -60, 50, 50 },
                                             SkippedImageCase { "EmptyRectangle", false, 10, 10, 0, 0 }),
                          [] (const auto& p) { return std::string (p.param.name); });
