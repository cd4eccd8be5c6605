#pragma once

#include "editor/Logo.h"
#include "services/PresetManager.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"
#include "ui/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The strip across the top: the logo, the preset pill with its menu, a divider, the CAL pill and
    the SNAPSHOT, SETTINGS and Help icon pills. Everything it does for the rest of the system leaves
    through the callbacks below, which the editor sets. Menus and the delete alert hold safe
    pointers and do nothing once the bar is gone. Message thread only.
*/
class HeaderBar : public juce::Component
{
public:
    /** Both toggles are moved in: SETTINGS calls the first, CAL the second. */
    HeaderBar (std::function<void()> onPreferencesToggle, std::function<void()> onCalibrationToggle);
    ~HeaderBar() override;

    // Set by the editor; each is skipped while empty.
    std::function<void()> onLogoHotspotClick;
    std::function<void (bool)> onLogoToggle;
    std::function<void()> onAboutClick;
    std::function<void()> onCheckForUpdatesClick;
    std::function<void()> onManualClick;
    std::function<void()> onAudioSettingsClick; // set in the standalone wrapper only
    std::function<void()> onSavePresetClick;
    std::function<void (const juce::String&)> onPresetLoaded;
    std::function<void()> onSnapshotClick;

    /** Listens to the four pills' mouse events for their hover hints. */
    void setHintManager (HintManager* manager);
    void setPresetManager (PresetManager* manager);
    /** The current preset name, "*" while dirty; the layout follows the pill's new width. */
    void refreshPresetLabel();
    /** Repaints only when either differs; the help menu reads them when it opens. */
    void setUpdateAvailable (bool available, const juce::String& version);
    /** Whether the download and documentation pages have addresses; items without one are disabled. */
    void setWebPagesAvailable (bool downloadPage, bool manualPage);

    juce::String getPresetLabel() const { return presetPill.getButtonText(); }
    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    juce::String getLatestVersion() const { return latestVersion; }

    //==============================================================================
    enum PresetMenuIds
    {
        initItem = 1,
        saveItem = 50,
        deleteItem = 51,
        firstPresetItem = 100
    };

    enum HelpMenuIds
    {
        aboutItem = 1,
        updateItem = 2,
        manualItem = 3,
        audioSettingsItem = 4
    };

    static juce::PopupMenu buildPresetMenu (const juce::Array<PresetManager::PresetInfo>& presets,
                                            const juce::String& currentName, bool dirty);
    static juce::PopupMenu buildHelpMenu (bool updateAvailable, const juce::String& latestVersion,
                                          bool withAudioSettings, bool downloadPage, bool manualPage);
    static juce::MessageBoxOptions makeDeleteAlertOptions (const juce::String& presetName, juce::Component* associated);

    /** Opens the menus as the pills' clicks do. */
    void showPresetMenu();
    void showHelpMenu();

    /** What a menu's or the alert's result does; the shown list is the one captured with the menu. */
    void presetMenuFinished (int result, const juce::Array<PresetManager::PresetInfo>& shown);
    void helpMenuFinished (int result);
    void deleteAlertFinished (int result, const PresetManager::PresetInfo& entry);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

protected:
    // Replaced where no window can be shown (tests).
    virtual void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> onResult);
    virtual void showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> onResult);

private:
    void askToDeleteCurrentPreset();

    HintManager* hintManager = nullptr;
    HintManager::ScopedHint pillHint;
    PresetManager* presetManager = nullptr;

    std::function<void()> calibrationToggle;

public:
    Logo logo;
    PillButton presetPill;
    VerticalDivider divider;
    PillButton calPill;
    PillButton snapshotPill;
    PillButton settingsPill;
    PillButton helpPill;

private:
    bool updateAvailable = false;
    juce::String latestVersion;
    bool downloadPageAvailable = false;
    bool manualPageAvailable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
