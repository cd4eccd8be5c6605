#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/**
    Reading one Display property. Restored states hold every value as text, presets and live
    trees typed values; both read alike. Text that is no number, NaN, infinities and values of
    other types (arrays, objects, binary) read as absent, so they reach no setter.
*/
namespace DisplayValues
{
    /** A finite number, from a typed value or from text that is a number and nothing else. */
    std::optional<double> number (const juce::var& value);

    /** Truncated towards zero, as var's own conversion does; limited to +-1e9 first, since a
        double outside int's range has no int. */
    std::optional<int> integer (const juce::var& value);

    /** Limited to +-1e30 first, so a huge double does not turn into an infinite float. */
    std::optional<float> singlePrecision (const juce::var& value);

    /** A number other than 0, or the text "true" or "yes" (any case); "false" and "no" are false. */
    std::optional<bool> boolean (const juce::var& value);

    /** The property's value read with one of the above; absent when the tree lacks it. */
    template <typename Reader>
    auto read (const juce::ValueTree& tree, const juce::Identifier& id, Reader reader) -> decltype (reader (juce::var()))
    {
        if (! tree.hasProperty (id))
            return std::nullopt;
        return reader (tree.getProperty (id));
    }
}
