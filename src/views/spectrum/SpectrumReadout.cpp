/*
 * Turns values under the analyser's cursor into text and levels, and builds the outline of the
 * audition response. Cursor helpers map a frequency to a bin and a height to a level, while the
 * path builder samples auditionResponseDb across the axis range. None of these functions keeps
 * state, so they can be called in any order.
 */
#include "views/spectrum/SpectrumReadout.h"

#include <cmath>

namespace
{
    // The integer cast drops the fraction instead of rounding, so a value just under 1000 cannot
    // read as "1000 Hz".
    juce::String frequencyText (float hz, int kiloDecimals)
    {
        if (hz >= 1000.0f)
            return juce::String (hz / 1000.0f, kiloDecimals) + " kHz";

        return juce::String ((int) hz) + " Hz";
    }
}

juce::String readoutFrequencyText (float hz) { return frequencyText (hz, 2); }
juce::String auditionFrequencyText (float hz) { return frequencyText (hz, 1); }
juce::String levelText (float db) { return juce::String (db, 1) + " dB"; }

int readoutBinIndex (float hz, double sampleRate, int fftSize, int numBins) noexcept
{
    const auto binHz = fftSize > 0 ? sampleRate / fftSize : 0.0;
    // At 48000 Hz with 4096 points a bin is 11.72 Hz wide, so 1000 Hz gives 85.33 and ends as bin
    // 85. A bin width of 0 gives infinity or NaN, which the next test catches.
    const auto b = (double) hz / binHz;

    // Not finite (no rate yet) or below bin 1: bin 1.
    if (! (b >= 1.0) || ! std::isfinite (b))
        return 1;

    // Capping before lround keeps a huge quotient within the range of long.
    const auto rounded = (long) std::lround (std::min (b, (double) numBins));
    return std::max (1, (int) std::min (rounded, (long) numBins - 1));
}

float cursorLevelDb (float y, juce::Rectangle<float> plot, const FrequencyAxis& axis, bool splitSpectrum) noexcept
{
    auto paneTop = plot.getY();
    auto paneHeight = plot.getHeight();

    if (splitSpectrum)
    {
        paneHeight = plot.getHeight() / 2.0f;
        // The dividing line itself belongs to the lower pane. With a plot from 0 to 200 and a
        // range of -90 to 3 dB, y = 150 is halfway down that pane and gives -43.5 dB.
        if (y >= plot.getY() + paneHeight)
            paneTop = plot.getY() + paneHeight;
    }

    if (paneHeight == 0.0f)
        return axis.minDb;

    return axis.minDb + (1.0f - (y - paneTop) / paneHeight) * (axis.maxDb - axis.minDb);
}

int measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Rectangle<float> bounds;
    // Marks whether a visible glyph has started the union; text with blanks alone measures 0.
    bool any = false;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        if (glyph.isWhitespace())
            continue;

        bounds = any ? bounds.getUnion (glyph.getBounds()) : glyph.getBounds();
        any = true;
    }

    return any ? (int) std::ceil (bounds.getWidth()) : 0;
}

float auditionQFromY (float offset, float height) noexcept
{
    // A plot without height counts as the top.
    const auto t = height > 0.0f ? juce::jlimit (0.0f, 1.0f, offset / height) : 0.0f;
    // Halfway down, t is 0.5 and Q is 5.25.
    return (1.0f - t) * 9.5f + 0.5f;
}

float auditionResponseDb (float hz, float fc, float q) noexcept
{
    // An octave above fc gives 1.5 and an octave below gives -1.5; squaring makes the curve
    // symmetric on a logarithmic axis.
    const auto detune = hz / fc - fc / hz;
    return -20.0f * std::log10 (q * q * detune * detune + 1.0f);
}

void buildAuditionResponsePath (juce::Path& path, const FrequencyAxis& axis, float fc, float q, float width, float height)
{
    path.clear();
    path.startNewSubPath (0.0f, height);

    const auto logLow = std::log2 (axis.minFrequency);
    const auto logSpan = std::log2 (axis.maxFrequency) - logLow;
    const auto range = axis.maxDb - axis.minDb;

    // Spaced logarithmically over the displayed range, also on a linear axis.
    for (int i = 0; i < 256; ++i)
    {
        // Dividing by 255 puts the first and last of the 256 samples exactly on the ends of the
        // range.
        const auto f = std::exp2 ((float) i / 255.0f * logSpan + logLow);
        const auto response = auditionResponseDb (f, fc, q);
        // Written so that a NaN response also falls to the bottom. There is no upper clamp: a
        // level above maxDb gets a negative y.
        const auto r = response > axis.minDb ? response : axis.minDb;
        const auto y = range == 0.0f ? 0.0f : (1.0f - (r - axis.minDb) / range) * height;
        path.lineTo (axis.frequencyToPosition (f, width), y);
    }

    path.lineTo (width, height);
    path.closeSubPath();
}
