/*
 * Checks the spectrum settings page against a real analyser and the real "transientLength"
 * parameter. A test first puts both into a known state, then calls open(), because the page takes
 * its shown values and the ones it reverts to from there. Changes made on the page act on the
 * analyser at once, and a callback reports each switch of the Nyquist option, which the tests
 * record in nyquistCalls. Reset and revert are checked on the analyser, the parameter, the
 * controls and the recorded calls.
 */
#include "preferences/SpectrumTab.h"
#include "services/PresetManager.h"
#include "support/ParameterHost.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/ScopedPalette.h"
#include "support/SpectrumAnalyzerFixture.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Tab = TestAccess<SpectrumTab>;

    /** The page on the real analyser (48 kHz, so the Nyquist frequency is 24000) and the real parameters. */
    struct SpectrumTabTest : ::testing::Test
    {
        SpectrumAnalyzerFixture analyser;
        ParameterHost host;
        std::vector<bool> nyquistCalls;
        // The page gets the address of this function, not the function itself, so it is declared
        // before tab and outlives it.
        std::function<void (bool)> onFollowNyquistChange = [this] (bool v) { nyquistCalls.push_back (v); };
        std::unique_ptr<SpectrumTab> tab;

        SpectrumAnalyzer& view() { return analyser.view; }

        // Can be called again in the same test; the new page then replaces the old one and starts
        // from the current values.
        void open() { tab = std::make_unique<SpectrumTab> (analyser.view, host.parameters, &onFollowNyquistChange); tab->setSize (520, 440); }

        // The raw value is in the parameter's own unit, not scaled to 0..1.
        float transientLengthMs() { return host.parameters.getRawParameterValue ("transientLength")->load(); }
    };

    TEST_F (SpectrumTabTest, ShowsTheAnalyserAndTheParameter)
    {
        view().setDbRange (-70.0f, 0.0f);
        view().setFrequencyRange (30.0f, 15000.0f);
        view().setFollowNyquist (false);
        view().setFrequencyScale (1);
        open();

        EXPECT_DOUBLE_EQ (Tab::minDb (*tab).getValue(), -70.0);
        EXPECT_DOUBLE_EQ (Tab::maxDb (*tab).getValue(), 0.0);
        EXPECT_DOUBLE_EQ (Tab::minHz (*tab).getValue(), 30.0);
        EXPECT_DOUBLE_EQ (Tab::maxHz (*tab).getValue(), 15000.0);
        EXPECT_TRUE (Tab::maxHz (*tab).isEnabled());
        // The analyser counts scales from 0, but a combo box uses id 0 for no selection, so scale
        // 1 is item 2.
        EXPECT_EQ (Tab::scale (*tab).getSelectedId(), 2);
        EXPECT_NEAR (Tab::transientLength (*tab).getValue(), transientLengthMs(), 1e-6);
        // Filling in the controls on opening must not count as a change by the user.
        EXPECT_TRUE (nyquistCalls.empty());
    }

    TEST_F (SpectrumTabTest, MinHzWhileFollowingNyquistKeepsStoredMaximum)
    {
        view().setFrequencyRange (20.0f, 18000.0f);
        view().setFollowNyquist (true);
        open();

        EXPECT_FALSE (Tab::maxHz (*tab).isEnabled());
        // While following, the slider shows the Nyquist frequency, but the analyser still holds
        // 18000 as its own maximum.
        EXPECT_NEAR (Tab::maxHz (*tab).getValue(), 24000.0, 1.0);

        // Minimum and maximum are set as a pair, so moving one has to pass on the stored 18000 and
        // not the 24000 on display.
        Tab::minHz (*tab).setValue (50.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (view().getMinFrequency(), 50.0f);
        EXPECT_FLOAT_EQ (view().getMaxFrequency(), 18000.0f);
    }

    TEST_F (SpectrumTabTest, NyquistOffShowsStoredMaximumAfterReset)
    {
        view().setFrequencyRange (20.0f, 9000.0f);
        view().setFollowNyquist (false);
        open();
        tab->resetToDefaults();
        EXPECT_FALSE (Tab::maxHz (*tab).isEnabled());
        EXPECT_NEAR (Tab::maxHz (*tab).getValue(), 24000.0, 1.0);

        PrefsTest::click (Tab::toNyquist (*tab));
        EXPECT_FALSE (view().isFollowNyquist());
        EXPECT_TRUE (Tab::maxHz (*tab).isEnabled());
        // Reset stored 20000 as the maximum, and switching the option off brings that value into
        // view, not the 9000 from before or the 24000 shown until now.
        EXPECT_DOUBLE_EQ (Tab::maxHz (*tab).getValue(), 20000.0);
        // The first entry comes from Reset, the second from the click.
        EXPECT_EQ (nyquistCalls, (std::vector<bool> { true, false }));

        Tab::maxHz (*tab).setValue (12000.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (view().getMaxFrequency(), 12000.0f);
    }

    TEST_F (SpectrumTabTest, MinDbAboveMaxDbKeepsOneDbSpan)
    {
        view().setDbRange (-90.0f, -30.0f);
        open();
        // Steps from below the maximum of -30, to it, and past it. From -30 on the maximum has to
        // move along, ending at -20 + 1 = -19.
        for (double v : { -40.0, -30.0, -20.0 })
            Tab::minDb (*tab).setValue (v, juce::sendNotificationSync);

        EXPECT_FLOAT_EQ (view().getMinDb(), -20.0f);
        EXPECT_FLOAT_EQ (view().getMaxDb(), -19.0f);
        EXPECT_DOUBLE_EQ (Tab::maxDb (*tab).getValue(), -24.0); // the slider's own lowest value, as set
    }

    TEST_F (SpectrumTabTest, ControlsActOnTheAnalyser)
    {
        open();
        PrefsTest::choose (Tab::scale (*tab), 2);
        EXPECT_EQ (view().getFrequencyScale(), 1);
        PrefsTest::choose (Tab::scale (*tab), 1);
        EXPECT_EQ (view().getFrequencyScale(), 0);

        // Compared with the state before the click, so the test does not depend on how the
        // analyser starts out.
        const auto interpolation = view().isInterpolation();
        PrefsTest::click (Tab::interpolation (*tab));
        EXPECT_NE (view().isInterpolation(), interpolation);
        const auto simplify = view().isCurveSimplify();
        PrefsTest::click (Tab::simplify (*tab));
        EXPECT_NE (view().isCurveSimplify(), simplify);

        Tab::transientLength (*tab).setValue (4.5, juce::sendNotificationSync);
        EXPECT_NEAR (transientLengthMs(), 4.5f, 0.051f);
    }

    TEST_F (SpectrumTabTest, ResetPutsTransientLengthAtTwoMs)
    {
        open();
        Tab::transientLength (*tab).setValue (7.0, juce::sendNotificationSync);
        tab->resetToDefaults();

        EXPECT_NEAR (transientLengthMs(), 2.0f, 0.051f);
        EXPECT_NEAR (Tab::transientLength (*tab).getValue(), 2.0, 0.051);
        EXPECT_FLOAT_EQ (view().getMinDb(), -90.0f);
        EXPECT_FLOAT_EQ (view().getMaxDb(), 3.0f);
        EXPECT_FLOAT_EQ (view().getMinFrequency(), 20.0f);
        EXPECT_FLOAT_EQ (view().getMaxFrequency(), 20000.0f);
        EXPECT_TRUE (view().isFollowNyquist());
        EXPECT_EQ (view().getFrequencyScale(), 0);
        EXPECT_FALSE (view().isInterpolation());
        EXPECT_FALSE (view().isCurveSimplify());
        // Reset must report the switch exactly once, however many values it sets.
        EXPECT_EQ (nyquistCalls, (std::vector<bool> { true }));
    }

    TEST_F (SpectrumTabTest, RevertRestoresAllNineCapturedValues)
    {
        // All nine values set here differ from what Reset gives, so a value that revertChanges()
        // leaves out cannot match by chance.
        view().setDbRange (-80.0f, -6.0f);
        view().setFrequencyRange (25.0f, 16000.0f);
        view().setFollowNyquist (false);
        view().setFrequencyScale (1);
        view().setInterpolation (true);
        view().setCurveSimplify (true);
        // The parameter takes a value scaled to 0..1, so the 3 ms are converted with its own range
        // first.
        host.parameters.getParameter ("transientLength")->setValueNotifyingHost (
            host.parameters.getParameter ("transientLength")->getNormalisableRange().convertTo0to1 (3.0f));
        open();

        Tab::minDb (*tab).setValue (-100.0, juce::sendNotificationSync);
        Tab::maxHz (*tab).setValue (8000.0, juce::sendNotificationSync);
        // Reset overwrites all nine values, including those that no control was moved for, so the
        // revert has to restore each of them.
        tab->resetToDefaults();
        Tab::transientLength (*tab).setValue (8.0, juce::sendNotificationSync);
        // Drops the call made by Reset, so the list below holds only what the revert reports.
        nyquistCalls.clear();

        tab->revertChanges();

        EXPECT_FLOAT_EQ (view().getMinDb(), -80.0f);
        EXPECT_FLOAT_EQ (view().getMaxDb(), -6.0f);
        EXPECT_FLOAT_EQ (view().getMinFrequency(), 25.0f);
        EXPECT_FLOAT_EQ (view().getMaxFrequency(), 16000.0f);
        EXPECT_FALSE (view().isFollowNyquist());
        EXPECT_EQ (view().getFrequencyScale(), 1);
        EXPECT_TRUE (view().isInterpolation());
        EXPECT_TRUE (view().isCurveSimplify());
        EXPECT_NEAR (transientLengthMs(), 3.0f, 0.051f);
        EXPECT_EQ (nyquistCalls, (std::vector<bool> { false }));
        EXPECT_TRUE (Tab::maxHz (*tab).isEnabled());
        EXPECT_FALSE (Tab::toNyquist (*tab).getToggleState());
        EXPECT_EQ (Tab::scale (*tab).getSelectedId(), 2);
    }

    // A parameter notification marks the preset modified (and reaches the host): Cancel or Reset
    // on an unchanged "transientLength" must send none.
    TEST_F (SpectrumTabTest, TransientLengthIsSetOnlyWhenItChanges)
    {
        struct Row
        {
            const char* what;
            float startMs;
            float movedToMs; // 0: the slider is left alone
            bool reset;
            bool dirtyAfter;
        };
        // Only the last two rows change the value at the end: 1 ms to 2 by Reset, and 4.5 back to
        // 1 by Cancel. The value 3.3 is there because a revert that went through the slider's
        // steps could send a slightly different number.
        const Row rows[] = {
            { "Cancel without a change", 1.0f, 0.0f, false, false },
            { "Cancel at an off-step value", 3.3f, 0.0f, false, false },
            { "Reset already at 2 ms", 2.0f, 0.0f, true, false },
            { "Reset from 1 ms", 1.0f, 0.0f, true, true },
            { "Cancel after a move", 1.0f, 4.5f, false, true },
        };

        auto* parameter = host.parameters.getParameter ("transientLength");
        for (const auto& row : rows)
        {
            // Set before the preset manager and the page exist, so this change neither marks the
            // preset modified nor counts as an edit on the page.
            parameter->setValueNotifyingHost (parameter->getNormalisableRange().convertTo0to1 (row.startMs));
            PresetManager presets (host.parameters);
            open();
            if (row.movedToMs > 0.0f)
            {
                Tab::transientLength (*tab).setValue (row.movedToMs, juce::sendNotificationSync);
                presets.setCurrentPresetName ("Init"); // the move itself is not what is judged
            }

            if (row.reset)
                tab->resetToDefaults();
            else
                tab->revertChanges();

            // The flag shows whether a notification was sent; the value is checked separately,
            // since it alone could not tell an unneeded notification from none.
            EXPECT_EQ (presets.isDirty(), row.dirtyAfter) << row.what;
            EXPECT_NEAR (transientLengthMs(), row.reset ? 2.0f : row.startMs, 0.051f) << row.what;
        }
    }

    TEST_F (SpectrumTabTest, UnassignedCallbackIsSkipped)
    {
        // The page still gets a valid address, but the function there is empty, and calling it
        // would throw. Reset and revert both reach the place where it would be called.
        onFollowNyquistChange = nullptr;
        open();
        tab->resetToDefaults();
        tab->revertChanges();
        SUCCEED();
    }

    TEST_F (SpectrumTabTest, LayoutUsesThreeCardsAndFitsAtBothTextScales)
    {
        PrefsTest::checkAtBothTextScales ("SpectrumTab", 520, 440, [this]() -> PreferenceTab& { open(); return *tab; },
                                          [] (const auto& cards) {
                                              ASSERT_EQ (cards.size(), 3u);
                                              // Cards are 8 pixels apart: 148 + 8 = 156 and 156 +
                                              // 148 + 8 = 312. The last one ends at 426, inside
                                              // the page height of 440, and these sizes hold at
                                              // both text scales.
                                              EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 520, 148));
                                              EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 156, 520, 148));
                                              EXPECT_EQ (cards[2], juce::Rectangle<int> (0, 312, 520, 114));
                                          });
    }
}
