/*
 * Follows the editor from construction to destruction and checks what it reads and leaves behind.
 * A table of settings files, many with bad values, is turned into expected window sizes, limits,
 * scales and panels. Further tests check the sinks registered with the processor, the state and
 * settings stored on closing, and restores that arrive around the editor's lifetime. The last two
 * cover the update notice, from a stored version or a finished check to the header's menu and dot.
 * The fixture's processor outlives the editor, so most tests close the editor and then inspect the
 * processor or the settings file.
 */
#include "core/AudioSinkRegistry.h"
#include "core/SharedStrings.h"
#include "editor/HeaderBar.h"
#include "support/EditorFixture.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
    // The write function fills the settings file, and all fields after it are what the opened
    // editor must show. Sizes and limits are in scaled window pixels, while panelWidth is the side
    // column's unscaled width.
    struct SettingsCase
    {
        const char* name;
        std::function<void (juce::PropertiesFile&)> write;
        int theme;
        float textScale, uiScale;
        int width, height;
        int minW, minH, maxW, maxH;
        int panelWidth;
        bool stereoShown, lufsShown;
    };

    // Taking a juce::var lets the table's lambdas pass numbers, booleans and text alike, including
    // text such as "nan" where a number belongs.
    void set (juce::PropertiesFile& f, const char* key, const juce::var& value) { f.setValue (key, value); }

    // The smallest window is 1100 by 600 times the UI scale and the largest is twice that. At 1.5
    // the limits are 1650 by 900 and 3300 by 1800, so a saved 5000 by 100 opens at 3300 by 900.
    // The text scale tops out at 1.3 and the UI scale at 2.0. The column stays within 160 to 320:
    // a missing width gives 180, but text that is no number ends at 160.
    const SettingsCase settingsCases[] = {
        { "empty file", [] (juce::PropertiesFile&) {}, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "unknown theme", [] (auto& f) { set (f, "uiTheme", 7); }, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "light theme", [] (auto& f) { set (f, "uiTheme", 1); }, 1, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "text scale 0", [] (auto& f) { set (f, "textScale", 0.0); }, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "text scale NaN", [] (auto& f) { set (f, "textScale", "nan"); }, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "text scale 2", [] (auto& f) { set (f, "textScale", 2.0); }, 2, 1.3f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "huge width, tiny height at 1.5",
          [] (auto& f) { set (f, "editorWidth", 5000); set (f, "editorHeight", 100); set (f, "uiScale", 1.5); },
          2, 1.0f, 1.5f, 3300, 900, 1650, 900, 3300, 1800, 180, false, false },
        { "both side panels saved visible",
          [] (auto& f) { set (f, "meteringVisible", true); set (f, "lufsVisible", true); },
          2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, true, false },
        { "loudness panel alone", [] (auto& f) { set (f, "lufsVisible", true); },
          2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, true },
        { "narrow column", [] (auto& f) { set (f, "meteringPanelW", 40); }, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 160, false, false },
        { "wide column", [] (auto& f) { set (f, "meteringPanelW", 1000); }, 2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 320, false, false },
        // Bad input: none of it may reach the window.
        { "non-numeric everything",
          [] (auto& f) { for (auto* k : { "uiTheme", "textScale", "uiScale", "editorWidth", "editorHeight", "meteringPanelW", "displayBrightness" })
                             set (f, k, "abc"); },
          2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 160, false, false },
        { "NaN scales and sizes",
          [] (auto& f) { for (auto* k : { "textScale", "uiScale", "editorWidth", "editorHeight", "displayBrightness" }) set (f, k, "nan"); },
          2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 180, false, false },
        { "negative sizes and scales",
          [] (auto& f) { set (f, "uiTheme", -3); set (f, "textScale", -1.0); set (f, "uiScale", -2.0);
                         // Negative scales fall back to 1.0, whereas a negative size or column
                         // width ends at its lower limit.
                         set (f, "editorWidth", -500); set (f, "editorHeight", -1); set (f, "meteringPanelW", -9); },
          2, 1.0f, 1.0f, 1100, 600, 1100, 600, 2200, 1200, 160, false, false },
        { "huge sizes and scales",
          [] (auto& f) { set (f, "uiScale", 1.0e30); set (f, "textScale", 1.0e30); set (f, "editorWidth", 2147483647);
                         // The largest int as a width would overflow an int once multiplied by the
                         // scale of 2. The window must still end at its maximum of 4400 by 2400.
                         set (f, "editorHeight", 99999999); },
          2, 1.3f, 2.0f, 4400, 2400, 2200, 1200, 4400, 2400, 180, false, false },
    };

    class EditorSettings : public ::testing::TestWithParam<SettingsCase> {};
}

TEST_P (EditorSettings, ConstructionFollowsTheSettingsFile)
{
    const auto& c = GetParam();
    EditorFixture::seedSettings (c.write);
    EditorFixture fixture;
    auto& editor = fixture.openEditor();

    // Theme and text scale are static members that all editors of the process share. The row after
    // "light theme" expects 2 again, so a value left by an earlier row must not show through.
    EXPECT_EQ (ThemePalette::currentTheme, c.theme);
    EXPECT_NEAR (ThemePalette::textScale, c.textScale, 1.0e-6f);
    EXPECT_NEAR (EditorAccess::textScale (editor), c.textScale, 1.0e-6f);
    EXPECT_NEAR (EditorAccess::uiScale (editor), c.uiScale, 1.0e-6f);
    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), c.minW);
    EXPECT_EQ (limits->getMinimumHeight(), c.minH);
    EXPECT_EQ (limits->getMaximumWidth(), c.maxW);
    EXPECT_EQ (limits->getMaximumHeight(), c.maxH);

    EXPECT_EQ (EditorAccess::sideColumn (editor).getWidth(), c.panelWidth);
    // With both panels saved as visible the stereo panel wins and the loudness panel stays closed.
    // Each footer toggle has to agree with its panel from the start, without a click.
    EXPECT_EQ (EditorAccess::sideColumn (editor).stereoPanel().isVisible(), c.stereoShown);
    EXPECT_EQ (EditorAccess::footerBar (editor).stereoToggle.getToggleState(), c.stereoShown);
    EXPECT_EQ (EditorAccess::sideColumn (editor).lufsPanel().isVisible(), c.lufsShown);
    EXPECT_EQ (EditorAccess::footerBar (editor).lufsToggle.getToggleState(), c.lufsShown);
    // Two rows store text that is no number as the brightness. A NaN let through here would spread
    // into whatever is computed from it.
    EXPECT_TRUE (std::isfinite (EditorAccess::spectrum (editor).getBrightness()));

    // The content root always spans the window in unscaled pixels.
    const auto& root = EditorAccess::contentRoot (editor);
    // At a scale of 1.5 a window of 3300 by 900 gives a root of 2200 by 600.
    EXPECT_EQ (root.getWidth(), juce::roundToInt (c.width / c.uiScale));
    EXPECT_EQ (root.getHeight(), juce::roundToInt (c.height / c.uiScale));
    EXPECT_EQ (root.getComponentID(), "zandrel.contentRoot");

    // What the destructor saves back is the clamped width.
    fixture.closeEditor();
    auto settings = AppSettings::open();
    EXPECT_EQ (settings->getIntValue ("meteringPanelW"), c.panelWidth);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorSettings, ::testing::ValuesIn (settingsCases),
                          [] (const ::testing::TestParamInfo<SettingsCase>& row)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names. Other characters are dropped and spaces become underscores,
                              // so "huge width, tiny height at 1.5" turns into
                              // "huge_width_tiny_height_at_15". Two rows must not end up with the
                              // same name.
                              return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                  .replaceCharacter (' ', '_').toStdString();
                          });

TEST (EditorSinks, TheRegistryHoldsTheViewsAndPanelsWithTheirKindsOnlyWhileTheEditorLives)
{
    EditorFixture fixture;
    using Registry = TestAccess<AudioSinkRegistry>;
    const auto& registry = fixture.processor->sinkRegistry;
    ASSERT_TRUE (Registry::audioSinks (registry).empty());

    auto& editor = fixture.openEditor();
    // A view is listed under two interfaces. The two pointers to the same object may hold
    // different addresses, so each column keeps its own pointer type. A null ghost marks a panel
    // that is not looked for among the ghost sinks.
    struct Row { IAudioDataSink* sink; int kind; IGhostDataSink* ghost; };
    const Row rows[] = {
        { &EditorAccess::spectrum (editor), AudioSinkKind::Input, &EditorAccess::spectrum (editor) },
        { &EditorAccess::oscilloscope (editor), AudioSinkKind::Input, &EditorAccess::oscilloscope (editor) },
        { &EditorAccess::waterfall (editor), AudioSinkKind::Input, &EditorAccess::waterfall (editor) },
        { &EditorAccess::sideColumn (editor).stereoPanel(), AudioSinkKind::Monitor, nullptr },
        { &EditorAccess::sideColumn (editor).lufsPanel(), AudioSinkKind::Input, nullptr },
    };

    const auto& sinks = Registry::audioSinks (registry);
    const auto& ghosts = Registry::ghostSinks (registry);
    // This has to stop the test on a mismatch, because the loop below indexes the sinks by row.
    // Audio sinks are compared in order of registration, ghost sinks only by membership.
    ASSERT_EQ (sinks.size(), std::size (rows));
    EXPECT_EQ (ghosts.size(), 3u);
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        EXPECT_EQ (sinks[i].sink, rows[i].sink) << i;
        EXPECT_EQ (sinks[i].kind, rows[i].kind) << i;
        if (rows[i].ghost != nullptr)
        {
            EXPECT_NE (std::find (ghosts.begin(), ghosts.end(), rows[i].ghost), ghosts.end()) << i;
        }
    }

    fixture.closeEditor();
    // The processor lives on after the editor, so an entry left in either list would point at a
    // destroyed view.
    EXPECT_TRUE (Registry::audioSinks (registry).empty());
    EXPECT_TRUE (Registry::ghostSinks (registry).empty());
}

TEST (EditorLifetime, DestructionStoresTheViewStateAndSavesTheUnscaledWindowAndPanelSettings)
{
    EditorFixture::seedSettings ([] (auto& f) { f.setValue ("uiScale", 1.5); f.setValue ("editorWidth", 1100); f.setValue ("editorHeight", 600); });
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    // The file holds unscaled sizes: 1100 by 600 opens as 1650 by 900 at 1.5. Saving the scaled
    // size on closing would make the window grow each time it is opened.
    ASSERT_EQ (editor.getWidth(), 1650);
    ASSERT_EQ (editor.getHeight(), 900);

    // Wider column, stereo panel shown, a channel mode chosen.
    EditorAccess::sideColumn (editor).dragDivider (70.0f * 1.5f); // 70 unscaled px to the left: 250
    // The notification makes the toggle act as if the user had switched it, so the panel follows
    // and not just the button's look.
    EditorAccess::footerBar (editor).stereoToggle.setToggleState (true, juce::sendNotification);
    EditorAccess::footerBar (editor).channelModePill.setSelectedIndex (2);
    EditorAccess::footerBar (editor).channelModePill.onChange (2);
    fixture.processor->monitorReference.store (true);

    // A restore is pending: the destructor stores regardless of the generation.
    fixture.restore (fixture.stateWithDisplay ([] (auto& t) { t.setProperty (DisplayIds::channelMode, 3, nullptr); }));
    // No message is pumped between the restore and this close, so the editor still shows channel
    // mode 2. That value replaces the restored 3 in the processor's tree.
    fixture.closeEditor();

    EXPECT_FALSE (fixture.processor->monitorReference.load());
    EXPECT_EQ ((int) fixture.processor->displayState.getProperty (DisplayIds::channelMode), 2);
    EXPECT_EQ (fixture.processor->displayState.getProperty ("presetName").toString(), "Init");
    EXPECT_FALSE (fixture.processor->storeEditorState) << "the state-save hook goes with the editor";

    auto settings = AppSettings::open();
    EXPECT_EQ (settings->getIntValue ("editorWidth"), 1100);
    EXPECT_EQ (settings->getIntValue ("editorHeight"), 600);
    EXPECT_EQ (settings->getIntValue ("meteringPanelW"), 250);
    EXPECT_TRUE (settings->getBoolValue ("meteringVisible"));
    EXPECT_FALSE (settings->getBoolValue ("lufsVisible"));
}

TEST (EditorLifetime, DestroyingTheEditorWhileARestoresMessageIsPendingIsSafe)
{
    EditorFixture fixture;
    fixture.openEditor();
    fixture.restore (fixture.stateWithDisplay ([] (auto& t) { t.setProperty (DisplayIds::viewMode, 2, nullptr); }));
    // Closing stores the editor's own view, 0, over the restored 2 while the change message is
    // still queued.
    fixture.closeEditor();
    // The change message is delivered after the editor has gone.
    ASSERT_TRUE (pumpPendingMessages());
    EXPECT_EQ ((int) fixture.processor->displayState.getProperty (DisplayIds::viewMode), 0);
    // A new editor follows the stored tree.
    auto& editor = fixture.openEditor();
    EXPECT_EQ (editor.getViewMode(), ViewMode::Spectrum);
}

TEST (EditorLifetime, ASavedDisplayTreeOfStringsOrWithoutPropertiesOpensAtSaneValues)
{
    // The fill function edits the display tree before it is restored. Numbers held as text count,
    // so "2" opens the waterfall, while unreadable text, values out of range and missing
    // properties all end at the spectrum and channel mode 0.
    struct Case { const char* name; std::function<void (juce::ValueTree&)> fill; ViewMode view; int channel; };
    const Case cases[] = {
        { "strings", [] (auto& t) { t.setProperty (DisplayIds::viewMode, "2", nullptr); t.setProperty (DisplayIds::channelMode, "1", nullptr); },
          ViewMode::Waterfall, 1 },
        { "garbage strings", [] (auto& t) { t.setProperty (DisplayIds::viewMode, "x", nullptr); t.setProperty (DisplayIds::channelMode, "nan", nullptr); },
          ViewMode::Spectrum, 0 },
        { "out of range", [] (auto& t) { t.setProperty (DisplayIds::viewMode, 7, nullptr); t.setProperty (DisplayIds::channelMode, -4, nullptr); },
          ViewMode::Spectrum, 0 },
        { "missing", [] (auto& t) { t.removeAllProperties (nullptr); }, ViewMode::Spectrum, 0 },
    };

    for (const auto& c : cases)
    {
        EditorFixture fixture;
        fixture.restore (fixture.stateWithDisplay (c.fill));
        ASSERT_TRUE (pumpPendingMessages()); // the restore's change message, before any editor
        auto& editor = fixture.openEditor();
        EXPECT_EQ (editor.getViewMode(), c.view) << c.name;
        EXPECT_EQ (EditorAccess::footerBar (editor).channelModePill.getSelectedIndex(), c.channel) << c.name;
    }
}

//==============================================================================
template <>
struct TestAccess<UpdateChecker>
{
    static bool hasCallback (UpdateChecker& c)
    {
        // Takes the checker's own lock for the comparison, so the callback cannot be exchanged by
        // code that holds the same lock.
        const juce::ScopedLock sl (c.callbackLock);
        return c.callback != nullptr;
    }
};

namespace
{
    // The help menu's update item as the menu shows it when it opens.
    juce::String updateItemText (const HeaderBar& header)
    {
        // Builds the menu from the header's present state without opening it, then searches by
        // item ID, so the item's position does not matter. An empty string means that the item is
        // absent.
        const auto menu = HeaderBar::buildHelpMenu (header.isUpdateAvailable(), header.getLatestVersion(), false, true, true);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == HeaderBar::updateItem)
                return it.getItem().text;
        return {};
    }

    // The green dot at the help pill's top right corner.
    bool updateDotShown (HeaderBar& header)
    {
        // Paints the header into an image and samples one pixel, 5 px in from the pill's right
        // edge and 5 px below its top. This tests the drawing itself, not the flag behind it.
        const auto pill = header.helpPill.getBounds();
        const auto image = UiTest::paint (header);
        return UiTest::closeTo (image.getPixelAt (pill.getRight() - 5, pill.getY() + 5), ThemePalette::accentGreen, 2);
    }
}

TEST (EditorUpdateNotice, AStoredNewerVersionShowsInTheHeaderAsTheEditorOpens)
{
    struct Case
    {
        const char* stored;
        bool shown;
        const char* item;
    };
    // Versions compare number by number: 1.3.10 is newer than 1.3.4, although as plain text it
    // would sort before it.
    const Case cases[] = {
        { "9.0.0", true, "Update available: 9.0.0" },
        { "1.3.10", true, "Update available: 1.3.10" },
        { "1.3.4", false, "Check for Updates" }, // the running version
        { "1.2.9", false, "Check for Updates" },
        { "", false, "Check for Updates" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EditorFixture::seedSettings ([&c] (auto& f) { f.setValue (AppSettings::Keys::latestKnownVersion, c.stored); });
        EditorFixture fixture;
        auto& header = *EditorAccess::headerBar (fixture.openEditor());
        EXPECT_EQ (header.isUpdateAvailable(), c.shown);
        EXPECT_EQ (updateItemText (header), juce::String (c.item));
        EXPECT_EQ (updateDotShown (header), c.shown);
    }
}

TEST (EditorUpdateNotice, ACheckFinishingWhileTheEditorIsOpenReachesTheHeaderAndNoneReachesItAfterTheClose)
{
    EditorFixture fixture;
    auto& header = *EditorAccess::headerBar (fixture.openEditor());
    auto& checker = fixture.processor->updateChecker;
    ASSERT_FALSE (header.isUpdateAvailable());

    ASSERT_TRUE (checker.processResponse (R"({"version": "2.0.0"})"));
    // The result reaches the header through the message loop, so the test pumps until it arrives
    // instead of looking at once.
    EXPECT_TRUE (pumpUntil ([&header] { return header.isUpdateAvailable(); }));
    EXPECT_EQ (updateItemText (header), juce::String ("Update available: 2.0.0"));
    EXPECT_TRUE (updateDotShown (header));

    // A later answer that names the running version has to take the notice back, both in the menu
    // and in the dot.
    ASSERT_TRUE (checker.processResponse (R"({"version": "1.3.4"})"));
    EXPECT_TRUE (pumpUntil ([&header] { return ! header.isUpdateAvailable(); }));
    EXPECT_EQ (updateItemText (header), juce::String ("Check for Updates"));
    EXPECT_FALSE (updateDotShown (header));

    fixture.closeEditor();
    EXPECT_FALSE (TestAccess<UpdateChecker>::hasCallback (checker)) << "a late result would look for the closed editor";
    // The header reference is dangling from the close onwards and must not be used here. The
    // checker still accepts a newer version, and the queue has to drain with no editor there to
    // receive it.
    ASSERT_TRUE (checker.processResponse (R"({"version": "2.1.0"})"));
    EXPECT_TRUE (pumpPendingMessages());
}
