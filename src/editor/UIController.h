#pragma once

#include "preferences/IKeyBindingHost.h"
#include "preferences/KeyCommands.h"
#include "services/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct IVisualizerControls;

/**
    The keyboard commands: the key code of each, a one-shot capture handler for the Keys tab, and
    the UI actions the editor fills in. handleKey maps one key press to an action; the Ctrl gesture
    flips listening to the reference. Message thread.
*/
class UIController : public IKeyBindingHost
{
public:
    struct PillState
    {
        bool frozen = false, primary = false, secondary = false, listening = false, stereo = false;
    };

    /** What the commands do; the editor fills them. An empty one is skipped. */
    struct Actions
    {
        std::function<bool()> isReferenceAvailable;               // 0
        std::function<void (bool)> setListening;                  // 1
        std::function<void (bool)> setReferenceAvailable;         // 2
        std::function<PillState()> getPillState;                  // 3
        std::function<void (bool)> setFrozen;                     // 4
        std::function<void()> togglePrimary;                      // 5
        std::function<void()> toggleSecondary;                    // 6
        std::function<void()> togglePrimaryOutput;                // 7
        std::function<void()> toggleSecondaryOutput;              // 8
        std::function<void (bool)> setListeningIndicator;         // 9
        std::function<void()> toggleGhost;                        // 10
        std::function<void()> toggleHold;                         // 11
        std::function<void()> toggleFullscreen;                   // 12
        std::function<void()> cycleChannelMode;                   // 13
        std::function<void()> cycleSlope;                         // 14
        std::function<void()> cycleDecay;                         // 15
        std::function<void()> cycleOverlap;                       // 16
        std::function<void()> cycleFftSize;                       // 17
        std::function<void (bool)> setStereoPanelVisible;         // 18
        std::function<void()> performance;                        // 19, never set
        std::function<void()> cycleViewMode;                      // 20
        std::function<void()> toggleSpectralColouring;            // 21
        std::function<void()> toggleSplitView;                    // 22
        std::function<void()> takeSnapshot;                       // 23
        std::function<void()> toggleReferencePanel;               // 24
    };

    UIController();
    ~UIController() override;

    // The Keys page's view of the commands.
    void setCaptureKeyHandler (CaptureHandler handler) override { captureKeyHandler = std::move (handler); }
    void getKeyCodes (int (&codes)[AppSettings::numKeyCommands]) const override;
    void setKeyCodes (const int (&codes)[AppSettings::numKeyCommands]) override;

    void setDefaultKeyCodes();
    void setActiveControls (IVisualizerControls* controls) noexcept { activeControls = controls; }

    /** True when the key was consumed. */
    bool handleKey (const juce::KeyPress& key);
    /** The Ctrl gesture: each down edge of Ctrl flips listening while a reference is available.
        Reads juce::ModifierKeys::currentModifiers. Never consumes. */
    bool handleModifierKeys();
    /** Run by the editor's timer: reports availability changes through setReferenceAvailable. */
    void updateReferenceAvailability();

    int keyCodes[AppSettings::numKeyCommands] {};
    std::function<bool (const juce::KeyPress&)> captureKeyHandler;
    IVisualizerControls* activeControls = nullptr;
    bool lastReferenceAvailable = false;
    bool referenceAvailabilityKnown = false;
    bool ctrlWasDown = false;
    Actions actions;

    /** Whether a physical key is held; X11 reports Shift+1 as '!', so digits are looked up here. */
    std::function<bool (int keyCode)> isKeyDown = [] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); };

private:
    int findCommand (int code, bool shift) const;
    void runCommand (int index, bool shift);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIController)
};

/** The editor's state that decides what a key does before the command table. */
struct EditorKeyContext
{
    bool gameOpen = false;
    bool engagementMissing = false;
    bool shortcutsEnabled = true;
    std::function<void()> closeGame;
    /** Cancels an open preference panel or closes the calibration panel; whether one was closed. */
    std::function<bool()> closeOpenPanel;
};

/** The editor's key press: capture, game, engagement, Escape on panels, the shortcut switch,
    then the command table. True when consumed. */
bool routeEditorKey (UIController&, const juce::KeyPress&, const EditorKeyContext&);

/** The editor's key-state and modifier changes: the Ctrl gesture unless the game is open, keys
    are not engaged or shortcuts are off. Never consumes. */
bool routeEditorModifierKeys (UIController&, const EditorKeyContext&);
