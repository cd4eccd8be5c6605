/*
 * Tests the editor's hint strip: the mapping of parameter values to dropdown indices, the layout,
 * the hover hints and the painted pixels. The mapping tests call static functions on tables of
 * values. The others build a bar, usually through the fixture, then read its child components
 * directly or paint it to an image and look for pixels that differ from the plain background. In
 * the hover tests a mouse event handed to the bar goes to a HintManager, whose change callback
 * stores the current hint for the test to compare. Visibility and bounds are set before painting,
 * since both decide where text may appear.
 */
#include "editor/HintBar.h"

#include "support/RepaintCounter.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    // The editor's hint strip at an 1100-px wide content area.
    constexpr int barWidth = 1100, barHeight = 24;

    // Joins a visible bar with a hint manager but does not connect them: a test that wants hover
    // hints calls setHintManager itself. The change callback captures this, so a fixture must stay
    // where it was built and not be copied or moved.
    struct HintBarFixture
    {
        HintBarFixture()
        {
            bar.setBounds (0, 0, barWidth, barHeight);
            bar.setVisible (true);
            hints.setDefaultContent ("HOVER", "To see tooltips");
            hints.setOnChange ([this] (const HintManager::HintContent& h) { shown = h; });
        }

        // The order matters: members are destroyed in reverse, so the bar goes first, while the
        // manager it may point to and the shown hint its callback writes to still exist.
        HintManager hints;
        HintManager::HintContent shown;
        HintBar bar;
    };

    // The colour of an untouched pixel: the theme background at alpha 0xf2 (242 of 255) laid over
    // transparent black. The result is not fully opaque, so comparing with the bare theme colour
    // would be wrong.
    juce::Colour backgroundPixel()
    {
        return juce::Colour (0x00000000).overlaidWith (ThemePalette::background.withAlpha ((juce::uint8) 0xf2));
    }

    // Whether any pixel of the columns [x0, x1) differs from the plain background.
    bool anyInk (const juce::Image& image, int x0, int x1)
    {
        const auto bg = backgroundPixel();

        // The columns are clamped to the image, so callers may pass a range that reaches outside
        // it. An empty range gives false, which means an EXPECT_FALSE on such a range passes
        // without looking at a pixel.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = juce::jmax (0, x0); x < juce::jmin (x1, image.getWidth()); ++x)
                if (! UiTest::closeTo (image.getPixelAt (x, y), bg, 3))
                    return true;

        return false;
    }
}

TEST (HintBar, OverlapFactorToIndex)
{
    struct Case { int factor, index; };
    // A power of two from 2 to 64 maps to its exponent less one: 16 is 2 to the 4th, so index 3.
    // Everything else, including zero, negatives and 128, falls back to index 1, the 4x item.
    const Case cases[] = { { 2, 0 }, { 4, 1 }, { 8, 2 }, { 16, 3 }, { 32, 4 }, { 64, 5 },
                           { 0, 1 }, { 3, 1 }, { 128, 1 }, { -4, 1 }, { std::numeric_limits<int>::max(), 1 } };

    for (const auto& c : cases)
        EXPECT_EQ (HintBar::overlapFactorToIndex (c.factor), c.index) << c.factor;
}

TEST (HintBar, CurveDecayToIndex)
{
    struct Case { float value; int index; };
    // The match is by distance, not by order: 0.9891 is 0.0009 from 0.99 and gives 3, while 0.852
    // is 0.002 from 0.85 and gives the fallback 2. NaN compares false with every item, so it must
    // end in the fallback too.
    const Case cases[] = {
        { 0.0f, 0 }, { 0.85f, 1 }, { 0.95f, 2 }, { 0.99f, 3 },
        { 0.0009f, 0 }, { 0.8509f, 1 }, { 0.9891f, 3 },   // within the tolerance
        { 0.0011f, 2 }, { 0.852f, 2 }, { 0.5f, 2 },       // farther than 0.001 from every item: Med
        { 1.0f, 2 }, { -0.2f, 2 }, { std::numeric_limits<float>::quiet_NaN(), 2 },
        { std::numeric_limits<float>::infinity(), 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HintBar::curveDecayToIndex (c.value, 0.001f), c.index) << c.value;
}

TEST (HintBar, SlopeToIndex)
{
    struct Case { float value; int index; };
    // The tolerance here is 0.01, so 1.509 still counts as 1.5 but 1.52 does not. The fallback is
    // index 0, the same as a true slope of 0, so an unknown slope shows as flat.
    const Case cases[] = {
        { 0.0f, 0 }, { 1.5f, 1 }, { 3.0f, 2 }, { 4.5f, 3 }, { 6.0f, 4 },
        { 1.509f, 1 }, { 5.991f, 4 }, { 1.52f, 0 }, { 9.0f, 0 },
        { -1.5f, 0 }, { -3.0f, 0 }, { -6.0f, 0 }, { -9.0f, 0 }, // every negative slope
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HintBar::slopeToIndex (c.value, 0.01f), c.index) << c.value;
}

TEST (HintBar, PillItems)
{
    // The order of the items is part of the contract, because the pills are set by index: overlap
    // index i must stand for 2 to the power i + 1, as overlapFactorToIndex assumes.
    EXPECT_EQ (HintBar::makeFftSizeItems(),
               juce::StringArray ({ "256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536" }));
    EXPECT_EQ (HintBar::makeOverlapItems(), juce::StringArray ({ "2x", "4x", "8x", "16x", "32x", "64x" }));

    // Each pill starts at its first item.
    HintBar bar;
    for (auto* p : { &bar.fftPill, &bar.overlapPill, &bar.decayPill, &bar.slopePill, &bar.smoothingPill })
        EXPECT_EQ (p->getSelectedIndex(), 0);
    EXPECT_EQ (bar.decayPill.getSelectedText(), "Off");
    EXPECT_EQ (bar.slopePill.getSelectedText(), "0");
    EXPECT_EQ (bar.smoothingPill.getSelectedText(), "Off");
    // Runs the fallback through to the visible text: 0.5 matches no decay item and becomes index
    // 2, and below an overlap of 3 becomes index 1. This fails if an item list and its mapping
    // drift apart.
    bar.decayPill.setSelectedIndex (HintBar::curveDecayToIndex (0.5f, 0.001f));
    EXPECT_EQ (bar.decayPill.getSelectedText(), "Med");
    bar.overlapPill.setSelectedIndex (HintBar::overlapFactorToIndex (3));
    EXPECT_EQ (bar.overlapPill.getSelectedText(), "4x");
}

TEST (HintBar, LayoutIsAnchoredToTheRightEdge)
{
    // Two widths with the same offsets from w show that nothing is placed from the left. Even at
    // 700 the leftmost label still starts inside the bar, at 700 - 580 = 120.
    for (const auto w : { 1100, 700 })
    {
        SCOPED_TRACE (w);
        HintBar bar;
        bar.setBounds (0, 0, w, barHeight);

        struct Expected { DropdownPill* pill; int pillX, labelX; };
        // Neighbouring groups are 116 px apart: a 12 px divider, a 28 px label, a 4 px gap, the 64
        // px pill and 8 px before the next divider. At w = 1100 the FFT label starts at 984 and
        // its pill at 1016.
        const Expected pills[] = {
            { &bar.fftPill, w - 84, w - 116 }, { &bar.overlapPill, w - 200, w - 232 },
            { &bar.decayPill, w - 316, w - 348 }, { &bar.slopePill, w - 432, w - 464 },
            { &bar.smoothingPill, w - 548, w - 580 },
        };

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (pills[i].pill->getBounds(), juce::Rectangle<int> (pills[i].pillX, 2, 64, 20)) << i;
            EXPECT_EQ (bar.getLabelBounds (i), juce::Rectangle<int> (pills[i].labelX, 0, 28, barHeight)) << i;
        }

        // Divider k ends where the label of pill k begins, so it separates pill k from pill k + 1
        // to its left. Its x is w - 128 - 116 k.
        const int dividerX[] = { w - 128, w - 244, w - 360, w - 476 };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (bar.dividers[(size_t) k].getBounds(), juce::Rectangle<int> (dividerX[k], 0, 12, barHeight)) << k;

        EXPECT_EQ (bar.fftPill.getRight(), w - 20);
    }

    // An odd height centres the pills by integer division.
    HintBar bar;
    bar.setBounds (0, 0, 500, 27);
    EXPECT_EQ (bar.fftPill.getY(), 3);
}

TEST (HintBar, DividersShowOnlyBetweenTwoVisiblePills)
{
    HintBarFixture f;
    auto& b = f.bar;

    for (auto& d : b.dividers)
        EXPECT_TRUE (d.isVisible());

    b.setControlsVisible (false);
    for (auto* p : { &b.fftPill, &b.overlapPill, &b.decayPill, &b.slopePill, &b.smoothingPill })
        EXPECT_FALSE (p->isVisible());
    for (auto& d : b.dividers)
        EXPECT_FALSE (d.isVisible());

    b.setControlsVisible (true);
    b.decayPill.setVisible (false);
    // The layout is run again by hand so that the dividers are judged against the pill just
    // hidden. DCY is a neighbour of both dividers 1 and 2, so hiding this one pill must remove two
    // dividers.
    b.resized();
    EXPECT_TRUE (b.dividers[0].isVisible());  // FFT | OVL
    EXPECT_FALSE (b.dividers[1].isVisible()); // OVL | DCY
    EXPECT_FALSE (b.dividers[2].isVisible()); // DCY | SLP
    EXPECT_TRUE (b.dividers[3].isVisible());  // SLP | SMT
}

TEST (HintBar, SetHintRepaintsOnlyOnAChange)
{
    HintBarFixture f;
    // The bar takes ownership of the counter, so it is not deleted here and the raw pointer may be
    // read only while the bar keeps it.
    auto* counter = new RepaintCounter (f.bar);
    f.bar.setCachedComponentImage (counter);
    const auto base = counter->requests; // installing it repaints once

    f.bar.setHint ({ "CLICK", "Octave smoothing" });
    EXPECT_EQ (counter->requests, base + 1);
    f.bar.setHint ({ "CLICK", "Octave smoothing" });
    EXPECT_EQ (counter->requests, base + 1);
    // The first of these calls changes only the action and the second only the description. Both
    // must repaint, giving base + 3, so the comparison has to cover both fields.
    f.bar.setHint ({ "CLICK | KEY V", "Octave smoothing" });
    f.bar.setHint ({ "CLICK | KEY V", "Peak decay speed" });
    EXPECT_EQ (counter->requests, base + 3);
    EXPECT_EQ (f.bar.getHint().description, "Peak decay speed");
}

TEST (HintBar, PillHoverHints)
{
    HintBarFixture f;
    f.bar.setHintManager (&f.hints);
    f.bar.setHintManager (&f.hints); // once is enough: a second call changes nothing

    struct Case { DropdownPill* pill; const char* description; };
    const Case cases[] = {
        { &f.bar.fftPill, "FFT size  |  large = fine lows" },
        { &f.bar.overlapPill, "FFT overlap  |  higher = smoother, more CPU" },
        { &f.bar.decayPill, "Peak decay speed" },
        { &f.bar.slopePill, "Spectrum tilt (dB/oct)" },
        { &f.bar.smoothingPill, "Octave smoothing" },
    };

    for (const auto& c : cases)
    {
        // The event is built for the pill but handed to the bar, so the bar must choose the hint
        // by the event's component rather than by position.
        f.bar.mouseEnter (UiTest::mouseEvent (*c.pill, 5.0f, 5.0f));
        EXPECT_EQ (f.shown.action, "CLICK");
        EXPECT_EQ (f.shown.description, c.description);
        f.bar.mouseExit (UiTest::mouseEvent (*c.pill, 5.0f, 5.0f));
        EXPECT_EQ (f.shown.action, "HOVER");
    }

    // Moving from one pill to the next replaces the hint; the bar itself pushes nothing.
    f.bar.mouseEnter (UiTest::mouseEvent (f.bar.fftPill, 5.0f, 5.0f));
    // No exit from the FFT pill comes in between. The single exit below must still bring back the
    // default, so no FFT hint may be left underneath.
    f.bar.mouseEnter (UiTest::mouseEvent (f.bar.slopePill, 5.0f, 5.0f));
    EXPECT_EQ (f.shown.description, "Spectrum tilt (dB/oct)");
    f.bar.mouseExit (UiTest::mouseEvent (f.bar.slopePill, 5.0f, 5.0f));
    EXPECT_EQ (f.shown.action, "HOVER");
    f.bar.mouseEnter (UiTest::mouseEvent (f.bar, 5.0f, 5.0f));
    EXPECT_EQ (f.shown.action, "HOVER");
}

TEST (HintBar, NoHintsWithoutAHintManager)
{
    // The manager exists but the bar was never given it, so enter and exit must both cope with
    // having none and leave the default hint in place.
    HintBarFixture f;
    f.bar.mouseEnter (UiTest::mouseEvent (f.bar.fftPill, 5.0f, 5.0f));
    EXPECT_EQ (f.shown.action, "HOVER");
    f.bar.mouseExit (UiTest::mouseEvent (f.bar.fftPill, 5.0f, 5.0f));
    EXPECT_EQ (f.shown.action, "HOVER");
}

TEST (HintBar, AHintHeldWhenTheBarGoesIsWithdrawn)
{
    // Built without the fixture because the bar has to die first, while the manager and the stored
    // hint live on. The inner scope ends with no mouseExit, so only the bar's destruction can
    // withdraw the hint.
    HintManager hints;
    HintManager::HintContent shown;
    hints.setDefaultContent ("HOVER", "To see tooltips");
    hints.setOnChange ([&] (const HintManager::HintContent& h) { shown = h; });

    {
        HintBar bar;
        bar.setHintManager (&hints);
        bar.mouseEnter (UiTest::mouseEvent (bar.overlapPill, 5.0f, 5.0f));
        EXPECT_EQ (shown.description, "FFT overlap  |  higher = smoother, more CPU");
    }

    EXPECT_EQ (shown.action, "HOVER");
}

TEST (HintBar, TextNeverDrawsPastTheLeftmostVisibleLabel)
{
    const ScopedPalette palette;

    struct Case
    {
        const char* name;
        std::vector<int> hidden; // pills hidden: 2 DCY, 3 SLP, 4 SMT
        int limit;               // the text's right limit: leftmost visible label - 8
    };

    const Case cases[] = {
        { "all pills", {}, barWidth - 580 - 8 },
        { "no SMT", { 4 }, barWidth - 464 - 8 },
        { "no SMT, SLP", { 4, 3 }, barWidth - 348 - 8 },
        { "no SMT, SLP, DCY", { 4, 3, 2 }, barWidth },
    };

    // One text can break at spaces and the other cannot. Both are far longer than the widest text
    // area, so the ink has to reach the right limit whatever the case.
    const juce::String words = juce::String::repeatedString ("description ", 900);
    const juce::String oneWord = juce::String::repeatedString ("W", 10000);

    for (const auto scale : { 1.0f, 1.3f })
    {
        ThemePalette::setTextScale (scale);

        for (const auto& c : cases)
        {
            for (const auto& text : { words, oneWord })
            {
                SCOPED_TRACE (juce::String (c.name) + (text == words ? " words" : " one word") + " scale " + juce::String (scale));
                HintBarFixture f;
                // The order matches the numbers in Case::hidden, so 2, 3 and 4 pick DCY, SLP and
                // SMT.
                DropdownPill* pills[] = { &f.bar.fftPill, &f.bar.overlapPill, &f.bar.decayPill, &f.bar.slopePill, &f.bar.smoothingPill };

                for (const auto i : c.hidden)
                    pills[i]->setVisible (false);

                f.bar.resized();
                f.bar.setHint ({ "CLICK | KEY V", text });
                const auto image = UiTest::paint (f.bar);

                // The text area is (12, 0, limit - 24): ink up to its right edge, none beyond
                // until the leftmost label (or the bar's end with every label hidden).
                const auto textRight = 12 + juce::jmax (0, juce::jmin (barWidth - 24, c.limit - 24));
                const auto nextInk = c.limit == barWidth ? barWidth : c.limit + 8;
                // An 80 px band is searched because a line cut between words or letters need not
                // fill its last columns.
                EXPECT_TRUE (anyInk (image, textRight - 80, textRight));
                EXPECT_FALSE (anyInk (image, textRight, nextInk));
                EXPECT_FALSE (anyInk (image, 0, 12));
            }
        }
    }
}

TEST (HintBar, LabelsOfVisiblePillsOnly)
{
    HintBarFixture f;
    // An empty hint leaves the label columns to the labels alone, so ink found there cannot be
    // hint text.
    f.bar.setHint ({ "", "" });

    auto image = UiTest::paint (f.bar);
    for (int i = 0; i < 5; ++i)
    {
        const auto label = f.bar.getLabelBounds (i);
        EXPECT_TRUE (anyInk (image, label.getX(), label.getRight())) << i;
    }

    // Two empty strings with the pills hidden: nothing but the background.
    f.bar.setControlsVisible (false);
    image = UiTest::paint (f.bar);
    EXPECT_FALSE (anyInk (image, 0, barWidth));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (500, 12), backgroundPixel()));
}

TEST (HintBar, ActionAndDescriptionStartAtTwelve)
{
    struct Case { const char* action; const char* description; };
    // With an empty action the description must move up to column 12 itself, with no gap kept for
    // the missing word.
    const Case cases[] = { { "CLICK", "Octave smoothing" }, { "", "Octave smoothing" }, { "CLICK", "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.action) + "/" + c.description);
        HintBarFixture f;
        f.bar.setControlsVisible (false);
        f.bar.setHint ({ c.action, c.description });
        const auto image = UiTest::paint (f.bar);
        EXPECT_FALSE (anyInk (image, 0, 12));
        EXPECT_TRUE (anyInk (image, 12, 22));
        EXPECT_FALSE (anyInk (image, 300, barWidth));
    }

    // The action is bright, the description dim: each appears in its own colour.
    HintBarFixture f;
    f.bar.setControlsVisible (false);
    f.bar.setHint ({ "CLICK", "" });
    // Picks the pixel that stands out most from the background, since thin glyph edges are only
    // blends. The controls are hidden and one string is empty, so the colour can come only from
    // the string under test.
    const auto bright = UiTest::textPixel (UiTest::paint (f.bar), { 12, 0, 100, barHeight }, [] (int) { return backgroundPixel(); });
    EXPECT_TRUE (UiTest::closeTo (bright, backgroundPixel().overlaidWith (ThemePalette::textBright), 12));
    f.bar.setHint ({ "", "Octave" });
    const auto dim = UiTest::textPixel (UiTest::paint (f.bar), { 12, 0, 100, barHeight }, [] (int) { return backgroundPixel(); });
    EXPECT_TRUE (UiTest::closeTo (dim, backgroundPixel().overlaidWith (ThemePalette::textDim), 12));
}

//==============================================================================
// Bad input

TEST (HintBar, OutOfRangeIndicesAndTinyWidthsPaintWithinTheBar)
{
    // The pills hold different numbers of items: 5 is still valid for the FFT and overlap pills,
    // while 9 is one past the last FFT size.
    const int indices[] = { -1, 5, 9, 99, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };

    // At 300 the SMT label would start at -280, at 24 the text area of width - 24 is empty, and at
    // 1 it would be negative.
    for (const auto width : { barWidth, 300, 24, 1 })
    {
        for (const auto index : indices)
        {
            SCOPED_TRACE (juce::String (width) + " " + juce::String (index));
            HintBarFixture f;
            f.bar.setSize (width, barHeight);

            for (auto* p : { &f.bar.fftPill, &f.bar.overlapPill, &f.bar.decayPill, &f.bar.slopePill, &f.bar.smoothingPill })
                p->setSelectedIndex (index);

            f.bar.setHint ({ juce::String::repeatedString ("A", 10000), juce::String::repeatedString ("b c ", 2500) });
            const auto image = UiTest::paint (f.bar);
            EXPECT_EQ (image.getWidth(), width);
        }
    }
}
