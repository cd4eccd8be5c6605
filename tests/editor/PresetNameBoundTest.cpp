/*
 * Puts preset names with control characters or excessive length into the editor and checks that
 * only the bounded form comes out. The first test sends each name through a saved state, waits
 * until the editor has taken up that state, runs one timer tick and then opens the save path from
 * the menu, in that order. The second leaves the editor out and inserts text straight into a field
 * carrying the save dialog's restriction. Both measure against the limit in PresetManager.
 */
#include "editor/HeaderBar.h"
#include "editor/SavePresetDialog.h"
#include "services/PresetManager.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const juce::Identifier presetNameId { "presetName" };

    // Walks the built menu for the entry with the delete id. Without such an entry the result is
    // an empty string, which fails the caller's comparison.
    juce::String deleteItemText (const PresetManager& presets)
    {
        const auto menu = HeaderBar::buildPresetMenu ({}, presets.getCurrentPresetName(), false);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == HeaderBar::deleteItem)
                return it.getItem().text;
        return {};
    }

    struct NameCase
    {
        const char* what;
        juce::String restored;
        juce::String shown;
    };

    std::vector<NameCase> nameCases()
    {
        const auto megabyte = juce::String::repeatedString ("ab", 512 * 1024);
        // Each of these characters takes two bytes in UTF-8, so sixty of them surviving whole
        // shows that the limit counts characters, not bytes.
        const auto sixty = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xbc"), 60); // u-umlaut
        // Some literals are split after a hex escape because the escape takes every hex digit that
        // follows: joined to "Bass", \x02 would swallow the B and the a as well.
        return {
            { "a megabyte", megabyte, megabyte.substring (0, PresetManager::maxNameLength) },
            { "sixty wide characters and more", sixty + "xyz", sixty },
            { "a new line inside", "Warm\nPad", "WarmPad" },
            { "tabs around", "\tLead\t", "Lead" },
            { "low controls and DEL", "\x01\x02" "Bass\x1f\x7f", "Bass" },
            { "a C1 control", juce::CharPointer_UTF8 ("Keys\xc2\x85" "2"), "Keys2" },
            // Each control travels as an XML character reference, which JUCE's parser reads one at a
            // time: 64 KiB of them already outlasts the limit many times over.
            { "64 KiB of new lines before the name", juce::String::repeatedString ("\n", 1 << 16) + "Keys", "Keys" },
            { "nothing but controls", "\r\n\x7f", "Init" },
            { "exactly at the limit", juce::String::repeatedString ("z", PresetManager::maxNameLength),
              juce::String::repeatedString ("z", PresetManager::maxNameLength) },
        };
    }
}

TEST (PresetNameBound, ARestoredNameReachesPillDeleteItemAndSaveFieldBoundedAndClean)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    std::vector<juce::String> offered;
    // Stands in for the real dialog: choosing save just records the name it would have been opened
    // with.
    editor.showSaveDialog = [&] (const juce::String& name, const juce::String&) { offered.push_back (name); };

    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        offered.clear();

        fixture.restore (fixture.stateWithDisplay ([&] (juce::ValueTree& t) { t.setProperty (presetNameId, c.restored, nullptr); }));
        ASSERT_EQ (fixture.processor->displayState[presetNameId].toString(), c.restored); // the state carried it whole
        // The editor takes up a restored state later, not inside restore(). Until its generation
        // matches the processor's, the preset manager may still hold the previous row's name.
        ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::lastStateGeneration (editor) == fixture.processor->stateGeneration.load(); }));

        auto& presets = EditorAccess::presetManager (editor);
        auto* header = EditorAccess::headerBar (editor);
        EXPECT_EQ (presets.getCurrentPresetName(), c.shown);

        // The next tick shows it on the pill (the dirty mark is not part of the name) and stores
        // it with the view state, so the next saved state carries the bounded name.
        editor.timerCallback();
        EXPECT_EQ (header->getPresetLabel().upToFirstOccurrenceOf ("*", false, false), c.shown);
        EXPECT_EQ (fixture.processor->displayState[presetNameId].toString(), c.shown);
        EXPECT_EQ (deleteItemText (presets), "Delete \"" + c.shown + "\"");

        header->presetMenuFinished (HeaderBar::saveItem, {});
        ASSERT_EQ (offered.size(), 1u);
        // "Init" is what a name without usable characters turns into, and the save field offers it
        // as empty text.
        EXPECT_EQ (SavePresetDialog::offeredText (offered.front()), c.shown == "Init" ? juce::String() : c.shown);
    }
}

TEST (PresetNameBound, TheSaveFieldTakesOnlyWhatANameMayHold)
{
    struct Case
    {
        const char* what;
        juce::String before;
        // An empty range is a caret position: { 3, 3 } puts it behind "Pad".
        juce::Range<int> selected;
        juce::String typed;
        juce::String after;
    };

    const auto full = juce::String::repeatedString ("n", PresetManager::maxNameLength);
    const auto nearlyFull = full.substring (2);
    // The room left counts the selection as free. With 60 characters and 10 of them selected, 50
    // stay, so 10 of the 12 typed ones fit and "AB" is dropped.
    const Case cases[] {
        { "a pasted megabyte", {}, {}, juce::String::repeatedString ("ab", 512 * 1024),
          juce::String::repeatedString ("ab", PresetManager::maxNameLength / 2) },
        { "pasted controls", "Pad", { 3, 3 }, "\t\n\x01" "2\x7f", "Pad2" },
        { "more than fits", nearlyFull, { 58, 58 }, "xyz", nearlyFull + "xy" },
        { "a full field", full, { 60, 60 }, "x", full },
        { "a full field with a selection replaced", full, { 0, 10 }, "0123456789AB", "0123456789" + full.substring (10) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextEditor field;
        SavePresetDialog::restrictNameField (field);
        field.setText (c.before, false);
        field.setHighlightedRegion (c.selected);
        // Goes through the field's input filter and replaces the selection, as typing or pasting
        // would.
        field.insertTextAtCaret (c.typed);
        EXPECT_EQ (field.getText(), c.after);
    }
}
