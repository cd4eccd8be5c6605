/*
 * Shows the processor's load meter and the process's CPU use as rows of text. A timer compares the
 * CPU time and a steady clock with the previous sample, stores the percentage and repaints only
 * when the rounded figures change. paint() reads the meter afresh but takes the CPU figure the
 * timer stored. A click zeroes the meter, and hiding the panel stops the timer.
 */
#include "PerformanceDisplay.h"

#include "core/ZandrelAudioProcessor.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <chrono>
#include <ctime>

namespace
{
    const juce::Colour lightGreen (0xff90ee90);
    const juce::Colour yellow (0xffffff00);
    const juce::Colour red (0xffff0000);
    const juce::Colour grey (0xff808080);
}

PerformanceDisplay::PerformanceDisplay()
    : readCpuSeconds (&PerformanceDisplay::readProcessCpuSeconds),
      readClockNs (&PerformanceDisplay::readSteadyClockNs)
{
    setPixelAlignedCaching (*this, true);
    startTimer (intervalMs);
}

PerformanceDisplay::~PerformanceDisplay()
{
    stopTimer();
}

std::optional<double> PerformanceDisplay::readProcessCpuSeconds()
{
    // This clock counts the CPU time of all threads in the process, so inside a plug-in host it
    // includes the host's own work.
    timespec t {};
    if (clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return std::nullopt;
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

std::int64_t PerformanceDisplay::readSteadyClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both limits are inclusive: with 1.0 and 3.0, a value of 1.0 is yellow and 3.0 is red.
juce::Colour PerformanceDisplay::levelColour (double value, double yellowFrom, double redFrom)
{
    if (value < yellowFrom)
        return lightGreen;
    return value < redFrom ? yellow : red;
}

void PerformanceDisplay::timerCallback()
{
    const auto now = readClockNs();
    const auto cpuSeconds = readCpuSeconds();

    if (! cpuSeconds.has_value())
    {
        // Negative marks the figure as unknown, and paint() then shows dashes. The last good
        // sample is kept, so the next success averages over the gap.
        cpuPercent = -1.0;
    }
    else
    {
        const double elapsed = (double) (now - lastSampleTime) / 1.0e9;
        // The first reading only sets the baseline, since a percentage needs two. 0.5 s of CPU
        // time over 0.25 s gives 200.
        if (hasCpuSample && elapsed > 0.0)
        {
            // Sums all cores, so it may pass 100.
            const double percent = (*cpuSeconds - lastCpuSeconds) / elapsed * 100.0;
            cpuPercent = percent > 0.0 ? percent : 0.0;
        }

        lastCpuSeconds = *cpuSeconds;
        lastSampleTime = now;
        hasCpuSample = true;
    }

    // The key holds the figures at the precision they are shown with, so smaller changes cause no
    // repaint. Gaining or losing the processor changes the key too.
    juce::String key;
    if (processor != nullptr)
        key << juce::String (processor->loadMeter.averageMs.load(), 2) << "|"
            << juce::roundToInt (processor->loadMeter.loadPercent.load()) << "|";
    key << juce::roundToInt (cpuPercent) << "|";

    if (key != shownKey)
    {
        shownKey = key;
        repaint();
    }
}

void PerformanceDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    g.fillRect (bounds);
    g.setColour (grey);
    g.drawRect (bounds, 1);

    g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale));

    if (processor == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No processor", bounds, juce::Justification::centred, true);
        return;
    }

    const auto& meter = processor->loadMeter;
    const double averageMs = meter.averageMs.load();
    const double load = meter.loadPercent.load();

    // Rows are 14 px high, which is also the step between the y values below.
    const auto row = [&] (int y, const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (text, 5, y, juce::jmax (0, getWidth() - 10), 14, juce::Justification::centredLeft, true);
    };

    row (5, juce::String::formatted ("Avg: %.2f ms", averageMs), levelColour (averageMs, 1.0, 3.0));
    row (19, juce::String::formatted ("DSP: %.0f%%", load), levelColour (load, 25.0, 75.0));
    if (cpuPercent < 0.0)
        row (33, "CPU: --", grey);
    else
        row (33, juce::String::formatted ("CPU: %.0f%%", cpuPercent), levelColour (cpuPercent, 25.0, 75.0));
    row (47, "GPU: n/a", grey);
}

void PerformanceDisplay::mouseDown (const juce::MouseEvent&)
{
    if (processor == nullptr)
        return;

    // Peak and block count are cleared as well, though no row shows them. The CPU samples are left
    // alone.
    auto& meter = processor->loadMeter;
    meter.averageMs.store (0.0);
    meter.peakMs.store (0.0);
    meter.loadPercent.store (0.0);
    meter.blockCount.store (0);
    repaint();
}

void PerformanceDisplay::visibilityChanged()
{
    // The last sample survives hiding, so the first CPU figure after showing again averages over
    // the hidden time.
    if (isVisible())
        startTimer (intervalMs);
    else
        stopTimer();
}
