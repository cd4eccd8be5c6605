#pragma once

#include "core/ViewMode.h"
#include "ui/DropdownPill.h"
#include "ui/HintManager.h"
#include "ui/ToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class IChannelDisplayState;
struct ISpectrumControls;
struct IOscilloscopeControls;

/** The bottom control bar. This form holds the view and channel-mode pills and the two side-panel
    toggles; the other controls are still to come. Message thread. */
class FooterBar : public juce::Component
{
public:
    FooterBar (IChannelDisplayState& displayState, juce::AudioProcessorValueTreeState& parameters,
               ISpectrumControls* spectrumControls, IOscilloscopeControls* scopeControls);
    ~FooterBar() override;

    // Set by the owner; each is skipped while empty.
    std::function<void (bool)> onReferencePanelToggle;
    std::function<void (bool)> onListenToggle;
    std::function<void (bool)> onGhostVisibilityChange;
    std::function<void (ViewMode)> onViewModeChange;
    std::function<void (int)> onWaterfallFftSizeChange;      // pill index
    std::function<void (int)> onWaterfallColourSchemeChange; // pill index
    std::function<void (int)> onWaterfallScrollSpeedChange;  // pill index
    std::function<void (bool)> onWaterfallReassignChange;
    std::function<void (bool)> onFreezeChange;
    std::function<void (int)> onChannelModeChange;           // pill index as chosen

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    /** Shows the view's pill text; no callback. */
    void setViewMode (int view); // a ViewMode number
    int getViewMode() const noexcept { return viewMode; }

    void setReferenceSource (int source, const juce::String& fileName);
    void setReferencePlaying (bool playing);
    void setReferencePanelVisible (bool visible);
    bool isReferencePanelVisible() const noexcept { return referencePanelVisible; }

    void syncToggles() {}
    void applyThemeColours();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void channelModeChanged (int index);

    IChannelDisplayState& displayState;
    juce::AudioProcessorValueTreeState& parameters;
    ISpectrumControls* spectrumControls;
    IOscilloscopeControls* scopeControls;

    int viewMode = 0;
    bool referencePanelVisible = false;
    int referenceSource = 0;
    bool referencePlaying = false;
    HintManager* hintManager = nullptr;

public:
    DropdownPill viewPill;
    DropdownPill channelModePill;
    ToggleButton lufsToggle;
    ToggleButton stereoToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
