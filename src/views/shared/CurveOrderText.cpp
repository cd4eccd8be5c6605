#include "views/shared/CurveOrderText.h"

#include <limits>

namespace
{
    // Leading blanks, an optional sign, the leading digits; no digits reads 0. Saturates instead
    // of overflowing, so a long digit run can never land inside the kind range.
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

        constexpr auto limit = (juce::int64) std::numeric_limits<int>::max();
        juce::int64 value = 0;
        while (p.isDigit())
        {
            value = std::min (limit + 1, value * 10 + (juce::int64) (*p - '0'));
            ++p;
        }

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), limit, negative ? -value : value);
    }
}

std::vector<int> parseCurveOrderText (const juce::String& text)
{
    std::vector<int> values;
    if (text.isEmpty())
        return values;

    // No quote characters: a quote in a hand-edited file must not swallow the separators.
    const auto tokens = juce::StringArray::fromTokens (text, ",", "");
    values.reserve ((size_t) tokens.size());
    for (const auto& token : tokens)
        values.push_back (parseLeadingInt (token));

    return values;
}

std::vector<int> keepCurveKinds (const std::vector<int>& values, int highestKind)
{
    std::vector<int> kept;
    for (const auto v : values)
        if (v >= 0 && v <= highestKind)
            kept.push_back (v);
    return kept;
}
