/*
 * Edits the key bound to each command and the shortcuts switch. Key edits go through the working
 * array codes: a click starts a capture, the awaited key press comes back through the controller's
 * handler into captureKey, and the array reaches AppSettings and the controller on save or reset.
 * The buttons are a view of that array, so a change to it is followed by showCode for the text and
 * markDuplicates for the tint. captureIndex holds the waiting row, or -1 when none waits. Row 12
 * has no command and is left out of the list.
 */
#include "KeysTab.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

namespace
{
    const juce::Colour waitingBackground (0xffe8a020);
    const juce::Colour duplicateBackground (0xffcc5500);

    // A function, not a constant, because the palette colour follows the theme: a constant would
    // keep the colour it had when the program started.
    juce::Colour normalBackground() { return ThemePalette::panelBackground.brighter (0.15f); }
}

KeysTab::KeysTab()
{
    using namespace PreferenceRows;

    addAndMakeVisible (shortcutsBox);
    shortcutsBox.addItem ("Off", 1);
    shortcutsBox.addItem ("On", 2);
    shortcutsBox.setSelectedId (AppSettings::getKeyboardShortcutsEnabled() ? 2 : 1, juce::dontSendNotification);
    shortcutsBox.onChange = [this] { AppSettings::setKeyboardShortcutsEnabled (shortcutsBox.getSelectedId() == 2); };
    initRowLabel (*this, shortcutsLabel, "Shortcuts");

    // No controller is attached yet, so the page starts from the built-in keys until loadBindings
    // or reloadStoredSettings replaces them.
    setBuiltInCodes();

    for (int i = 0; i < numRows; ++i)
    {
        if (i == unusedRow)
            continue;
        auto& row = rows[i];
        initRowLabel (listContent, row.label, keyCommandName (i));
        listContent.addAndMakeVisible (row.keyButton);
        row.keyButton.setLookAndFeel (&keyButtonLook);
        row.keyButton.setButtonText (keyName (codes[i]));
        row.keyButton.onClick = [this, i] { beginCapture (i); };
    }

    // False keeps ownership here: listContent is a member and must not be deleted by the viewport.
    viewport.setViewedComponent (&listContent, false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);

    applyThemeColours();
}

juce::Typeface::Ptr KeysTab::KeyButtonLook::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = Typography::getEmbeddedTypefaceForFont (font))
        return embedded;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font KeysTab::KeyButtonLook::getTextButtonFont (juce::TextButton&, int)
{
    return Typography::getMonoFont (14.0f * ThemePalette::textScale).boldened();
}

// The background passed in is already the waiting colour for a toggled button and the normal or
// duplicate colour otherwise, so pressing and hovering only shade it.
void KeysTab::KeyButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                   bool highlighted, bool down)
{
    g.setColour (down ? background.darker (0.1f) : highlighted ? background.brighter (0.1f) : background);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f);
}

KeysTab::~KeysTab()
{
    // The buttons let go of keyButtonLook while it still exists.
    for (auto& row : rows)
        row.keyButton.setLookAndFeel (nullptr);

    // The handler points at this page; the controller outlives it.
    if (uiController != nullptr && captureIndex >= 0)
        uiController->setCaptureKeyHandler (nullptr);
}

juce::String KeysTab::keyName (int code)
{
    switch (code)
    {
        case 8: return "Bksp";
        case 9: return "Tab";
        case 13: return "Return";
        case 32: return "Space";
        default: break;
    }

    // Printable ASCII without the space, which has its own name above: 82 gives "R".
    if (code >= 33 && code <= 126)
        return juce::String::charToString ((juce::juce_wchar) code);

    // This platform's codes, not fixed numbers: they differ between windowing systems.
    if (code == juce::KeyPress::leftKey) return "Left";
    if (code == juce::KeyPress::upKey) return "Up";
    if (code == juce::KeyPress::rightKey) return "Right";
    if (code == juce::KeyPress::downKey) return "Down";
    if (code == juce::KeyPress::deleteKey) return "Del";

    if (code == 0)
        return {};
    return juce::KeyPress (code, juce::ModifierKeys(), 0).getTextDescription();
}

void KeysTab::setBuiltInCodes()
{
    for (int i = 0; i < numRows; ++i)
        codes[i] = keyCommands[i].defaultKey;
}

// Also ends the waiting look, since the toggle state selects the button's on colour.
void KeysTab::showCode (int row)
{
    rows[row].keyButton.setToggleState (false, juce::dontSendNotification);
    rows[row].keyButton.setButtonText (keyName (codes[row]));
}

// Compares each row with the other ones, so both ends of a clash are tinted: with 'H' bound to
// Freeze as well as Hold, rows 4 and 5 match each other. Rows without a match get the normal
// colour back, which clears tints left from before.
void KeysTab::markDuplicates()
{
    for (int i = 0; i < numRows; ++i)
    {
        if (i == unusedRow)
            continue;

        bool duplicate = false;
        for (int j = 0; j < numRows && ! duplicate; ++j)
            duplicate = j != i && j != unusedRow && codes[j] == codes[i];

        rows[i].keyButton.setColour (juce::TextButton::buttonColourId, duplicate ? duplicateBackground : normalBackground());
    }
}

// One row waits at a time: an earlier capture is cancelled and its text restored before this one
// is installed. The toggle state brings up the waiting colour without touching the duplicate tint,
// which is stored under the normal colour id.
void KeysTab::beginCapture (int row)
{
    jassert (row >= 0 && row < numRows && row != unusedRow);
    cancelCapture();
    if (uiController == nullptr)
        return;

    captureIndex = row;
    rows[row].keyButton.setToggleState (true, juce::dontSendNotification);
    rows[row].keyButton.setButtonText ("?");
    uiController->setCaptureKeyHandler ([this, row] (const juce::KeyPress& key) { return captureKey (row, key); });
}

// Handles the key press that ends a capture. Escape leaves codes as it was and brings back the old
// text, so it cannot be bound itself; another key replaces the row's code even if a different row
// already uses it, and both are then tinted.
bool KeysTab::captureKey (int row, const juce::KeyPress& key)
{
    const auto code = AppSettings::normaliseKeyCode (key.getKeyCode());
    captureIndex = -1;

    if (code == juce::KeyPress::escapeKey)
    {
        showCode (row);
        return true;
    }

    codes[row] = code;
    showCode (row);
    markDuplicates();
    return true;
}

void KeysTab::cancelCapture()
{
    if (captureIndex >= 0 && captureIndex < numRows)
        showCode (captureIndex);
    captureIndex = -1;

    if (uiController != nullptr)
        uiController->setCaptureKeyHandler (nullptr);
}

void KeysTab::loadBindings()
{
    if (uiController != nullptr)
        uiController->getKeyCodes (codes);
    else
        setBuiltInCodes();

    for (int i = 0; i < numRows; ++i)
        showCode (i);
    markDuplicates();
}

void KeysTab::saveBindings()
{
    AppSettings::saveKeyRemaps (codes);
    if (uiController != nullptr)
        uiController->setKeyCodes (codes);
}

void KeysTab::resetToDefaults()
{
    AppSettings::setKeyboardShortcutsEnabled (true);
    shortcutsBox.setSelectedId (2, juce::dontSendNotification);
    setBuiltInCodes();
    if (uiController != nullptr)
        uiController->setKeyCodes (codes);
    AppSettings::saveKeyRemaps (codes);

    // A pending capture stays installed: the next key press still lands in its row.
    for (int i = 0; i < numRows; ++i)
        showCode (i);
    markDuplicates();
}

void KeysTab::applyThemeColours()
{
    const auto font = Typography::getMonoFont (14.0f * ThemePalette::textScale);

    PreferenceRows::styleRowLabel (shortcutsLabel);
    PreferenceRows::styleComboBox (shortcutsBox);

    for (auto& row : rows)
    {
        row.label.setFont (font);
        row.label.setMinimumHorizontalScale (1.0f);
        row.label.setColour (juce::Label::textColourId, ThemePalette::textBright);
        row.keyButton.setColour (juce::TextButton::buttonColourId, normalBackground());
        row.keyButton.setColour (juce::TextButton::textColourOffId, ThemePalette::textBright);
        row.keyButton.setColour (juce::TextButton::buttonOnColourId, waitingBackground);
        row.keyButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    }

    // The loop above gave every button the normal colour, so the duplicate tints have to be put
    // back.
    markDuplicates();
}

void KeysTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();

    auto card = addSection (area, 30);
    auto row = take (card, rowHeight);
    shortcutsLabel.setBounds (row.removeFromLeft (labelColumn (row.getWidth())));
    shortcutsBox.setBounds (row);

    take (area, 8);
    area.removeFromBottom (std::min (38, area.getHeight()));
    viewport.setBounds (addSection (area));

    // 18 rows with 17 gaps between them, as row 12 takes no space.
    constexpr int visibleRows = numRows - 1;
    listContent.setSize (viewport.getMaximumVisibleWidth(), visibleRows * rowHeight + (visibleRows - 1) * rowGap);

    auto list = listContent.getLocalBounds();
    bool first = true;
    for (int i = 0; i < numRows; ++i)
    {
        if (i == unusedRow)
            continue;
        placeRow (list, first, labelColumn (list.getWidth()), &rows[i].label, &rows[i].keyButton);
        first = false;
    }
}

void KeysTab::reloadStoredSettings()
{
    shortcutsBox.setSelectedId (AppSettings::getKeyboardShortcutsEnabled() ? 2 : 1, juce::dontSendNotification);

    // Built-in keys go in first, so loadKeyRemaps works on them and not on unsaved edits from this
    // page.
    setBuiltInCodes();
    AppSettings::loadKeyRemaps (codes);
    if (uiController != nullptr)
        uiController->setKeyCodes (codes);
    for (int i = 0; i < numRows; ++i)
        showCode (i);
    markDuplicates();
}
