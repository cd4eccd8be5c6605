/*
 * Exercises the header bar, the save dialog's logic and the editor code that joins them, without
 * opening a real menu, alert or window. Clicks are triggered on the pills, the bar's menu and
 * alert requests are captured by a subclass, and the test then plays the user by passing a result
 * number to the stored callback. The pure menu builders are checked first, as plain lists of
 * entries. The fixture tests that follow run against a real processor and preset folder, so
 * effects are read back from parameters, files and labels. The last group opens a whole editor and
 * checks that its wiring turns header actions into dialogs, reported events and view changes.
 */
#include "editor/HeaderBar.h"
#include "editor/SavePresetDialog.h"
#include "editor/WebPageOpener.h"

#include "core/ZandrelAudioProcessor.h"
#include "services/PresetManager.h"
#include "support/ParameterValues.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "support/EditorFixture.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A comparable copy of one popup menu row, so that a whole menu can be checked with a single
    // EXPECT_EQ on vectors.
    struct MenuEntry
    {
        int id;
        juce::String text;
        bool enabled, ticked;
        bool separator;

        // Covers every field, so a wrong tick or a wrongly enabled row fails just as a wrong text
        // does. A field added to the struct must be added here too, or differences in it go
        // unnoticed.
        bool operator== (const MenuEntry& o) const
        {
            return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked && separator == o.separator;
        }
    };

    // GoogleTest picks this up to print mismatching menus. An enabled, unticked row shows as its
    // id and quoted text, with the words disabled or ticked added only when they apply.
    std::ostream& operator<< (std::ostream& os, const MenuEntry& e)
    {
        if (e.separator)
            return os << "---";
        return os << e.id << " \"" << e.text << "\"" << (e.enabled ? "" : " disabled") << (e.ticked ? " ticked" : "");
    }

    // The defaults describe the common row, enabled and not ticked, so the expected tables spell
    // out flags only where they matter.
    MenuEntry item (int id, const juce::String& text, bool enabled = true, bool ticked = false)
    {
        return { id, text, enabled, ticked, false };
    }

    // The one value used for separators on both sides of a comparison. Its id and text carry no
    // meaning.
    const MenuEntry separator { 0, {}, true, false, true };

    // Reads the top level of the menu in display order; submenus are not entered.
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            // A separator is swapped for the shared constant instead of being copied, so whatever
            // id or flags the menu keeps for it cannot break the comparison.
            entries.push_back (i.isSeparator ? separator : item (i.itemID, i.text, i.isEnabled, i.isTicked));
        }
        return entries;
    }

    // Menus and alerts are captured instead of shown.
    struct ScriptedHeader : HeaderBar
    {
        // The two counters are members of this class and are initialised after the base, so the
        // lambdas must not be called while HeaderBar is still being constructed.
        ScriptedHeader() : HeaderBar ([this] { ++preferenceToggles; }, [this] { ++calibrationToggles; })
        {
            // 40 px leaves a 6 px margin above and below the 28 px items, which is what the layout
            // and pixel tests count on.
            setBounds (0, 0, 900, 40);
            setVisible (true);
        }

        // Returns at once with the result callback still unanswered, like an asynchronous menu.
        // The test decides later what was chosen, or whether the bar is still alive by then.
        void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult) override
        {
            shownMenu = std::move (menu);
            menuTarget = options.getTargetComponent();
            menuMinimumWidth = options.getMinimumWidth();
            pendingMenu = std::move (onResult);
        }

        // Each alert is kept, so a test can check how many were asked, but pendingAlert holds just
        // the callback of the latest one.
        void showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> onResult) override
        {
            alerts.push_back (options);
            pendingAlert = std::move (onResult);
        }

        juce::PopupMenu shownMenu;
        juce::Component* menuTarget = nullptr;
        int menuMinimumWidth = 0;
        // An empty function means that nothing is waiting for an answer; tests use that to check
        // whether a menu opened at all.
        std::function<void (int)> pendingMenu, pendingAlert;
        std::vector<juce::MessageBoxOptions> alerts;
        int preferenceToggles = 0, calibrationToggles = 0;
    };

    // Answers a captured menu or alert once. ASSERT_TRUE returns from this helper only, so after a
    // failure here the calling test carries on with the failure recorded.
    void finish (std::function<void (int)>& pending, int result)
    {
        ASSERT_TRUE (pending != nullptr);
        // The slot is emptied before the handler runs. A handler that opens something new can then
        // store its own callback there without having it wiped afterwards. The explicit null is
        // needed because a moved-from std::function has no guaranteed state.
        auto handler = std::move (pending);
        pending = nullptr;
        handler (result);
    }

    // Joins a bar to a preset manager working on a real processor. The member order matters:
    // presets refers to the processor's parameters and the header is given a pointer to presets,
    // so each must be declared after what it uses and is destroyed before it.
    class HeaderBarTest : public ::testing::Test
    {
    protected:
        HeaderBarTest()
        {
            header.setPresetManager (&presets);
            // Records each reported name in order, so tests can tell a missing report from a
            // repeated or wrong one.
            header.onPresetLoaded = [this] (const juce::String& name) { loaded.add (name); };
        }

        // Writes a preset holding the given gain and leaves that gain live. Saving also makes the
        // preset current: after saving A with 2 and then B with -4, B is current and gain is -4.
        void savePresetFile (const juce::String& name, float gain)
        {
            setParameter (processor.parameters, "gain", gain);
            ASSERT_TRUE (presets.savePreset (name));
        }

        juce::File presetFile (const juce::String& name) const
        {
            return presets.getPresetFolder().getChildFile (name + ".xml");
        }

        // Plays a full menu visit: click, delivery, answer. triggerClick merely posts the click,
        // so without the pump pendingMenu would still be empty and finish would fail.
        void choosePreset (int result)
        {
            header.presetPill.triggerClick();
            pumpClick();
            finish (header.pendingMenu, result);
        }

        // Delivers the click posted by triggerClick; the menus open inside it.
        static void pumpClick() { EXPECT_TRUE (pumpPendingMessages()); }

        ZandrelAudioProcessor processor;
        PresetManager presets { processor.parameters };
        ScriptedHeader header;
        juce::StringArray loaded;
    };
}

//==============================================================================
TEST (HeaderBarMenus, PresetMenuStructure)
{
    using Presets = juce::Array<PresetManager::PresetInfo>;
    // The files are left empty because the menu is expected to depend on names and order alone.
    const Presets two { PresetManager::PresetInfo { "Bright", {} }, PresetManager::PresetInfo { "Dark", {} } };

    struct Case
    {
        const char* name;
        Presets presets;
        juce::String current;
        bool dirty;
        std::vector<MenuEntry> expected;
    };

    // Presets are numbered from 100 by position, so Bright is 100 and Dark is 101. The preset
    // block brings its own separator, so an empty list gives one separator rather than two in a
    // row. Delete names the current preset and is disabled for Init, which has no file behind it.
    const Case cases[] = {
        { "no presets, Init current and clean", {}, "Init", false,
          { item (1, "Init"), separator, item (50, "Save Preset..."), item (51, "Delete \"Init\"", false) } },
        { "current preset clean is ticked", two, "Dark", false,
          { item (1, "Init"), separator, item (100, "Bright"), item (101, "Dark", true, true), separator,
            item (50, "Save Preset..."), item (51, "Delete \"Dark\"") } },
        { "current preset dirty is not ticked", two, "Dark", true,
          { item (1, "Init"), separator, item (100, "Bright"), item (101, "Dark"), separator,
            item (50, "Save Preset..."), item (51, "Delete \"Dark\"") } },
        { "Init never ticked", two, "Init", false,
          { item (1, "Init"), separator, item (100, "Bright"), item (101, "Dark"), separator,
            item (50, "Save Preset..."), item (51, "Delete \"Init\"", false) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (entriesOf (HeaderBar::buildPresetMenu (c.presets, c.current, c.dirty)), c.expected);
    }
}

TEST (HeaderBarMenus, HelpMenuWithAndWithoutAudioSettingsAndAddresses)
{
    struct Case
    {
        const char* name;
        bool update;
        bool audioSettings, download, manual;
        std::vector<MenuEntry> expected;
    };

    // The version text is passed in every case, so the first two also check that it stays out of
    // the menu while no update is known. The separator before Audio Settings must go together with
    // that row, or the menu would end in a stray line.
    const Case cases[] = {
        { "standalone, addresses set", false, true, true, true,
          { item (1, "About Zandrel"), item (2, "Check for Updates"), separator, item (3, "Manual"), separator,
            item (4, "Audio Settings...") } },
        { "not standalone", false, false, true, true,
          { item (1, "About Zandrel"), item (2, "Check for Updates"), separator, item (3, "Manual") } },
        { "update known", true, false, true, true,
          { item (1, "About Zandrel"), item (2, "Update available: 2.0.1"), separator, item (3, "Manual") } },
        { "no addresses: pages disabled", true, true, false, false,
          { item (1, "About Zandrel"), item (2, "Update available: 2.0.1", false), separator, item (3, "Manual", false),
            separator, item (4, "Audio Settings...") } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (entriesOf (HeaderBar::buildHelpMenu (c.update, "2.0.1", c.audioSettings, c.download, c.manual)), c.expected);
    }
}

//==============================================================================
TEST_F (HeaderBarTest, PresetPillOpensTheMenuUnderItWithTheCurrentState)
{
    // Saving goes straight to the manager and not through the bar, so the label has to be
    // refreshed before the pill has the width for Warm.
    savePresetFile ("Warm", 3.0f);
    header.refreshPresetLabel();

    header.presetPill.triggerClick();
    pumpClick();

    ASSERT_TRUE (header.pendingMenu != nullptr);
    EXPECT_EQ (header.menuTarget, &header.presetPill);
    EXPECT_EQ (header.menuMinimumWidth, header.presetPill.getWidth());
    EXPECT_EQ (entriesOf (header.shownMenu),
               (std::vector<MenuEntry> { item (1, "Init"), separator, item (100, "Warm", true, true), separator,
                                         item (50, "Save Preset..."), item (51, "Delete \"Warm\"") }));
    // Opening the menu must not leave the pill looking pressed.
    EXPECT_FALSE (header.presetPill.getToggleState());
}

// Uses a second bar that is not given a preset manager; the fixture's own bar already has one.
TEST_F (HeaderBarTest, WithoutPresetManagerThePillOpensNothing)
{
    ScriptedHeader bare;
    bare.presetPill.triggerClick();
    pumpClick();
    EXPECT_TRUE (bare.pendingMenu == nullptr);
}

TEST_F (HeaderBarTest, InitResetsParametersAndReports)
{
    // Gain 3 differs from the expected 0 after Init, so the check cannot pass just because nothing
    // was changed.
    savePresetFile ("Warm", 3.0f);
    header.refreshPresetLabel();
    ASSERT_EQ (header.getPresetLabel(), "Warm");

    choosePreset (HeaderBar::initItem);

    EXPECT_TRUE (plainValueIs (processor.parameters, "gain", 0.0f));
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_EQ (header.getPresetLabel(), "Init");
    EXPECT_EQ (loaded, juce::StringArray { "Init" });
}

TEST_F (HeaderBarTest, ChoosingAPresetLoadsItAndReports)
{
    savePresetFile ("A", 2.0f);
    // B is saved last and is therefore current with gain -4. Only a real load of A can bring the
    // gain back to 2.
    savePresetFile ("B", -4.0f);

    choosePreset (HeaderBar::firstPresetItem); // "A"

    EXPECT_TRUE (plainValueIs (processor.parameters, "gain", 2.0f));
    EXPECT_EQ (header.getPresetLabel(), "A");
    EXPECT_EQ (loaded, juce::StringArray { "A" });
}

// The chosen row is looked up in the list the menu was built from. With the folder read again,
// position 0 would now be B, yet the expected report is A. The load itself fails, so B stays
// current and the gain stays at 1.
TEST_F (HeaderBarTest, ARemovedPresetStillRefreshesAndReports)
{
    savePresetFile ("A", 2.0f);
    savePresetFile ("B", -4.0f);

    header.presetPill.triggerClick();
    pumpClick();
    ASSERT_TRUE (presetFile ("A").deleteFile()); // gone while the menu is open
    setParameter (processor.parameters, "gain", 1.0f);
    finish (header.pendingMenu, HeaderBar::firstPresetItem);

    EXPECT_TRUE (plainValueIs (processor.parameters, "gain", 1.0f)); // unchanged
    EXPECT_EQ (presets.getCurrentPresetName(), "B");
    // B was saved with -4 and the live gain is 1, hence the dirty mark.
    EXPECT_EQ (header.getPresetLabel(), "B*"); // refreshed: the parameter change shows
    EXPECT_EQ (loaded, juce::StringArray { "A" });
}

TEST_F (HeaderBarTest, DismissedOrUnknownResultsDoNothing)
{
    savePresetFile ("A", 2.0f);
    // 5 matches neither the saved 2 nor Init's 0, so an accidental load or reset would show in the
    // gain.
    setParameter (processor.parameters, "gain", 5.0f);

    // 0 is what JUCE returns for a dismissed menu. 99 lies just below the preset ids, and
    // firstPresetItem + 1 is one past the single saved preset, which would read beyond the list if
    // the index were not checked.
    for (const int result : { 0, 99, HeaderBar::firstPresetItem + 1, -3 })
    {
        SCOPED_TRACE (result);
        choosePreset (result);
        EXPECT_TRUE (header.alerts.empty());
    }

    EXPECT_TRUE (plainValueIs (processor.parameters, "gain", 5.0f));
    EXPECT_TRUE (loaded.isEmpty());
}

TEST_F (HeaderBarTest, SaveItemCallsTheSaveHandler)
{
    int saveClicks = 0;
    header.onSavePresetClick = [&] { ++saveClicks; };
    choosePreset (HeaderBar::saveItem);
    EXPECT_EQ (saveClicks, 1);
}

// The manager outlives the bar here, so a callback that still acted would reset the gain to 0 and
// the name to Init, and both checks would catch it.
TEST_F (HeaderBarTest, AResultAfterTheBarIsGoneIsDropped)
{
    savePresetFile ("A", 2.0f);
    setParameter (processor.parameters, "gain", 5.0f);

    std::function<void (int)> pending;
    {
        ScriptedHeader doomed;
        doomed.setPresetManager (&presets);
        doomed.presetPill.triggerClick();
        pumpClick();
        // Must happen inside the scope, since the callback is a member of the bar that is about to
        // be destroyed.
        pending = std::move (doomed.pendingMenu);
    }
    ASSERT_TRUE (pending != nullptr);
    pending (HeaderBar::initItem);

    EXPECT_TRUE (plainValueIs (processor.parameters, "gain", 5.0f));
    EXPECT_EQ (presets.getCurrentPresetName(), "A");
}

// Walks the two-step delete: the menu result raises an alert, and the file may go only after the
// alert is answered. Result 1 stands for the first button, Delete, and 0 for Cancel.
TEST_F (HeaderBarTest, DeleteAsksFirstThenDeletesOnConfirmation)
{
    savePresetFile ("Warm", 3.0f);
    header.refreshPresetLabel();

    choosePreset (HeaderBar::deleteItem);
    ASSERT_EQ (header.alerts.size(), 1u);
    const auto& alert = header.alerts.front();
    EXPECT_EQ (alert.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert.getTitle(), "Delete Preset");
    EXPECT_EQ (alert.getMessage(), "Delete \"Warm\"? This cannot be undone.");
    ASSERT_EQ (alert.getNumButtons(), 2);
    EXPECT_EQ (alert.getButtonText (0), "Delete");
    EXPECT_EQ (alert.getButtonText (1), "Cancel");
    EXPECT_EQ (alert.getAssociatedComponent(), &header);

    EXPECT_TRUE (presetFile ("Warm").existsAsFile()); // not before the answer
    finish (header.pendingAlert, 1);

    EXPECT_FALSE (presetFile ("Warm").existsAsFile());
    // Deleting the current preset falls back to Init, so the manager does not go on naming a file
    // that is gone.
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_EQ (header.getPresetLabel(), "Init");
}

TEST_F (HeaderBarTest, DeleteRefusedKeepsTheFile)
{
    savePresetFile ("Warm", 3.0f);
    choosePreset (HeaderBar::deleteItem);
    finish (header.pendingAlert, 0);

    EXPECT_TRUE (presetFile ("Warm").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Warm");
}

TEST_F (HeaderBarTest, DeleteWithoutAFileForTheCurrentNameAsksNothing)
{
    savePresetFile ("Warm", 3.0f);
    // The file is removed behind the manager's back, so the current name is still Warm but there
    // is nothing left to delete.
    ASSERT_TRUE (presetFile ("Warm").deleteFile());
    choosePreset (HeaderBar::deleteItem);
    EXPECT_TRUE (header.alerts.empty());
}

TEST_F (HeaderBarTest, DeleteAnswerAfterTheBarIsGoneIsDropped)
{
    savePresetFile ("Warm", 3.0f);
    std::function<void (int)> pendingAlert;
    {
        ScriptedHeader doomed;
        doomed.setPresetManager (&presets);
        // Calls the menu result handler directly, without a click, because only the alert that
        // follows is of interest.
        doomed.presetMenuFinished (HeaderBar::deleteItem, presets.getPresets());
        pendingAlert = std::move (doomed.pendingAlert);
    }
    ASSERT_TRUE (pendingAlert != nullptr);
    pendingAlert (1);
    EXPECT_TRUE (presetFile ("Warm").existsAsFile());
}

//==============================================================================
TEST_F (HeaderBarTest, LabelShowsTheDirtyMarkAndThePillWidthFollows)
{
    savePresetFile ("Warm", 3.0f);
    header.refreshPresetLabel();
    const auto cleanWidth = header.presetPill.getWidth();
    EXPECT_EQ (header.getPresetLabel(), "Warm");
    EXPECT_EQ (cleanWidth, header.presetPill.getIdealWidth());

    setParameter (processor.parameters, "gain", 4.0f);
    header.refreshPresetLabel();
    EXPECT_EQ (header.getPresetLabel(), "Warm*");
    EXPECT_GT (header.presetPill.getWidth(), cleanWidth);
    EXPECT_EQ (header.presetPill.getWidth(), header.presetPill.getIdealWidth());

    ASSERT_TRUE (presets.savePreset ("A much longer preset name"));
    header.refreshPresetLabel();
    EXPECT_EQ (header.presetPill.getWidth(), header.presetPill.getIdealWidth());
    EXPECT_EQ (header.presetPill.getRight(), header.divider.getX()); // packed against its neighbour
}

// The pills are packed from the right edge and the logo takes what is left. From the preset pill's
// right edge the fixed parts are 12 for the divider, three 28 px pills and three 8 px gaps, 120 in
// all plus the calibration pill. If that pill were 60 wide, the preset pill would end at 1000 -
// 120 - 60 = 820.
TEST_F (HeaderBarTest, LayoutPacksThePillsToTheRightOfTheGrowingLogo)
{
    header.setBounds (0, 0, 1000, 40);
    const auto p = header.presetPill.getBounds();

    EXPECT_EQ (header.logo.getBounds(), juce::Rectangle<int> (0, 6, p.getX(), 28));
    EXPECT_EQ (p.getY(), 6);
    EXPECT_EQ (p.getHeight(), 28);
    EXPECT_EQ (header.divider.getBounds(), juce::Rectangle<int> (p.getRight(), 6, 12, 28));
    EXPECT_EQ (header.calPill.getBounds(), juce::Rectangle<int> (p.getRight() + 12, 6, header.calPill.getIdealWidth(), 28));
    EXPECT_EQ (header.snapshotPill.getBounds(), juce::Rectangle<int> (header.calPill.getRight() + 8, 6, 28, 28));
    EXPECT_EQ (header.settingsPill.getBounds(), juce::Rectangle<int> (header.snapshotPill.getRight() + 8, 6, 28, 28));
    EXPECT_EQ (header.helpPill.getBounds(), juce::Rectangle<int> (header.settingsPill.getRight() + 8, 6, 28, 28));
    EXPECT_EQ (header.helpPill.getRight(), 1000);
}

TEST_F (HeaderBarTest, PillsCallTheirHandlersAndNeverStayOn)
{
    int snapshots = 0;
    header.onSnapshotClick = [&] { ++snapshots; };

    header.snapshotPill.triggerClick();
    header.settingsPill.triggerClick();
    // Two clicks would bring a toggling button back to off and hide the mistake, which is why
    // getClickingTogglesState is checked below as well.
    header.calPill.triggerClick();
    header.calPill.triggerClick();
    pumpClick();

    EXPECT_EQ (snapshots, 1);
    EXPECT_EQ (header.preferenceToggles, 1);
    EXPECT_EQ (header.calibrationToggles, 2);
    for (auto* pill : { &header.presetPill, &header.calPill, &header.snapshotPill, &header.settingsPill, &header.helpPill })
    {
        EXPECT_FALSE (pill->getToggleState());
        EXPECT_FALSE (pill->getClickingTogglesState());
    }
}

TEST_F (HeaderBarTest, LogoCallbacksPassThroughWhenSet)
{
    header.logo.setBounds (0, 0, 300, 60);
    UiTest::paint (header.logo);
    const auto hotspot = header.logo.getHotspot();
    const auto press = [&] (float x) { header.logo.mouseDown (UiTest::mouseEvent (header.logo, x, 30.0f)); };

    press (hotspot.getCentreX()); // no bar callback set yet: nothing, and no toggle
    // Turns the animation on before a callback is set. The next press outside the hotspot
    // therefore turns it off, and the one recorded toggle is false.
    press (5.0f);                 // toggles with nobody listening
    EXPECT_TRUE (header.logo.isAnimated());

    int hotspotClicks = 0;
    juce::Array<bool> toggles;
    header.onLogoHotspotClick = [&] { ++hotspotClicks; };
    header.onLogoToggle = [&] (bool on) { toggles.add (on); };
    press (hotspot.getCentreX());
    press (5.0f);

    EXPECT_EQ (hotspotClicks, 1);
    EXPECT_EQ (toggles, juce::Array<bool> { false });
}

//==============================================================================
TEST_F (HeaderBarTest, HelpResultsCallTheirHandlers)
{
    juce::StringArray calls;
    header.onAboutClick = [&] { calls.add ("about"); };
    header.onCheckForUpdatesClick = [&] { calls.add ("update"); };
    header.onManualClick = [&] { calls.add ("manual"); };
    header.onAudioSettingsClick = [&] { calls.add ("audio"); };

    // 1 to 4 are the menu's own ids; 0 is a dismissed menu and 5 an unknown id, and neither may
    // add a call.
    for (const int result : { 1, 2, 3, 4, 0, 5 })
    {
        header.helpPill.triggerClick();
        pumpClick();
        finish (header.pendingMenu, result);
    }

    EXPECT_EQ (calls, (juce::StringArray { "about", "update", "manual", "audio" }));
    EXPECT_EQ (header.menuTarget, &header.helpPill);
    // The help pill is only 28 px wide, so its menu has a fixed minimum width instead of following
    // the pill as the preset menu does.
    EXPECT_EQ (header.menuMinimumWidth, 160);
}

// The two flags are the download page and the manual page, in that order, so the update row is
// enabled and Manual is not. No audio settings handler is set on this bar, so that row and its
// separator are absent.
TEST_F (HeaderBarTest, HelpMenuReadsTheUpdateStateWhenItOpens)
{
    header.setWebPagesAvailable (true, false);
    header.setUpdateAvailable (true, "1.4.0");
    header.helpPill.triggerClick();
    pumpClick();

    EXPECT_EQ (entriesOf (header.shownMenu),
               (std::vector<MenuEntry> { item (1, "About Zandrel"), item (2, "Update available: 1.4.0"), separator,
                                         item (3, "Manual", false) }));
}

TEST_F (HeaderBarTest, UpdateDotIsPaintedOnTheHelpPillOnlyWhileAnUpdateIsKnown)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    header.setBounds (0, 0, 900, 40);
    const auto pill = header.helpPill.getBounds();
    // The dot's centre sits 5 px in from the top right corner of the pill. With the pill ending at
    // x 900 and starting at y 6, that is (895, 11). A 6 px dot then stays 2 px clear of both
    // edges.
    const auto dotCentre = juce::Point<int> (pill.getRight() - 5, pill.getY() + 5);

    const auto without = UiTest::paint (header);
    // The tolerance is wide here and narrow below: without an update the pixel must not even be
    // near the accent colour, with one it must match it closely.
    EXPECT_FALSE (UiTest::closeTo (without.getPixelAt (dotCentre.x, dotCentre.y), ThemePalette::accentGreen, 24));

    header.setUpdateAvailable (true, "2.0.0");
    const auto with = UiTest::paint (header);
    EXPECT_TRUE (UiTest::closeTo (with.getPixelAt (dotCentre.x, dotCentre.y), ThemePalette::accentGreen, 2));
    // 6 px across: the square's corner and the pixels just outside it keep the pill's look.
    EXPECT_TRUE (UiTest::closeTo (with.getPixelAt (pill.getRight() - 9, dotCentre.y), without.getPixelAt (pill.getRight() - 9, dotCentre.y), 2));
    EXPECT_TRUE (UiTest::closeTo (with.getPixelAt (dotCentre.x, pill.getY() + 9), without.getPixelAt (dotCentre.x, pill.getY() + 9), 2));

    // The version text is still passed, so this shows that the flag alone decides about the dot.
    header.setUpdateAvailable (false, "2.0.0");
    EXPECT_EQ (UiTest::paint (header).getPixelAt (dotCentre.x, dotCentre.y), without.getPixelAt (dotCentre.x, dotCentre.y));
}

TEST_F (HeaderBarTest, BarFillAndBottomLine)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::light);
    header.setBounds (0, 0, 900, 40);
    const auto image = UiTest::paint (header);

    // Below the 28 px items (y 6..33) only the bar shows.
    EXPECT_EQ (image.getPixelAt (450, 36), ThemePalette::background);
    // The line is the border colour at alpha 0x4c, 76 of 255 or about 30 percent, laid over the
    // bar's fill. y 39 is the last row of the 40 px bar.
    const auto line = ThemePalette::background.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (450, 39), line, 2));
}

TEST_F (HeaderBarTest, HoverHintsFollowThePills)
{
    HintManager hints;
    juce::Array<HintManager::HintContent> shown;
    hints.setOnChange ([&] (const HintManager::HintContent& c) { shown.add (c); });
    hints.setDefaultContent ("HOVER", "default");
    header.setHintManager (&hints);

    struct Case
    {
        juce::Component* pill;
        const char* action;
        const char* description;
    };

    const Case cases[] = {
        { &header.presetPill, "CLICK", "Preset menu" },
        { &header.calPill, "CLICK", "Calibration: test signal and expected readings" },
        { &header.snapshotPill, "CLICK | KEY E", "Save a PNG of this view" },
        { &header.settingsPill, "CLICK", "Analyzer settings" },
        { &header.helpPill, "CLICK", "Help menu" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Every event has the same position, 3, 3, and is handed to the bar itself, so the hint
        // has to be chosen by the component the event belongs to and not by coordinates.
        const auto event = UiTest::mouseEvent (*c.pill, 3.0f, 3.0f);
        header.mouseEnter (event);
        EXPECT_EQ (shown.getLast().action, c.action);
        EXPECT_EQ (shown.getLast().description, c.description);
        header.mouseExit (event);
        EXPECT_EQ (shown.getLast().description, "default");
    }

    // Entering the bar outside the pills must not touch the hint at all, not even to set the
    // default again, so the number of changes is compared.
    const auto count = shown.size();
    header.mouseEnter (UiTest::mouseEvent (header, 3.0f, 3.0f)); // the bar itself
    EXPECT_EQ (shown.size(), count);
}

//==============================================================================
TEST (SavePresetDialog, OffersTheCurrentNameOrNothingForInit)
{
    // The window itself needs a display; the end-to-end run types into it.
    EXPECT_EQ (SavePresetDialog::offeredText ("Warm"), "Warm");
    EXPECT_EQ (SavePresetDialog::offeredText ("Init"), "");
    // The comparison is case-sensitive: a preset called init is an ordinary name and is offered.
    EXPECT_EQ (SavePresetDialog::offeredText ("init"), "init");
}

// Runs the dialog's decision step without a window. Blank or cancelled input ends quietly, a name
// with path parts is refused with a message, and a good name is trimmed and saved.
TEST_F (HeaderBarTest, SaveFinish)
{
    using Kind = SavePresetDialog::Outcome::Kind;
    savePresetFile ("Existing", 1.0f);
    const auto before = presetFile ("Existing").loadFileAsString();
    // Differs from the gain of 1 stored in Existing, so that replacing that preset at the end
    // really changes the file's text.
    setParameter (processor.parameters, "gain", 6.0f);

    struct Case
    {
        const char* name;
        int result;
        const char* typed;
        Kind kind;
        const char* file; // the file that must exist afterwards, if any
    };

    // The cancelled case types a valid name, so the result 0 must win over the text. Trimmed comes
    // last because it is the one that saves and sets the current name checked after the loop.
    const Case cases[] = {
        { "cancelled", 0, "Fresh", Kind::nothing, nullptr },
        { "blank", 1, "   ", Kind::nothing, nullptr },
        { "dot-dot path", 1, "../x", Kind::refused, nullptr },
        { "separator", 1, "a/b", Kind::refused, nullptr },
        { "backslash", 1, "a\\b", Kind::refused, nullptr },
        { "trimmed", 1, "  Fresh  ", Kind::saved, "Fresh" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto filesBefore = presets.getPresets().size();
        const auto outcome = SavePresetDialog::finish (presets, c.result, c.typed);
        EXPECT_EQ (outcome.kind, c.kind);
        // A message appears exactly when the name was refused, since the editor shows it when
        // asking again.
        EXPECT_EQ (outcome.message.isNotEmpty(), c.kind == Kind::refused);
        if (c.file != nullptr)
            EXPECT_TRUE (presetFile (c.file).existsAsFile());
        else
            EXPECT_EQ (presets.getPresets().size(), filesBefore);
    }

    // Where the refused names would have landed: ../x beside the preset folder and a/b in a new
    // subfolder.
    EXPECT_FALSE (presets.getPresetFolder().getParentDirectory().getChildFile ("x.xml").exists());
    EXPECT_FALSE (presets.getPresetFolder().getChildFile ("a").exists());
    EXPECT_EQ (presets.getCurrentPresetName(), "Fresh");

    // An existing name is replaced without a question.
    const auto replaced = SavePresetDialog::finish (presets, 1, "Existing");
    EXPECT_EQ (replaced.kind, Kind::saved);
    EXPECT_NE (presetFile ("Existing").loadFileAsString(), before);
    // Existing and Fresh; replacing adds no entry.
    EXPECT_EQ (presets.getPresets().size(), 2);
}

TEST_F (HeaderBarTest, SaveThatCannotWriteIsRefused)
{
    // A folder with content where the file would go: the write cannot replace it.
    ASSERT_TRUE (presetFile ("Blocked").getChildFile ("keep").create());
    const auto outcome = SavePresetDialog::finish (presets, 1, "Blocked");
    EXPECT_EQ (outcome.kind, SavePresetDialog::Outcome::Kind::refused);
    EXPECT_TRUE (outcome.message.isNotEmpty());
    // A failed write must not make the name current.
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
}

//==============================================================================
namespace
{
    // Opens a real editor and replaces only its save dialog, recording the offered text and the
    // message. The fixture must be declared first, because the editor reference is taken from it
    // and the header reference from the editor.
    class EditorHeaderTest : public ::testing::Test
    {
    protected:
        EditorHeaderTest() : editor (fixture.openEditor()), header (*EditorAccess::headerBar (editor))
        {
            editor.showSaveDialog = [this] (const juce::String& offered, const juce::String& message)
            { dialogs.push_back ({ offered, message }); };
        }

        PresetManager& presets() { return EditorAccess::presetManager (editor); }

        EditorFixture fixture;
        ZandrelAudioProcessorEditor& editor;
        HeaderBar& header;
        std::vector<std::pair<juce::String, juce::String>> dialogs;
    };
}

TEST_F (EditorHeaderTest, SaveClickOffersTheCurrentName)
{
    ASSERT_TRUE (presets().savePreset ("Warm"));
    // The preset list can be empty because the save item does not look anything up in it.
    header.presetMenuFinished (HeaderBar::saveItem, {});
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs.front().first, "Warm");
    EXPECT_TRUE (dialogs.front().second.isEmpty());
}

// Covers the loop around the dialog: a refused name opens it again with the typed text and a
// reason, while blank or cancelled input ends it.
TEST_F (EditorHeaderTest, ASavedPresetIsReportedAndARefusedOneAskedAgainUnreported)
{
    editor.savePresetDialogFinished (1, "../x");
    editor.savePresetDialogFinished (1, "a/b");
    editor.savePresetDialogFinished (1, "   ");
    editor.savePresetDialogFinished (0, "Cancelled");
    // Delivers whatever was posted before counting, so a late extra dialog would be seen.
    ASSERT_TRUE (pumpPendingMessages());

    ASSERT_EQ (dialogs.size(), 2u); // the two refused names, each with its reason
    EXPECT_EQ (dialogs[0].first, "../x");
    EXPECT_TRUE (dialogs[0].second.isNotEmpty());
    EXPECT_EQ (dialogs[1].first, "a/b");
    EXPECT_TRUE (presets().getPresets().isEmpty());

    editor.savePresetDialogFinished (1, " Keep ");
    EXPECT_EQ (header.getPresetLabel(), "Keep");
    ASSERT_TRUE (fixture.waitForEvents ("preset_saved", 1));
    EXPECT_TRUE (pumpPendingMessages());
    // An exact count after another pump: a report made for one of the four earlier attempts would
    // push it above one.
    EXPECT_EQ (fixture.eventsReceived ("preset_saved"), 1);
}

TEST_F (EditorHeaderTest, LoadingFromTheMenuIsReported)
{
    ASSERT_TRUE (presets().savePreset ("Warm"));
    header.presetMenuFinished (HeaderBar::firstPresetItem, presets().getPresets());
    // The event arrives asynchronously, so it is waited for and not read directly.
    EXPECT_TRUE (fixture.waitForEvents ("preset_loaded", 1));
}

// The press at x 2 misses the hotspot and so counts as a toggle. Both directions are checked on
// each view, as a view left out of the wiring would keep its old target.
TEST_F (EditorHeaderTest, LogoToggleReachesTheThreeViewsRetroLook)
{
    juce::Array<AudioVisualizerBase*> views { &EditorAccess::spectrum (editor), &EditorAccess::oscilloscope (editor),
                                              &EditorAccess::waterfall (editor) };
    auto& logo = header.logo;
    logo.mouseDown (UiTest::mouseEvent (logo, 2.0f, 5.0f));
    for (auto* v : views)
        EXPECT_FLOAT_EQ (v->getRetroTarget(), 1.0f);

    logo.mouseDown (UiTest::mouseEvent (logo, 2.0f, 5.0f));
    for (auto* v : views)
        EXPECT_FLOAT_EQ (v->getRetroTarget(), 0.0f);
}

TEST_F (EditorHeaderTest, WithoutAddressesTheHelpPagesOpenNothing)
{
    // This build sets no page addresses.
    std::vector<juce::String> launched;
    // The launcher is shared state and this one refers to a local vector, so the previous one has
    // to be put back before the test ends.
    const auto previous = WebPageOpener::setLauncher ([&] (const juce::String& url) { launched.push_back (url); return true; });
    header.helpMenuFinished (HeaderBar::updateItem);
    header.helpMenuFinished (HeaderBar::manualItem);
    WebPageOpener::setLauncher (previous);

    EXPECT_TRUE (launched.empty());
}

// The audio settings handler should exist just in the standalone wrapper, and its presence is what
// adds the row to the help menu.
TEST (EditorHeaderWrapper, AudioSettingsOnlyInTheStandaloneWrapper)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE ((int) wrapper);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
        // JUCE reads this type while a processor is being constructed, so it is set before the
        // fixture and cleared right after it. Later processors then do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        EditorFixture fixture;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        auto& editor = fixture.openEditor();
        auto* header = EditorAccess::headerBar (editor);
        EXPECT_EQ (header->onAudioSettingsClick != nullptr, wrapper == juce::AudioProcessor::wrapperType_Standalone);
        if (header->onAudioSettingsClick != nullptr)
            header->onAudioSettingsClick(); // no wrapper window here: nothing to show, nothing breaks
        // The editor is closed before the fixture goes and the next round changes the wrapper
        // type.
        fixture.closeEditor();
    }
    // This is a static value that would otherwise carry over into later tests in the same process.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}
