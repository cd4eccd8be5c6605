/*
 * Tests the performance overlay: its colour thresholds, the CPU figure, the painted rows, the
 * reset by click and its timer. ScriptedDisplay replaces the clock and the CPU reader, so each
 * sampleAfter call moves time on and runs one timer callback with known numbers. The CPU figure
 * comes from the difference between two samples, so a test needs one sample as a baseline before
 * it can expect a percentage. Average and load are read from the processor's load meter, which
 * tests write to directly.
 */
#include "core/ZandrelAudioProcessor.h"
#include "editor/PerformanceDisplay.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    const juce::Colour green (0xff90ee90), yellow (0xffffff00), red (0xffff0000), grey (0xff808080);

    /** A display whose clock and CPU time the test sets. */
    struct ScriptedDisplay
    {
        ScriptedDisplay()
        {
            display.setBounds (0, 0, 210, 178);
            // The readers capture this, so the object must stay where it was built.
            display.readClockNs = [this] { return clockNs; };
            display.readCpuSeconds = [this] { return cpu; };
        }

        // The first argument is a time step, but cpuSeconds is the running total, as a system
        // would report it. An empty value plays a failed read.
        void sampleAfter (double seconds, std::optional<double> cpuSeconds)
        {
            clockNs += (std::int64_t) (seconds * 1.0e9);
            cpu = cpuSeconds;
            display.timerCallback();
        }

        /** The row's text colour: the pixel that differs most from the black backing. */
        juce::Colour rowColour (int y)
        {
            const auto image = UiTest::paint (display);
            return UiTest::textPixel (image, { 5, y, 120, 14 }, [] (int) { return juce::Colours::black.withAlpha ((juce::uint8) 0xcc); });
        }

        PerformanceDisplay display;
        std::int64_t clockNs = 1'000'000'000;
        std::optional<double> cpu;
    };
}

TEST (PerformanceDisplay, LevelColoursChangeExactlyAtTheirThresholds)
{
    struct Case { double value, yellowFrom, redFrom; juce::Colour colour; };
    // Each threshold belongs to the higher level: exactly 1.0 is already yellow and exactly 3.0
    // already red.
    const Case cases[] = {
        { 0.99, 1.0, 3.0, green }, { 1.0, 1.0, 3.0, yellow }, { 2.99, 1.0, 3.0, yellow }, { 3.0, 1.0, 3.0, red },
        { 24.9, 25.0, 75.0, green }, { 25.0, 25.0, 75.0, yellow }, { 74.9, 25.0, 75.0, yellow }, { 75.0, 25.0, 75.0, red },
        { 0.0, 25.0, 75.0, green }, { 350.0, 25.0, 75.0, red },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PerformanceDisplay::levelColour (c.value, c.yellowFrom, c.redFrom), c.colour) << c.value;
}

TEST (PerformanceDisplay, CpuReadsDashesUntilTheSecondSampleAndWhileTheTimeCannotBeRead)
{
    ScriptedDisplay s;
    // A negative percentage stands for having no figure yet; the key shows it as -1.
    EXPECT_LT (s.display.getCpuPercent(), 0.0);

    s.sampleAfter (0.1, 2.0); // the baseline only
    EXPECT_LT (s.display.getCpuPercent(), 0.0);

    s.sampleAfter (0.1, 2.05); // 50 ms of CPU in 100 ms
    EXPECT_NEAR (s.display.getCpuPercent(), 50.0, 1.0e-6);

    s.sampleAfter (0.1, 2.25); // two cores busy: more than 100
    EXPECT_NEAR (s.display.getCpuPercent(), 200.0, 1.0e-6);

    s.sampleAfter (0.1, 2.25); // idle
    EXPECT_NEAR (s.display.getCpuPercent(), 0.0, 1.0e-9);

    s.sampleAfter (0.1, std::nullopt);
    EXPECT_LT (s.display.getCpuPercent(), 0.0);
    EXPECT_TRUE (s.display.getShownKey().endsWith ("-1|"));

    // The failed read must leave the baseline alone: 0.10 s of CPU over 0.2 s is 50 %. Had it
    // moved the clock baseline, the result would be 100 %.
    s.sampleAfter (0.1, 2.35); // against the last good sample, 200 ms ago
    EXPECT_NEAR (s.display.getCpuPercent(), 50.0, 1.0e-6);

    s.sampleAfter (0.0, 3.0); // no time passed: the baseline moves, the figure does not
    EXPECT_NEAR (s.display.getCpuPercent(), 50.0, 1.0e-6);
    // Measured from the 3.0 of the sample before: 0.01 s in 0.1 s is 10 %. With the older baseline
    // of 2.35 it would read 660 %.
    s.sampleAfter (0.1, 3.01);
    EXPECT_NEAR (s.display.getCpuPercent(), 10.0, 1.0e-6);
}

TEST (PerformanceDisplay, TheProcessCpuTimeIsReadFromTheSystem)
{
    const auto first = PerformanceDisplay::readProcessCpuSeconds();
    ASSERT_TRUE (first.has_value());
    // The volatile variable keeps the compiler from dropping the loop, which has to use enough CPU
    // time for the second reading to be larger.
    volatile double sink = 0.0;
    for (int i = 0; i < 2'000'000; ++i)
        sink = sink + std::sqrt ((double) i);
    const auto second = PerformanceDisplay::readProcessCpuSeconds();
    ASSERT_TRUE (second.has_value());
    EXPECT_GT (*second, *first);
}

TEST (PerformanceDisplay, RowsShowTheLoadMeterInTheirColours)
{
    ScopedPalette palette;
    ZandrelAudioProcessor processor;
    ScriptedDisplay s;
    s.display.processor = &processor;
    processor.loadMeter.averageMs.store (1.0);  // exactly 1 ms: yellow
    processor.loadMeter.loadPercent.store (75.0); // exactly 75 %: red
    // The first sample is only a baseline, so the CPU row has no figure yet and is expected in
    // grey.
    s.sampleAfter (0.1, 1.0);

    // The rows are 14 px apart: average at 5, load at 19, CPU at 33 and GPU at 47.
    EXPECT_TRUE (UiTest::closeTo (s.rowColour (5), yellow, 8)) << s.rowColour (5).toString();
    EXPECT_TRUE (UiTest::closeTo (s.rowColour (19), red, 8)) << s.rowColour (19).toString();
    // Thin grey strokes never cover a pixel fully: a neutral, mid-bright text is grey.
    const auto isGrey = [] (juce::Colour c)
    { return std::abs (c.getRed() - c.getGreen()) <= 2 && std::abs (c.getGreen() - c.getBlue()) <= 2 && c.getRed() >= 0x50; };
    EXPECT_TRUE (isGrey (s.rowColour (33))) << "CPU: -- in grey " << s.rowColour (33).toString();
    EXPECT_TRUE (isGrey (s.rowColour (47))) << "GPU: n/a " << s.rowColour (47).toString();
    // The key joins the figures as displayed: the average with two decimals, the load as a whole
    // number, then the CPU.
    EXPECT_EQ (s.display.getShownKey(), "1.00|75|-1|");

    s.sampleAfter (0.1, 1.01); // 10 %: green
    EXPECT_TRUE (UiTest::closeTo (s.rowColour (33), green, 8));
}

TEST (PerformanceDisplay, RepaintsOnlyWhenAShownFigureChanges)
{
    ZandrelAudioProcessor processor;
    ScriptedDisplay s;
    s.display.processor = &processor;
    s.sampleAfter (0.1, 1.0);
    s.sampleAfter (0.1, 1.01);
    const auto key = s.display.getShownKey();
    // The CPU total has grown, but by the same 0.01 s per 0.1 s, so the rounded figures and the
    // key must stay equal.
    s.sampleAfter (0.1, 1.02); // the same 10 %
    EXPECT_EQ (s.display.getShownKey(), key);
    processor.loadMeter.averageMs.store (0.5);
    s.sampleAfter (0.1, 1.03);
    EXPECT_NE (s.display.getShownKey(), key);
}

TEST (PerformanceDisplay, WithoutAProcessorItSaysSoAndAClickDoesNothing)
{
    ScriptedDisplay s;
    const auto image = UiTest::paint (s.display);
    // Centred white text, nothing in the rows' place.
    EXPECT_TRUE (UiTest::closeTo (UiTest::textPixel (image, { 0, 80, 210, 18 }, [] (int) { return juce::Colours::black.withAlpha ((juce::uint8) 0xcc); }),
                                  juce::Colours::white, 40));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (0, 0), grey, 2)) << "grey outline";
    // There is nothing to compare afterwards: the click only has to be handled with no processor
    // set.
    s.display.mouseDown (UiTest::mouseEvent (s.display, 10, 10));
}

TEST (PerformanceDisplay, AClickClearsTheLoadMeter)
{
    ZandrelAudioProcessor processor;
    ScriptedDisplay s;
    s.display.processor = &processor;
    // Fills the meter first, so that the zeros below can come only from the click.
    processor.loadMeter.update (2.0, 48000.0, 512);
    ASSERT_GT (processor.loadMeter.blockCount.load(), 0);

    // Sent with the right button, so clearing must not depend on the left one.
    s.display.mouseDown (UiTest::mouseEvent (s.display, 100, 100, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (processor.loadMeter.averageMs.load(), 0.0);
    EXPECT_EQ (processor.loadMeter.peakMs.load(), 0.0);
    EXPECT_EQ (processor.loadMeter.loadPercent.load(), 0.0);
    EXPECT_EQ (processor.loadMeter.blockCount.load(), 0);
}

TEST (PerformanceDisplay, ItsTimerFollowsVisibility)
{
    PerformanceDisplay display;
    EXPECT_TRUE (display.isTimerRunning()) << "sampling from construction, even never shown";
    // A JUCE component starts hidden, and hiding it again would change nothing and notify nobody.
    // It is shown first so that the next call is a real change.
    display.setVisible (true);
    display.setVisible (false);
    EXPECT_FALSE (display.isTimerRunning());
    display.setVisible (true);
    EXPECT_TRUE (display.isTimerRunning());
}
