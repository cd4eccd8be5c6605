/*
 * Drives a SystemTab page through its three choice boxes and checks that the stored settings, the
 * box texts and the reported callbacks agree. The fixture's two callbacks append strings such as
 * "dpi 0" or "sw 1" to one shared list, so a test sees which callback ran, with what value and in
 * what order. A page takes its choices from the settings when it is built, so tests store values
 * first and call open() afterwards.
 */
#include "preferences/SystemTab.h"
#include "services/AppSettings.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Tab = TestAccess<SystemTab>;
    namespace K = AppSettings::Keys;

    struct SystemTabTest : ::testing::Test
    {
        std::vector<juce::String> events;
        std::function<void (bool)> onHighDpi = [this] (bool v) { events.push_back (juce::String ("dpi ") + (v ? "1" : "0")); };
        std::function<void (bool)> onRenderer = [this] (bool v) { events.push_back (juce::String ("sw ") + (v ? "1" : "0")); };
        // Declared after the callbacks so that it is destroyed before them: the page was given
        // their addresses.
        std::unique_ptr<SystemTab> tab;

        // On a second call the new page is built while the old one still exists, because the
        // assignment destroys the old one last.
        void open() { tab = std::make_unique<SystemTab> (&onHighDpi, &onRenderer); tab->setSize (480, 130); }
    };

    TEST_F (SystemTabTest, OpensWithTheStoredOrDefaultChoices)
    {
        open();
        EXPECT_EQ (Tab::analytics (*tab).getText(), "Off");
        EXPECT_EQ (Tab::highDpi (*tab).getText(), "On");
        EXPECT_EQ (Tab::renderer (*tab).getText(), "GPU (Direct2D)");

        AppSettings::setAnalyticsConsent (true);
        AppSettings::setHighDpiSpectrum (false);
        AppSettings::setSoftwareRenderer (true);
        open();
        EXPECT_EQ (Tab::analytics (*tab).getText(), "On");
        EXPECT_EQ (Tab::highDpi (*tab).getText(), "Off");
        EXPECT_EQ (Tab::renderer (*tab).getText(), "Software");
        EXPECT_TRUE (events.empty());
    }

    TEST_F (SystemTabTest, ChoicesWriteAtOnceAndFireTheirCallbacks)
    {
        open();
        // Choice 2 means "On" or "Software", choice 1 "Off" or "GPU (Direct2D)".
        PrefsTest::choose (Tab::analytics (*tab), 2);
        EXPECT_TRUE (AppSettings::getAnalyticsConsent());
        PrefsTest::choose (Tab::highDpi (*tab), 1);
        EXPECT_FALSE (AppSettings::getHighDpiSpectrum());
        PrefsTest::choose (Tab::renderer (*tab), 2);
        EXPECT_TRUE (AppSettings::getSoftwareRenderer());
        // The analytics choice has no callback, so three choices leave two entries.
        EXPECT_EQ (events, (std::vector<juce::String> { "dpi 0", "sw 1" }));

        // No revert: Cancel keeps "Software".
        tab->revertChanges();
        EXPECT_TRUE (AppSettings::getSoftwareRenderer());
        EXPECT_EQ (Tab::renderer (*tab).getText(), "Software");
    }

    TEST_F (SystemTabTest, ResetWritesDefaultsAndFiresBothCallbacksEvenUnchanged)
    {
        for (bool changedFirst : { false, true })
        {
            events.clear();
            open();
            if (changedFirst)
            {
                PrefsTest::choose (Tab::analytics (*tab), 2);
                PrefsTest::choose (Tab::renderer (*tab), 2);
                // Drops the "sw 1" of the choice above, so that the list holds just what the reset
                // reports.
                events.clear();
            }
            tab->resetToDefaults();

            EXPECT_EQ ((bool) PrefsTest::storedValue (K::analyticsConsent), false);
            EXPECT_EQ ((bool) PrefsTest::storedValue (K::highDpiSpectrum), true);
            EXPECT_EQ ((bool) PrefsTest::storedValue (K::softwareRenderer), false);
            EXPECT_EQ (events, (std::vector<juce::String> { "dpi 1", "sw 0" })) << changedFirst;
            EXPECT_EQ (Tab::renderer (*tab).getText(), "GPU (Direct2D)");
            EXPECT_EQ (Tab::analytics (*tab).getText(), "Off");
        }
    }

    TEST_F (SystemTabTest, UnassignedCallbacksAreSkipped)
    {
        onHighDpi = nullptr;
        // Covers both ways to have no callback: a pointer to an empty function and a null pointer.
        SystemTab page (&onHighDpi, nullptr);
        page.resetToDefaults();
        EXPECT_TRUE (AppSettings::getHighDpiSpectrum());
    }

    TEST_F (SystemTabTest, BadStoredValuesOpenSane)
    {
        for (const juce::var& bad : { juce::var ("abc"), juce::var ("nan"), juce::var (-3), juce::var (1.0e30) })
        {
            for (auto* key : { K::analyticsConsent, K::highDpiSpectrum, K::softwareRenderer })
                PrefsTest::store (key, bad);
            open();
            for (auto* box : { &Tab::analytics (*tab), &Tab::highDpi (*tab), &Tab::renderer (*tab) })
                EXPECT_TRUE (box->getSelectedId() == 1 || box->getSelectedId() == 2) << bad.toString();
            // Going to 2 first makes the return to 1 a real change, even when the page opened on
            // 1.
            PrefsTest::choose (Tab::renderer (*tab), 2);
            PrefsTest::choose (Tab::renderer (*tab), 1);
            EXPECT_EQ (PrefsTest::storedValue (K::softwareRenderer).toString(), "0");
        }
    }

    TEST_F (SystemTabTest, LayoutFitsAtBothTextScales)
    {
        PrefsTest::checkAtBothTextScales ("SystemTab", 480, 130, [this]() -> PreferenceTab& { open(); return *tab; },
                                          [] (const auto& cards) {
                                              ASSERT_EQ (cards.size(), 1u);
                                              // The single card spans the full width and ends at
                                              // 114 of 130, which leaves 16 pixels free below it.
                                              EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 480, 114));
                                          });
    }
}
