// Test entry point: JUCE stays initialised for the whole run, and every test gets its own HOME
// so that no real settings file or preset is touched, and no cached setting of an earlier test.
#include "services/AppSettings.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    class IsolatedHomeListener : public ::testing::EmptyTestEventListener
    {
        void OnTestStart (const ::testing::TestInfo&) override
        {
            home = std::make_unique<TestHome>();
            AppSettings::forgetKeyboardShortcutsCache(); // the cache belongs to the old HOME
        }
        void OnTestEnd (const ::testing::TestInfo&) override { home.reset(); }

        std::unique_ptr<TestHome> home;
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Headless whatever the environment: without DISPLAY, JUCE would open ":0", which may be an
    // X server that someone else (the end-to-end run) starts and stops while the tests run.
    ::setenv ("DISPLAY", ":65535", 1);
    const juce::ScopedJuceInitialiser_GUI juceInit;
    // JUCE's desktop asks a child process for the dark-mode setting when it is made: made here,
    // before any test starts a thread. A fork while other threads run can leave the child stuck
    // on a lock that one of them held (under the sanitizers it then spins for ever).
    juce::Desktop::getInstance();
    ::testing::UnitTest::GetInstance()->listeners().Append (new IsolatedHomeListener());
    return RUN_ALL_TESTS();
}
