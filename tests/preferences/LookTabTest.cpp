/*
 * Drives a LookTab through its own controls and checks where each change lands: the global
 * ThemePalette, the settings file, the spectrum and scope it was given, and the callbacks. The
 * fixture turns callbacks into strings in one event list, so a test can compare their order as
 * well as their values. The tab takes its starting values when it is built, so tests set palette,
 * spectrum, scope and stored keys first and call open() afterwards. Reset and revert are called
 * straight on the tab, with no panel around it.
 */
#include "preferences/LookTab.h"
#include "services/AppSettings.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/RecordingSpectrumSettings.h"
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"
#include "views/oscilloscope/OscilloscopeView.h"

#include <gtest/gtest.h>

namespace
{
    using Tab = TestAccess<LookTab>;
    namespace K = AppSettings::Keys;

    // Members are destroyed in reverse order, so the tab goes first, while the spectrum, scope and
    // callbacks it was given still exist. The palette is declared first and outlives the rest. A
    // new member that the tab refers to belongs above tab.
    struct LookTabTest : ::testing::Test
    {
        ScopedPalette palette;
        RecordingSpectrumSettings spectrum;
        OscilloscopeView scope;
        std::vector<juce::String> events;
        std::function<void (float)> onUiScale = [this] (float v) { events.push_back ("ui " + juce::String (v)); };
        std::function<void (float)> onTextScale = [this] (float v) { events.push_back ("text " + juce::String (v)); };
        std::function<void (bool)> onBandHints = [this] (bool v) { events.push_back (juce::String ("bands ") + (v ? "1" : "0")); };
        std::function<void (bool)> onPiano = [this] (bool v) { events.push_back (juce::String ("piano ") + (v ? "1" : "0")); };
        std::unique_ptr<LookTab> tab;

        // Passing false hands the tab a null scope. On a second call the new tab is built before
        // the old one is destroyed, and references taken from the old tab's controls dangle from
        // then on.
        void open (bool withScope = true)
        {
            tab = std::make_unique<LookTab> (spectrum, withScope ? &scope : nullptr, &onUiScale, &onTextScale, &onBandHints, &onPiano,
                                             [this] { events.push_back ("appearance"); });
            tab->setSize (560, 400);
        }

        int count (const juce::String& prefix) const
        {
            // Recorded calls read like "setFillMode 2", so a bare setter name as prefix counts its
            // calls whatever the argument was.
            return (int) std::count_if (spectrum.calls.begin(), spectrum.calls.end(), [&] (auto& c) { return c.startsWith (prefix); });
        }
    };

    TEST_F (LookTabTest, StoredScalesShowTheNearestItem)
    {
        struct Case { float uiScale; const char* uiText; float textScale; const char* textText; };
        // The items lie at 50, 75, 100, 125, 150 and 200% for the UI and 100, 115 and 130% for
        // text. 1.3 is 0.05 from 1.25 and 0.2 from 1.5, so it shows 125%. Halfway values are
        // covered too: 1.75 goes up to 200% and 0.875 to 100%, but 0.625 to 75%, which is again
        // the upper neighbour.
        const Case cases[] = { { 1.3f, "125%", 1.2f, "115%" }, { 0.6f, "50%", 1.0f, "100%" }, { 1.75f, "200%", 1.225f, "130%" },
                               { 1.4f, "150%", 1.075f, "115%" }, { 0.875f, "100%", 1.3f, "130%" }, { 0.625f, "75%", 1.07f, "100%" } };
        for (const auto& c : cases)
        {
            AppSettings::setUiScale (c.uiScale);
            ThemePalette::setTextScale (c.textScale);
            open();
            EXPECT_EQ (Tab::uiScale (*tab).getText(), c.uiText) << c.uiScale;
            EXPECT_EQ (Tab::textSize (*tab).getText(), c.textText) << c.textScale;
        }
    }

    TEST_F (LookTabTest, ThemeItemsAndTheirValues)
    {
        open();
        auto& box = Tab::theme (*tab);
        ASSERT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (box.getItemText (0), "Balanced");
        EXPECT_EQ (box.getItemText (1), "Dark");
        EXPECT_EQ (box.getItemText (2), "Light");

        struct Case { int id; int theme; };
        // Item ids follow the order in the box, not the theme numbers: id 1 is Balanced (theme 2),
        // id 2 Dark (0), id 3 Light (1). Code that uses id minus one as the theme would fail here.
        for (auto c : { Case { 2, 0 }, Case { 3, 1 }, Case { 1, 2 } })
        {
            PrefsTest::choose (box, c.id);
            EXPECT_EQ (ThemePalette::currentTheme, c.theme);
        }
        EXPECT_TRUE (PrefsTest::storedValue (K::uiTheme).isVoid()); // only Save or Reset write it
        // One notification for each of the three choices above. The count has to come before the
        // loop below, which opens further tabs.
        EXPECT_EQ (std::count (events.begin(), events.end(), "appearance"), 3);

        // Theme 7 does not exist. The box falls back to Balanced instead of staying blank.
        for (auto [theme, text] : { std::pair { 0, "Dark" }, { 1, "Light" }, { 2, "Balanced" }, { 7, "Balanced" } })
        {
            ThemePalette::currentTheme = theme;
            open();
            EXPECT_EQ (Tab::theme (*tab).getText(), text) << theme;
        }
    }

    TEST_F (LookTabTest, ResetCallbackOrder)
    {
        open();
        tab->resetToDefaults();
        // The order is part of the contract: the appearance callback comes first, then UI scale,
        // text scale, band hints and piano. Comparing the whole list also proves that none of them
        // fires twice.
        EXPECT_EQ (events, (std::vector<juce::String> { "appearance", "ui 1", "text 1", "bands 1", "piano 0" }));
        EXPECT_EQ (ThemePalette::currentTheme, 2);
        EXPECT_FLOAT_EQ (ThemePalette::textScale, 1.0f);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::bandHints), true);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::pianoKeyboard), false);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::scopeDbCursor), true);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitView), false);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitSpectrum), false);
        EXPECT_DOUBLE_EQ ((double) PrefsTest::storedValue (K::displayBrightness), 1.0);
        EXPECT_DOUBLE_EQ ((double) PrefsTest::storedValue (K::uiScale), 1.0);
        EXPECT_DOUBLE_EQ ((double) PrefsTest::storedValue (K::textScale), 1.0);
        // The tab applies theme 2 live but leaves its key absent. In the round trips through the
        // whole panel, Reset does leave a stored 2.
        EXPECT_TRUE (PrefsTest::storedValue (K::uiTheme).isVoid());
        EXPECT_TRUE (scope.isDbCursorEnabled());
        EXPECT_FALSE (scope.isSplitView());
        EXPECT_EQ (Tab::theme (*tab).getText(), "Balanced");
        EXPECT_EQ (Tab::uiScale (*tab).getText(), "100%");
        EXPECT_EQ (Tab::fill (*tab).getText(), "No Fill");
    }

    TEST_F (LookTabTest, CancelRevertsThemeButKeepsUiScale)
    {
        // Set before open(), because the theme in force when the tab is built is the one
        // revertChanges() goes back to.
        ThemePalette::setTheme (ThemePalette::dark);
        open();
        PrefsTest::choose (Tab::theme (*tab), 3);
        PrefsTest::choose (Tab::uiScale (*tab), 5);
        ASSERT_EQ (ThemePalette::currentTheme, 1);

        tab->revertChanges();

        EXPECT_EQ (ThemePalette::currentTheme, 0);
        EXPECT_EQ (Tab::theme (*tab).getText(), "Dark");
        EXPECT_EQ (Tab::uiScale (*tab).getText(), "150%");
        EXPECT_DOUBLE_EQ ((double) PrefsTest::storedValue (K::uiScale), 1.5);
        // The third event comes from the revert and announces the theme only. No second "ui" event
        // follows, since the UI scale of 1.5 is kept both live and in the file.
        EXPECT_EQ (events, (std::vector<juce::String> { "appearance", "ui 1.5", "appearance" }));
    }

    TEST_F (LookTabTest, CancelRestoresTheCapturedSwitches)
    {
        // These values differ from what a reset gives, so the revert below has something to put
        // back. They are set on the views, not in the settings file, and the tab captures them in
        // open().
        spectrum.fillMode = 2;
        spectrum.showTooltip = false;
        spectrum.splitSpectrum = true;
        scope.setSplitView (true);
        scope.setDbCursorEnabled (false);
        open();
        EXPECT_EQ (Tab::fill (*tab).getText(), "Solid");

        tab->resetToDefaults();
        // Drops the calls made by the reset, so the comparison below sees the revert's calls
        // alone.
        spectrum.calls.clear();
        tab->revertChanges();

        EXPECT_EQ (spectrum.calls, (std::vector<juce::String> { "setFillMode 2", "setShowTooltip 0", "setSplitSpectrum 1" }));
        EXPECT_TRUE (scope.isSplitView());
        EXPECT_FALSE (scope.isDbCursorEnabled());
        // The keys are written along with the views. Otherwise the file would still hold the
        // values the reset stored.
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitView), true);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::scopeDbCursor), false);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitSpectrum), true);
        EXPECT_TRUE (Tab::splitScope (*tab).getToggleState());
        EXPECT_FALSE (Tab::dbCursor (*tab).getToggleState());
        EXPECT_EQ (Tab::fill (*tab).getText(), "Solid");
    }

    TEST_F (LookTabTest, BrightnessDragWritesOnceAtItsEnd)
    {
        open();
        PrefsTest::MouseSeam mouse (*tab);
        auto& slider = Tab::brightness (*tab);

        // Makes the tab believe the mouse button is held on this slider. While it is, a new value
        // reaches the views but not the file.
        mouse.pressOn (&slider);
        for (double v : { 1.2, 1.5, 1.7 })
        {
            slider.setValue (v, juce::sendNotificationSync);
            EXPECT_TRUE (PrefsTest::storedValue (K::displayBrightness).isVoid()) << v;
            EXPECT_NEAR (scope.getBrightness(), v, 1e-4);
        }
        // The button has to be up before onDragEnd() runs, in the order of a real release.
        mouse.pressOn (nullptr);
        slider.onDragEnd();

        EXPECT_NEAR ((double) PrefsTest::storedValue (K::displayBrightness), 1.7, 1e-6);
        // Three steps give three calls: the release stores the value without sending it to the
        // spectrum again, and opening the tab sends none either.
        EXPECT_EQ (count ("setBrightness"), 3);

        // A typed value (no button down) is written at once.
        slider.setValue (0.4, juce::sendNotificationSync);
        EXPECT_NEAR ((double) PrefsTest::storedValue (K::displayBrightness), 0.4, 1e-6);
    }

    TEST_F (LookTabTest, SwitchesWriteTheirKeysAtOnceAlsoWithoutScope)
    {
        PrefsTest::store (K::splitView, true);
        PrefsTest::store (K::scopeDbCursor, false);
        // With no scope to ask, the tab takes the two scope switches from the stored keys.
        open (false);
        EXPECT_TRUE (Tab::splitScope (*tab).getToggleState());
        EXPECT_FALSE (Tab::dbCursor (*tab).getToggleState());

        PrefsTest::click (Tab::splitScope (*tab));
        PrefsTest::click (Tab::dbCursor (*tab));
        PrefsTest::click (Tab::splitSpectrum (*tab));
        PrefsTest::click (Tab::piano (*tab));
        PrefsTest::click (Tab::tooltip (*tab));
        PrefsTest::choose (Tab::fill (*tab), 2);
        PrefsTest::choose (Tab::textSize (*tab), 3);

        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitView), false);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::scopeDbCursor), true);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::splitSpectrum), true);
        EXPECT_EQ ((bool) PrefsTest::storedValue (K::pianoKeyboard), true);
        EXPECT_NEAR ((double) PrefsTest::storedValue (K::textScale), 1.3, 1e-6);
        EXPECT_FLOAT_EQ (ThemePalette::textScale, 1.3f);
        EXPECT_EQ (spectrum.calls, (std::vector<juce::String> { "setSplitSpectrum 1", "setShowTooltip 0", "setFillMode 1" }));
        // A new text size fires the appearance callback before its own, while the piano switch
        // fires only its own.
        EXPECT_EQ (events, (std::vector<juce::String> { "piano 1", "appearance", "text 1.3" }));
    }

    TEST_F (LookTabTest, BadStoredValuesOpenSane)
    {
        for (const juce::var& bad : { juce::var ("abc"), juce::var ("nan"), juce::var (-3.0), juce::var (1.0e30), juce::var ("inf") })
        {
            // Stored again on every pass, because the choice of 125% below overwrites the UI scale
            // key with a valid number.
            for (auto* key : { K::uiScale, K::splitView, K::scopeDbCursor, K::bandHints, K::pianoKeyboard })
                PrefsTest::store (key, bad);
            open (false);
            // A ComboBox returns id 0 when nothing is selected, so at least 1 means the bad value
            // still led to a real item.
            EXPECT_GE (Tab::uiScale (*tab).getSelectedId(), 1) << bad.toString();
            PrefsTest::choose (Tab::uiScale (*tab), 4);
            EXPECT_NEAR ((double) PrefsTest::storedValue (K::uiScale), 1.25, 1e-6);
        }
    }

    TEST_F (LookTabTest, LayoutFitsAtBothTextScales)
    {
        // The lambda opens a fresh tab whenever it is called, so the returned reference is valid
        // only until the next call.
        PrefsTest::checkAtBothTextScales ("LookTab", 560, 400, [this]() -> PreferenceTab& { open(); return *tab; },
                                          [] (const auto& cards) {
                                              ASSERT_EQ (cards.size(), 3u);
                                              // The wide card ends at 216 and the lower pair
                                              // starts 8 px below it. Their widths and the 12 px
                                              // between them fill the page: 274 + 12 + 274 = 560.
                                              EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 560, 216));
                                              EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 224, 274, 148));
                                              EXPECT_EQ (cards[2], juce::Rectangle<int> (286, 224, 274, 148));
                                          });
    }
}
