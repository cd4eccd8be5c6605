#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The spectrum analyser's colour laws and the overlays it draws at every paint. Message thread.

namespace SpectrumColours
{
    /** A trace colour as drawn: its HSB brightness multiplied by max (brightness, 1), limited to 1. */
    juce::Colour shown (juce::Colour trace, float brightness) noexcept;

    /** The curve's line: the shown colour at the trace's own alpha times brightness. */
    juce::Colour line (juce::Colour trace, float brightness) noexcept;

    /** The solid fill under a curve: the shown colour at alpha 0.5 x brightness. */
    juce::Colour solidFill (juce::Colour trace, float brightness) noexcept;

    /** Top of the gradient fill: the shown colour at alpha 0.3 x brightness. */
    juce::Colour gradientTop (juce::Colour trace, float brightness) noexcept;

    /** A held peak: the trace 45 % toward white, brightened, at alpha 0.8 x brightness. */
    juce::Colour peak (juce::Colour trace, float brightness) noexcept;

    /** The colour of a held notch band; a held pass band uses the deep accent. */
    const juce::Colour notchBand { 0xffe05a4f };
    const juce::Colour subsonicGlow { 0xffff4400 };
}

/** The glow at the plot's left edge that grows with the content below 20 Hz (level 0..1). */
void drawSubsonicGlow (juce::Graphics& g, juce::Rectangle<float> plot, float level);
/** Where drawSubsonicGlow fills; empty when it draws nothing. */
juce::Rectangle<float> subsonicGlowArea (juce::Rectangle<float> plot, float level) noexcept;

/** The band under the mouse, in the band strip (bounds of the band clipped to the displayed range). */
void drawHoveredBand (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float lowHz, float highHz);

/** The held band over the whole plot height, with its edges where they lie inside the displayed range:
    dashed red for a notch, solid blue for a pass band. */
void drawHeldBand (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float lowHz, float highHz,
                   bool notch);

/** What the cursor readout shows: the crosshair, the level markers and the readout box. */
struct CursorReadout
{
    juce::Rectangle<float> plot;
    FrequencyAxis axis;
    int fftSize = 0, numBins = 0;
    double sampleRate = 0.0;
    bool splitSpectrum = false;
    const std::vector<float>* primarySpectrum = nullptr; // newest computed, dB per bin
    const std::vector<float>* secondarySpectrum = nullptr;
    bool primaryVisible = true, secondaryVisible = true;
    juce::Colour midColour, sideColour;
    bool showTooltip = true;
    juce::Point<float> position; // component units
    float frequency = 0.0f, levelDb = 0.0f;
};

/** Geometry of the readout box: its rectangle and the width of its text column. */
struct ReadoutBox
{
    juce::Rectangle<float> bounds;
    int textWidth = 0;
    int lineHeight = 0; // the font height rounded up
};
ReadoutBox readoutBoxFor (const CursorReadout& readout, int widestText, int fontHeight) noexcept;

void drawCursorReadout (juce::Graphics& g, const CursorReadout& readout);

/** Marks the key under hz in the piano strip and hz itself; nothing outside the displayed range. */
void drawPianoKeyHighlight (juce::Graphics& g, juce::Rectangle<float> strip, const FrequencyAxis& axis, float hz,
                            juce::Colour colour);
