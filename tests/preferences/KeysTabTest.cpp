/*
 * Checks the preferences page that lists the keyboard commands and lets the user give them new
 * keys. Clicking a key button makes the page register a one-shot handler with its host; the next
 * key press goes to that handler and changes only the page's working codes. Saving copies the
 * working codes to the host and the settings, and cancelling drops them with the page, whereas a
 * reset and the shortcuts switch take effect at once. Most tests use a fake host in place of the
 * editor's controller, and one runs against the real controller.
 */
#include "editor/UIController.h"
#include "preferences/KeysTab.h"
#include "services/AppSettings.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/ZandrelLnfHolder.h"

#include <gtest/gtest.h>

namespace
{
    using Tab = TestAccess<KeysTab>;
    // One index serves for a command's row, its entry in keyCommands and its place in the code
    // arrays.
    constexpr int ghost = 3, freeze = 4;
    // The button colour that marks rows sharing one key.
    const juce::Colour duplicate (0xffcc5500);

    /** The commands' built-in keys, as the editor starts with them. */
    void copyBuiltInCodes (int (&codes)[AppSettings::numKeyCommands])
    {
        for (int i = 0; i < AppSettings::numKeyCommands; ++i)
            codes[i] = keyCommands[i].defaultKey;
    }

    /** The editor's keyboard commands as the page sees them; delivers keys as the editor does. */
    struct FakeKeyBindingHost : IKeyBindingHost
    {
        // Starts with the built-in keys, so a page that loads from an untouched host shows the
        // same keys as one without a host.
        FakeKeyBindingHost() { copyBuiltInCodes (codes); }

        CaptureHandler handler;
        int codes[AppSettings::numKeyCommands] {};
        // Counts the writes, since comparing codes alone would miss a write of unchanged values.
        int setCalls = 0;

        void setCaptureKeyHandler (CaptureHandler h) override { handler = std::move (h); }
        // The parameter is a reference to an array of fixed size, so a caller with another length
        // does not compile and the copy cannot run past the end.
        void getKeyCodes (int (&out)[AppSettings::numKeyCommands]) const override { std::copy (std::begin (codes), std::end (codes), out); }
        void setKeyCodes (const int (&in)[AppSettings::numKeyCommands]) override
        {
            std::copy (std::begin (in), std::end (in), codes);
            ++setCalls;
        }

        /** Returns whether a handler took the key (cleared before it runs, so it runs once). */
        bool press (int code)
        {
            if (! handler)
                return false;
            // A moved-from std::function may still hold something, so it is also set to null
            // explicitly. Clearing before the call matters because a handler installed during the
            // call would otherwise be wiped out afterwards.
            auto h = std::move (handler);
            handler = nullptr;
            return h (juce::KeyPress (code));
        }
    };

    struct KeysTabTest : ::testing::Test
    {
        // Declared before the page and so destroyed after it, which lets the page's destructor
        // still reach the host.
        FakeKeyBindingHost host;
        std::unique_ptr<KeysTab> tab;

        // The host has to be set before loadBindings(), which reads the codes from it. With attach
        // false the page keeps the built-in codes it starts with. Called a second time, the
        // assignment destroys the old page before the new one is attached, so the old page cannot
        // clear the new one's handler.
        void open (bool attach = true)
        {
            tab = std::make_unique<KeysTab>();
            if (attach)
            {
                tab->setKeyBindingHost (&host);
                tab->loadBindings();
            }
            tab->setSize (480, 500);
        }

        juce::String text (int row) { return Tab::button (*tab, row).getButtonText(); }
        // Reads the colour set for the button, not what is painted; the painting has a test of its
        // own.
        bool tinted (int row) { return Tab::button (*tab, row).findColour (juce::TextButton::buttonColourId) == duplicate; }
        int tintedCount()
        {
            int n = 0;
            // The unused row is skipped because it is not part of the page.
            for (int i = 0; i < KeysTab::numRows; ++i)
                n += (i != KeysTab::unusedRow && tinted (i)) ? 1 : 0;
            return n;
        }
        // Asks for the raw stored values, because loaded codes would not show whether anything had
        // been written.
        static bool anyRemapStored()
        {
            for (int i = 0; i < AppSettings::numKeyCommands; ++i)
                if (! PrefsTest::storedValue (AppSettings::Keys::keyRemap (i)).isVoid())
                    return true;
            return false;
        }
    };

    // No host is attached, so the names and keys come from the command table alone. Rows 6 and 13
    // lie on either side of the gap and show that skipping it does not shift the later commands.
    TEST_F (KeysTabTest, EachRowShowsItsCommandsNameAndBuiltInKey)
    {
        open (false);
        for (int i = 0; i < KeysTab::numRows; ++i)
        {
            if (i == KeysTab::unusedRow)
            {
                EXPECT_EQ (Tab::label (*tab, i).getParentComponent(), nullptr) << "no row for the gap";
                continue;
            }
            EXPECT_EQ (Tab::label (*tab, i).getText(), keyCommandName (i)) << i;
            EXPECT_FALSE (Tab::label (*tab, i).getText().isEmpty()) << i;
            EXPECT_EQ (text (i), KeysTab::keyName (keyCommands[i].defaultKey)) << i;
        }
        EXPECT_EQ (text (6), "Tab");
        EXPECT_EQ (text (13), "P") << "after the gap, each row keeps its own command";
        EXPECT_EQ (Tab::label (*tab, 13).getText(), "Performance");
    }

    TEST_F (KeysTabTest, GhostThenEscapeKeepsGAndStoresNothing)
    {
        open();
        Tab::button (*tab, ghost).onClick();
        EXPECT_EQ (text (ghost), "?");
        EXPECT_TRUE (Tab::button (*tab, ghost).getToggleState());

        // Escape counts as handled although it binds nothing: it ends the capture and brings the
        // old key name back.
        EXPECT_TRUE (host.press (juce::KeyPress::escapeKey));
        EXPECT_EQ (text (ghost), "G");
        EXPECT_FALSE (Tab::button (*tab, ghost).getToggleState());
        EXPECT_EQ (Tab::captureIndex (*tab), -1);
        EXPECT_EQ (Tab::code (*tab, ghost), 'G');
        EXPECT_FALSE (anyRemapStored());
        EXPECT_EQ (host.setCalls, 0);
    }

    TEST_F (KeysTabTest, FreezeTakesGInEitherCaseAndBothRowsAreTinted)
    {
        // 103 is 'g' and 71 is 'G', and both have to be stored as 71. The second pass can start
        // without tints because the first one never saved, so the host still has the built-in
        // codes.
        for (int typed : { 103, 71 })
        {
            open();
            EXPECT_EQ (tintedCount(), 0);
            Tab::button (*tab, freeze).onClick();
            EXPECT_TRUE (host.press (typed));
            EXPECT_EQ (text (freeze), "G") << typed;
            EXPECT_EQ (Tab::code (*tab, freeze), 71) << typed;
            EXPECT_TRUE (tinted (freeze));
            EXPECT_TRUE (tinted (ghost));
            // Exactly two rows are tinted: the one just bound and the one that already had the
            // key. The tint only warns, as both keep their code.
            EXPECT_EQ (tintedCount(), 2);

            // Rebinding Ghost to Q clears both tints.
            Tab::button (*tab, ghost).onClick();
            EXPECT_TRUE (host.press ('q'));
            EXPECT_EQ (text (ghost), "Q");
            EXPECT_EQ (tintedCount(), 0);
        }
    }

    // The host holds a single handler, so two captures cannot wait at once. The first row has to
    // get its own key back, and the next key must go to the second row alone.
    TEST_F (KeysTabTest, SecondKeyButtonCancelsTheFirstCapture)
    {
        open();
        Tab::button (*tab, ghost).onClick();
        Tab::button (*tab, freeze).onClick();
        EXPECT_EQ (text (ghost), "G");
        EXPECT_FALSE (Tab::button (*tab, ghost).getToggleState());
        EXPECT_EQ (text (freeze), "?");
        EXPECT_EQ (Tab::captureIndex (*tab), freeze);

        host.press ('K');
        EXPECT_EQ (text (freeze), "K");
        EXPECT_EQ (text (ghost), "G");
    }

    TEST (KeysTabWithTheEditorsController, CapturesThroughTheControllerAndSavesIntoIt)
    {
        UIController controller;
        // The page copies its codes from the controller, so these have to be set before
        // loadBindings().
        controller.setDefaultKeyCodes();
        KeysTab tab;
        tab.setKeyBindingHost (&controller);
        tab.loadBindings();
        tab.setSize (480, 500);

        Tab::button (tab, ghost).onClick();
        EXPECT_TRUE (controller.handleKey (juce::KeyPress ('q'))); // taken by the page, not a command
        EXPECT_EQ (Tab::button (tab, ghost).getButtonText(), "Q");
        EXPECT_FALSE (controller.captureKeyHandler) << "the capture is one-shot";

        // Filled in full by getKeyCodes(), so it needs no starting values.
        int before[AppSettings::numKeyCommands];
        controller.getKeyCodes (before);
        EXPECT_EQ (before[ghost], 'G') << "nothing reaches the controller before Save";
    }

    // Printable characters are shown as themselves, a few keys have short names of their own, and
    // F5 takes JUCE's description. Code 0 means no key and gives an empty text.
    TEST_F (KeysTabTest, KeyNames)
    {
        struct Case { int code; juce::String text; };
        const Case cases[] = {
            { 8, "Bksp" }, { 9, "Tab" }, { 13, "Return" }, { 32, "Space" }, { '!', "!" }, { 'Z', "Z" }, { '~', "~" },
            { juce::KeyPress::leftKey, "Left" }, { juce::KeyPress::upKey, "Up" }, { juce::KeyPress::rightKey, "Right" },
            { juce::KeyPress::downKey, "Down" }, { juce::KeyPress::deleteKey, "Del" },
            { juce::KeyPress::F5Key, juce::KeyPress (juce::KeyPress::F5Key).getTextDescription() }, { 0, "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (KeysTab::keyName (c.code), c.text) << c.code;
        EXPECT_EQ (KeysTab::keyName (juce::KeyPress::F5Key), "F5");

        // Runs a key that is not a character through the whole capture, to show that its code
        // survives the upper-casing applied to letters.
        open();
        Tab::button (*tab, 0).onClick();
        host.press (juce::KeyPress::leftKey);
        EXPECT_EQ (text (0), "Left");
    }

    TEST_F (KeysTabTest, CancelLeavesTheControllerUnchanged)
    {
        open();
        Tab::button (*tab, ghost).onClick();
        host.press ('Q');
        Tab::button (*tab, freeze).onClick();
        tab->cancelCapture(); // the panel's Cancel; the working codes go with the page
        // Cancelling has to remove the handler from the host, or the next key would still go to
        // the page instead of running a command.
        EXPECT_FALSE (host.handler);
        tab.reset();

        EXPECT_EQ (host.codes[ghost], 'G');
        EXPECT_EQ (host.setCalls, 0);
        EXPECT_FALSE (anyRemapStored());

        // The new page reads the host again, so the dropped 'Q' must not come back.
        open();
        EXPECT_EQ (text (ghost), "G");
    }

    TEST_F (KeysTabTest, SaveStoresAndAppliesTheWorkingCodes)
    {
        open();
        Tab::button (*tab, ghost).onClick();
        host.press ('q');
        tab->cancelCapture();
        tab->saveBindings();

        EXPECT_EQ (host.codes[ghost], 'Q');
        // Starts from zeros, so the 'Z' of the untouched Freeze row can only have come from the
        // settings: saving writes the unchanged commands as well.
        int loaded[AppSettings::numKeyCommands] {};
        AppSettings::loadKeyRemaps (loaded);
        EXPECT_EQ (loaded[ghost], 'Q');
        EXPECT_EQ (loaded[freeze], 'Z');
        EXPECT_EQ (loaded[KeysTab::unusedRow], 0);
    }

    // Without a host a click must not start a capture, as no one could deliver the key. The reset
    // still writes the built-in codes straight to the settings, with 0 in the place of the unused
    // row, and turns the shortcuts on.
    TEST_F (KeysTabTest, ResetWithoutControllerWritesBuiltInCodesAndShortcutsOn)
    {
        AppSettings::setKeyboardShortcutsEnabled (false);
        open (false);
        EXPECT_EQ (Tab::shortcuts (*tab).getText(), "Off");
        Tab::button (*tab, ghost).onClick(); // without a controller nothing starts
        EXPECT_EQ (Tab::captureIndex (*tab), -1);
        EXPECT_EQ (text (ghost), "G");

        tab->resetToDefaults();

        const int expected[] = { 49, 50, 82, 71, 90, 72, 9, 83, 68, 79, 70, 87, 0, 80, 86, 67, 88, 69, 66 };
        for (int i = 0; i < AppSettings::numKeyCommands; ++i)
            EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::keyRemap (i)), expected[i]) << i;
        EXPECT_TRUE ((bool) PrefsTest::storedValue (AppSettings::Keys::keyboardShortcutsEnabled));
        EXPECT_EQ (Tab::shortcuts (*tab).getText(), "On");
    }

    // The reset redraws the rows, so Freeze shows "Z" and looks idle, but the capture is still
    // waiting and takes the next key. The host has the built-in 'G' for Ghost before any save.
    TEST_F (KeysTabTest, ResetKeepsAPendingCaptureAndAppliesAtOnce)
    {
        host.codes[ghost] = 'Q';
        open();
        Tab::button (*tab, freeze).onClick();
        tab->resetToDefaults();

        EXPECT_EQ (host.codes[ghost], 'G');
        EXPECT_EQ (text (freeze), "Z");
        EXPECT_FALSE (Tab::button (*tab, freeze).getToggleState());
        EXPECT_EQ (Tab::captureIndex (*tab), freeze);
        EXPECT_TRUE (host.press ('M'));
        EXPECT_EQ (text (freeze), "M");
    }

    TEST_F (KeysTabTest, ShortcutsSwitchIsStoredAtOnce)
    {
        open();
        PrefsTest::choose (Tab::shortcuts (*tab), 1);
        EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());
        EXPECT_FALSE ((bool) PrefsTest::storedValue (AppSettings::Keys::keyboardShortcutsEnabled));
    }

    // The waiting handler leads back into the page, so one left in the host after the page is gone
    // would act on a deleted object.
    TEST_F (KeysTabTest, PageDeletedWhileWaitingClearsTheHandler)
    {
        open();
        Tab::button (*tab, ghost).onClick();
        ASSERT_TRUE (host.handler);
        tab.reset();
        EXPECT_FALSE (host.press ('Q'));
    }

    // Texts that are not numbers are read as 0, and negative or very large numbers are kept;
    // 2000000000 still fits a 32-bit int. A stored 103 ('g') is read as 71 and so written back as
    // 71. Showing such a code as text must work too, whatever the name turns out to be.
    TEST_F (KeysTabTest, OddStoredRemapsAreShownAndWrittenBackAsRead)
    {
        struct Case { juce::var stored; int code; };
        const Case cases[] = { { 0, 0 }, { -5, -5 }, { 2000000000, 2000000000 }, { "abc", 0 }, { "nan", 0 }, { 'g', 'G' } };
        for (const auto& c : cases)
        {
            PrefsTest::store (AppSettings::Keys::keyRemap (ghost), c.stored);
            int loaded[AppSettings::numKeyCommands];
            // Filled first, so an entry that the load leaves alone still has its built-in key.
            copyBuiltInCodes (loaded);
            AppSettings::loadKeyRemaps (loaded);
            // Puts the loaded codes into the host, because the page takes its codes from there and
            // not from the settings.
            host.setKeyCodes (loaded);
            open();
            EXPECT_EQ (Tab::code (*tab, ghost), c.code) << c.stored.toString();
            (void) text (ghost);

            // Binds another row before saving, so that the odd code is written along with a real
            // change and must come through it untouched.
            Tab::button (*tab, freeze).onClick();
            host.press ('J');
            tab->saveBindings();
            EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::keyRemap (ghost)), c.code);
            EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::keyRemap (freeze)), 'J');
        }
    }

    TEST_F (KeysTabTest, TintsAreWhatThePagePaints)
    {
        // Kept in a local so that the shared look lives until the last button has been painted.
        const auto lnf = ZandrelLnfHolder::getShared(); // the shared look paints text buttons alike
        open();
        Tab::button (*tab, freeze).onClick();
        host.press ('G');
        // Row 0 is left waiting for a key, so all three states can be compared at once: duplicate,
        // capturing and, in row 5, idle.
        Tab::button (*tab, 0).onClick();

        const auto fill = [this] (int row) {
            auto& b = Tab::button (*tab, row);
            // Samples near the left edge at half height, away from the centred key name.
            return UiTest::paint (b).getPixelAt (6, b.getHeight() / 2);
        };
        EXPECT_TRUE (UiTest::closeTo (fill (ghost), duplicate));
        EXPECT_TRUE (UiTest::closeTo (fill (freeze), duplicate));
        EXPECT_TRUE (UiTest::closeTo (fill (0), juce::Colour (0xffe8a020)));
        EXPECT_TRUE (UiTest::closeTo (fill (5), ThemePalette::panelBackground.brighter (0.15f)));
    }

    TEST_F (KeysTabTest, LayoutFitsAtBothTextScales)
    {
        // The first lambda builds a new page and returns a reference to it; the fixture keeps the
        // page alive for the checks that follow.
        PrefsTest::checkAtBothTextScales (
            "KeysTab", 480, 500, [this]() -> PreferenceTab& { open(); return *tab; },
            [this] (const auto& cards) {
                // Guards the two index accesses below. A failure leaves only this lambda.
                ASSERT_EQ (cards.size(), 2u);
                EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 480, 46));
                // The second card starts 8 pixels below the first (46 + 8 = 54) and ends at 462,
                // within the height of 500. The list inside it is 608 high, more than the card's
                // 408, so not all rows are in view at once.
                EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 54, 480, 408));
                EXPECT_EQ (Tab::listContent (*tab).getHeight(), 608);
            },
            [this] (PreferenceTab&) { return std::vector<juce::Component*> { &Tab::listContent (*tab) }; });
    }
}
