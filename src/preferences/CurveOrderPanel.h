#pragma once

#include "core/TestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SpectrumAnalyzer;
class OscilloscopeView;

/**
    The "Stacking" list: the curve kinds Ghost, Primary and Secondary of the analyser's draw order,
    top-most first, reordered by dragging. Each release stores the order at once and hands the
    three kinds to the oscilloscope; Peak Hold and the guidelines keep their places behind them.
    Message thread.
*/
class CurveOrderPanel : public juce::Component
{
public:
    /** analyser must not be null; scope may be. */
    CurveOrderPanel (SpectrumAnalyzer* analyser, OscilloscopeView* scope);

    /** Rebuilds the list from the analyser's draw order. */
    void syncFromAnalyser();
    /** Hands the kinds 0, 1 and 2 of a draw order, in their order, to the oscilloscope. */
    void applyToScope (const std::vector<int>& drawOrder);
    /** The default draw order, stored at once, then the scope and the list follow it. */
    void resetToDefault();
    /** The stored draw order taken again by the analyser (without writing it), then the scope and
        the list follow it. */
    void reloadStoredOrder();

    static juce::String kindName (int kind);
    juce::Rectangle<int> rowBounds (int row) const noexcept;
    /** The row under a pointer y, clamped to the list; -1 for an empty list. */
    int rowAt (int y) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Row geometry in px.
    static constexpr int rowTop = 8, rowPitch = 36, rowHeight = 32, swapTravel = 18;

private:
    friend struct TestAccess<CurveOrderPanel>;

    SpectrumAnalyzer* analyser;
    OscilloscopeView* scope;
    std::vector<int> order { 1, 2, 0 }; // listed kinds, top row first: the reverse of the draw order
    int dragIndex = -1;
    int hoverIndex = -1;
    int lastSwapY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveOrderPanel)
};
