/*
 * Builds the window that asks for a preset name and turns its answer into an outcome. The caller
 * gets the window from create, shows it, then hands the button's result and the field's text to
 * finish, which checks the name before it writes. No state is kept between the two calls. A
 * refused outcome carries the name and the reason, which fit create's first two arguments for
 * another try.
 */
#include "editor/SavePresetDialog.h"

#include "core/SharedStrings.h"
#include "services/PresetManager.h"

namespace
{
    struct PresetNameFilter : juce::TextEditor::InputFilter
    {
        juce::String filterNewText (juce::TextEditor& field, const juce::String& newInput) override
        {
            // Selected text is about to be replaced, so it does not count: with 10 characters in
            // the field and 4 selected, 6 are kept and the insertion may bring maxNameLength - 6.
            const int kept = field.getTotalNumChars() - field.getHighlightedRegion().getLength();
            return PresetManager::boundName (newInput).substring (0, juce::jmax (0, PresetManager::maxNameLength - kept));
        }
    };
}

namespace SavePresetDialog
{
    void restrictNameField (juce::TextEditor& field)
    {
        // The true hands the filter to the field, which deletes it.
        field.setInputFilter (new PresetNameFilter(), true);
    }

    juce::String offeredText (const juce::String& currentPresetName)
    {
        return currentPresetName == SharedStrings::defaultPresetName ? juce::String() : currentPresetName;
    }

    std::unique_ptr<juce::AlertWindow> create (const juce::String& offeredName, const juce::String& message,
                                               juce::Component* associated)
    {
        auto dialog = std::make_unique<juce::AlertWindow> ("Save Preset",
                                                           message.isEmpty() ? juce::String ("Enter preset name:") : message,
                                                           juce::MessageBoxIconType::NoIcon, associated);
        // The offered text is in the field before the filter is attached, so the filter acts only
        // on later input.
        dialog->addTextEditor ("name", offeredText (offeredName), {}, false);
        if (auto* field = dialog->getTextEditor ("name"))
            restrictNameField (*field);
        dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        return dialog;
    }

    Outcome finish (PresetManager& presets, int result, const juce::String& typedText)
    {
        Outcome outcome;
        outcome.name = typedText.trim();

        // Cancel and a blank name leave the kind at nothing, though the trimmed name is still
        // returned.
        if (result != 1 || outcome.name.isEmpty())
            return outcome;

        // Checked before savePreset, so an unusable name never reaches the write and gets its own
        // message.
        if (! PresetManager::isAcceptableName (outcome.name))
        {
            outcome.kind = Outcome::Kind::refused;
            outcome.message = "Not saved: a preset name cannot contain / or \\ or start with a dot.";
        }
        else if (! presets.savePreset (outcome.name))
        {
            outcome.kind = Outcome::Kind::refused;
            outcome.message = "Not saved: the preset file could not be written.";
        }
        else
        {
            outcome.kind = Outcome::Kind::saved;
        }
        return outcome;
    }
}
