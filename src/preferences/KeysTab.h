#pragma once

#include "IKeyBindingHost.h"
#include "KeyCommands.h"
#include "PreferenceTab.h"

/**
    The "Keys" page: the shortcuts switch (written at once) and the key of each command. A click on
    a key button waits for the next key press, which the editor's key handling hands over through
    the host's capture handler; Escape cancels. Rebindings stay in the page's working codes until
    Save (saveBindings) or Reset; keys bound twice are tinted. No revert. Message thread.
*/
class KeysTab : public PreferenceTab
{
public:
    KeysTab();
    ~KeysTab() override;

    /** Null until the editor attaches its controller; without it no capture starts. */
    void setKeyBindingHost (IKeyBindingHost* host) noexcept { uiController = host; }

    /** The text a key button shows for a code. */
    static juce::String keyName (int code);

    void markDuplicates();
    void beginCapture (int row);
    /** Ends a pending capture (the panel's Save and Cancel call it too). */
    void cancelCapture();
    /** The controller's codes, or the built-in ones without a controller. */
    void loadBindings();
    /** Writes the working codes and hands them to the controller. */
    void saveBindings();

    void applyThemeColours() override;
    void resetToDefaults() override;
    void reloadStoredSettings() override;
    void resized() override;

    static constexpr int numRows = AppSettings::numKeyCommands;
    static constexpr int unusedRow = unusedKeyCommand;

private:
    friend struct TestAccess<KeysTab>;

    /** Draws the key buttons in their own colours: the shared look paints every text button alike,
        which would hide the waiting and duplicate tints. */
    struct KeyButtonLook : juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
        juce::Font getTextButtonFont (juce::TextButton&, int) override;
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
    };

    struct KeyRow
    {
        juce::Label label;
        juce::TextButton keyButton;
    };

    bool captureKey (int row, const juce::KeyPress& key);
    void setBuiltInCodes();
    void showCode (int row);

    KeyButtonLook keyButtonLook; // declared before the rows, which refer to it
    KeyRow rows[numRows];
    juce::ComboBox shortcutsBox;
    juce::Label shortcutsLabel;
    juce::Component listContent;
    juce::Viewport viewport;
    IKeyBindingHost* uiController = nullptr;
    int codes[numRows] {};
    int captureIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysTab)
};
