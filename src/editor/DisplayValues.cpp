/*
 * Turns a loosely typed property value into an optional number or flag: the integer and float
 * readers clamp what number() accepts before they cast, and the flag reader tries its words first.
 */
#include "editor/DisplayValues.h"

#include <cmath>

namespace DisplayValues
{
    std::optional<double> number (const juce::var& value)
    {
        double d = 0.0;
        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        {
            d = (double) value;
        }
        else if (value.isString())
        {
            const auto text = value.toString().trim();
            // The filter comes first because getDoubleValue takes a leading number and ignores
            // what follows, so "12px" would read as 12 instead of absent.
            if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE") || ! text.containsAnyOf ("0123456789"))
                return std::nullopt;
            d = text.getDoubleValue();
        }
        else
        {
            return std::nullopt;
        }

        // Typed doubles can hold NaN or infinity as well, so both branches meet here.
        if (! std::isfinite (d))
            return std::nullopt;
        return d;
    }

    std::optional<int> integer (const juce::var& value)
    {
        if (const auto d = number (value))
            return (int) juce::jlimit (-1.0e9, 1.0e9, *d);
        // -2.7 becomes -2, and 3e12 becomes 1000000000.
        return std::nullopt;
    }

    std::optional<float> singlePrecision (const juce::var& value)
    {
        if (const auto d = number (value))
            return (float) juce::jlimit (-1.0e30, 1.0e30, *d);
        return std::nullopt;
    }

    std::optional<bool> boolean (const juce::var& value)
    {
        if (value.isString())
        {
            const auto text = value.toString().trim();
            if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
                return true;
            if (text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no"))
                return false;
        }

        // Numeric text falls through to here: "0.0" is false, "-2" true.
        if (const auto d = number (value))
            return *d != 0.0;
        return std::nullopt;
    }
}
