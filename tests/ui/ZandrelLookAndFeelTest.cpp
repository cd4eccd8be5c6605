/*
 * Tests ZandrelLookAndFeel by reading its colour ids and fonts and by measuring what it paints
 * into transparent images. Drawing methods are called directly for exact geometry, while whole
 * components are painted to show that JUCE reaches the same code. The fixture builds the
 * look-and-feel after choosing a theme, because its colours are copied from ThemePalette at
 * construction and again in applyThemeColours. Tests that attach it to a component detach it
 * before they end.
 */
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"
#include "ui/ZandrelLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The true argument clears the image to transparent, so alpha shows exactly what was painted.
    // The software image type keeps the pixels in memory, independent of a native drawing backend.
    juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    // Adds up alpha as a length in pixels, with partly covered edge pixels counting as fractions.
    // A band from y 7.5 to 12.5 gives 0.5 + 4 + 0.5 = 5.
    float columnCoverage (const juce::Image& image, int x)
    {
        float sum = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    }

    // toX is excluded, so starting at the centre of a round shape measures its radius.
    float rowCoverage (const juce::Image& image, int y, int fromX, int toX)
    {
        float sum = 0.0f;
        for (int x = fromX; x < toX; ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    }

    ::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 1)
    {
        // The tolerance applies to each channel, alpha included, so a half-transparent pixel does
        // not match an opaque one of the same hue.
        const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    // One matching pixel is enough. This suits text and ticks, whose exact shape the tests do not
    // fix; right and bottom edges are excluded.
    bool regionContains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (sameColour (image.getPixelAt (x, y), colour, tolerance))
                    return true;
        return false;
    }

    // Members are destroyed in reverse order, so lnf goes before restorePalette.
    class LookAndFeelFixture : public ::testing::Test
    {
    protected:
        ScopedPalette restorePalette;
        std::unique_ptr<ZandrelLookAndFeel> lnf;

        // The theme comes first because the constructor copies the palette. Calling this again
        // deletes the previous look-and-feel, so it has to happen before a component is attached
        // to it.
        void buildInTheme (int theme)
        {
            ThemePalette::setTheme (theme);
            lnf = std::make_unique<ZandrelLookAndFeel>();
        }

        void SetUp() override { buildInTheme (0); }

        // A 100 px wide slider of this style painted alone into a transparent image.
        juce::Image paintLinearSlider (juce::Slider::SliderStyle style, int height,
                                       float pos, float minPos, float maxPos)
        {
            // The three positions go straight to drawLinearSlider as x coordinates. They are not
            // slider values, so a caller can put the thumb at x 30 without setting a range.
            juce::Slider slider (style, juce::Slider::NoTextBox);
            slider.setLookAndFeel (lnf.get());
            slider.setBounds (0, 0, 100, height);

            auto image = blankImage (100, height);
            {
                // The inner block ends the Graphics before the image is handed back.
                juce::Graphics g (image);
                lnf->drawLinearSlider (g, 0, 0, 100, height, pos, minPos, maxPos, style, slider);
            }
            // Detached before the slider goes out of scope, so nothing still refers to lnf when it
            // is deleted or rebuilt.
            slider.setLookAndFeel (nullptr);
            return image;
        }
    };
}

//==============================================================================
class LookAndFeelColourIds : public LookAndFeelFixture,
                             public ::testing::WithParamInterface<int>
{
};

// Runs once per theme. The Light run also shows that a look-and-feel built in Dark can be
// recoloured in place.
TEST_P (LookAndFeelColourIds, SetsEveryIdFromThePalette)
{
    // Expected colours are written as ARGB literals instead of palette names, so a changed palette
    // value fails here as well as a changed mapping.
    struct Row
    {
        int id;
        juce::uint32 dark, light;
    };

    // The first byte is alpha. Some rows are the accent made translucent: 0x38 is about 22 %, 0x4c
    // about 30 % and 0x66 is 40 %. The text box outline is fully transparent, so no frame shows.
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId,      0xff0d0f0d, 0xffffffff },
        { juce::Slider::thumbColourId,                    0xff1e6ecc, 0xff1e5a8e },
        { juce::Slider::trackColourId,                    0xff2a2d2b, 0xff9c988f },
        { juce::Slider::backgroundColourId,               0xff1a1f1a, 0xffb6b3ac },
        { juce::Slider::textBoxTextColourId,              0xffe0e0e0, 0xff2c313a },
        { juce::Slider::textBoxBackgroundColourId,        0xff111411, 0xffffffff },
        { juce::Slider::textBoxOutlineColourId,           0x00000000, 0x00000000 },
        { juce::Label::textColourId,                      0xffe0e0e0, 0xff2c313a },
        { juce::ToggleButton::textColourId,               0xffe0e0e0, 0xff2c313a },
        { juce::ToggleButton::tickColourId,               0xff1e6ecc, 0xff1e5a8e },
        { juce::ToggleButton::tickDisabledColourId,       0xff556055, 0xff5c626d },
        { juce::ComboBox::backgroundColourId,             0xff111411, 0xffffffff },
        { juce::ComboBox::textColourId,                   0xffe0e0e0, 0xff2c313a },
        { juce::ComboBox::outlineColourId,                0xff2a2d2b, 0xff9c988f },
        { juce::ComboBox::buttonColourId,                 0x381e6ecc, 0x381e5a8e },
        { juce::ComboBox::arrowColourId,                  0xff5893d9, 0xff5884ab },
        { juce::PopupMenu::backgroundColourId,            0xff1e201e, 0xffffffff },
        { juce::PopupMenu::textColourId,                  0xffe0e0e0, 0xff2c313a },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x4c1e6ecc, 0x4c1e5a8e },
        { juce::PopupMenu::highlightedTextColourId,       0xffe0e0e0, 0xff2c313a },
        { juce::AlertWindow::backgroundColourId,          0xff0d0f0d, 0xffffffff },
        { juce::AlertWindow::textColourId,                0xffe0e0e0, 0xff2c313a },
        { juce::AlertWindow::outlineColourId,             0xff111411, 0xffffffff },
        { juce::TextEditor::backgroundColourId,           0xff111411, 0xffffffff },
        { juce::TextEditor::textColourId,                 0xffe0e0e0, 0xff2c313a },
        { juce::TextEditor::highlightColourId,            0x661e6ecc, 0x661e5a8e },
        { juce::TextEditor::outlineColourId,              0xff2a2d2b, 0xff9c988f },
        { juce::TextEditor::focusedOutlineColourId,       0xff1e6ecc, 0xff1e5a8e },
        { juce::ListBox::backgroundColourId,              0xff111411, 0xffffffff },
        { juce::ListBox::textColourId,                    0xffe0e0e0, 0xff2c313a },
        { juce::ListBox::outlineColourId,                 0xff2a2d2b, 0xff9c988f },
        { juce::TextButton::buttonColourId,               0xff1e6ecc, 0xff1e5a8e },
        { juce::TextButton::textColourOffId,              0xffe0e0e0, 0xff2c313a },
        { juce::TextButton::textColourOnId,               0xffe0e0e0, 0xff2c313a },
    };

    // Built in Dark; the ids change only when applyThemeColours runs again.
    const bool light = GetParam() == 1;
    if (light)
    {
        ThemePalette::setTheme (1);
        lnf->applyThemeColours();
    }

    for (const auto& row : rows)
        EXPECT_EQ (lnf->findColour (row.id).getARGB(), light ? row.light : row.dark)
            << "colour id 0x" << juce::String::toHexString (row.id);

    // The public colour members, which the drawing tests compare against, have to follow the theme
    // along with the ids.
    EXPECT_EQ (lnf->accentColour.getARGB(), light ? 0xff1e5a8eu : 0xff1e6eccu);
    EXPECT_EQ (lnf->textDimColour.getARGB(), light ? 0xff5c626du : 0xff556055u);
}

// The parameter is the theme number: 0 for Dark, 1 for Light.
INSTANTIATE_TEST_SUITE_P (DarkAndLight, LookAndFeelColourIds, ::testing::Values (0, 1));

//==============================================================================
TEST_F (LookAndFeelFixture, ButtonBackgroundBrightensOnlyWhenHighlighted)
{
    // Pressing changes nothing by itself: down without highlighted expects the plain background,
    // and down with highlighted the same 0.1 as hovering.
    struct Case
    {
        bool highlighted, down;
        float brighten;
    };

    const Case cases[] = { { false, false, 0.0f }, { true, false, 0.1f }, { false, true, 0.0f }, { true, true, 0.1f } };

    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);

    for (const auto& c : cases)
    {
        auto image = blankImage (40, 20);
        juce::Graphics g (image);
        // Red is passed as the button's colour to show that it is ignored; the fill comes from
        // ThemePalette.
        lnf->drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);

        const auto expected = c.brighten > 0.0f ? ThemePalette::controlBackground.brighter (c.brighten)
                                                : ThemePalette::controlBackground;
        EXPECT_TRUE (sameColour (image.getPixelAt (20, 10), expected))
            << "highlighted " << c.highlighted << " down " << c.down;
        EXPECT_TRUE (sameColour (image.getPixelAt (0, 0), juce::Colours::transparentBlack)); // rounded corner
    }
}

TEST_F (LookAndFeelFixture, LinearSliderTrackAndThumbSizes)
{
    struct Case
    {
        int sliderHeight;
        float trackWidth, thumbDiameter;
    };

    // The sizes fit a quarter of the height capped at 6, with a thumb twice as wide: 20 gives 5
    // and 10, while 30 would give 7.5 and is held to 6 and 12.
    const Case cases[] = { { 20, 5.0f, 10.0f }, { 30, 6.0f, 12.0f }, { 40, 6.0f, 12.0f } };

    for (const auto& c : cases)
    {
        // The thumb sits at x 30, so column 80 crosses the bare track and column 30 crosses the
        // thumb, which is taller than the track and hides it.
        const auto image = paintLinearSlider (juce::Slider::LinearHorizontal, c.sliderHeight, 30.0f, 0.0f, 100.0f);

        const int mid = c.sliderHeight / 2;
        EXPECT_NEAR (columnCoverage (image, 80), c.trackWidth, 0.15f) << "height " << c.sliderHeight;
        EXPECT_NEAR (columnCoverage (image, 30), c.thumbDiameter, 0.3f) << "height " << c.sliderHeight;

        EXPECT_TRUE (sameColour (image.getPixelAt (80, mid), lnf->gridColour));
        EXPECT_TRUE (sameColour (image.getPixelAt (30, mid), lnf->accentColour.darker (0.2f)));
        // One row inside the thumb's top edge, where the lighter accent shows instead of the
        // darker centre: for height 20 that is 10 - 5 + 1 = row 6.
        EXPECT_TRUE (sameColour (image.getPixelAt (30, mid - static_cast<int> (c.thumbDiameter * 0.5f) + 1),
                                 lnf->accentColour.brighter (0.5f)));
    }
}

// The radius is half the relevant side, rounded down and at most 12: 9 gives 4, and 60 gives 12
// instead of 30. Rotary sliders count as not horizontal, so 20 x 40 uses the width and gives 10.
TEST_F (LookAndFeelFixture, ThumbRadiusFollowsHeightWhenHorizontalAndWidthOtherwise)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        int width, height, radius;
    };

    const Case cases[] = {
        { juce::Slider::LinearHorizontal,     100, 20, 10 },
        { juce::Slider::LinearBar,            100, 30, 12 },
        { juce::Slider::TwoValueHorizontal,   100,  9,  4 },
        { juce::Slider::ThreeValueHorizontal, 100, 40, 12 },
        { juce::Slider::LinearVertical,        18, 200, 9 },
        { juce::Slider::LinearVertical,        60, 10, 12 },
        { juce::Slider::LinearBarVertical,      7, 100, 3 },
        { juce::Slider::RotaryVerticalDrag,    20, 40, 10 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (lnf->getSliderThumbRadius (slider), c.radius) << c.width << " x " << c.height;
    }
}

// The values lie at x 20 and x 70. The value track runs between them, and outside them the base
// track shows.
TEST_F (LookAndFeelFixture, TwoValueSliderDrawsBothTracksAndNoThumb)
{
    const auto image = paintLinearSlider (juce::Slider::TwoValueHorizontal, 20, 50.0f, 20.0f, 70.0f);

    // Nothing outside the 5 px track band (rows 7.5 to 12.5): no thumbs, no pointers.
    for (int y = 0; y < 20; ++y)
    {
        // Rows 7 and 12 are half covered by the band, so they are skipped with the rows between
        // them.
        if (y >= 7 && y <= 12)
            continue;
        EXPECT_EQ (rowCoverage (image, y, 0, 100), 0.0f) << "row " << y;
    }

    // x 90 lies beyond the upper value, so the base track is visible.
    EXPECT_TRUE (sameColour (image.getPixelAt (90, 10), lnf->gridColour));

    // Between the two values the value track's gradient, from brighter accent towards the accent.
    const auto between = image.getPixelAt (45, 10);
    // x 45 is midway between the two values. Red and blue are bounded by the gradient's ends
    // instead of matched exactly, so the test does not depend on where the gradient starts and
    // stops.
    const auto from = lnf->accentColour.brighter (0.3f);
    const auto to = lnf->accentColour;
    EXPECT_FALSE (sameColour (between, lnf->gridColour, 4));
    EXPECT_GE (between.getRed(), to.getRed());
    EXPECT_LE (between.getRed(), from.getRed());
    EXPECT_GE (between.getBlue(), to.getBlue());
    EXPECT_LE (between.getBlue(), from.getBlue());
}

// The position is x 40, so x 20 is filled. x 60 stays transparent, which shows that the bar paints
// no background behind its empty part.
TEST_F (LookAndFeelFixture, LinearBarFillsUpToThePositionOnly)
{
    const auto image = paintLinearSlider (juce::Slider::LinearBar, 20, 40.0f, 0.0f, 100.0f);

    EXPECT_TRUE (sameColour (image.getPixelAt (20, 10), lnf->borderColour)); // the track colour id
    EXPECT_TRUE (sameColour (image.getPixelAt (60, 10), juce::Colours::transparentBlack));
}

// The centre is (15, 20) and the smaller half side is 15. Position 0 selects the start angle, pi,
// which points straight down in JUCE's clockwise-from-top angles.
TEST_F (LookAndFeelFixture, RotarySliderDiscRadius)
{
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 30, 40);

    auto image = blankImage (30, 40);
    {
        juce::Graphics g (image);
        // Start and end pointing down, so the centre row holds the disc alone.
        lnf->drawRotarySlider (g, 0, 0, 30, 40, 0.0f, juce::MathConstants<float>::pi,
                               juce::MathConstants<float>::twoPi, slider);
    }

    // Measured from the centre x to the right edge, so the sum is the radius, 15 - 4 = 11. The
    // pointer is sampled 7 px below the centre.
    EXPECT_NEAR (rowCoverage (image, 20, 15, 30), 11.0f, 0.2f); // min (20, 15) - 4
    EXPECT_TRUE (sameColour (image.getPixelAt (20, 20), lnf->gridColour));
    EXPECT_TRUE (sameColour (image.getPixelAt (15, 27), lnf->accentColour.brighter (0.5f))); // pointer
}

TEST_F (LookAndFeelFixture, FontSizesUnderTheTextScale)
{
    struct Case
    {
        float scale;
        int comboHeight;
        float popupHeight, comboFontHeight;
    };

    // The popup height is 17 times the scale. The combo height is the smaller of 16 times the
    // scale and 0.85 of the box: at 1.3 a 40 px box allows 34, so 20.8 stands, while a 20 px box
    // limits it to 17.
    const Case cases[] = {
        { 1.0f, 40, 17.0f, 16.0f },
        { 1.3f, 40, 22.1f, 20.8f },
        { 1.3f, 20, 22.1f, 17.0f }, // 0.85 of the box wins
        { 1.15f, 10, 19.55f, 8.5f },
    };

    for (const auto& c : cases)
    {
        ThemePalette::setTextScale (c.scale);
        juce::ComboBox box;
        box.setBounds (0, 0, 120, c.comboHeight);

        EXPECT_NEAR (lnf->getPopupMenuFont().getHeight(), c.popupHeight, 1.0e-4f) << "scale " << c.scale;
        EXPECT_NEAR (lnf->getComboBoxFont (box).getHeight(), c.comboFontHeight, 1.0e-4f)
            << "scale " << c.scale << " box " << c.comboHeight;
    }
}

// The font is fixed when the text box is created, so the first label keeps its size after the
// scale changes. Comparing the two labels avoids assuming JUCE's base size.
TEST_F (LookAndFeelFixture, SliderTextBoxFontFollowsTheTextScale)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    slider.setLookAndFeel (lnf.get());

    ThemePalette::setTextScale (1.0f);
    // createSliderTextBox returns a raw pointer that the caller owns, hence the unique_ptr.
    const std::unique_ptr<juce::Label> plain (lnf->createSliderTextBox (slider));
    ThemePalette::setTextScale (1.3f);
    const std::unique_ptr<juce::Label> scaled (lnf->createSliderTextBox (slider));

    EXPECT_NEAR (scaled->getFont().getHeight(), plain->getFont().getHeight() * 1.3f, 1.0e-4f);
    EXPECT_EQ (scaled->findColour (juce::Label::textColourId), lnf->textColour);
    slider.setLookAndFeel (nullptr);
}

// Neither the family nor the italic style survives: the request ends at the embedded Regular face.
TEST_F (LookAndFeelFixture, FontsResolveToTheEmbeddedFamily)
{
    const auto face = lnf->getTypefaceForFont (juce::Font ("DejaVu Serif", 12.0f, juce::Font::italic));
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "JetBrains Mono");
    EXPECT_EQ (face->getStyle(), "Regular");
}

//==============================================================================
class LookAndFeelPixels : public LookAndFeelFixture,
                          public ::testing::WithParamInterface<int>
{
};

// Paints whole components through JUCE, so these checks cover the route from paint to the
// look-and-feel as well as the colours.
TEST_P (LookAndFeelPixels, WidgetsPaintInTheThemeColours)
{
    // Replaces the Dark look-and-feel made by SetUp, before a component is attached to it.
    buildInTheme (GetParam());

    juce::TextButton button ("OK");
    button.setLookAndFeel (lnf.get());
    button.setBounds (0, 0, 80, 30);
    auto buttonImage = blankImage (80, 30);
    {
        juce::Graphics g (buttonImage);
        button.paintEntireComponent (g, false);
    }
    // x 3 is left of the text, so it shows the bare background. The label is then searched for in
    // the accent colour, because its glyph positions are not fixed here.
    EXPECT_TRUE (sameColour (buttonImage.getPixelAt (3, 15), ThemePalette::controlBackground));
    EXPECT_TRUE (regionContains (buttonImage, { 25, 5, 30, 20 }, lnf->accentColour, 3)) << "button text";

    juce::ToggleButton toggle ("Tick");
    toggle.setLookAndFeel (lnf.get());
    toggle.setBounds (0, 0, 120, 20);
    toggle.setToggleState (true, juce::dontSendNotification);
    auto toggleImage = blankImage (120, 20);
    {
        juce::Graphics g (toggleImage);
        toggle.paintEntireComponent (g, false);
    }
    // Box from x 4 (16.5 px square), tick inset 4 px inside it, text from x 27.
    EXPECT_TRUE (sameColour (toggleImage.getPixelAt (5, 10), lnf->gridColour));
    EXPECT_TRUE (regionContains (toggleImage, { 8, 6, 9, 9 }, lnf->accentColour, 3)) << "tick";
    EXPECT_TRUE (regionContains (toggleImage, { 27, 2, 40, 16 }, lnf->textColour, 8)) << "label";

    toggle.setToggleState (false, juce::dontSendNotification);
    // The toggle does not fill its background, so without clearing, the tick from the first pass
    // would remain and the next check would fail.
    toggleImage.clear (toggleImage.getBounds());
    {
        juce::Graphics g (toggleImage);
        toggle.paintEntireComponent (g, false);
    }
    // The wide tolerance makes this check stricter: even a colour near the accent counts as a
    // tick.
    EXPECT_FALSE (regionContains (toggleImage, { 8, 6, 9, 9 }, lnf->accentColour, 40)) << "no tick when off";

    button.setLookAndFeel (nullptr);
    toggle.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (DarkAndLight, LookAndFeelPixels, ::testing::Values (0, 1));

// Button backgrounds read ThemePalette while drawing, but slider tracks use colours copied into
// the look-and-feel. After a theme change, skipping applyThemeColours leaves the two in different
// themes.
TEST_F (LookAndFeelFixture, ThemeSwitchReachesButtonsAtOnceAndTracksOnlyAfterApply)
{
    ThemePalette::setTheme (1); // built in Dark, not re-applied

    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);
    auto buttonImage = blankImage (40, 20);
    {
        juce::Graphics g (buttonImage);
        lnf->drawButtonBackground (g, button, {}, false, false);
    }
    EXPECT_TRUE (sameColour (buttonImage.getPixelAt (20, 10), juce::Colour (0xffffffff))); // Light control background

    const auto slider = juce::Slider::LinearHorizontal;
    EXPECT_TRUE (sameColour (paintLinearSlider (slider, 20, 30.0f, 0.0f, 100.0f).getPixelAt (80, 10),
                             juce::Colour (0xff1a1f1a))); // Dark grid

    lnf->applyThemeColours();
    EXPECT_TRUE (sameColour (paintLinearSlider (slider, 20, 30.0f, 0.0f, 100.0f).getPixelAt (80, 10),
                             juce::Colour (0xffb6b3ac))); // Light grid
}

TEST_F (LookAndFeelFixture, DisabledToggleLabelIsDrawnAtHalfOpacity)
{
    juce::ToggleButton toggle ("Label text");
    toggle.setLookAndFeel (lnf.get());
    toggle.setBounds (0, 0, 140, 20);

    // Repaints on each call, so it sees the current enabled state. The highest alpha comes from a
    // pixel fully inside a glyph, which gives the text opacity without edge smoothing. Columns
    // start at x 27 to leave out the tick box.
    const auto strongestLabelAlpha = [&]
    {
        auto image = blankImage (140, 20);
        {
            juce::Graphics g (image);
            toggle.paintEntireComponent (g, false);
        }
        int strongest = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 27; x < 140; ++x)
                strongest = juce::jmax (strongest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return strongest;
    };

    EXPECT_EQ (strongestLabelAlpha(), 255);
    toggle.setEnabled (false);
    // Half of 255 is 127.5, so the tolerance of 1 accepts either rounding.
    EXPECT_NEAR (strongestLabelAlpha(), 128, 1);

    toggle.setLookAndFeel (nullptr);
}
