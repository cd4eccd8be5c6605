/*
 * Runs a settings session from the opening of the pages to its end, where either the edits are
 * kept or the old values come back. The pages are reached through the tabs array, so layout,
 * colours, revert and reset are loops over it. A Reset writes the settings file at once and
 * records the stored values it replaced; save() drops that record, while cancel() writes it back
 * before the pages revert. Both set closed before they call the owner, after which cancel() does
 * nothing.
 */
#include "preferences/PreferencePanel.h"

#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

namespace
{
    constexpr int tabRadioGroup = 42;
    constexpr float pillFontSize = 14.0f;
    constexpr float titleFontSize = 14.0f; // before the text scale, which the bold font applies
    const char* const tabNames[PreferencePanel::numTabs] { "Analyzer", "Traces", "Guidelines", "Display",
                                                           "Meters", "System", "Keys" };

    std::unique_ptr<PillButton> makePill (const char* text)
    {
        return std::make_unique<PillButton> (text, ThemePalette::controlNeutral, pillFontSize);
    }

    // Returns a copy, not a live view, so two calls around a Reset can be compared. Empty if the
    // file can't be opened.
    juce::StringPairArray readAllSettings()
    {
        if (auto file = AppSettings::open())
            return file->getAllProperties();
        return {};
    }
}

// The header declares the callbacks before the pages, so they exist when the pages receive them.
// The Meters page keeps pointers to its callbacks, which is why the owner may still assign those
// after construction. The cast gives null if scope is null or another kind of view.
PreferencePanel::PreferencePanel (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& parameters,
                                  SpectrumAnalyzer& analyser, IOscilloscopeControls* scope,
                                  std::function<void()> themeChange)
    : analyserSettings (settings),
      onThemeChange (std::move (themeChange)),
      spectrumTab (settings, parameters, &onFollowNyquistChange),
      tracesTab (settings, onTraceColoursChange, &analyser, dynamic_cast<OscilloscopeView*> (scope)),
      refLinesTab (settings),
      lookTab (settings, scope, &onUiScaleChange, &onTextScaleChange, &onBandHintsChange, &onPianoKeyboardChange,
               makeAppearanceChangeCallback()),
      metersTab (onLufsScaleChange, onLufsTargetChange, onResetOnPlayChange, onGoniometerModeChange),
      systemTab (&onHighDpiSpectrumChange, &onRendererChange)
{
    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i] = makePill (tabNames[i]);
    saveButton = makePill ("Save");
    cancelButton = makePill ("Cancel");
    resetButton = makePill ("Reset");

    setOpaque (true);

    // The order must match tabNames: the index of a pill is the index of the page it opens.
    tabs = { &spectrumTab, &tracesTab, &refLinesTab, &lookTab, &metersTab, &systemTab, &keysTab };
    for (auto* tab : tabs)
        addAndMakeVisible (*tab);

    for (auto& pill : tabButtons)
    {
        pill->setRadioGroupId (tabRadioGroup);
        addAndMakeVisible (*pill);
    }
    tabButtons[0]->setToggleState (true, juce::dontSendNotification);

    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i]->onClick = [this, i] { selectTab (i); };

    // Added after the pages, so they lie over the bottom of the page area.
    for (auto* pill : { saveButton.get(), cancelButton.get(), resetButton.get() })
        addAndMakeVisible (*pill);
    saveButton->onClick = [this] { save(); };
    cancelButton->onClick = [this] { cancel(); };
    resetButton->onClick = [this] { resetAll(); };

    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t) i]->setVisible (i == selectedTab);

    resized();
    repaint();
    refreshTabColours();
}

PreferencePanel::~PreferencePanel() = default;

// Called while the members are still being initialised. The result may be stored then but not run,
// because refreshTabColours() needs tabs, which the constructor body fills.
std::function<void()> PreferencePanel::makeAppearanceChangeCallback()
{
    return [this] { applyAppearanceChange(); };
}

//==============================================================================
void PreferencePanel::save()
{
    keysTab.cancelCapture();
    AppSettings::saveAnalyzerSettings (analyserSettings);
    AppSettings::setUiTheme (ThemePalette::currentTheme);
    keysTab.saveBindings();
    keysChangedByReset.clear();
    settingsBeforeReset.clear();
    // Set before the callbacks, so a cancel() made by the owner from inside them returns at once.
    // onSaved must leave the panel alive, because onClose is still read after it.
    closed = true;

    if (onSaved)
        onSaved();
    if (onClose)
        onClose();
}

void PreferencePanel::cancel()
{
    if (closed)
        return;

    closed = true;
    keysTab.cancelCapture();

    // The Reset is undone first: the pages' reverts then write their opening values over what the
    // file held before the Reset (a switch changed before it must not come back changed).
    if (! keysChangedByReset.isEmpty())
        restoreStoredSettings();

    for (auto* tab : tabs)
        tab->revertChanges();

    if (onClose)
        onClose();
}

void PreferencePanel::resetAll()
{
    // Taken before any page acts, since a page may write its defaults to the file straight away.
    // The second snapshot follows the two saves, so that the analyser block and the theme are
    // compared too.
    const auto before = readAllSettings();

    for (auto* tab : tabs)
        tab->resetToDefaults();
    AppSettings::saveAnalyzerSettings (analyserSettings);
    AppSettings::setUiTheme (ThemePalette::currentTheme);

    rememberResetChanges (before, readAllSettings());
}

void PreferencePanel::rememberResetChanges (const juce::StringPairArray& before, const juce::StringPairArray& after)
{
    // Presence is compared as well as the value, because a missing key reads as an empty string.
    // Say A goes from 1 to 2 and B first appears as 3: both are listed but only A gets an old
    // value, so a restore sets A to 1 and removes B. If A is then edited to 7 and reset again, the
    // 1 stays.
    const auto note = [&] (const juce::String& key)
    {
        if (before.containsKey (key) == after.containsKey (key) && before[key] == after[key])
            return;
        if (keysChangedByReset.contains (key))
            return; // a later Reset: the value before the first one is kept
        keysChangedByReset.add (key);
        if (before.containsKey (key))
            settingsBeforeReset.set (key, before[key]);
    };

    for (const auto& key : before.getAllKeys())
        note (key);
    for (const auto& key : after.getAllKeys())
        note (key);
}

void PreferencePanel::restoreStoredSettings()
{
    if (auto file = AppSettings::open())
    {
        for (const auto& key : keysChangedByReset)
        {
            if (settingsBeforeReset.containsKey (key))
                file->setValue (key, settingsBeforeReset[key]);
            else
                file->removeValue (key);
        }
        file.save();
    }
    AppSettings::forgetKeyboardShortcutsCache(); // the switch may have been among the keys
    keysChangedByReset.clear();
    settingsBeforeReset.clear();

    // What Cancel leaves in place follows the restored file again.
    for (auto* tab : tabs)
        tab->reloadStoredSettings();
}

//==============================================================================
void PreferencePanel::selectTab (int index)
{
    // Out-of-range indices go to the nearest page: -1 opens 0 and 9 opens 6.
    selectedTab = juce::jlimit (0, numTabs - 1, index);
    showSelectedTab();
}

void PreferencePanel::showSelectedTab()
{
    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t) i]->setVisible (i == selectedTab);
    resized();
    repaint();
}

void PreferencePanel::applyAppearanceChange()
{
    // The owner goes first, so that whatever it changes in the palette is there when the pages
    // read it.
    if (onThemeChange)
        onThemeChange();
    refreshTabColours();
    repaint();
}

void PreferencePanel::refreshTabColours()
{
    for (auto* tab : tabs)
        tab->applyThemeColours();
}

void PreferencePanel::refreshTextScale()
{
    lookTab.syncTextSizeBox();
    refreshTabColours();
    resized();
    repaint();
}

void PreferencePanel::setUiController (IKeyBindingHost* controller)
{
    keysTab.setKeyBindingHost (controller);
}

void PreferencePanel::loadKeyBindings()
{
    keysTab.loadBindings();
}

//==============================================================================
void PreferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textBrightDim);
    g.setFont (Typography::getBoldMonoFont (titleFontSize));
    g.drawText ("Settings", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (30, getHeight())),
                juce::Justification::centred, true);
}

void PreferencePanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int usable = juce::jmax (0, width - 24);

    int idealSum = 0;
    std::array<int, numTabs> widths {};
    for (int i = 0; i < numTabs; ++i)
        idealSum += (widths[(size_t) i] = tabButtons[(size_t) i]->getIdealWidth());

    int gap = 4;
    int x = 8;
    // The 24 is six gaps of 4 px. If 400 usable px are too few, each pill gets (400 - 24) / 7 =
    // 53. With 700 usable and an ideal sum of 640, the spare 60 would allow gaps of 10, limited to
    // 8, and the row starts at 8 + (60 - 48) / 2 = 14, which centres it.
    if (usable < idealSum + 24)
    {
        widths.fill (juce::jmax (0, (usable - 24) / numTabs));
    }
    else
    {
        gap = juce::jlimit (4, 8, (usable - idealSum) / (numTabs - 1));
        x = 8 + (usable - idealSum - (numTabs - 1) * gap) / 2;
    }

    for (int i = 0; i < numTabs; ++i)
    {
        tabButtons[(size_t) i]->setBounds (x, 42, widths[(size_t) i], 28);
        x += widths[(size_t) i] + gap;
    }

    // The pages end level with the buttons, so their last 30 px lie under them: at a height of 500
    // the pages cover 78 to 492 and the buttons 462 to 492.
    const juce::Rectangle<int> pageArea (8, 78, usable, juce::jmax (0, height - 86));
    for (auto* tab : tabs)
        tab->setBounds (pageArea);

    const int buttonY = height - 38;
    saveButton->setBounds (128, buttonY, 74, 30);
    cancelButton->setBounds (206, buttonY, 74, 30);
    resetButton->setBounds (284, buttonY, juce::jmax (0, usable - 276), 30);
}
