/*
 * Stands in for the spectrum and oscilloscope views behind their control interfaces: a setter
 * stores its value where the spy has a member for it, then writes one line to a ViewCallLog. Spies
 * given the same log write into one list, which keeps the order of calls across both views. The
 * log is held by reference, so it must outlive the spies. Getters leave no trace in it.
 */
#pragma once

#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/spectrum/ISpectrumControls.h"

#include <juce_core/juce_core.h>

/** Records every call the bars make on the views, in one log shared by both, as
    "<view>.<operation>(<argument>)", so tests can check targets, values and order. */
struct ViewCallLog
{
    juce::StringArray calls;

    /* The first juce::String makes the rest string joins; two bare char pointers could not be
       added. */
    void add (const char* view, const char* op, const juce::String& arg) { calls.add (juce::String (view) + "." + op + "(" + arg + ")"); }
    void clear() { calls.clear(); }
    /* Matches the whole text, so the argument must be written as arg() formats it, for example
       scope.setTimeDivision(2). */
    int count (const juce::String& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

namespace SpyDetail
{
    inline juce::String arg (bool b) { return b ? "1" : "0"; }
    inline juce::String arg (int i) { return juce::String (i); }
    /* Three decimals, so 0.5f is logged as 0.500 and values that differ by less can look the same. */
    inline juce::String arg (float f) { return juce::String (f, 3); }
    inline juce::String arg (double d) { return juce::String (d, 3); }
}

/** The shared controls, recorded and kept so that getters answer what was set. */
template <typename Interface>
struct SpyVisualizerControls : Interface
{
    SpyVisualizerControls (ViewCallLog& l, const char* viewName) : log (l), name (viewName) {}

    void setPrimaryVisible (bool v) override { primaryVisible = v; record ("setPrimaryVisible", v); }
    void setSecondaryVisible (bool v) override { secondaryVisible = v; record ("setSecondaryVisible", v); }
    void setGhostVisible (bool v) override { ghostVisible = v; record ("setGhostVisible", v); }
    void setFrozen (bool f) override { frozen = f; record ("setFrozen", f); }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int m) override { channelMode = m; record ("setChannelMode", m); }
    /* Logged but not kept, so a test can check it through the log alone. */
    void setGhostSourceAvailable (bool a) override { record ("setGhostSourceAvailable", a); }

    template <typename T>
    void record (const char* op, T value) { log.add (name, op, SpyDetail::arg (value)); }

    ViewCallLog& log;
    /* Not copied: the text must outlive the spy, as the string literals passed below do. */
    const char* name;
    bool primaryVisible = true, secondaryVisible = true, ghostVisible = false, frozen = false;
    int channelMode = 0;
};

struct SpySpectrumControls : SpyVisualizerControls<ISpectrumControls>
{
    explicit SpySpectrumControls (ViewCallLog& l) : SpyVisualizerControls (l, "spectrum") {}

    void setInfinitePeakHold (bool e) override { peakHold = e; record ("setInfinitePeakHold", e); }
    bool isInfinitePeakHold() const override { return peakHold; }
    /* The arguments are dropped: whatever they are, the log gets spectrum.setBandFilter(1). */
    void setBandFilter (bool, float, float, bool) override { record ("setBandFilter", true); }

    bool peakHold = false;
};

struct SpyScopeControls : SpyVisualizerControls<IOscilloscopeControls>
{
    explicit SpyScopeControls (ViewCallLog& l) : SpyVisualizerControls (l, "scope") {}

    void setVerticalScale (float s) override { verticalScale = s; record ("setVerticalScale", s); }
    void setTimeDivision (int i) override { timeDivision = i; record ("setTimeDivision", i); }
    /* A fixed answer that does not follow timeDivision. */
    float getWindowLengthMs() const override { return 0.0f; }
    void setTimeOffset (double b) override { record ("setTimeOffset", b); }
    double getTimeOffset() const override { return 0.0; }
    void setTempoBpm (double bpm) override { record ("setTempoBpm", bpm); }
    void setSpectralColouring (bool on) override { spectral = on; record ("setSpectralColouring", on); }
    bool isSpectralColouring() const override { return spectral; }
    /* Like the time offset, dB cursor and brightness, this is logged only, and the getter's answer
       is fixed: isSplitView() stays false after setSplitView (true). */
    void setSplitView (bool on) override { record ("setSplitView", on); }
    bool isSplitView() const override { return false; }
    void setDbCursorEnabled (bool on) override { record ("setDbCursorEnabled", on); }
    bool isDbCursorEnabled() const override { return false; }
    void setBrightness (float b) override { record ("setBrightness", b); }
    float getBrightness() const override { return 1.0f; }

    float verticalScale = 0.75f;
    int timeDivision = 2;
    bool spectral = false;
};
