/*
 * Shows part of the analyser's draw order as a draggable list and writes the result back. The list
 * is a reversed, filtered copy of that order: syncing rebuilds it, a drag swaps entries only in
 * the copy, and the release turns it round again, adds the unlisted kinds and passes the order to
 * the analyser and the scope. Reset and reload go the other way, changing the analyser's order
 * first and rebuilding the copy last.
 */
#include "preferences/CurveOrderPanel.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/shared/CurveDrawOrder.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    // Ghost, Primary, Secondary: the kinds the list and the oscilloscope reorder. Unsigned, so a
    // negative entry is not one of them.
    bool isListedKind (int kind) noexcept { return (unsigned) kind <= (unsigned) CurveKind::Secondary; }
}

CurveOrderPanel::CurveOrderPanel (SpectrumAnalyzer* analyserToEdit, OscilloscopeView* scopeToFollow)
    : analyser (analyserToEdit), scope (scopeToFollow)
{
    jassert (analyser != nullptr);
    setOpaque (false);
}

void CurveOrderPanel::syncFromAnalyser()
{
    order.clear();
    for (const auto kind : analyser->getCurveDrawOrder().order)
        if (isListedKind (kind))
            order.push_back (kind);

    // What is drawn last lies on top, so the reverse puts it in the first row: draw order 0, 2, 1
    // is listed as 1, 2, 0.
    std::reverse (order.begin(), order.end());
    repaint();
}

void CurveOrderPanel::applyToScope (const std::vector<int>& drawOrder)
{
    if (scope == nullptr)
        return;

    std::vector<int> traces;
    std::copy_if (drawOrder.begin(), drawOrder.end(), std::back_inserter (traces), isListedKind);
    scope->setTraceOrder (traces);
}

void CurveOrderPanel::resetToDefault()
{
    auto& drawOrder = analyser->getCurveDrawOrder();
    drawOrder.resetToDefault();
    applyToScope (drawOrder.order);
    syncFromAnalyser();
}

juce::String CurveOrderPanel::kindName (int kind)
{
    return CurveDrawOrder::kindLabel (kind);
}

juce::Rectangle<int> CurveOrderPanel::rowBounds (int row) const noexcept
{
    return { 8, rowTop + rowPitch * row, getWidth() - 16, rowHeight };
}

int CurveOrderPanel::rowAt (int y) const noexcept
{
    // The gap under a row counts as that row: y 42 gives 34 / 36 = 0 and y 44 gives 1. A y above
    // the list gives 0; an empty list gives -1 through the min below.
    const auto row = std::max (0, (y - rowTop) / rowPitch);
    return std::min (row, (int) order.size() - 1);
}

//==============================================================================
void CurveOrderPanel::mouseDown (const juce::MouseEvent& e)
{
    dragIndex = rowAt (e.y);
    lastSwapY = e.y;
    repaint();
}

void CurveOrderPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Also covers a press on an empty list, where rowAt returned -1 and there is no entry to swap.
    if (dragIndex < 0)
        return;

    // The hover row follows the pointer at once, while the dragged row waits for the travel test
    // below.
    const auto target = rowAt (e.y);
    hoverIndex = target;

    if (lastSwapY < 0)
        return;

    // One swap per 18 px of travel, so a slow drag does not flicker between two rows.
    if (std::abs (e.y - lastSwapY) > swapTravel && target != dragIndex)
    {
        // Exchanges the two entries without shifting those between: a jump from row 0 to row 2
        // turns 1, 2, 0 into 0, 2, 1. Travel is then measured from here, so the next swap needs
        // another 19 px.
        std::swap (order[(size_t) dragIndex], order[(size_t) target]);
        dragIndex = target;
        lastSwapY = e.y;
    }

    repaint();
}

void CurveOrderPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        auto& drawOrder = analyser->getCurveDrawOrder();

        // The listed kinds bottom row first, then the unlisted ones in their earlier order.
        std::vector<int> newOrder (order.rbegin(), order.rend());
        // Read from the analyser's order before setOrder replaces it; the list holds no unlisted
        // kinds, so they would otherwise be lost.
        std::copy_if (drawOrder.order.begin(), drawOrder.order.end(), std::back_inserter (newOrder),
                      [] (int kind) { return ! isListedKind (kind); });

        drawOrder.setOrder (newOrder);
        applyToScope (newOrder);
    }

    dragIndex = -1;
    hoverIndex = -1;
    repaint();
}

void CurveOrderPanel::visibilityChanged()
{
    // The order may have changed while the panel was hidden, so showing it takes a fresh copy.
    if (isVisible())
        syncFromAnalyser();
}

//==============================================================================
void CurveOrderPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setFont (Typography::getBoldMonoFont (12.0f));

    const auto width = getWidth();
    for (int i = 0; i < (int) order.size(); ++i)
    {
        const auto r = rowBounds (i).toFloat();

        if (i == hoverIndex)
        {
            g.setColour (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 38));
            g.fillRoundedRectangle (r, 4.0f);
        }

        // Drawn over the hover fill, so a row that is both dragged and hovered gets both tints.
        if (i == dragIndex)
        {
            g.setColour (ThemePalette::accentBlueDeep.withAlpha ((juce::uint8) 76));
            g.fillRoundedRectangle (r, 4.0f);
        }

        g.setColour (ThemePalette::textDim.withAlpha ((juce::uint8) 76));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);

        g.setColour (ThemePalette::textDim);
        g.drawText (kindName (order[(size_t) i]), juce::Rectangle<int> (16, rowTop + rowPitch * i, std::max (0, width - 32), rowHeight),
                    juce::Justification::centredLeft, false);

        g.setColour (ThemePalette::textDim.withAlpha ((juce::uint8) 128));
        // Six grip dots in two columns. The y offsets already include rowTop: 16 is 8 px below the
        // top of row 0.
        for (const auto x : { width - 28, width - 24 })
            for (const auto y : { 16, 20, 24 })
                g.fillRect (x, rowPitch * i + y, 2, 2);
    }
}

void CurveOrderPanel::reloadStoredOrder()
{
    auto& drawOrder = analyser->getCurveDrawOrder();
    drawOrder.load();
    // Checked first because calling an empty std::function throws.
    if (drawOrder.onChange)
        drawOrder.onChange();
    applyToScope (drawOrder.order);
    syncFromAnalyser();
}
