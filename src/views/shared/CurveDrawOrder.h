#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The curve kinds the analyser stacks. The numbers are the stored ones ("curveDrawOrder"). */
enum class CurveKind : int
{
    Ghost = 0, // the reference curves
    Primary = 1,
    Secondary = 2,
    PeakHold = 3,
    ReferenceLines = 4 // the guidelines
};

/** The order in which the analyser stacks its curve kinds, bottom first, kept under the settings
    key "curveDrawOrder" as CurveKind numbers. Message thread only. */
class CurveDrawOrder
{
public:
    static constexpr int numKinds = 5;

    /** 1, 2, 0, 3, 4. */
    static std::vector<int> defaultOrder();

    /** "Ghost", "Primary", "Secondary", "Peak Hold", "Reference Lines"; "Unknown" otherwise. */
    static juce::String kindLabel (int kind);

    /** The stored text's values within 0..highestKind, in order. Tokens are split at every ","
        (empty ones kept) and read as decimal integers; a token without digits reads 0. */
    static std::vector<int> parseStoredKinds (const juce::String& text, int highestKind);

    /** No kind twice: a stored order with a repeat would hide the kinds it leaves out. */
    static bool eachKindOnce (const std::vector<int>& kinds);

    /** The entries joined by "," with no spaces. */
    static juce::String toStoredText (const std::vector<int>& kinds);

    /** Takes the stored order when it has exactly as many valid kinds as the current one, none
        of them twice. Saves nothing and calls no callback. */
    void load();

    /** Writes the order to the settings file at once; nothing when the file cannot be opened. */
    void save();

    /** Takes, saves and announces an order of the same length; any other length changes nothing. */
    void setOrder (const std::vector<int>& newOrder);

    void resetToDefault();

    std::vector<int> order = defaultOrder();
    std::function<void()> onChange; // after setOrder and resetToDefault
};
