#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The stored curve draw order: curve kinds as decimal integers joined by ",".

/** Every token between commas as an integer, empty tokens included; a token without a number
    gives 0 (leading spaces skipped, optional sign, stops at the first non-digit). Empty text gives
    no values. */
std::vector<int> parseCurveOrderText (const juce::String& text);

/** The values 0..highestKind of the sequence, in their order; every other value dropped. */
std::vector<int> keepCurveKinds (const std::vector<int>& values, int highestKind);
