/*
 * Holds the stacking order of the curve kinds and converts it to and from its stored text. Loading
 * parses the text, drops numbers outside the known kinds and replaces the order only if what
 * remains is complete. A change made through setOrder or resetToDefault is stored first and
 * announced afterwards.
 */
#include "views/shared/CurveDrawOrder.h"

#include "services/AppSettings.h"
#include "views/shared/CurveOrderText.h"

#include <algorithm>

std::vector<int> CurveDrawOrder::defaultOrder()
{
    const auto stored = [] (CurveKind kind) { return static_cast<int> (kind); };
    return { stored (CurveKind::Primary), stored (CurveKind::Secondary), stored (CurveKind::Ghost),
             stored (CurveKind::PeakHold), stored (CurveKind::ReferenceLines) };
}

juce::String CurveDrawOrder::kindLabel (int kind)
{
    switch (static_cast<CurveKind> (kind))
    {
        case CurveKind::Ghost:          return "Ghost";
        case CurveKind::Primary:        return "Primary";
        case CurveKind::Secondary:      return "Secondary";
        case CurveKind::PeakHold:       return "Peak Hold";
        case CurveKind::ReferenceLines: return "Reference Lines";
        default:                        return "Unknown";
    }
}

std::vector<int> CurveDrawOrder::parseStoredKinds (const juce::String& text, int highestKind)
{
    return keepCurveKinds (parseCurveOrderText (text), highestKind);
}

// Sorting a copy brings equal kinds together: 1,2,0,2,4 becomes 0,1,2,2,4 and fails on the pair of
// 2s. An empty list passes.
bool CurveDrawOrder::eachKindOnce (const std::vector<int>& kinds)
{
    auto sorted = kinds;
    std::sort (sorted.begin(), sorted.end());
    return std::adjacent_find (sorted.begin(), sorted.end()) == sorted.end();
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
    // "1,2,0,3,9" loses its 9, is then one kind short, and leaves the current order in place.
    const auto kinds = parseStoredKinds (AppSettings::getCurveDrawOrder(), numKinds - 1);
    if (! kinds.empty() && kinds.size() == order.size() && eachKindOnce (kinds))
        order = kinds;
}

void CurveDrawOrder::save()
{
    auto settings = AppSettings::open();
    if (! settings)
        return;

    settings->setValue (AppSettings::Keys::curveDrawOrder, toStoredText (order));
    settings.save();
}

void CurveDrawOrder::setOrder (const std::vector<int>& newOrder)
{
    if (newOrder.size() != order.size())
        return;

    // When the settings cannot be opened, the new order still applies in memory and onChange still
    // runs.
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
