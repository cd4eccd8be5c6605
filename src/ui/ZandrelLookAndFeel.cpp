/*
 * Draws JUCE's stock buttons, toggles and sliders in the theme's colours and supplies their fonts.
 * applyThemeColours copies the palette into member colours and JUCE colour ids; the drawing
 * methods then read the members, look up ids through findColour or, for button fills, read the
 * palette itself. After a palette change applyThemeColours must run again, or members and ids keep
 * the old colours. Typeface requests go to the embedded faces first and fall back to an installed
 * family.
 */
#include "ZandrelLookAndFeel.h"

#include "ThemePalette.h"
#include "Typography.h"

namespace
{
    bool isTwoValue (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    }

    bool isThreeValue (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
    }

    // Styles not listed count as vertical, LinearBarVertical and the rotary ones included, so
    // getSliderThumbRadius measures those by their width.
    bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
            || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }

    juce::Path makeTrack (juce::Point<float> from, juce::Point<float> to)
    {
        juce::Path track;
        track.startNewSubPath (from);
        track.lineTo (to);
        return track;
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }
}

ZandrelLookAndFeel::ZandrelLookAndFeel()
{
    applyThemeColours();
}

// The members are refreshed first because most ids below are derived from them. A colour set on a
// component itself still wins, since findColour looks there before it asks the look-and-feel.
void ZandrelLookAndFeel::applyThemeColours()
{
    backgroundColour = ThemePalette::background;
    gridColour = ThemePalette::grid;
    borderColour = ThemePalette::border;
    accentColour = ThemePalette::accentBlueDeep;
    textColour = ThemePalette::text;
    textDimColour = ThemePalette::textDim;
    panelColour = ThemePalette::panelBackground;

    setColour (juce::ResizableWindow::backgroundColourId, backgroundColour);

    setColour (juce::Slider::thumbColourId, accentColour);
    setColour (juce::Slider::trackColourId, borderColour);
    setColour (juce::Slider::backgroundColourId, gridColour);
    setColour (juce::Slider::textBoxTextColourId, textColour);
    setColour (juce::Slider::textBoxBackgroundColourId, panelColour);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    setColour (juce::Label::textColourId, textColour);

    setColour (juce::ToggleButton::textColourId, textColour);
    setColour (juce::ToggleButton::tickColourId, accentColour);
    setColour (juce::ToggleButton::tickDisabledColourId, textDimColour);

    setColour (juce::ComboBox::backgroundColourId, panelColour);
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, borderColour);
    // The byte replaces the accent's own alpha: 0x38 is 56 of 255, about 22 per cent; 0x4c and
    // 0x66 further down are about 30 and 40. The cast selects the byte overload, as a plain int
    // would be ambiguous between byte and float.
    setColour (juce::ComboBox::buttonColourId, accentColour.withAlpha (static_cast<juce::uint8> (0x38)));
    setColour (juce::ComboBox::arrowColourId, accentColour.brighter (0.35f));

    setColour (juce::PopupMenu::backgroundColourId, backgroundColour.brighter (0.08f));
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour.withAlpha (static_cast<juce::uint8> (0x4c)));
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);

    setColour (juce::AlertWindow::backgroundColourId, backgroundColour);
    setColour (juce::AlertWindow::textColourId, textColour);
    setColour (juce::AlertWindow::outlineColourId, panelColour);

    setColour (juce::TextEditor::backgroundColourId, panelColour);
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, accentColour.withAlpha (static_cast<juce::uint8> (0x66)));
    setColour (juce::TextEditor::outlineColourId, ThemePalette::border);
    setColour (juce::TextEditor::focusedOutlineColourId, accentColour);

    setColour (juce::ListBox::backgroundColourId, panelColour);
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::ListBox::outlineColourId, ThemePalette::border);

    setColour (juce::TextButton::buttonColourId, accentColour);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, textColour);
}

juce::Typeface::Ptr ZandrelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = Typography::getEmbeddedTypefaceForFont (font))
        return embedded;

    // Reached only when no embedded face could be made. The copy keeps the requested height and
    // style and changes just the family. The qualified call goes straight to the base class; an
    // unqualified one would come back to this method.
    juce::Font installed (font);
    installed.setTypefaceName (Typography::getMonospaceFamilyName());
    return juce::LookAndFeel::getTypefaceForFont (installed);
}

// The colour argument and the pressed flag are ignored, so a button's own buttonColourId does not
// change its fill and only hovering does.
void ZandrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    // The live palette, so button fills follow a theme change before applyThemeColours runs.
    const auto colour = shouldDrawButtonAsHighlighted ? ThemePalette::controlBackground.brighter (0.1f)
                                                      : ThemePalette::controlBackground;
    g.setColour (colour);
    // A button 80 wide is filled from 0.5 to 79.5. The clamps keep a zero-sized button from
    // producing a negative size.
    g.fillRoundedRectangle (0.5f, 0.5f,
                            static_cast<float> (juce::jmax (0, button.getWidth() - 1)),
                            static_cast<float> (juce::jmax (0, button.getHeight() - 1)),
                            4.0f);
}

void ZandrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale).boldened());
    g.setColour (accentColour);
    // A minimum scale of 0 selects JUCE's default limit for squeezing text; it does not let the
    // text shrink without end.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

void ZandrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto height = button.getHeight();
    // Height 16 gives a font size of 12 and a box of 13.2; from height 20 upwards the size stays
    // at 15. The text scale is applied only to the font below, so the box does not grow with it.
    const auto fontSize = juce::jmin (15.0f, static_cast<float> (height) * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (static_cast<float> (height) - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (Typography::getMonoFont (fontSize * ThemePalette::textScale));

    // This changes the alpha of the colour already set, so it has to come after setColour. The
    // tick box is drawn before it and is not dimmed.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto textX = juce::roundToInt (tickWidth) + 10;
    // With a box of 13.2 in a button 100 wide, the text starts at 23 and is 75 wide, ending 2
    // short of the right edge. Narrow buttons clamp to 0.
    const auto textWidth = juce::jmax (0, juce::jmax (0, button.getWidth() - 10 - juce::roundToInt (tickWidth)) - 2);
    g.drawFittedText (button.getButtonText(), textX, 0, textWidth, height,
                      juce::Justification::centredLeft, 10, 0.0f);
}

void ZandrelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                      float x, float y, float w, float h,
                                      bool ticked, bool, bool, bool)
{
    g.setColour (gridColour);
    g.fillRoundedRectangle (x, y, w, h, 3.0f);

    if (! ticked)
        return;

    auto tick = getTickShape (0.75f);
    const auto bounds = tick.getBounds();
    // An empty shape would make the scale factors below divide by zero.
    if (bounds.isEmpty())
        return;

    g.setColour (component.findColour (juce::ToggleButton::tickColourId));
    // The shape is moved to the origin first, because scaling works about that point. Each axis is
    // then scaled on its own to leave 4 on every side: a box of 13.2 gets a tick 5.2 wide. A side
    // of 8 or less flattens the tick to nothing.
    tick.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (juce::jmax (0.0f, w - 8.0f) / bounds.getWidth(),
                                      juce::jmax (0.0f, h - 8.0f) / bounds.getHeight())
                             .translated (x + 4.0f, y + 4.0f));
    g.fillPath (tick);
}

juce::Font ZandrelLookAndFeel::getPopupMenuFont()
{
    const juce::Font font (17.0f);
    return font.withHeight (font.getHeight() * ThemePalette::textScale);
}

juce::Font ZandrelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Only the upper limit carries the text scale. At scale 1 a box 18 high gives 15.3, while one
    // 24 high gives 16 instead of 20.4.
    return juce::Font (juce::jmin (static_cast<float> (box.getHeight()) * 0.85f, 16.0f * ThemePalette::textScale));
}

int ZandrelLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The extent is measured across the track, so a horizontal slider 20 high gives 10 and one 24
    // or higher gives 12. drawLinearSlider uses the result as the thumb's diameter.
    const auto extent = isHorizontalStyle (slider.getSliderStyle()) ? slider.getHeight() : slider.getWidth();
    return juce::jmin (12, static_cast<int> (static_cast<float> (extent) * 0.5f));
}

void ZandrelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);
    const bool horizontal = isHorizontalStyle (style);

    // Bars have no groove or thumb. sliderPos is a pixel position, and as y grows downwards the
    // vertical bar fills from it to the bottom: with y 0, height 100 and position 30, it covers 30
    // to 100.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        if (horizontal)
            g.fillRect (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f);
        else
            g.fillRect (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos);
        return;
    }

    const bool twoValue = isTwoValue (style);
    const bool threeValue = isThreeValue (style);
    // A quarter of the thickness, at most 6: a slider 20 high gets a track of 5.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? fh * 0.25f : fw * 0.25f);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // A vertical track starts at the bottom, so the value line of a single-value slider grows
    // upwards.
    const juce::Point<float> start = horizontal ? juce::Point<float> (fx, fy + fh * 0.5f)
                                                : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float> (fx + fw, start.y)
                                              : juce::Point<float> (start.x, fy);

    g.setColour (gridColour);
    g.strokePath (makeTrack (start, end), stroke);

    // Multi-value positions sit on the local mid-line without the x/y offset, as JUCE's own V4 does.
    const auto onTrack = [&] (float pos)
    {
        return horizontal ? juce::Point<float> (pos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, pos);
    };

    juce::Point<float> minPoint, maxPoint, thumbPoint;
    if (twoValue || threeValue)
    {
        minPoint = onTrack (minSliderPos);
        maxPoint = onTrack (maxSliderPos);
        // For two-value styles the maximum is only a placeholder, as they return before the thumb
        // is drawn.
        thumbPoint = threeValue ? onTrack (sliderPos) : maxPoint;
    }
    else
    {
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f)
                              : juce::Point<float> (fx + fw * 0.5f, sliderPos);
        thumbPoint = maxPoint;
    }

    // With three values the line stops at the thumb but the gradient still runs to the maximum, so
    // the full accent colour shows only when the thumb is there.
    g.setGradientFill (juce::ColourGradient (accentColour.brighter (0.3f), minPoint, accentColour, maxPoint, false));
    g.strokePath (makeTrack (minPoint, threeValue ? thumbPoint : maxPoint), stroke);

    if (twoValue)
        return;

    const auto diameter = static_cast<float> (getSliderThumbRadius (slider));
    g.setColour (accentColour.brighter (0.5f));
    fillCircle (g, thumbPoint, diameter);
    g.setColour (accentColour.darker (0.2f));
    // The smaller, darker circle leaves the lighter one visible as a ring: a diameter of 12 gives
    // 7.2 inside and a ring 2.4 thick.
    fillCircle (g, thumbPoint, diameter * 0.6f);
}

void ZandrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    // The margin of 4 leaves room for the arc's stroke, which reaches 2 beyond the radius: an area
    // of 60 by 60 gives radius 26 and paint out to 28 of 30.
    const auto radius = static_cast<float> (juce::jmin (height / 2, width / 2) - 4);
    const juce::Point<float> centre (static_cast<float> (x) + static_cast<float> (width) * 0.5f,
                                     static_cast<float> (y) + static_cast<float> (height) * 0.5f);
    // Here sliderPos is a proportion from 0 to 1, not a pixel position as in drawLinearSlider; 0.5
    // lands midway between the two angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (gridColour);
    fillCircle (g, centre, radius * 2.0f);

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (accentColour);
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path pointer;
    // Built pointing straight up from the origin, which is angle 0 for JUCE's arcs, so the same
    // angle lines it up with the arc's end. Rotation must come before the move to the centre, or
    // the pointer would swing around the component's corner. At radius 26 it runs 15.6 inwards
    // from the rim.
    pointer.addRectangle (-1.5f, -radius, 3.0f, radius * 0.6f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (accentColour.brighter (0.5f));
    g.fillPath (pointer);
}

juce::Label* ZandrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The scale is applied once, when the label is made, so a later change of text scale shows
    // only after the slider builds a new text box. The slider takes ownership of the returned
    // label.
    label->setFont (label->getFont().withHeight (label->getFont().getHeight() * ThemePalette::textScale));
    return label;
}
