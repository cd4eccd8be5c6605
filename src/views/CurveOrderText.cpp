#include "CurveOrderText.h"

std::vector<int> parseCurveOrderText (const juce::String& text)
{
    std::vector<int> values;
    if (text.isEmpty())
        return values;

    // No quote characters: a quote in a hand-edited file must not swallow the separators.
    const auto tokens = juce::StringArray::fromTokens (text, ",", "");
    values.reserve ((size_t) tokens.size());
    for (const auto& token : tokens)
        values.push_back (token.getIntValue());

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
