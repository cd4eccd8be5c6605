/*
 * Runs the strip of logo, preset, calibration, snapshot, settings and help buttons at the top of
 * the editor. A click either calls a callback supplied by the owner or opens a menu, whose result
 * comes back later as an item id and is then turned into a preset operation or another owner
 * callback. Menus and alerts are asynchronous, so their handlers go through a SafePointer and
 * check the preset manager again before using it. The preset label follows the manager's current
 * name and unsaved state, and a change of label lays the row out again.
 */
#include "editor/HeaderBar.h"

#include "core/SharedStrings.h"
#include "ui/ThemePalette.h"
#include "ui/ZandrelLnfHolder.h"

namespace
{
    constexpr float pillFontSize = 14.0f;
    constexpr int itemHeight = 28;
    constexpr int iconPillWidth = 28;
    constexpr int dividerWidth = 12;
    // Empty space placed between the neighbouring pills right of the divider; the divider's own
    // width separates the preset pill from CAL.
    constexpr int gap = 8;

    // Drawn black; the pill recolours them.
    const char* const cameraIcon =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 12" width="14" height="12">)"
        R"(<path fill="#000000" fill-rule="evenodd" d="M1.5,3 H3.7 L4.6,1.5 H9.4 L10.3,3 H12.5 A1,1 0 0 1 13.5,4 V10 )"
        R"(A1,1 0 0 1 12.5,11 H1.5 A1,1 0 0 1 0.5,10 V4 A1,1 0 0 1 1.5,3 Z )"
        R"(M9.4,7 A2.4,2.4 0 1 0 4.6,7 A2.4,2.4 0 1 0 9.4,7 Z"/></svg>)";

    // As in the camera, the inner circle, here of radius 2 around (8, 8), is cut out by the
    // even-odd rule.
    const char* const gearIcon =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" width="16" height="16">)"
        R"(<path fill="#000000" fill-rule="evenodd" d="M11.71,6.50 L13.45,7.24 L13.45,8.77 L11.71,9.50 L11.15,10.46 )"
        R"(L11.39,12.33 L10.06,13.10 L8.56,11.96 L7.44,11.96 L5.94,13.10 L4.61,12.33 L4.85,10.46 L4.29,9.50 )"
        R"(L2.55,8.77 L2.55,7.24 L4.29,6.50 L4.85,5.54 L4.61,3.67 L5.94,2.90 L7.44,4.04 L8.56,4.04 L10.06,2.90 )"
        R"(L11.39,3.67 L11.15,5.54 Z M10,8 A2,2 0 1 0 6,8 A2,2 0 1 0 10,8 Z"/></svg>)";

    const char* const helpIcon =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 13" width="10" height="13">)"
        R"(<path fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" )"
        R"(d="M2,3.5 C2,1 8,1 8,4 C8,6.5 5,6.5 5,9"/>)"
        R"(<circle cx="5" cy="12" r="1.2" fill="#000000"/></svg>)";

    // The pills act as momentary buttons: a click must not leave one lit, so toggling is turned
    // off and the state is cleared without telling listeners.
    void makePushButton (PillButton& pill)
    {
        pill.setClickingTogglesState (false);
        pill.setToggleState (false, juce::dontSendNotification);
    }

    juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }
}

//==============================================================================
HeaderBar::HeaderBar (std::function<void()> onPreferencesToggle, std::function<void()> onCalibrationToggle)
    : calibrationToggle (std::move (onCalibrationToggle)),
      presetPill (SharedStrings::defaultPresetName, ThemePalette::controlNeutral, pillFontSize),
      calPill ("CAL", ThemePalette::controlNeutral, pillFontSize),
      snapshotPill ("SNAPSHOT", ThemePalette::controlNeutral, pillFontSize),
      settingsPill ("SETTINGS", ThemePalette::controlNeutral, pillFontSize),
      helpPill ("Help", ThemePalette::controlNeutral, pillFontSize)
{
    divider.verticalInset = 8.0f;
    divider.horizontalInset = 4.0f;
    // The divider is decoration, so the mouse passes through it to the bar beneath.
    divider.setInterceptsMouseClicks (false, false);

    for (auto* pill : { &presetPill, &calPill, &snapshotPill, &settingsPill, &helpPill })
        makePushButton (*pill);

    snapshotPill.setIcon (cameraIcon);
    settingsPill.setIcon (gearIcon);
    helpPill.setIcon (helpIcon);

    addAndMakeVisible (logo);
    logo.onHotspotClick = [this]
    {
        // The callback is looked up at the click, not now, so the owner can assign it after
        // construction or leave it empty.
        if (onLogoHotspotClick != nullptr)
            onLogoHotspotClick();
    };
    logo.onToggle = [this] (bool animated)
    {
        if (onLogoToggle != nullptr)
            onLogoToggle (animated);
    };

    presetPill.onClick = [this] { showPresetMenu(); };
    addAndMakeVisible (presetPill);
    addAndMakeVisible (divider);

    // Without this pill the calibration panel and its test signal could not be reached.
    calPill.onClick = [this]
    {
        if (calibrationToggle != nullptr)
            calibrationToggle();
    };
    addAndMakeVisible (calPill);

    snapshotPill.onClick = [this]
    {
        if (onSnapshotClick != nullptr)
            onSnapshotClick();
    };
    addAndMakeVisible (snapshotPill);

    // Unlike the calibration callback, this one is handed straight to the button and not kept in a
    // member; an empty function is fine, since JUCE tests onClick before calling it.
    settingsPill.onClick = std::move (onPreferencesToggle);
    addAndMakeVisible (settingsPill);

    helpPill.onClick = [this] { showHelpMenu(); };
    addAndMakeVisible (helpPill);
}

HeaderBar::~HeaderBar()
{
    // The pills are members and still exist while this body runs, so the bar can be taken off
    // their listener lists before they are destroyed.
    if (hintManager != nullptr)
        for (auto* pill : { &presetPill, &calPill, &snapshotPill, &settingsPill, &helpPill })
            pill->removeMouseListener (this);
}

//==============================================================================
void HeaderBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    for (auto* pill : { &presetPill, &calPill, &snapshotPill, &settingsPill, &helpPill })
    {
        pill->removeMouseListener (this); // a second call adds no second listener
        // False leaves out events from children nested inside the pill; those of the pill itself
        // are enough to tell which one is hovered.
        pill->addMouseListener (this, false);
    }
}

// The manager is not owned here. Null is accepted: the label then stays as it was and the preset
// menu no longer opens.
void HeaderBar::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    refreshPresetLabel();
}

void HeaderBar::refreshPresetLabel()
{
    if (presetManager == nullptr)
        return;

    auto label = presetManager->getCurrentPresetName();
    // Unsaved changes are marked in the label only, so a preset named Warm shows as Warm* while
    // the menu keeps the plain name.
    if (presetManager->isDirty())
        label << "*";

    presetPill.setButtonText (label);
    // The preset pill is as wide as its text needs, so new text means a new width for it and for
    // the logo, which takes up the rest.
    resized();
}

void HeaderBar::setUpdateAvailable (bool available, const juce::String& version)
{
    // Repeated reports of the same state end here and cause no repaint. The version counts as
    // well, because the help menu quotes it.
    if (available == updateAvailable && version == latestVersion)
        return;

    updateAvailable = available;
    latestVersion = version;
    repaint();
}

// Just stores the flags. They are read when the help menu is next opened, so nothing has to be
// redrawn.
void HeaderBar::setWebPagesAvailable (bool downloadPage, bool manualPage)
{
    downloadPageAvailable = downloadPage;
    manualPageAvailable = manualPage;
}

//==============================================================================
juce::PopupMenu HeaderBar::buildPresetMenu (const juce::Array<PresetManager::PresetInfo>& presets,
                                            const juce::String& currentName, bool dirty)
{
    juce::PopupMenu menu;
    // The entry for the initial state is offered even when the preset list is empty, and it
    // carries no tick.
    menu.addItem (initItem, SharedStrings::defaultPresetName, true, false);
    menu.addSeparator();

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& name = presets.getReference (i).name;
        // An id encodes the position in the list, so the third preset gets firstPresetItem + 2.
        // The tick means that the current settings are this preset unchanged; with unsaved edits
        // no entry has one.
        menu.addItem (firstPresetItem + i, name, true, name == currentName && ! dirty);
    }

    if (! presets.isEmpty())
        menu.addSeparator();

    menu.addItem (saveItem, "Save Preset...");
    // The default state is not a stored preset, so the entry is greyed out while its name is the
    // current one.
    menu.addItem (deleteItem, "Delete " + quoted (currentName), currentName != SharedStrings::defaultPresetName);
    return menu;
}

void HeaderBar::showPresetMenu()
{
    if (presetManager == nullptr)
        return;

    auto presets = presetManager->getPresets();
    const auto menu = buildPresetMenu (presets, presetManager->getCurrentPresetName(), presetManager->isDirty());
    const auto options = juce::PopupMenu::Options().withTargetComponent (&presetPill)
                                                   .withMinimumWidth (presetPill.getWidth());

    // The handler takes along the very list the menu was built from, so an id still points to the
    // entry the user saw even if the presets change while the menu is open. The list is moved,
    // which is why the menu has to be built before this call.
    showMenu (menu, options, [safeThis = SafePointer<HeaderBar> (this), shown = std::move (presets)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->presetMenuFinished (result, shown);
    });
}

// Undoes the numbering of buildPresetMenu: firstPresetItem + 2 becomes index 2 of the list that
// was shown. JUCE reports 0 for a menu closed without a choice, and the fixed ids are tested
// before the range of presets. The manager is tested again because time has passed since the menu
// opened.
void HeaderBar::presetMenuFinished (int result, const juce::Array<PresetManager::PresetInfo>& shown)
{
    if (presetManager == nullptr || result == 0)
        return;

    if (result == initItem)
    {
        presetManager->resetToInit();
        refreshPresetLabel();
        if (onPresetLoaded != nullptr)
            onPresetLoaded (SharedStrings::defaultPresetName);
    }
    else if (result == saveItem)
    {
        if (onSavePresetClick != nullptr)
            onSavePresetClick();
    }
    else if (result == deleteItem)
    {
        askToDeleteCurrentPreset();
    }
    else if (const int index = result - firstPresetItem; index >= 0 && index < shown.size())
    {
        // The file may have gone since the menu opened: the label and the report follow anyway.
        const auto entry = shown[index];
        presetManager->loadPreset (entry);
        refreshPresetLabel();
        if (onPresetLoaded != nullptr)
            onPresetLoaded (entry.name);
    }
}

juce::MessageBoxOptions HeaderBar::makeDeleteAlertOptions (const juce::String& presetName, juce::Component* associated)
{
    // JUCE 7 has no makeOptionsOkCancel: the first button gives 1, the second 0.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Delete Preset")
        .withMessage ("Delete " + quoted (presetName) + "? This cannot be undone.")
        .withButton ("Delete")
        .withButton ("Cancel")
        .withAssociatedComponent (associated);
}

void HeaderBar::askToDeleteCurrentPreset()
{
    // The manager gives the current preset by name, whereas deletion needs the full entry, so the
    // list is searched for it. If no entry has that name, no alert appears.
    const auto current = presetManager->getCurrentPresetName();
    for (const auto& entry : presetManager->getPresets())
    {
        if (entry.name != current)
            continue;

        // The entry is copied into the handler, so a confirmation applies to the preset named in
        // the question even if another has become current by then.
        showAlert (makeDeleteAlertOptions (current, this),
                   [safeThis = SafePointer<HeaderBar> (this), entry, lnf = ZandrelLnfHolder::getShared()] (int result)
                   {
                       juce::ignoreUnused (lnf); // the alert is painted with it while it lives
                       if (safeThis != nullptr)
                           safeThis->deleteAlertFinished (result, entry);
                   });
        return;
    }
}

void HeaderBar::deleteAlertFinished (int result, const PresetManager::PresetInfo& entry)
{
    // Only the Delete button gives 1; any other result leaves the preset alone.
    if (result != 1 || presetManager == nullptr)
        return;

    presetManager->deletePreset (entry);
    refreshPresetLabel();
}

//==============================================================================
juce::PopupMenu HeaderBar::buildHelpMenu (bool available, const juce::String& version, bool withAudioSettings,
                                          bool downloadPage, bool manualPage)
{
    juce::PopupMenu menu;
    menu.addItem (aboutItem, "About Zandrel");
    // The text depends on whether an update is known, for example "Update available: 2.0", but the
    // entry is enabled by the download page alone.
    menu.addItem (updateItem, available ? "Update available: " + version : juce::String ("Check for Updates"), downloadPage);
    menu.addSeparator();
    menu.addItem (manualItem, "Manual", manualPage);

    if (withAudioSettings)
    {
        menu.addSeparator();
        menu.addItem (audioSettingsItem, "Audio Settings...");
    }
    return menu;
}

void HeaderBar::showHelpMenu()
{
    // The audio settings entry appears only if the owner has set its callback, so the menu offers
    // no entry there that would do nothing.
    const auto menu = buildHelpMenu (updateAvailable, latestVersion, onAudioSettingsClick != nullptr,
                                     downloadPageAvailable, manualPageAvailable);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&helpPill).withMinimumWidth (160);

    showMenu (menu, options, [safeThis = SafePointer<HeaderBar> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->helpMenuFinished (result);
    });
}

void HeaderBar::helpMenuFinished (int result)
{
    // Lets the cases below name a callback without testing it, since calling an empty
    // std::function would throw.
    const auto call = [] (const std::function<void()>& f)
    {
        if (f != nullptr)
            f();
    };

    switch (result)
    {
        case aboutItem: call (onAboutClick); break;
        case updateItem: call (onCheckForUpdatesClick); break;
        case manualItem: call (onManualClick); break;
        case audioSettingsItem: call (onAudioSettingsClick); break;
        default: break;
    }
}

// Returns at once; the choice reaches onResult later, so whatever the callback captures must
// outlive the calling function.
void HeaderBar::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                          std::function<void (int)> onResult)
{
    menu.showMenuAsync (options, std::move (onResult));
}

void HeaderBar::showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    juce::AlertWindow::showAsync (options, std::move (onResult));
}

//==============================================================================
void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    // A component also receives its own mouse events through this method, so those of the bar
    // itself are filtered out and only the pills lead to a hint.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // The hint is kept in pillHint, which holds one at a time, so entering another pill replaces
    // the previous one. The 20 equals FooterBar::hintPriority.
    const auto hint = [this] (const char* action, const char* description)
    { pillHint = hintManager->push (action, description, 20); };

    if (e.eventComponent == &presetPill)
        hint ("CLICK", "Preset menu");
    else if (e.eventComponent == &calPill)
        hint ("CLICK", "Calibration: test signal and expected readings");
    else if (e.eventComponent == &snapshotPill)
        hint ("CLICK | KEY E", "Save a PNG of this view");
    else if (e.eventComponent == &settingsPill)
        hint ("CLICK", "Analyzer settings");
    else if (e.eventComponent == &helpPill)
        hint ("CLICK", "Help menu");
}

void HeaderBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Assigning an empty hint gives up the one held since mouseEnter.
    pillHint = HintManager::ScopedHint();
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);

    if (getWidth() > 0)
    {
        // The cast selects the overload that takes alpha from 0 to 255; 0x4c is 76, about 30
        // percent opaque. A plain int would be ambiguous between that overload and the float one.
        g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

// The update dot has to be drawn after the children, since the help pill would otherwise paint
// over it.
void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    if (! updateAvailable)
        return;

    const auto pill = helpPill.getBoundsInParent();
    g.setColour (ThemePalette::accentGreen);
    // The dot is 6 pixels across and sits 2 pixels inside the pill's top right corner: with the
    // right edge at 400 and the top at 4 it covers x 392 to 398 and y 6 to 12.
    g.fillEllipse ((float) (pill.getRight() - 8), (float) (pill.getY() + 2), 6.0f, 6.0f);
}

// The logo is the one flexible item and absorbs the spare width, which pushes the pills to the
// right. Divider, icon pills and gaps take 12 + 3 * 28 + 3 * 8 = 120 pixels, so in a bar 800 wide
// with a preset pill of 80 and a CAL pill of 50 the logo gets 550.
void HeaderBar::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::center;

    const auto h = (float) itemHeight;
    const auto fixed = [h] (juce::Component& c, int width) { return juce::FlexItem (c).withWidth ((float) width).withHeight (h); };
    // An item without a component, so it takes up room in the row and draws nothing.
    const auto spacer = [h] { return juce::FlexItem ((float) gap, h); };

    row.items.add (juce::FlexItem (logo).withHeight (h).withFlex (1.0f));
    row.items.add (fixed (presetPill, presetPill.getIdealWidth()));
    row.items.add (fixed (divider, dividerWidth));
    row.items.add (fixed (calPill, calPill.getIdealWidth()));
    row.items.add (spacer());
    row.items.add (fixed (snapshotPill, iconPillWidth));
    row.items.add (spacer());
    row.items.add (fixed (settingsPill, iconPillWidth));
    row.items.add (spacer());
    row.items.add (fixed (helpPill, iconPillWidth));

    row.performLayout (getLocalBounds());
}
