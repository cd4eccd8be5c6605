#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Values and texts of the analyser's cursor readout and audition overlay. Message thread.

/** 1.25 kHz from 1000 Hz on, else the integer part: 440 Hz (999.9 gives 999 Hz). */
juce::String readoutFrequencyText (float hz);

/** As the readout with one decimal for kHz: 1260 Hz gives 1.3 kHz. */
juce::String auditionFrequencyText (float hz);

/** One decimal: -12.5 dB. */
juce::String levelText (float db);

/** The bin under the cursor, 1 .. numBins - 1. */
int readoutBinIndex (float hz, double sampleRate, int fftSize, int numBins) noexcept;

/** Level at y in the pane that holds y (the lower half in split view); not clamped, so above the
    pane it exceeds the top of the range. The bottom of the range when the pane has no height. */
float cursorLevelDb (float y, juce::Rectangle<float> plot, const FrequencyAxis& axis, bool splitSpectrum) noexcept;

/** Width of the union of the non-blank glyph boxes of the text laid out on one line, rounded up. */
int measureTextWidth (const juce::Font& font, const juce::String& text);

/** Q 10 at the top of the plot down to 0.5 at the bottom. */
float auditionQFromY (float offset, float height) noexcept;

/** Response of a second-order band-pass of centre fc and the given Q at hz, in dB (0 at fc). */
float auditionResponseDb (float hz, float fc, float q) noexcept;

/** The area under the response over the displayed range, in plot coordinates (258 points and a
    close); responses below the range sit on the bottom edge. */
void buildAuditionResponsePath (juce::Path& path, const FrequencyAxis& axis, float fc, float q, float width, float height);
