/*
 * Checks a panel that controls a test signal and tells what the meters should read for it. A table
 * test covers the text function on its own. The fixture tests build the panel on a parameter host,
 * change a parameter, a control or the panel's size, and look at what follows on the other side.
 * Controls and the timer's tick are reached through the Access alias. Each change is checked
 * straight after it is made, so the panel has to react synchronously, except that the sweep's text
 * is refreshed through an explicit tick.
 */
#include "core/Parameters.h"
#include "panels/CalibrationPanel.h"
#include "support/ParameterHost.h"
#include "support/ParameterValues.h"
#include "support/PanelTestAccess.h"
#include "support/StackedRows.h"
#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using Access = TestAccess<CalibrationPanel>;

    // One row of the table: the four inputs and the complete text they must give, line breaks
    // included. The type is the index of the signal: 0 sine, 1 sweep, 2 white noise, 3 pink noise,
    // 4 silence.
    struct ReadingCase
    {
        const char* name;
        int type;
        // The DC offset is a percentage of full scale, so 1.0 stands for an amplitude of 0.01, or
        // -40 dB.
        float levelDb, frequencyHz, dcPercent;
        const char* text;
    };

    TEST (CalibrationPanel, ExpectedReadingTable)
    {
        // The peak of a sine adds level and DC as amplitudes, not as decibels: -20 dB is 0.1, 1 %
        // is 0.01, and their sum of 0.11 is -19.2 dBFS. Silence has just the DC left, so 0.005
        // gives -46.0 for both peak and DC meter. An offset of 0.004 % adds no DC line. An unknown
        // type leaves both lines empty with the break between them, and NaN inputs must still give
        // finite numbers.
        const ReadingCase cases[] = {
            { "sine", 0, -18.0f, 1000.0f, 0.0f, "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz" },
            { "sine with 1 % DC", 0, -20.0f, 1000.0f, 1.0f,
              "Peak:  -19.2 dBFS\nFFT bin (bin-aligned):  -20.0 dB  at  1000.0 Hz\nDC meter:  -40.0 dB  (+1.00 %)" },
            { "silence with -0.5 % DC", 4, -18.0f, 1000.0f, -0.5f,
              "Peak:  -46.0 dBFS\nFFT:  noise floor only\nDC meter:  -46.0 dB  (-0.50 %)" },
            { "silence", 4, -18.0f, 1000.0f, 0.0f, "Peak:  -inf dBFS\nFFT:  noise floor only" },
            { "white noise, 0.004 % is no DC", 2, -18.0f, 1000.0f, 0.004f,
              "Peak:  bursts up to ~0 dBFS (random)\nFFT:  flat spectrum (white); noise floor depends on bin width" },
            { "white noise with DC", 2, -18.0f, 1000.0f, 1.0f,
              "Peak:  bursts up to ~0 dBFS (random)\nFFT:  flat spectrum (white); noise floor depends on bin width\nDC meter:  -40.0 dB  (+1.00 %)" },
            { "-60 dB with 10 % DC", 0, -60.0f, 1000.0f, 10.0f,
              "Peak:  -19.9 dBFS\nFFT bin (bin-aligned):  -60.0 dB  at  1000.0 Hz\nDC meter:  -20.0 dB  (+10.00 %)" },
            { "sweep", 1, -12.0f, 440.0f, 0.0f, "Peak:  -12.0 dBFS\nFFT:  flat line at -12.0 dB over 20 Hz-20 kHz" },
            { "pink", 3, -12.0f, 440.0f, 0.0f, "Peak:  bursts (random)\nFFT:  -3 dB per octave slope" },
            { "unknown type", 7, -12.0f, 440.0f, 0.0f, "\n" },
            { "NaN values", 0, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
              std::numeric_limits<float>::quiet_NaN(), "Peak:  -100.0 dBFS\nFFT bin (bin-aligned):  -100.0 dB  at  0.0 Hz" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (CalibrationPanel::expectedReadingText (c.type, c.levelDb, c.frequencyHz, c.dcPercent), juce::String (c.text))
                << c.name;
    }

    struct CalibrationFixture : ::testing::Test
    {
        // The members are initialised before this body runs, so the panel already exists here.
        CalibrationFixture() { panel->setBounds (0, 0, 420, CalibrationPanel::fullHeight); }

        // Declared before the panel so that it outlives it: the panel is built on these
        // parameters.
        ParameterHost host;
        // Held by pointer so that a test can destroy the panel early while the parameters live on.
        std::unique_ptr<CalibrationPanel> panel = std::make_unique<CalibrationPanel> (host.parameters);
    };

    TEST_F (CalibrationFixture, SweepControlsAreEnabledOnlyForTheSweep)
    {
        // Goes through the five signal types; index 1 is the sweep, the one type for which the
        // sweep control and its label are enabled.
        for (int type = 0; type < 5; ++type)
        {
            setParameter (host.parameters, ParamIds::testSignalType, (float) type);
            EXPECT_EQ (Access::type (*panel).getSelectedItemIndex(), type);
            EXPECT_EQ (Access::sweep (*panel).isEnabled(), type == 1) << type;
            EXPECT_EQ (Access::sweepLabel (*panel).isEnabled(), type == 1) << type;
        }
    }

    TEST_F (CalibrationFixture, AttachmentsWorkBothWays)
    {
        setParameter (host.parameters, ParamIds::testSignalLevelDb, -30.0f);
        EXPECT_NEAR (Access::level (*panel).getValue(), -30.0, 0.05);
        EXPECT_TRUE (Access::expected (*panel).getText().startsWith ("Peak:  -30.0 dBFS"));

        // The synchronous notification runs the slider's listeners inside this call, so the
        // parameter can be read on the next line.
        Access::freq (*panel).setValue (440.0, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (host.parameters, ParamIds::testSignalFreq), 440.0f, 0.5f);
        Access::dc (*panel).setValue (1.0, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (host.parameters, ParamIds::testSignalDcOffset), 1.0f, 0.006f);
        Access::stereo (*panel).setSelectedItemIndex (3, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (host.parameters, ParamIds::testSignalStereoMode), 3.0f, 1e-6f);
        Access::enable (*panel).setToggleState (true, juce::sendNotificationSync);
        EXPECT_GT (plainValue (host.parameters, ParamIds::testSignalEnable), 0.5f);

        // The opposite direction for the toggle: the parameter is switched off and the button has
        // to follow.
        setParameter (host.parameters, ParamIds::testSignalEnable, 0.0f);
        EXPECT_FALSE (Access::enable (*panel).getToggleState());
        EXPECT_EQ (Access::level (*panel).getTextFromValue (-30.0), "-30.0 dBFS");
        // The text is made from the parameter's value, so reading 440.0 here is a tighter check
        // than the half hertz allowed above.
        EXPECT_EQ (Access::freq (*panel).getTextFromValue (plainValue (host.parameters, ParamIds::testSignalFreq)), "440.0 Hz");
        EXPECT_EQ (Access::dc (*panel).getTextFromValue (-0.5), "-0.50 %");
    }

    TEST_F (CalibrationFixture, ClosingLeavesTheParametersAndTheTreeUnhooked)
    {
        int closes = 0;
        panel->onClose = [&closes] { ++closes; };
        UiTest::click (Access::close (*panel), 5, 5);
        EXPECT_EQ (closes, 1);

        setParameter (host.parameters, ParamIds::testSignalEnable, 1.0f);
        // Destroys the panel while the host and its parameters stay alive, with the signal
        // switched on.
        panel.reset();
        // With the attachments gone, parameter changes reach no control.
        setParameter (host.parameters, ParamIds::testSignalLevelDb, -12.0f);
        setParameter (host.parameters, ParamIds::testSignalType, 1.0f);
        // The signal stays on after the panel is gone: closing does not switch it off.
        EXPECT_GT (plainValue (host.parameters, ParamIds::testSignalEnable), 0.5f);
    }

    TEST_F (CalibrationFixture, SweepTextIsRebuiltByTheTimerOnly)
    {
        auto& text = Access::expected (*panel);
        // Moves the slider without telling its listeners, so a changed text could come from
        // nothing but the tick.
        Access::level (*panel).setValue (-24.0, juce::dontSendNotification);
        Access::tick (*panel);
        EXPECT_TRUE (text.getText().startsWith ("Peak:  -18.0")); // sine: the timer does nothing

        setParameter (host.parameters, ParamIds::testSignalType, 1.0f);
        Access::level (*panel).setValue (-30.0, juce::dontSendNotification);
        Access::tick (*panel);
        EXPECT_TRUE (text.getText().startsWith ("Peak:  -30.0"));

        const auto before = text.getText();
        // No tick follows this change, so the text must stay as it was.
        setParameter (host.parameters, ParamIds::testSignalSweepRate, 30.0f);
        EXPECT_EQ (text.getText(), before);
    }

    TEST_F (CalibrationFixture, ShortPanelsKeepTheRowsInOrderInsideTheContentAreaAndCutTheLastOnesAtItsBottom)
    {
        for (const auto size : { juce::Point<int> (420, 454), juce::Point<int> (420, 400), juce::Point<int> (420, 200),
                                 juce::Point<int> (420, 50), juce::Point<int> (420, 0), juce::Point<int> (100, 300),
                                 juce::Point<int> (10, 300), juce::Point<int> (0, 0) })
        {
            SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
            panel->setSize (size.x, size.y);
            // The content area leaves 8 pixels at the left, top and bottom and 16 at the right.
            // Both sizes stop at zero, so a 10 pixel wide panel gives an empty width, not a
            // negative one.
            const auto w = juce::jmax (0, size.x - 24);
            const juce::Rectangle<int> content (8, 8, w, juce::jmax (0, size.y - 16));
            // The label column is 120 pixels wide or the whole content if that is narrower. At a
            // panel width of 100 the content is 76 wide, the controls start at 84 and have no
            // width left.
            const auto controlsX = 8 + juce::jmin (w, 120);

            // Top to bottom: the toggle row, the six rows, the reading's title and text, Close.
            std::vector<StackedRow> rows { { "toggle", { &Access::enable (*panel) }, 30 } };
            // The toggle is already in the list, so the size numbers these rows from 1.
            for (const auto& [label, control] : Access::rows (*panel))
                rows.push_back ({ "row " + juce::String (rows.size()), { label, control }, 30 });
            rows.push_back ({ "reading title", { &Access::expectedTitle (*panel) }, 30 });
            rows.push_back ({ "reading", { &Access::expected (*panel) }, 90 });
            rows.push_back ({ "close", { &Access::close (*panel) }, 30 });
            expectStackedRows (rows, content);

            for (const auto& [label, control] : Access::rows (*panel))
            {
                EXPECT_EQ (label->getX(), 8);
                EXPECT_EQ (label->getRight(), controlsX);
                EXPECT_EQ (control->getX(), controlsX);
                EXPECT_EQ (control->getRight(), content.getRight());
            }
            EXPECT_EQ (Access::close (*panel).getX(), controlsX);
        }
        panel->setSize (420, 454);
        EXPECT_EQ (Access::close (*panel).getBounds(), juce::Rectangle<int> (128, 416, 74, 30));
        panel->setSize (420, 430);
        // At height 454 Close spans 416 to 446, which is exactly the bottom of the content area.
        // At 430 the content ends at 422, and 6 pixels remain.
        EXPECT_EQ (Access::close (*panel).getHeight(), 6); // the last row shrinks first
    }

    TEST_F (CalibrationFixture, RedBarWhileTheSignalIsOn)
    {
        panel->setVisible (true);
        auto image = UiTest::paint (*panel);
        // Without this check the red found below could have been there all along.
        EXPECT_FALSE (UiTest::closeTo (image.getPixelAt (200, 1), juce::Colour (0xffff5050)));
        setParameter (host.parameters, ParamIds::testSignalEnable, 1.0f);
        image = UiTest::paint (*panel);
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (200, 1), juce::Colour (0xffff5050)));
    }

    TEST_F (CalibrationFixture, HintsOnlyOverControls)
    {
        HintManager hints;
        HintManager::HintContent shown;
        hints.setOnChange ([&shown] (const HintManager::HintContent& c) { shown = c; });
        panel->setHintManager (&hints);

        // An event that belongs to the panel's own background must give no hint.
        panel->mouseEnter (UiTest::mouseEvent (*panel, 5.0f, 5.0f));
        EXPECT_EQ (shown.action, juce::String());
        auto& box = Access::type (*panel);
        // The panel gets the call, but the event belongs to the box, and that decides which hint
        // is shown.
        panel->mouseEnter (UiTest::mouseEvent (box, 5.0f, 5.0f));
        EXPECT_EQ (shown.action, "CLICK | DRAG");
        EXPECT_EQ (shown.description, "Test signal  |  Verify meters read expected levels");
        panel->mouseExit (UiTest::mouseEvent (box, 5.0f, 5.0f));
        EXPECT_EQ (shown.action, juce::String());
    }
}
