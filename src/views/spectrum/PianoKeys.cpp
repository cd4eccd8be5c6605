/*
 * Converts between frequencies and MIDI notes, derives the edges of the piano keys from them and
 * draws the keyboard strip. All edges are computed as note values and turned into Hz, and the
 * drawing places them through the frequency axis, so the keys stay under the matching part of the
 * curves. Drawing goes from back to front: white background, separators, black keys, then the C
 * labels.
 */
#include "views/spectrum/PianoKeys.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

namespace
{
    constexpr float blackKeyHalfWidth = 0.34f; // semitones

    float noteValue (float hz) noexcept
    {
        // At or below 0 Hz (and NaN) the notes are taken at 1e-6 Hz.
        return 12.0f * std::log2 ((hz > 1.0e-6f ? hz : 1.0e-6f) / 440.0f) + 69.0f;
    }

    int pitchClass (int note) noexcept
    {
        // The remainder of a negative number is negative in C++: note -1 gives -1, which the added
        // 12 turns into 11, a B.
        return ((note % 12) + 12) % 12;
    }
}

float noteToFrequency (float note) noexcept
{
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

bool isBlackKey (int note) noexcept
{
    switch (pitchClass (note))
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

float whiteKeyLowerEdge (int note) noexcept
{
    // For D (62) the edge lies at 61, the middle of C#; for F (65) it lies at 64.5, since E is
    // white. Neighbouring white keys thus meet without gap or overlap.
    return noteToFrequency (isBlackKey (note - 1) ? (float) (note - 1) : (float) note - 0.5f);
}

float whiteKeyUpperEdge (int note) noexcept
{
    return noteToFrequency (isBlackKey (note + 1) ? (float) (note + 1) : (float) note + 0.5f);
}

float keyLowerEdge (int note) noexcept
{
    return isBlackKey (note) ? noteToFrequency ((float) note - blackKeyHalfWidth) : whiteKeyLowerEdge (note);
}

float keyUpperEdge (int note) noexcept
{
    return isBlackKey (note) ? noteToFrequency ((float) note + blackKeyHalfWidth) : whiteKeyUpperEdge (note);
}

int nearestNote (float hz) noexcept
{
    return juce::jlimit (0, 127, juce::roundToInt (noteValue (hz)));
}

juce::String noteNameForFrequency (float hz)
{
    // The negated comparison also rejects NaN. The lower limit keeps n at 0 or above, which the
    // octave division below needs, as it truncates towards zero.
    if (! (hz >= 8.18f) || ! std::isfinite (hz))
        return {};

    // For 442 Hz v is about 69.08, so n is 69, cents is 8 and the text reads "A4 +8¢".
    const auto v = 12.0 * std::log2 ((double) hz / 440.0) + 69.0;
    const auto n = (int) std::lround (v);
    const auto cents = (int) std::lround ((v - n) * 100.0);

    auto text = juce::String (noteNames[pitchClass (n)]) + juce::String (n / 12 - 1);
    // A negative number brings its own minus sign, so only a space goes before it.
    if (cents != 0)
        text << (cents > 0 ? " +" : " ") << cents << juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));

    return text;
}

void drawPianoKeyboard (juce::Graphics& g, juce::Rectangle<float> strip, const FrequencyAxis& axis)
{
    const auto minF = axis.minFrequency, maxF = axis.maxFrequency;
    if (strip.getWidth() <= 0.0f || strip.getHeight() <= 0.0f || ! (minF < maxF))
        return;

    // Frequencies are limited to the axis, so a key that is partly out of range ends at the edge
    // of the strip.
    auto xOf = [&] (float hz) { return strip.getX() + axis.frequencyToPosition (juce::jlimit (minF, maxF, hz), strip.getWidth()); };

    g.setColour (juce::Colour (0xff8da492));
    g.fillRect (strip);

    // One extra note on either side takes in keys that only reach into the range; the loops skip
    // those that don't.
    const auto lo = juce::jlimit (0, 127, (int) std::floor (noteValue (minF)) - 1);
    const auto hi = juce::jlimit (0, 127, (int) std::ceil (noteValue (maxF)) + 1);

    // Separators only between white keys wide enough to show one.
    g.setColour (juce::Colour (0x66091209));
    for (int n = lo; n <= hi; ++n)
    {
        if (isBlackKey (n))
            continue;

        const auto u = whiteKeyUpperEdge (n);
        if (minF >= u || maxF <= u)
            continue;

        const auto xl = xOf (whiteKeyLowerEdge (n));
        const auto xu = xOf (u);
        if (xu - xl < 2.5f)
            continue;

        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (xu), strip.getY(), 1.0f, strip.getHeight()));
    }

    // Separators run the full height, also through the middle of black keys, so the black keys
    // must be painted after them.
    const auto keyColour = juce::Colour (0xff0f1d15);
    const auto kh = blackKeyHeightRatio * strip.getHeight();
    g.setColour (keyColour);
    for (int n = lo; n <= hi; ++n)
    {
        if (! isBlackKey (n))
            continue;

        const auto l = keyLowerEdge (n), u = keyUpperEdge (n);
        if (minF >= u || maxF <= l)
            continue;

        const auto x0 = xOf (l), x1 = xOf (u);
        g.fillRect (juce::Rectangle<float> (x0, strip.getY(), std::max (1.0f, x1 - x0), kh));
    }

    // Black keys take 62 % of the height, so strips lower than about 13.2 px get no labels.
    if (strip.getHeight() - kh < 5.0f)
        return;

    // The label may reach 3 px up into the black key area: a 20 px strip leaves 7.6 px below the
    // keys and gives lh = 10.6.
    const auto lh = std::min (strip.getHeight() - kh + 3.0f, strip.getHeight());
    g.setFont (Typography::getMonoFont (std::min (lh, 10.0f * ThemePalette::textScale)));
    for (int n = lo; n <= hi; ++n)
    {
        if (pitchClass (n) != 0)
            continue;

        // C spans from half a semitone below to the middle of C# above.
        const auto l = noteToFrequency ((float) n - 0.5f), u = noteToFrequency ((float) n + 1.0f);
        if (minF >= u || maxF <= l)
            continue;

        const auto x0 = xOf (l), x1 = xOf (u);
        // The width is measured after clipping, so a C cut off by the end of the axis loses its
        // label when under 13 px remain.
        if (x1 - x0 >= 13.0f)
            g.drawText ("C" + juce::String (n / 12 - 1),
                        juce::Rectangle<float> (x0, strip.getBottom() - lh, x1 - x0, lh), juce::Justification::centred, false);
    }
}
