/*
 * Turns key presses into editor actions through a table with one key code per command.
 * routeEditorKey applies the editor's gates and passes what is left to handleKey, which serves a
 * waiting capture handler or finds the command by its code and runs its action. The Ctrl gesture
 * takes its own path and compares the present Ctrl state with the one kept from the previous call.
 * Reference availability is polled and passed on only at the first poll and after a change.
 */
#include "editor/UIController.h"

#include "views/shared/IVisualizerControls.h"

namespace
{
    bool isDigit (int code) noexcept { return code >= '0' && code <= '9'; }

    // Calling an empty std::function throws, so optional actions go through this check; an empty
    // one does nothing.
    template <typename Fn, typename... Args>
    void runIfSet (const Fn& fn, Args&&... args)
    {
        if (fn)
            fn (std::forward<Args> (args)...);
    }

    // Escape with Shift, Ctrl or Alt held does not count, so it closes neither the game nor a
    // panel.
    bool isPlainEscape (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return key.getKeyCode() == juce::KeyPress::escapeKey
            && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }
}

//==============================================================================
UIController::UIController()
{
    setDefaultKeyCodes();
}

UIController::~UIController()
{
    // The actions may capture what the capture handler refers to: they go first, last to first.
    actions.toggleReferencePanel = nullptr;
    actions.takeSnapshot = nullptr;
    actions.toggleSplitView = nullptr;
    actions.toggleSpectralColouring = nullptr;
    actions.cycleViewMode = nullptr;
    actions.performance = nullptr;
    actions.setStereoPanelVisible = nullptr;
    actions.cycleFftSize = nullptr;
    actions.cycleOverlap = nullptr;
    actions.cycleDecay = nullptr;
    actions.cycleSlope = nullptr;
    actions.cycleChannelMode = nullptr;
    actions.toggleFullscreen = nullptr;
    actions.toggleHold = nullptr;
    actions.toggleGhost = nullptr;
    actions.setListeningIndicator = nullptr;
    actions.toggleSecondaryOutput = nullptr;
    actions.togglePrimaryOutput = nullptr;
    actions.toggleSecondary = nullptr;
    actions.togglePrimary = nullptr;
    actions.setFrozen = nullptr;
    actions.getPillState = nullptr;
    actions.setReferenceAvailable = nullptr;
    actions.setListening = nullptr;
    actions.isReferenceAvailable = nullptr;
    captureKeyHandler = nullptr;
}

void UIController::getKeyCodes (int (&codes)[AppSettings::numKeyCommands]) const
{
    std::copy (std::begin (keyCodes), std::end (keyCodes), codes);
}

void UIController::setKeyCodes (const int (&codes)[AppSettings::numKeyCommands])
{
    std::copy (std::begin (codes), std::end (codes), keyCodes);
}

void UIController::setDefaultKeyCodes()
{
    for (int i = 0; i < AppSettings::numKeyCommands; ++i)
        keyCodes[i] = keyCommands[i].defaultKey;
}

// With '1' bound, a Shift+1 that arrives as '!' (33) normally matches nothing in the first loop;
// the second finds the '1' key held and returns its index.
int UIController::findCommand (int code, bool shift) const
{
    // A code of 0 is "no key": such a command never acts. The lower index wins a shared key.
    for (int i = 0; i < AppSettings::numKeyCommands; ++i)
        if (i != unusedKeyCommand && keyCodes[i] != 0 && keyCodes[i] == code)
            return i;

    // X11 reports Shift+1 as '!': a shifted key that is no command falls back to held digits.
    if (shift && ! isDigit (code) && isKeyDown)
        for (int i = 0; i < AppSettings::numKeyCommands; ++i)
            if (i != unusedKeyCommand && isDigit (keyCodes[i]) && isKeyDown (keyCodes[i]))
                return i;

    // Not 0, which is a valid command index.
    return -1;
}

bool UIController::handleKey (const juce::KeyPress& key)
{
    // A waiting capture takes the next key whatever its modifiers, ahead of the Ctrl and Alt test
    // below, and its answer decides whether the key is consumed.
    if (captureKeyHandler)
    {
        // Moved out and cleared before the call, so the handler runs once and may install a new
        // one from inside itself without that one being wiped. A moved-from std::function has an
        // unspecified value, hence the explicit null.
        auto handler = std::move (captureKeyHandler);
        captureKeyHandler = nullptr;
        return handler (key);
    }

    const auto mods = key.getModifiers();
    // Ctrl and Alt combinations stay unconsumed; Shift passes, as it can select a variant of a
    // command.
    if (mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto index = findCommand (AppSettings::normaliseKeyCode (key.getKeyCode()), mods.isShiftDown());
    if (index < 0)
        return false;

    runCommand (index, mods.isShiftDown());
    return true;
}

void UIController::runCommand (int index, bool shift)
{
    auto& a = actions;

    switch (static_cast<KeyCommand> (index))
    {
        // Only these two commands have a Shift variant; the others do the same with or without it.
        case KeyCommand::primary:        runIfSet (shift ? a.togglePrimaryOutput : a.togglePrimary); break;
        case KeyCommand::secondary:      runIfSet (shift ? a.toggleSecondaryOutput : a.toggleSecondary); break;
        case KeyCommand::reference:
            if (a.getPillState && a.setListeningIndicator)
                a.setListeningIndicator (! a.getPillState().listening);
            break;
        case KeyCommand::ghost:          runIfSet (a.toggleGhost); break;
        case KeyCommand::freeze:
            if (a.setFrozen && activeControls != nullptr)
                a.setFrozen (! activeControls->isFrozen());
            break;
        case KeyCommand::hold:           runIfSet (a.toggleHold); break;
        case KeyCommand::cycleMode:      runIfSet (a.cycleChannelMode); break;
        case KeyCommand::cycleSlope:     runIfSet (a.cycleSlope); break;
        case KeyCommand::cycleDecay:     runIfSet (a.cycleDecay); break;
        case KeyCommand::cycleOverlap:   runIfSet (a.cycleOverlap); break;
        case KeyCommand::cycleFft:       runIfSet (a.cycleFftSize); break;
        case KeyCommand::fullscreen:     runIfSet (a.toggleFullscreen); break;
        case KeyCommand::performance:    runIfSet (a.performance); break;
        case KeyCommand::viewMode:       runIfSet (a.cycleViewMode); break;
        case KeyCommand::spectralColour: runIfSet (a.toggleSpectralColouring); break;
        case KeyCommand::splitView:      runIfSet (a.toggleSplitView); break;
        case KeyCommand::snapshot:       runIfSet (a.takeSnapshot); break;
        case KeyCommand::referencePanel: runIfSet (a.toggleReferencePanel); break;
        default:                         jassertfalse; break;
    }
}

bool UIController::handleModifierKeys()
{
    if (! actions.isReferenceAvailable || ! actions.setListeningIndicator)
        return false;

    const bool ctrl = juce::ModifierKeys::currentModifiers.isCtrlDown();
    const bool available = actions.isReferenceAvailable();

    // Acts only on the change from up to down, so holding Ctrl through several calls flips once.
    // Without getPillState, listening counts as off and the gesture switches it on.
    if (ctrl && ! ctrlWasDown && available)
        actions.setListeningIndicator (! (actions.getPillState ? actions.getPillState().listening : false));

    // Stored even when no reference is available: if one appears while Ctrl is held, nothing flips
    // until Ctrl is released and pressed again.
    ctrlWasDown = ctrl;
    return false;
}

void UIController::updateReferenceAvailability()
{
    if (! actions.isReferenceAvailable)
        return;

    const bool available = actions.isReferenceAvailable();
    if (referenceAvailabilityKnown && available == lastReferenceAvailable)
        return;

    lastReferenceAvailable = available;
    referenceAvailabilityKnown = true;
    runIfSet (actions.setReferenceAvailable, available);
}

//==============================================================================
bool routeEditorKey (UIController& controller, const juce::KeyPress& key, const EditorKeyContext& context)
{
    // A waiting capture skips all the gates, so even Escape, or a key pressed with shortcuts off,
    // reaches its handler.
    if (! controller.captureKeyHandler)
    {
        if (context.gameOpen)
        {
            if (isPlainEscape (key) && context.closeGame)
                context.closeGame();
            // The open game swallows every key, so none reaches the panels or commands behind it.
            return true;
        }

        if (context.engagementMissing)
            return false;

        // Tested before the shortcut switch, so Escape still closes a panel with shortcuts off.
        // When no panel was closed, Escape goes on and can be a command key.
        if (isPlainEscape (key) && context.closeOpenPanel && context.closeOpenPanel())
            return true;

        if (! context.shortcutsEnabled)
            return false;
    }

    return controller.handleKey (key);
}

bool routeEditorModifierKeys (UIController& controller, const EditorKeyContext& context)
{
    if (context.gameOpen || context.engagementMissing || ! context.shortcutsEnabled)
        return false;

    return controller.handleModifierKeys();
}
