/*
 * Holds the order in which the analyser's curve kinds are painted and keeps it in the settings as
 * comma-separated numbers. Loading parses the stored text and takes it over only if its length
 * matches the current order. Changing or resetting the order updates memory first, then saves,
 * then calls onChange, so a listener finds the new order already in place; loading does not call
 * it.
 */
#include "CurveDrawOrder.h"

#include "services/AppSettings.h"

#include <limits>

namespace
{
    // Leading blanks, an optional sign, the leading digits; no digits reads 0. Saturates instead
    // of wrapping, so a long digit run can never land inside the kind range.
    int parseLeadingInt (const juce::String& token)
    {
        auto p = token.getCharPointer();
        while (! p.isEmpty() && p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        juce::int64 value = 0;
        constexpr auto limit = (juce::int64) std::numeric_limits<int>::max();
        while (p.isDigit())
        {
            // The cap of limit + 1 keeps value * 10 far inside 64 bits and still lets a negative
            // run reach the smallest int exactly.
            value = std::min (limit + 1, value * 10 + (juce::int64) (*p - '0'));
            ++p;
        }

        if (negative)
            value = -value;

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), limit, value);
    }
}

std::vector<int> CurveDrawOrder::defaultOrder()
{
    return { primary, secondary, ghost, peakHold, referenceLines };
}

juce::String CurveDrawOrder::kindLabel (int kind)
{
    switch (kind)
    {
        case ghost:          return "Ghost";
        case primary:        return "Primary";
        case secondary:      return "Secondary";
        case peakHold:       return "Peak Hold";
        case referenceLines: return "Reference Lines";
        default:             return "Unknown";
    }
}

std::vector<int> CurveDrawOrder::parseStoredKinds (const juce::String& text, int highestKind)
{
    std::vector<int> kinds;
    if (text.isEmpty())
        return kinds;

    int start = 0;
    // Runs once per token, including the last one without a comma. An empty token reads 0, so
    // "1,,2" gives 1, 0, 2.
    for (;;)
    {
        const auto comma = text.indexOfChar (start, ',');
        const auto value = parseLeadingInt (text.substring (start, comma < 0 ? text.length() : comma));

        // Out-of-range entries are dropped, not clamped: with highestKind 4, "3,9,1" gives 3, 1,
        // and the shorter list then fails the length check in load.
        if (value >= 0 && value <= highestKind)
            kinds.push_back (value);

        if (comma < 0)
            break;

        start = comma + 1;
    }

    return kinds;
}

juce::String CurveDrawOrder::toStoredText (const std::vector<int>& kinds)
{
    juce::StringArray parts;
    for (auto k : kinds)
        parts.add (juce::String (k));

    return parts.joinIntoString (",");
}

void CurveDrawOrder::load()
{
    const auto kinds = parseStoredKinds (AppSettings::getCurveDrawOrder(), numKinds - 1);
    if (! kinds.empty() && kinds.size() == order.size())
        order = kinds;
}

void CurveDrawOrder::save()
{
    auto settings = AppSettings::open();
    // Without settings the order lives on in memory only, and the callers still run onChange.
    if (! settings)
        return;

    settings->setValue (AppSettings::Keys::curveDrawOrder, toStoredText (order));
    settings.save();
}

void CurveDrawOrder::setOrder (const std::vector<int>& newOrder)
{
    if (newOrder.size() != order.size())
        return;

    order = newOrder;
    save();

    if (onChange)
        onChange();
}

void CurveDrawOrder::resetToDefault()
{
    order = defaultOrder();
    save();

    if (onChange)
        onChange();
}
