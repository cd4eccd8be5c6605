#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManager;

/**
    The Save Preset dialog's pieces: the window and what its Save button does. The editor shows the
    window asynchronously and, when a save is refused, shows it again with the reason and the
    typed name. Message thread only.
*/
namespace SavePresetDialog
{
    /** What the name field starts with: the current name, or nothing while it is "Init". */
    juce::String offeredText (const juce::String& currentPresetName);

    /** Typing and pasting into the field keep it to what a preset name may hold: no control
        characters, at most PresetManager::maxNameLength characters, so a saved name comes back whole. */
    void restrictNameField (juce::TextEditor& field);

    /** Needs a display (an alert window measures the screen). Title "Save Preset", a text field "name" holding the offered name (nothing for "Init"),
        "Save" (1, Return) and "Cancel" (0, Escape). An empty message asks for a name. */
    std::unique_ptr<juce::AlertWindow> create (const juce::String& offeredName, const juce::String& message = {},
                                               juce::Component* associated = nullptr);

    struct Outcome
    {
        enum class Kind
        {
            nothing, // cancelled, or a blank name
            saved,
            refused  // not a usable name, or the file could not be written
        };

        Kind kind = Kind::nothing;
        juce::String name;    // trimmed
        juce::String message; // why it was refused
    };

    /** Saves under the trimmed text when the result is 1 and the name is not blank. */
    Outcome finish (PresetManager& presets, int result, const juce::String& typedText);
}
