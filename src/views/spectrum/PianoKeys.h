#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Piano geometry on MIDI note numbers: 69 is A4 (440 Hz), 60 is C4.

/** "C", "C#", ... "B" for note mod 12. */
extern const char* const noteNames[12];

/** Frequency of a (possibly fractional) note value. */
float noteToFrequency (float note) noexcept;

/** C#, D#, F#, G#, A#; note mod 12 is taken into 0..11 also for negative notes. */
bool isBlackKey (int note) noexcept;

/** A white key reaches to the middle of a black neighbour, else half a semitone. In Hz. */
float whiteKeyLowerEdge (int note) noexcept;
float whiteKeyUpperEdge (int note) noexcept;

/** Edges of any key in Hz: a black key spans 0.34 semitones either side of its note. */
float keyLowerEdge (int note) noexcept;
float keyUpperEdge (int note) noexcept;

/** Black keys are this fraction of the strip height tall. */
inline constexpr float blackKeyHeightRatio = 0.62f;

/** The key under hz: the nearest note, 0..127. */
int nearestNote (float hz) noexcept;

/** "A4", "A4 +12¢", "A4 -7¢"; empty below 8.18 Hz (just above C-1) and for non-finite values. */
juce::String noteNameForFrequency (float hz);

/** The keys, their separators and the C labels in the strip below the plot. Fixed colours. */
void drawPianoKeyboard (juce::Graphics& g, juce::Rectangle<float> strip, const FrequencyAxis& axis);
