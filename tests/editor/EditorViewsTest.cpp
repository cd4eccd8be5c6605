/*
 * These tests open the whole editor on a processor and check that its parts are joined up. They
 * invoke the callbacks of the spectrum view and the footer directly, as a gesture or control
 * would, and then look at the far end: the filter stages, the settings, the waterfall or the
 * recorded events. The first test goes the other way and follows stored settings and the sample
 * rate into the views.
 */
#include "support/EditorFixture.h"
#include "support/WaterfallAccess.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

TEST (EditorViews, TheAnalyserOpensWithItsStoredSettingsAndEveryViewGetsTheProcessorsRate)
{
    // Seeding has to come before openEditor(), because the test expects the analyser to come up
    // with these values.
    EditorFixture::seedSettings ([] (auto& f) { f.setValue ("fftOrder", 12); f.setValue ("refLineCount", 2); });
    EditorFixture fixture;
    // In JUCE prepareToPlay() does not itself change what getSampleRate() returns, so the rate is
    // set first, as a host wrapper does.
    fixture.processor->setRateAndBufferSizeDetails (48000.0, 512);
    fixture.processor->prepareToPlay (48000.0, 512);
    auto& editor = fixture.openEditor();
    auto& spectrum = EditorAccess::spectrum (editor);

    EXPECT_EQ (spectrum.getFftOrder(), 12);
    EXPECT_EQ (spectrum.getNumLines(), 2);
    EXPECT_TRUE (spectrum.isVisible());

    // An entry added here must derive from AudioVisualizerBase, as the loop below calls
    // getSampleRate() straight on the cast result.
    juce::Component* views[] = { &spectrum, &EditorAccess::oscilloscope (editor), &EditorAccess::waterfall (editor),
                                 &EditorAccess::sideColumn (editor).stereoPanel(), &EditorAccess::sideColumn (editor).lufsPanel() };
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto* v : views)
            if (dynamic_cast<AudioVisualizerBase*> (v)->getSampleRate() != 48000.0)
                return false;
        return true;
    }, 2000));
}

TEST (EditorViews, AuditionAndBandGesturesDriveTheProcessorsFilterStages)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& spectrum = EditorAccess::spectrum (editor);
    const auto& audition = fixture.processor->dsp.getFilterStageA();
    const auto& band = fixture.processor->dsp.getFilterStageB();

    spectrum.onAuditionFilter (true, 2500.0f, 5.25f);
    EXPECT_TRUE (audition.isEnabled());
    EXPECT_FLOAT_EQ (audition.getFrequency(), 2500.0f);
    EXPECT_FLOAT_EQ (audition.getQ(), 5.25f);
    // The switch-off passes another frequency and Q, but only the enabled flag is checked after
    // it.
    spectrum.onAuditionFilter (false, 1000.0f, 0.5f);
    EXPECT_FALSE (audition.isEnabled());

    spectrum.onBandFilter (true, 16000.0f, 2.0f, true);
    EXPECT_TRUE (band.isEnabled());
    EXPECT_FLOAT_EQ (band.getFrequency(), 16000.0f);
    EXPECT_FLOAT_EQ (band.getQ(), 2.0f);
    EXPECT_TRUE (band.isNotch());
    spectrum.onBandFilter (false, 1000.0f, 1.0f, false);
    EXPECT_FALSE (band.isEnabled());
}

TEST (EditorViews, TheWheelZoomOfTheAnalyserIsSavedToTheSettings)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& spectrum = EditorAccess::spectrum (editor);
    spectrum.setDbRange (-80.0f, -6.0f);
    spectrum.onSettingsChanged();
    // Opening the settings anew shows what was stored, not what the view holds in memory.
    auto settings = AppSettings::open();
    EXPECT_NEAR (settings->getDoubleValue ("minDb"), -80.0, 1.0e-3);
    EXPECT_NEAR (settings->getDoubleValue ("maxDb"), -6.0, 1.0e-3);
}

TEST (EditorViews, FooterWaterfallControlsReachTheWaterfall)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& footer = EditorAccess::footerBar (editor);
    auto& waterfall = EditorAccess::waterfall (editor);

    footer.onWaterfallReassignChange (false);
    EXPECT_FALSE (waterfall.isReassignmentEnabled());
    footer.onFreezeChange (true);
    EXPECT_TRUE (WaterfallAccess::isFrozen (waterfall));
    footer.onGhostVisibilityChange (true);
    EXPECT_TRUE (WaterfallAccess::isSplitView (waterfall));
    // Mode 7 does not exist and falls back to 0, so the first event below reads Mid/Side; mode 2
    // then gives Tonal/Transient.
    footer.onChannelModeChange (7);
    EXPECT_EQ (waterfall.getChannelMode(), 0);
    footer.onChannelModeChange (2);
    EXPECT_EQ (waterfall.getChannelMode(), 2);
    ASSERT_TRUE (fixture.waitForEvents ("channel_mode_changed", 2));
    EXPECT_EQ (fixture.eventModes ("channel_mode_changed"), juce::StringArray ({ "Mid/Side", "Tonal/Transient" }));
}
