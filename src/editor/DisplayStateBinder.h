#pragma once

#include "core/ViewMode.h"
#include "core/ZandrelAudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FooterBar;
class HintBar;
class ReferencePanel;
class SpectrumAnalyzer;
class OscilloscopeView;
class WaterfallView;

/** Translates between the live widgets and a Display tree. This form carries "channelMode" and
    "viewMode"; the other properties are still to come. Message thread. */
struct DisplayStateBinder
{
    FooterBar* footerBar = nullptr;
    SpectrumAnalyzer* spectrumAnalyzer = nullptr;
    OscilloscopeView* oscilloscopeView = nullptr;
    WaterfallView* waterfallView = nullptr;
    HintBar* hintBar = nullptr;
    ReferencePanel* referencePanel = nullptr;

    std::function<ReferenceSource()> getReferenceSource;
    std::function<void (ReferenceSource)> setReferenceSource;

    /** A new Display tree of the widgets' state, with the given view mode. */
    juce::ValueTree captureDisplayState (int viewMode) const;

    /** Applies the properties the tree has; a missing one leaves its widget as it is. */
    void applyDisplayState (const juce::ValueTree& display, const std::function<void (ViewMode)>& applyViewMode) const;
};
