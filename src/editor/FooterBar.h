#pragma once

#include "core/ViewMode.h"
#include "ui/DropdownPill.h"
#include "ui/HintManager.h"
#include "ui/ToggleButton.h"
#include "ui/VerticalDivider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

class IChannelDisplayState;
struct IVisualizerControls;
struct ISpectrumControls;
struct IOscilloscopeControls;

/**
    The control strip along the bottom of the editor: view and channel mode, the two display
    toggles with their output mutes, reference panel, ghost trace and listening, freeze, and the
    controls of the one view shown. Acts on the spectrum analyser and the oscilloscope through
    their control interfaces; the waterfall and the side panels only through the owner's callbacks.
    Message thread, except parameterChanged.
*/
class FooterBar : public juce::Component,
                  private juce::AudioProcessorValueTreeState::Listener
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

    /** Registers the bar as mouse listener of its seventeen controls, for their hover hints. */
    void setHintManager (HintManager* manager);

    /** Shows the view's control group and lays out; no callback. */
    void setViewMode (int view); // a ViewMode number
    int getViewMode() const noexcept { return viewMode; }
    bool isMonoMode() const noexcept { return monoMode; }

    /** Both views and the freeze toggle, without its click handler; then onFreezeChange. */
    void setFrozen (bool frozen);
    /** The hold toggle without its click handler, and the analyser's infinite peak hold, which
        clears the held peaks. */
    void setInfinitePeakHold (bool on);
    /** The spectral toggle without its click handler, and the oscilloscope's colouring. */
    void setSpectralColouring (bool on);
    /** Selects the channel-mode pill's entry and runs its onChange, as a choice in its menu does:
        labels, views, processor, onChannelModeChange. */
    void selectChannelMode (int index);

    /** Both views, then onGhostVisibilityChange. */
    void setGhostVisible (bool visible);
    /** Sets the ghost toggle without a callback; the views see it only while the toggle is enabled. */
    void setGhostPill (bool on);
    /** Lights the reference toggle, enables the ghost toggle and shows or drops the ghost. */
    void setReferenceAvailable (bool available);
    bool isReferenceAvailable() const noexcept { return referenceAvailable; }
    /** The ghost toggle's zone: lit while the user listens to the reference. */
    void setListeningIndicator (bool on);
    /** 1: the loaded file is the reference in effect; otherwise the side-chain. */
    void setReferenceSource (int source, const juce::String& fileName);
    void setReferencePlaying (bool playing);
    void refreshReferenceIcon();
    /** Flips the reference panel's visibility and reports it through onReferencePanelToggle. */
    void toggleReferencePanel();
    void setReferencePanelVisible (bool visible);
    bool isReferencePanelVisible() const noexcept { return referencePanelVisible; }

    /** Flips "outputPrimaryEnable" (or "outputSecondaryEnable"), notifying the host. */
    void toggleOutputEnable (bool secondary);
    /** Lights the display toggles' zones from the output-enable parameters. */
    void syncToggles();
    /** Rewrites every accent from the current palette. */
    void applyThemeColours();
    void updateControlVisibility();

    /** "REF", two blanks, then the name cut to 6 characters and "..." past 9, padded to 9. */
    static juce::String makeReferenceLabel (const juce::String& name);

    static constexpr int hintPriority = 20;

    // What the entries of the scope's and the waterfall's pills stand for, entry by entry; their
    // labels are the shared lists scopeScaleLabels, waterfallFftSizeLabels and waterfallSpeedLabels.
    static constexpr float scopeScaleValues[] = { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
    static constexpr int waterfallFftOrders[] = { 11, 12, 13 };
    static constexpr int waterfallSpeedValues[] = { 30, 60, 120, 240 }; // rows per second

    /** The waterfall's FFT order and scroll speed of a pill entry; an index outside the entries
        takes the nearest one. */
    static int waterfallFftOrderAt (int index) noexcept;
    static int waterfallSpeedAt (int index) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    // Called by the parameter tree on whichever thread changed the parameter.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void setupDisplayToggle (ToggleButton& toggle, bool secondary);
    void viewPillChanged (int index);
    void channelModeChanged (int index);
    /** The amplitude pill's entry on the oscilloscope; an index outside the entries does nothing. */
    void applyScopeScale (int index);
    void pushSplitHint (ToggleButton& toggle, int x);
    void pushHint (const juce::String& action, const juce::String& description);
    void forEachView (const std::function<void (IVisualizerControls&)>& action);
    juce::Array<juce::Component*> getControls();

    IChannelDisplayState& displayState;
    juce::AudioProcessorValueTreeState& parameters;
    ISpectrumControls* spectrumControls;
    IOscilloscopeControls* scopeControls;
    std::array<IVisualizerControls*, 2> visualizers;

    int viewMode = 0;
    bool monoMode = false;
    bool referencePanelVisible = false;
    bool referenceAvailable = false;
    int referenceSource = 0;
    bool referencePlaying = false;

public:
    // The controls, public for the owner, the display-state binding and the key commands.
    DropdownPill viewPill;
    std::array<VerticalDivider, 5> dividers;
    DropdownPill channelModePill;
    ToggleButton primaryToggle;
    ToggleButton secondaryToggle;
    ToggleButton referenceToggle;
    ToggleButton ghostToggle;
    ToggleButton freezeToggle;
    ToggleButton holdToggle;
    DropdownPill scopeScalePill;
    DropdownPill timeDivisionPill;
    ToggleButton spectralToggle;
    DropdownPill waterfallFftSizePill;
    DropdownPill waterfallColourPill;
    DropdownPill waterfallSpeedPill;
    ToggleButton sharpToggle;
    ToggleButton lufsToggle;
    ToggleButton stereoToggle;

private:
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint hoverHint;
    juce::Component* hoverComponent = nullptr;
    int hoverInZone = -1; // 1 main area, 0 zone, -1 unknown

    // Made on the message thread once the toggles exist; parameterChanged only copies them, since
    // a SafePointer made on another thread would race the component's own weak-reference set-up.
    juce::Component::SafePointer<juce::Component> primaryTarget, secondaryTarget;
    const juce::String* shownReferenceIcon = nullptr;
    juce::Colour shownReferenceAccent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
