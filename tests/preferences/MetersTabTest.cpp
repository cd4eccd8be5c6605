/*
 * Drives a MetersTab through its sliders, switch and mode box, and checks the stored LUFS and
 * goniometer keys together with the callbacks fired. Two paths are told apart: a value set while
 * the mouse is held goes to the callback at once and to the file at release, whereas a typed
 * value, a click or a choice is stored immediately. The two scale sliders are linked, so moving
 * one may move the other, and both ends travel in one callback. Tests store their keys before
 * open(), since the tab reads them when it is built and goes back to them on revertChanges().
 */
#include "preferences/MetersTab.h"
#include "services/AppSettings.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Tab = TestAccess<MetersTab>;
    namespace K = AppSettings::Keys;

    // The tab is declared last so that it is destroyed before the callbacks and the event list
    // those callbacks write to.
    struct MetersTabTest : ::testing::Test
    {
        std::vector<juce::String> events;
        std::function<void (float, float)> onScale = [this] (float a, float b) { events.push_back ("scale " + juce::String (a) + " " + juce::String (b)); };
        std::function<void (float)> onTarget = [this] (float v) { events.push_back ("target " + juce::String (v)); };
        std::function<void (bool)> onResetOnPlay = [this] (bool v) { events.push_back (juce::String ("reset ") + (v ? "1" : "0")); };
        std::function<void (GoniometerMode)> onMode = [this] (GoniometerMode m) { events.push_back ("mode " + juce::String ((int) m)); };
        std::unique_ptr<MetersTab> tab;

        void open() { tab = std::make_unique<MetersTab> (onScale, onTarget, onResetOnPlay, onMode); tab->setSize (480, 360); }

        // A missing key converts to 0.0 here, the same as a stored zero. Where the difference
        // matters, isStored() has to be asked.
        static double stored (const char* key) { return (double) PrefsTest::storedValue (key); }
        static bool isStored (const char* key) { return ! PrefsTest::storedValue (key).isVoid(); }
    };

    TEST_F (MetersTabTest, OpensWithDefaultsAndStoresNothing)
    {
        open();
        EXPECT_DOUBLE_EQ (Tab::scaleMin (*tab).getValue(), -15.0);
        EXPECT_DOUBLE_EQ (Tab::scaleMax (*tab).getValue(), 2.0);
        EXPECT_DOUBLE_EQ (Tab::target (*tab).getValue(), -7.0);
        EXPECT_EQ (Tab::mode (*tab).getText(), "Lissajous");
        EXPECT_FALSE (Tab::resetOnPlay (*tab).getToggleState());
        // Filling the controls from the settings must not look like a user's change, so opening
        // fires no callback and writes no key.
        EXPECT_TRUE (events.empty());
        EXPECT_FALSE (isStored (K::lufsScaleMin));
        EXPECT_EQ (Tab::scaleMin (*tab).getTextValueSuffix(), " LUFS");
    }

    TEST_F (MetersTabTest, DraggingMinPushesMaxAndWritesBothAtRelease)
    {
        open();
        PrefsTest::MouseSeam mouse (*tab);
        auto& lo = Tab::scaleMin (*tab);
        mouse.pressOn (&lo);
        // The scale keeps at least 6 LUFS between its ends. At -10 and -4 the maximum of 2 is far
        // enough away; at 0 it has to move up to 6.
        for (double v : { -10.0, -4.0, 0.0 })
        {
            lo.setValue (v, juce::sendNotificationSync);
            EXPECT_FALSE (isStored (K::lufsScaleMin)) << v;
            EXPECT_FALSE (isStored (K::lufsScaleMax)) << v;
        }
        EXPECT_DOUBLE_EQ (Tab::scaleMax (*tab).getValue(), 6.0);
        // Releases the seam first, then reports the end of the drag. Only then are both keys
        // written, including the maximum that was merely pushed along.
        mouse.pressOn (nullptr);
        lo.onDragEnd();

        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMin), 0.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMax), 6.0);
        EXPECT_EQ (events.back(), "scale 0 6");
        EXPECT_EQ (events.size(), 4u); // three steps live, one at the end
    }

    TEST_F (MetersTabTest, DraggingMaxPullsMinDown)
    {
        open();
        PrefsTest::MouseSeam mouse (*tab);
        PrefsTest::drag (mouse, Tab::scaleMax (*tab), { -20.0, -50.0 });
        EXPECT_DOUBLE_EQ (Tab::scaleMin (*tab).getValue(), -56.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMin), -56.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMax), -50.0);
        // The maximum pulls the minimum down to stay 6 below: -20 gives -26 and -50 gives -56. The
        // last entry repeats the final pair because the release fires the callback once more.
        EXPECT_EQ (events, (std::vector<juce::String> { "scale -26 -20", "scale -56 -50", "scale -56 -50" }));
    }

    TEST_F (MetersTabTest, CloseStoredScaleOpensAsStored)
    {
        // These ends are 2 apart, closer than the 6 that dragging enforces. The distance is
        // applied when a slider moves, not on opening, so a stored scale is not altered just by
        // looking at it.
        PrefsTest::store (K::lufsScaleMin, -10.0);
        PrefsTest::store (K::lufsScaleMax, -8.0);
        open();
        EXPECT_DOUBLE_EQ (Tab::scaleMin (*tab).getValue(), -10.0);
        EXPECT_DOUBLE_EQ (Tab::scaleMax (*tab).getValue(), -8.0);
    }

    TEST_F (MetersTabTest, TypedTargetWritesOnceAndFiresOnce)
    {
        open();
        Tab::target (*tab).setValue (-20.0, juce::sendNotificationSync); // what the text box does on Return
        EXPECT_DOUBLE_EQ (stored (K::lufsTarget), -20.0);
        // No button is down, so the value is stored right away and there is no release to fire a
        // second event.
        EXPECT_EQ (events, (std::vector<juce::String> { "target -20" }));
    }

    TEST_F (MetersTabTest, StoredGoniometerModeOfFiveOpensAsLissajous)
    {
        PrefsTest::store (K::goniometerMode, 5);
        open();
        EXPECT_EQ (Tab::mode (*tab).getText(), "Lissajous");

        // Box ids start at 1 and modes at 0, so id 2 stores mode 1. The unknown 5 shows as mode 0
        // and does not block a later choice.
        PrefsTest::choose (Tab::mode (*tab), 2);
        EXPECT_EQ ((int) PrefsTest::storedValue (K::goniometerMode), 1);
        EXPECT_EQ (events, (std::vector<juce::String> { "mode 1" }));
    }

    TEST_F (MetersTabTest, CancelRewritesFiveKeysAndFiresFourCallbacks)
    {
        // All five differ from the defaults, so a revert that wrote defaults instead of the
        // captured values would be noticed.
        PrefsTest::store (K::lufsScaleMin, -30.0);
        PrefsTest::store (K::lufsScaleMax, -3.0);
        PrefsTest::store (K::lufsTarget, -14.0);
        PrefsTest::store (K::lufsResetOnPlay, true);
        PrefsTest::store (K::goniometerMode, 1);
        open();

        Tab::scaleMin (*tab).setValue (-40.0, juce::sendNotificationSync);
        Tab::target (*tab).setValue (-23.0, juce::sendNotificationSync);
        PrefsTest::click (Tab::resetOnPlay (*tab));
        PrefsTest::choose (Tab::mode (*tab), 1);
        // Forgets the events of the four changes above, leaving those of the revert to be
        // compared.
        events.clear();

        tab->revertChanges();

        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMin), -30.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMax), -3.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsTarget), -14.0);
        EXPECT_TRUE ((bool) PrefsTest::storedValue (K::lufsResetOnPlay));
        EXPECT_EQ ((int) PrefsTest::storedValue (K::goniometerMode), 1);
        // Five keys but four events, because the scale callback carries minimum and maximum
        // together.
        EXPECT_EQ (events, (std::vector<juce::String> { "scale -30 -3", "target -14", "reset 1", "mode 1" }));
    }

    TEST_F (MetersTabTest, ResetWritesTheDefaults)
    {
        PrefsTest::store (K::lufsResetOnPlay, true);
        PrefsTest::store (K::goniometerMode, 1);
        open();
        tab->resetToDefaults();

        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMin), -15.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsScaleMax), 2.0);
        EXPECT_DOUBLE_EQ (stored (K::lufsTarget), -7.0);
        EXPECT_FALSE ((bool) PrefsTest::storedValue (K::lufsResetOnPlay));
        EXPECT_EQ ((int) PrefsTest::storedValue (K::goniometerMode), 0);
        // A reset announces the defaults through the same four callbacks and in the same order as
        // a revert.
        EXPECT_EQ (events, (std::vector<juce::String> { "scale -15 2", "target -7", "reset 0", "mode 0" }));
        EXPECT_EQ (Tab::mode (*tab).getText(), "Lissajous");
    }

    TEST_F (MetersTabTest, EmptyCallbacksAreSkippedAndTheSettingStored)
    {
        // Calling an empty std::function throws std::bad_function_call, so the tab has to test
        // each one before use. The setting must be stored even when nobody listens.
        onTarget = nullptr;
        onResetOnPlay = nullptr;
        open();
        Tab::target (*tab).setValue (-10.0, juce::sendNotificationSync);
        PrefsTest::click (Tab::resetOnPlay (*tab));
        EXPECT_DOUBLE_EQ (stored (K::lufsTarget), -10.0);
        EXPECT_TRUE ((bool) PrefsTest::storedValue (K::lufsResetOnPlay));
    }

    TEST_F (MetersTabTest, BadStoredValuesOpenSaneAndOnlyValidOnesAreWritten)
    {
        struct Case { juce::var value; double min, max, target; };
        // Each value goes into both scale keys, so the ends come out equal and the default pair of
        // -15 and 2 is used. The target is judged alone: -1000 opens at -40 and 1.0e30 at 0.
        // 1.0e300, unlike 1.0e30, does not fit a float, and it opens at the default -7 just as
        // "nan" does.
        const Case cases[] = {
            { "abc", -15.0, 2.0, 0.0 },  // reads as 0 for the target, the scale min 0 max 0 is not below
            { "nan", -15.0, 2.0, -7.0 },
            { -1000.0, -15.0, 2.0, -40.0 },
            { 1.0e30, -15.0, 2.0, 0.0 },
            { 1.0e300, -15.0, 2.0, -7.0 },
        };
        for (const auto& c : cases)
        {
            for (auto* key : { K::lufsScaleMin, K::lufsScaleMax, K::lufsTarget, K::lufsResetOnPlay, K::goniometerMode })
                PrefsTest::store (key, c.value);
            open();
            const auto what = c.value.toString();
            EXPECT_DOUBLE_EQ (Tab::scaleMin (*tab).getValue(), c.min) << what;
            EXPECT_DOUBLE_EQ (Tab::scaleMax (*tab).getValue(), c.max) << what;
            EXPECT_DOUBLE_EQ (Tab::target (*tab).getValue(), c.target) << what;
            const auto shownMode = Tab::mode (*tab).getSelectedId() - 1; // "1e+30" reads as 1: its integer prefix
            EXPECT_TRUE (shownMode == 0 || shownMode == 1) << what;

            // Reverting writes back what the tab took over on opening. This shows that the
            // repaired values were captured, not the bad ones from the file.
            tab->revertChanges();
            for (auto* key : { K::lufsScaleMin, K::lufsScaleMax, K::lufsTarget })
            {
                const auto v = stored (key);
                EXPECT_TRUE (std::isfinite (v) && v >= -60.0 && v <= 12.0) << key << " " << what;
            }
            // An equal or inverted pair would leave a scale without any height, so the order is
            // checked as well as the range.
            EXPECT_LT (stored (K::lufsScaleMin), stored (K::lufsScaleMax));
            EXPECT_EQ ((int) PrefsTest::storedValue (K::goniometerMode), shownMode);
        }
    }

    TEST_F (MetersTabTest, LayoutFitsAtBothTextScales)
    {
        // 380 px: the four cards need 370.
        PrefsTest::checkAtBothTextScales ("MetersTab", 480, 380, [this]() -> PreferenceTab& { open(); return *tab; },
                                          [] (const auto& cards) {
                                              // A 4 px gap separates the cards: 114 + 4 = 118, 118
                                              // + 80 + 4 = 202, 202 + 80 + 4 = 286. The last one
                                              // ends at 366.
                                              ASSERT_EQ (cards.size(), 4u);
                                              EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 480, 114));
                                              EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 118, 480, 80));
                                              EXPECT_EQ (cards[2], juce::Rectangle<int> (0, 202, 480, 80));
                                              EXPECT_EQ (cards[3], juce::Rectangle<int> (0, 286, 480, 80));
                                          });
    }

    TEST_F (MetersTabTest, ShortPageShrinksTheLastCard)
    {
        open();
        // The cards above keep their place and height, so the last one starts at 286 and gets what
        // is left: 320 - 286 = 34 instead of 80.
        tab->setSize (480, 320);
        const auto& cards = TestAccess<PreferenceTab>::sections (*tab);
        ASSERT_EQ (cards.size(), 4u);
        EXPECT_EQ (cards[3], juce::Rectangle<int> (0, 286, 480, 34));
    }
}
