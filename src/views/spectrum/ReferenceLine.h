#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One guideline: a straight line of constant slope in dB per octave, anchored at 1 kHz. */
struct ReferenceLine
{
    float slope = -3.0f;     // dB per octave
    float anchorDb = -30.0f; // level at 1000 Hz
    juce::Colour colour { 0x00000000 };
    juce::String label;      // no legend entry when empty
    bool enabled = false;
};

/** Slots the analyser keeps for guidelines. */
inline constexpr int maxReferenceLines = 6;

/** Characters a guideline label keeps: what its editor takes, and what is read from the settings. */
inline constexpr int maxReferenceLineLabelLength = 32;

/** Colours of the generic lines, by slot index mod 6. */
extern const juce::uint32 referenceLineColours[maxReferenceLines];

/** Flat, Pink, Beige and Red, all disabled. Built on first use. */
const ReferenceLine (&getReferenceLinePresets())[4];

/** The line an added or freed slot i receives: slope 0, anchor -30 dB, "Line i+1", enabled. */
ReferenceLine makeGenericReferenceLine (int index);

/** Slot operations of the guideline settings on the analyser's fixed array. Message thread.
    Each returns true when the view must be redrawn. */
namespace ReferenceLineSlots
{
    using Slots = ReferenceLine[maxReferenceLines];

    /** Slots 0..3 the presets, 4 and 5 generic; four lines in use. */
    void setDefaults (Slots& lines, int& count);

    /** Grows or shrinks to count (clamped to 0..6); added slots are always generic lines. */
    bool setCount (Slots& lines, int& count, int newCount);

    /** The index of the new generic line, or -1 when all six are in use. */
    int add (Slots& lines, int& count);

    /** Moves the later lines down; the freed last slot becomes generic. */
    bool remove (Slots& lines, int& count, int index);

    inline bool inRange (int index, int count) noexcept { return index >= 0 && index < count; }

    /** Slopes are limited to [-12, 12] dB per octave. */
    float clampSlope (float dBPerOctave) noexcept;
}

/** Level of a guideline at hz on a display tilted by slopeDb about 1 kHz. */
float referenceLineLevelDb (const ReferenceLine& line, float hz, float slopeDb) noexcept;

/** Whether drawReferenceLines draws anything: one of the first count lines is enabled. */
bool anyReferenceLineShown (const ReferenceLine* lines, int count) noexcept;

/** Strokes the enabled lines in every pane and draws their legend once, top left of the plot. */
void drawReferenceLines (const ReferenceLine* lines, int count, juce::Graphics& g, juce::Rectangle<float> plot,
                         const FrequencyAxis& axis, float slopeDb, bool splitSpectrum);
