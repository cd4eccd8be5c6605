#pragma once

#include "services/AppSettings.h"

#include <juce_core/juce_core.h>

/** The index of a keyboard command; 12 is a gap with no key and no label. */
enum class KeyCommand : int
{
    primary = 0,
    secondary = 1,
    reference = 2,
    ghost = 3,
    freeze = 4,
    hold = 5,
    cycleMode = 6,
    cycleSlope = 7,
    cycleDecay = 8,
    cycleOverlap = 9,
    cycleFft = 10,
    fullscreen = 11,
    performance = 13,
    viewMode = 14,
    spectralColour = 15,
    splitView = 16,
    snapshot = 17,
    referencePanel = 18
};

/** One keyboard command, in the shape of juce::ApplicationCommandInfo: its index, its label and its
    built-in key (a JUCE key code, upper-case for letters; 0: no key). */
struct KeyCommandInfo
{
    int id;
    const char* name;
    int defaultKey;
};

/** Every command by index: what the editor's key handling starts from and the Keys page shows. */
inline constexpr KeyCommandInfo keyCommands[AppSettings::numKeyCommands] = {
    { 0, "Primary", '1' },
    { 1, "Secondary", '2' },
    { 2, "Reference", 'R' },
    { 3, "Ghost", 'G' },
    { 4, "Freeze", 'Z' },
    { 5, "Hold", 'H' },
    { 6, "Cycle Mode", 9 }, // Tab
    { 7, "Cycle Slope", 'S' },
    { 8, "Cycle Decay", 'D' },
    { 9, "Cycle Overlap", 'O' },
    { 10, "Cycle FFT", 'F' },
    { 11, "Fullscreen", 'W' },
    { 12, "", 0 },
    { 13, "Performance", 'P' },
    { 14, "View Mode", 'V' },
    { 15, "Spectral Color", 'C' },
    { 16, "Split View", 'X' },
    { 17, "Snapshot", 'E' },
    { 18, "Reference Panel", 'B' },
};

/** The index without a command: no key, no label, no row on the Keys page. */
inline constexpr int unusedKeyCommand = 12;

/** The command's label ("Primary", "Cycle FFT", ...); empty for 12 and out-of-range indices. */
juce::String keyCommandName (int index);
