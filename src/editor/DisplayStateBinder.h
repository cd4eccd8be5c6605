#pragma once

#include "core/ReferenceSource.h"
#include "core/ViewMode.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FooterBar;
class HintBar;
class ReferencePanel;
class SpectrumAnalyzer;
class OscilloscopeView;
class WaterfallView;

/**
    Translates between the live widgets (footer, hint-bar pills, the three views, the reference
    panel) and a Display tree. Holds no state of its own. Message thread only.

    Restored trees hold every value as text; each property is read through DisplayValues, so text
    that is no number, NaN and infinities count as absent and reach no setter.
*/
struct DisplayStateBinder
{
    // The editor's members; set once, never null afterwards.
    FooterBar* footerBar = nullptr;
    SpectrumAnalyzer* spectrumAnalyzer = nullptr;
    OscilloscopeView* oscilloscopeView = nullptr;
    WaterfallView* waterfallView = nullptr;
    HintBar* hintBar = nullptr;
    ReferencePanel* referencePanel = nullptr;

    std::function<ReferenceSource()> getReferenceSource;
    std::function<void (ReferenceSource)> setReferenceSource;

    /** A new Display tree of the 27 view properties, in their stored order. */
    juce::ValueTree captureDisplayState (int viewMode) const;

    /** Applies the properties the tree has, in the fixed order with their clamps; a missing one
        leaves its widget as it is, and an invalid tree changes nothing. */
    void applyDisplayState (const juce::ValueTree& display, const std::function<void (ViewMode)>& applyViewMode) const;

    /** The latest a restored loop may start, in seconds: beyond any file, yet small enough that
        start + 1 s is still a larger number. */
    static constexpr double maxLoopStartSeconds = 1.0e6;

};
