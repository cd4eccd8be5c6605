#pragma once

#include "KeysTab.h"
#include "LookTab.h"
#include "MetersTab.h"
#include "RefLinesTab.h"
#include "SpectrumTab.h"
#include "SystemTab.h"
#include "TracesTab.h"
#include "core/TestAccess.h"
#include "panels/Goniometer.h"
#include "ui/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

struct ISpectrumDisplaySettings;
struct IOscilloscopeControls;
class SpectrumAnalyzer;

/**
    The settings overlay: seven pages under a row of tab pills, and Save, Cancel and Reset. Most
    controls act at once; Save stores what the pages leave unsaved (the analyser block, the theme
    and the key remaps), Cancel has every page put back what it captured when the panel was built,
    Reset asks every page for its defaults. One panel serves one opening. Message thread.
*/
class PreferencePanel : public juce::Component
{
public:
    /** scope may be null. The parameter tree is used by the Analyzer page only. */
    PreferencePanel (ISpectrumDisplaySettings& analyserSettings, juce::AudioProcessorValueTreeState& parameters,
                     SpectrumAnalyzer& analyser, IOscilloscopeControls* scope, std::function<void()> onThemeChange);
    ~PreferencePanel() override;

    std::function<void()> onSaved;
    std::function<void()> onClose;
    std::function<void()> onTraceColoursChange;
    std::function<void (float)> onUiScaleChange;
    std::function<void (float)> onTextScaleChange;
    std::function<void (bool)> onHighDpiSpectrumChange;
    std::function<void (bool)> onRendererChange;
    std::function<void (bool)> onFollowNyquistChange;
    std::function<void (GoniometerMode)> onGoniometerModeChange;
    std::function<void (bool)> onBandHintsChange;
    std::function<void (bool)> onPianoKeyboardChange;
    std::function<void (float minLufs, float maxLufs)> onLufsScaleChange;
    std::function<void (float)> onLufsTargetChange;
    std::function<void (bool)> onResetOnPlayChange;

    void save();
    /** Also how the owner closes the panel. Does nothing once the panel was saved or cancelled:
        the owner deletes it later, and a cancel then would revert what Save just stored. */
    void cancel();
    void resetAll();

    void selectTab (int index);
    void showSelectedTab();
    /** After a theme or text-size change on the Display page. */
    void applyAppearanceChange();
    void refreshTabColours();
    /** After the global text scale changed. */
    void refreshTextScale();

    /** The editor's key controller (null: the built-in keys are shown and saved nowhere else). */
    void setUiController (IKeyBindingHost* controller);
    void loadKeyBindings();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numTabs = 7;

private:
    friend struct TestAccess<PreferencePanel>;

    std::function<void()> makeAppearanceChangeCallback();
    void rememberResetChanges (const juce::StringPairArray& before, const juce::StringPairArray& after);
    void restoreStoredSettings();

    ISpectrumDisplaySettings& analyserSettings;
    std::function<void()> onThemeChange;

    SpectrumTab spectrumTab;
    TracesTab tracesTab;
    RefLinesTab refLinesTab;
    LookTab lookTab;
    MetersTab metersTab;
    SystemTab systemTab;
    KeysTab keysTab;

    std::array<PreferenceTab*, numTabs> tabs {};
    int selectedTab = 0;
    std::array<std::unique_ptr<PillButton>, numTabs> tabButtons;
    std::unique_ptr<PillButton> saveButton, cancelButton, resetButton;
    bool closed = false; // saved or cancelled: waiting for the owner to delete it

    // The stored values of the keys this panel's Resets changed, as they were before the first
    // one (absent keys absent): a Cancel after a Reset puts them back, so that the next start keeps
    // the user's settings.
    juce::StringPairArray settingsBeforeReset { false };
    juce::StringArray keysChangedByReset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};
