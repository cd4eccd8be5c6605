/*
 * Paints the mark and runs its wave animation. paint() also records where the accent letter lies,
 * and mouseDown() tests presses against that rectangle. A press elsewhere flips the animated
 * state, which swaps the cached image for a timer that advances the phase, or back again.
 */
#include "editor/Logo.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
    const juce::String productName ("Zandrel");

    // The accent letter alone, then a slash and the rest of the name.
    juce::String accentRun() { return productName.substring (0, 1).toLowerCase(); }
    juce::String restRun() { return "/" + productName.substring (1); }

    juce::Font wordMarkFont() { return Typography::getMonoFont (Logo::wordMarkFontHeight).boldened(); }

    float inkWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), false).getWidth();
    }
}

Logo::Logo()
{
    setPixelAlignedCaching (*this, true);
}

Logo::~Logo()
{
    stopTimer();
}

bool Logo::hitTest (int x, int)
{
    // The limit scales with the height: at height 30 the mark ends at x 110.
    return x >= 0 && (float) x <= 220.0f * (float) getHeight() / 60.0f;
}

void Logo::mouseDown (const juce::MouseEvent& e)
{
    // Without a hot spot callback, a press on the letter toggles the animation like any other.
    if (onHotspotClick != nullptr && hotspot.contains (e.position))
    {
        onHotspotClick();
        return;
    }

    animated = ! animated;
    if (onToggle != nullptr)
        onToggle (animated);

    // The cache would only be re-rendered every frame while the bars move.
    setPixelAlignedCaching (*this, ! animated);

    if (animated)
    {
        phase = 0.0f;
        startTimer (16);
    }
    else
    {
        stopTimer();
        repaint();
    }
}

void Logo::timerCallback()
{
    // Subtracting whole turns instead of resetting to 0 keeps the wave from jumping: after 4189
    // ticks, about 67 s, 628.35 becomes roughly 0.03.
    phase += phaseStep;
    if (phase > phaseWrap)
        phase -= phaseWrap;
    repaint();
}

void Logo::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto u = height / 60.0f;

    g.setColour (animated ? ThemePalette::accentGreen : ThemePalette::textBright);
    for (int i = 0; i < 5; ++i)
    {
        const auto* b = bars[i];
        // Each bar runs 1.2 radians ahead of the one to its left, which makes the wave; at height
        // 60 a bar moves up to 6 px either way.
        const auto d = animated ? 6.0f * u * std::sin (1.2f * (float) i + phase) : 0.0f;
        g.fillRoundedRectangle (u * b[0], u * b[1] + d, u * b[2], u * b[3], 3.5f * u);
    }

    g.setColour (ThemePalette::textBright.withAlpha ((juce::uint8) 0x26));
    g.fillRect (juce::Rectangle<float> (85.0f * u, 10.0f * u, 2.0f * u, 38.0f * u));

    const auto font = wordMarkFont();
    const auto first = accentRun();
    const auto w = inkWidth (font, first);
    g.setFont (font);

    // Set on each paint, because it depends on the height and the measured letter width.
    hotspot = { 102.0f * u, 0.0f, w + 2.0f, height };
    g.setColour (ThemePalette::accentGreen);
    g.drawText (first, hotspot, juce::Justification::centredLeft, false);

    g.setColour (ThemePalette::textBright);
    g.drawText (restRun(), juce::Rectangle<float> (102.0f * u + w + 1.0f, 0.0f, 150.0f, height),
                juce::Justification::centredLeft, false);
}
