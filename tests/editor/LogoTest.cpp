/*
 * Tests the clickable logo: its hit area, the hotspot over the accent letter, the animation toggle
 * and the painted colours. The hotspot is worked out during painting, so tests that need it paint
 * first and then click at coordinates read from it. A click in the hotspot goes to its callback if
 * one is set; other clicks switch the animation on or off, which also starts or stops the timer
 * and drops or restores the cached image. Ticks are made by calling timerCallback directly, so the
 * phase does not depend on real time.
 */
#include "editor/Logo.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct LogoAt
    {
        explicit LogoAt (int height, int width = 300)
        {
            logo.setBounds (0, 0, width, height);
            logo.setVisible (true);
        }

        void clickAt (float x, float y)
        {
            logo.mouseDown (UiTest::mouseEvent (logo, x, y, juce::ModifierKeys::leftButtonModifier));
        }

        Logo logo;
        int hotspotClicks = 0;
        juce::Array<bool> toggles;

        // Separate from the constructor, so a test can leave the hotspot callback unset. The
        // callbacks capture this, so the object must not move after this call.
        void listen()
        {
            logo.onHotspotClick = [this] { ++hotspotClicks; };
            logo.onToggle = [this] (bool on) { toggles.add (on); };
        }
    };

    bool hasPixelAlignedCache (juce::Component& c)
    {
        return dynamic_cast<PixelAlignedCachedImage*> (c.getCachedComponentImage()) != nullptr;
    }
}

TEST (Logo, HitTestAcceptsTheMarkWidthOnly)
{
    struct Case
    {
        int height, x, y;
        bool hit;
    };

    // 220 u: about 102.7 px at height 28, 220 px at height 60.
    const Case cases[] = {
        { 28, 0, 14, true },    { 28, 102, 14, true }, { 28, 103, 14, false }, { 28, -1, 14, false },
        { 28, 50, 5000, true }, { 60, 0, 30, true },   { 60, 220, 30, true },  { 60, 221, 30, false },
        { 60, 150, -40, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " px high, x " + juce::String (c.x));
        LogoAt l (c.height);
        EXPECT_EQ (l.logo.hitTest (c.x, c.y), c.hit);
    }
}

TEST (Logo, HotspotFollowsPaintAndTheAccentLetter)
{
    const auto font = Typography::getMonoFont (Logo::wordMarkFontHeight).boldened();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "z", 0.0f, 0.0f);
    const auto letterWidth = glyphs.getBoundingBox (0, -1, false).getWidth();
    ASSERT_GT (letterWidth, 1.0f);

    for (const auto height : { 28, 60 })
    {
        SCOPED_TRACE (height);
        LogoAt l (height);
        EXPECT_TRUE (l.logo.getHotspot().isEmpty());

        UiTest::paint (l.logo);
        const auto u = (float) height / 60.0f;
        const auto hotspot = l.logo.getHotspot();
        EXPECT_NEAR (hotspot.getX(), 102.0f * u, 1.0e-4f); // about 47.6 px at height 28
        // The same letter width is expected at both heights: the font height is fixed, and only
        // the hotspot's x and height scale with the logo.
        EXPECT_NEAR (hotspot.getWidth(), letterWidth + 2.0f, 1.0e-4f);
        EXPECT_FLOAT_EQ (hotspot.getY(), 0.0f);
        EXPECT_FLOAT_EQ (hotspot.getHeight(), (float) height);
    }
}

TEST (Logo, BeforeTheFirstPaintEveryClickToggles)
{
    LogoAt l (60);
    l.listen();

    // The hotspot is still empty, so even with its callback set this click must toggle.
    l.clickAt (105.0f, 30.0f); // where the accent letter will be drawn
    l.clickAt (105.0f, 30.0f);

    EXPECT_EQ (l.hotspotClicks, 0);
    EXPECT_EQ (l.toggles, (juce::Array<bool> { true, false }));
}

TEST (Logo, AfterPaintTheHotspotCallsBackWithoutToggling)
{
    LogoAt l (60);
    l.listen();
    UiTest::paint (l.logo);
    const auto hotspot = l.logo.getHotspot();

    l.clickAt (hotspot.getX(), hotspot.getY());             // left and top edges belong to it
    l.clickAt (hotspot.getCentreX(), hotspot.getCentreY());
    EXPECT_EQ (l.hotspotClicks, 2);
    EXPECT_TRUE (l.toggles.isEmpty());
    EXPECT_FALSE (l.logo.isAnimated());

    // This click switches the animation on and the next one switches it off, hence true, then
    // false.
    l.clickAt (hotspot.getRight(), hotspot.getCentreY()); // the right edge does not
    l.clickAt (10.0f, 30.0f);                             // the bars
    EXPECT_EQ (l.hotspotClicks, 2);
    EXPECT_EQ (l.toggles, (juce::Array<bool> { true, false }));
}

TEST (Logo, HotspotWithoutCallbackToggles)
{
    LogoAt l (60);
    // A local list is used because listen() would also set the hotspot callback, which has to stay
    // empty here.
    juce::Array<bool> toggles;
    l.logo.onToggle = [&] (bool on) { toggles.add (on); };
    UiTest::paint (l.logo);

    const auto hotspot = l.logo.getHotspot();
    l.clickAt (hotspot.getCentreX(), hotspot.getCentreY());

    EXPECT_TRUE (l.logo.isAnimated());
    EXPECT_EQ (toggles, (juce::Array<bool> { true }));
}

TEST (Logo, AnimationRunsTheTimerAndDropsTheCache)
{
    LogoAt l (60);
    // At rest the logo is drawn from a cached image. While it moves, each frame differs, so the
    // cache has to go and must come back on stopping.
    EXPECT_TRUE (hasPixelAlignedCache (l.logo));
    EXPECT_FALSE (l.logo.isTimerRunning());

    l.clickAt (10.0f, 30.0f);
    EXPECT_TRUE (l.logo.isAnimated());
    EXPECT_TRUE (l.logo.isTimerRunning());
    EXPECT_EQ (l.logo.getTimerInterval(), 16);
    EXPECT_FALSE (hasPixelAlignedCache (l.logo));

    l.clickAt (10.0f, 30.0f);
    EXPECT_FALSE (l.logo.isAnimated());
    EXPECT_FALSE (l.logo.isTimerRunning());
    EXPECT_TRUE (hasPixelAlignedCache (l.logo));
}

TEST (Logo, PhaseRestartsAtZeroAndWrapsAt200Pi)
{
    LogoAt l (60);
    l.clickAt (10.0f, 30.0f);
    EXPECT_FLOAT_EQ (l.logo.getPhase(), 0.0f);

    for (int i = 0; i < 10; ++i)
        l.logo.timerCallback();
    EXPECT_NEAR (l.logo.getPhase(), 1.5f, 1.0e-4f);

    // Off and on again: the phase must restart at zero, not continue from 1.5.
    l.clickAt (10.0f, 30.0f);
    l.clickAt (10.0f, 30.0f);
    EXPECT_FLOAT_EQ (l.logo.getPhase(), 0.0f);

    // 200 pi / 0.15 is about 4189 ticks; the float sum drifts a little, so look for the drop.
    float previous = 0.0f;
    int ticks = 0;
    // The cap of 5000 ends the loop if the phase never drops; the tick count below then fails.
    while (ticks < 5000)
    {
        l.logo.timerCallback();
        ++ticks;
        if (l.logo.getPhase() < previous)
            break;
        previous = l.logo.getPhase();
    }

    EXPECT_NEAR (ticks, 4189, 5);
    EXPECT_GT (previous, Logo::phaseWrap - Logo::phaseStep - 0.01f);
    // The wrap subtracts 200 pi and keeps the remainder, so the motion does not jump. In exact
    // numbers, 4189 ticks give 628.35, which leaves about 0.03.
    EXPECT_NEAR (l.logo.getPhase(), previous + Logo::phaseStep - Logo::phaseWrap, 1.0e-3f);
    EXPECT_GE (l.logo.getPhase(), 0.0f);
}

TEST (Logo, BarsAreBrightAtRestAndGreenAndMovingWhileAnimated)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    LogoAt l (60);

    // Bar 1 spans y 7..55 at rest, x 15..24; bar 2 spans y 36..55, x 30..39.
    const auto bar1 = [&] (const juce::Image& im) { return im.getPixelAt (19, 31); };
    // Two pixels below the resting top of bar 2. Shifted by 4 px the bar starts near y 40, so this
    // point turns empty while y 42 is still covered.
    const auto bar2Top = [&] (const juce::Image& im) { return im.getPixelAt (34, 38); };

    auto still = UiTest::paint (l.logo);
    EXPECT_TRUE (UiTest::closeTo (bar1 (still), ThemePalette::textBright));
    EXPECT_TRUE (UiTest::closeTo (bar2Top (still), ThemePalette::textBright));

    // Phase 0: bar 2 moves down by 6 sin (2.4), about 4 px, so its old top is empty.
    l.clickAt (10.0f, 30.0f);
    auto moving = UiTest::paint (l.logo);
    EXPECT_TRUE (UiTest::closeTo (bar1 (moving), ThemePalette::accentGreen));
    EXPECT_EQ (bar2Top (moving).getAlpha(), 0);
    EXPECT_TRUE (UiTest::closeTo (moving.getPixelAt (34, 42), ThemePalette::accentGreen));

    l.clickAt (10.0f, 30.0f);
    auto rest = UiTest::paint (l.logo);
    EXPECT_TRUE (UiTest::closeTo (bar2Top (rest), ThemePalette::textBright));
}

TEST (Logo, WordMarkRunsAreAccentAndBrightAndTheSeparatorFaint)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::light);
    LogoAt l (60);
    const auto image = UiTest::paint (l.logo);
    const auto hotspot = l.logo.getHotspot().toNearestInt();

    EXPECT_TRUE (UiTest::closeTo (UiTest::mostOpaquePixel (image, hotspot.reduced (1, 0)), ThemePalette::accentGreen, 4));
    // Starts 2 px past the hotspot, so the accent letter cannot supply the most opaque pixel.
    const auto rest = juce::Rectangle<int> (hotspot.getRight() + 2, 0, 120, 60);
    EXPECT_TRUE (UiTest::closeTo (UiTest::mostOpaquePixel (image, rest), ThemePalette::textBright, 4));

    const auto separator = image.getPixelAt (86, 30);
    EXPECT_NEAR (separator.getAlpha(), 0x26, 2);
    // At alpha 0x26 (38) one step of a premultiplied channel is worth about 255 / 38, nearly 7
    // levels, hence the wide tolerance.
    EXPECT_TRUE (UiTest::closeTo (separator.withAlpha (1.0f), ThemePalette::textBright, 12));
}
