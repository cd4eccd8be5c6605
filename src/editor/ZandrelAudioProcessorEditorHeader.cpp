// The editor's side of the header bar: its callbacks, the Save Preset dialog and the help links.
#include "ZandrelAudioProcessorEditor.h"

#include "SavePresetDialog.h"
#include "StandaloneAudioSettings.h"
#include "WebPageOpener.h"
#include "core/ZandrelAudioProcessor.h"
#include "services/BuildInfo.h"

void ZandrelAudioProcessorEditor::connectHeaderBar()
{
    auto& header = *headerBar;
    header.setPresetManager (&presetManager);
    header.onPresetLoaded = [this] (const juce::String& name) { trackEvent ("preset_loaded", name, "name"); };
    header.onSavePresetClick = [this]
    {
        if (showSaveDialog != nullptr)
            showSaveDialog (presetManager.getCurrentPresetName(), {});
    };
    header.onAboutClick = [this] { toggleAbout(); };
    header.onSnapshotClick = [this] { takeSnapshot(); };

    // An item without an address is shown disabled and opens nothing.
    header.setWebPagesAvailable (WebPageOpener::isOpenable (BuildInfo::downloadPageUrl),
                                 WebPageOpener::isOpenable (BuildInfo::manualPageUrl));
    header.onCheckForUpdatesClick = [] { WebPageOpener::open (BuildInfo::downloadPageUrl); };
    header.onManualClick = [] { WebPageOpener::open (BuildInfo::manualPageUrl); };

    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        header.onAudioSettingsClick = [] { StandaloneAudioSettings::show(); };

    showSaveDialog = [this] (const juce::String& offered, const juce::String& message)
    { showSavePresetDialog (offered, message); };
}

void ZandrelAudioProcessorEditor::showSavePresetDialog (const juce::String& offeredName, const juce::String& message)
{
    // The modal manager owns the window from here and deletes it once the callback has run.
    auto* window = SavePresetDialog::create (offeredName, message, this).release();

    if (&window->getLookAndFeel() != &lookAndFeelHolder->lookAndFeel)
        window->setLookAndFeel (&lookAndFeelHolder->lookAndFeel);

    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this), window, lnf = lookAndFeelHolder] (int result)
        {
            const auto typed = window->getTextEditorContents ("name");
            window->setLookAndFeel (nullptr);
            juce::ignoreUnused (lnf); // keeps the look-and-feel alive as long as the window

            if (safeThis != nullptr)
                safeThis->savePresetDialogFinished (result, typed);
        }), true);

    if (auto* field = window->getTextEditor ("name"))
        field->grabKeyboardFocus();
}

void ZandrelAudioProcessorEditor::savePresetDialogFinished (int result, const juce::String& typedText)
{
    using Kind = SavePresetDialog::Outcome::Kind;
    const auto outcome = SavePresetDialog::finish (presetManager, result, typedText);
    if (outcome.kind == Kind::nothing)
        return;

    if (headerBar != nullptr)
        headerBar->refreshPresetLabel();

    if (outcome.kind == Kind::saved)
    {
        trackEvent ("preset_saved", outcome.name, "name");
        return;
    }

    // Refused: asked again, with the reason and what was typed, once this dialog has gone.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this), outcome]
    {
        if (safeThis != nullptr && safeThis->showSaveDialog != nullptr)
            safeThis->showSaveDialog (outcome.name, outcome.message);
    });
}
