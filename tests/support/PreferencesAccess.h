/*
 * Lets tests read the curve order panel's list and its two indices without changing them; the list
 * reference lives only as long as the panel.
 */
#pragma once

#include "core/TestAccess.h"
#include "preferences/CurveOrderPanel.h"

#include <vector>

/** Reaches the preference pages' internals in tests. */
template <>
struct TestAccess<CurveOrderPanel>
{
    static const std::vector<int>& listedKinds (const CurveOrderPanel& p) { return p.order; }
    static int dragIndex (const CurveOrderPanel& p) { return p.dragIndex; }
    static int hoverIndex (const CurveOrderPanel& p) { return p.hoverIndex; }
};
