#include "core/AudioSinkRegistry.h"
#include "panels/LufsMeterPanel.h"
#include "panels/LufsMeterRules.h"
#include "panels/StereoMeteringPanel.h"
#include "support/PanelTestAccess.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedPalette.h"
#include "support/Signals.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    // The real processor fed a -20 dBFS 997 Hz sine on both channels; the panels read what the
    // processor measured, and their displayed values must match the known signal.
    struct MeasurementFixture : ::testing::Test
    {
        MeasurementFixture()
        {
            lufs.setBounds (0, 0, 260, 640);
            lufs.setVisible (true);
            lufs.setScaleRange (-30.0f, 0.0f);
            stereo.setBounds (0, 0, 180, 600);
            stereo.setVisible (true);
            harness.processor->addAudioSink (&lufs, AudioSinkKind::Input);
            harness.processor->addAudioSink (&stereo, AudioSinkKind::Monitor);
            lufs.setSampleRate (harness.sampleRate);
            stereo.setSampleRate (harness.sampleRate);
        }

        ~MeasurementFixture() override
        {
            harness.processor->removeAudioSink (&lufs);
            harness.processor->removeAudioSink (&stereo);
        }

        void play (double seconds)
        {
            const auto blocks = (int) (seconds * harness.sampleRate / harness.blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                auto buffer = harness.makeBuffer (harness.blockSize);
                phase = Signals::fillSine (buffer, 997.0, harness.sampleRate, Signals::dbToGain (-20.0f), phase);
                harness.process (buffer);
                if (b % 4 == 3) // a 16 ms tick holds about three blocks of 512 at 48 kHz
                {
                    lufs.timerCallback();
                    stereo.timerCallback();
                }
            }
        }

        static float shown (const juce::String& text) { return text.getFloatValue(); }

        ScopedPalette palette;
        ProcessorHarness harness;
        LufsMeterPanel lufs { *harness.processor };
        StereoMeteringPanel stereo;
        double phase = 0.0;
    };

    TEST_F (MeasurementFixture, PanelsShowTheReadingsOfAKnownTone)
    {
        play (6.0);

        const auto shortTerm = lufs.makeCard (0);
        const auto integrated = lufs.makeCard (1);
        EXPECT_NEAR (shown (shortTerm.value), -20.0f, 0.15f) << shortTerm.value;
        EXPECT_NEAR (shown (integrated.value), -20.0f, 0.15f) << integrated.value;
        EXPECT_EQ (shortTerm.valueColour, LufsMeterRules::green);
        EXPECT_EQ (lufs.makeCard (2).value, "0.0");                                  // loudness range of a steady tone
        EXPECT_NEAR (shown (lufs.makeCard (3).value), 0.0f, 0.15f);                 // peak minus short-term
        EXPECT_NEAR (shown (lufs.makeCard (5).value), 3.0f, 0.15f);                 // a sine's crest factor
        EXPECT_NEAR (shown (lufs.makeMaxRow (1).value), -20.0f, 0.15f);
        EXPECT_NEAR (shown (lufs.makeMaxRow (2).value), -20.0f, 0.1f);              // sample peak in dB
        EXPECT_EQ (lufs.makeMaxRow (2).unit, "dB");

        lufs.applyRelativeMode (true);
        lufs.setTargetLufs (-23.0f);
        EXPECT_NEAR (shown (lufs.makeCard (0).value), 3.0f, 0.15f) << lufs.makeCard (0).value;
        EXPECT_TRUE (lufs.makeCard (0).value.startsWith ("+"));

        // The bar is filled up to the short-term reading.
        const auto image = UiTest::paint (lufs);
        const auto bar = LufsMeterRules::barBounds (TestAccess<LufsMeterPanel>::meter (lufs));
        const auto expectedTop = LufsMeterRules::valueToY (shown (shortTerm.value), -30.0f, 0.0f, bar);
        const auto x = (int) bar.getX() + 2;
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (x, (int) expectedTop + 3), ThemePalette::accentGreen, 12));
        EXPECT_FALSE (UiTest::closeTo (image.getPixelAt (x, (int) expectedTop - 4), ThemePalette::accentGreen, 12));

        // Identical channels: fully correlated, broadband and in the 1 kHz octave.
        EXPECT_EQ (juce::String (stereo.getCorrelation(), 2), "1.00");
        EXPECT_NEAR (stereo.getOctaveCorrelation()[5], 1.0f, 1e-3f);
        EXPECT_NEAR (stereo.getOctaveCorrelation()[0], 0.0f, 0.01f); // no energy at 31.5 Hz once the onset has passed
    }
}
