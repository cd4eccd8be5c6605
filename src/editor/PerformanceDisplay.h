#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

class ZandrelAudioProcessor;

/** The overlay with the processing time per block, the processing load, the process CPU load and
    a GPU row no measurement fills. Samples the process CPU time every 100 ms, reads the load meter
    when it paints, and repaints only when a shown figure changes. A click clears the load meter.
    Message thread. */
class PerformanceDisplay : public juce::Component,
                           public juce::Timer
{
public:
    /** Process CPU time (all threads, user and system) in seconds; empty when it cannot be read. */
    using CpuTimeSource = std::function<std::optional<double>()>;
    /** A steady clock in nanoseconds. */
    using ClockSource = std::function<std::int64_t()>;

    PerformanceDisplay();
    ~PerformanceDisplay() override;

    /** Set by the editor; null shows "No processor". */
    ZandrelAudioProcessor* processor = nullptr;

    /** Replaceable where the figures must be chosen (tests). */
    CpuTimeSource readCpuSeconds;
    ClockSource readClockNs;

    static std::optional<double> readProcessCpuSeconds();
    static std::int64_t readSteadyClockNs();

    /** Light green below yellowFrom, yellow below redFrom, red from there on. */
    static juce::Colour levelColour (double value, double yellowFrom, double redFrom);

    double getCpuPercent() const noexcept { return cpuPercent; }
    const juce::String& getShownKey() const noexcept { return shownKey; }

    /** One sample; the timer calls it every 100 ms. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    static constexpr int intervalMs = 100;

private:
    double cpuPercent = -1.0; // -1: unknown
    bool hasCpuSample = false;
    double lastCpuSeconds = 0.0;
    std::int64_t lastSampleTime = 0;
    juce::String shownKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceDisplay)
};
