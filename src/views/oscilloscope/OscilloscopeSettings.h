#pragma once

#include "core/ChannelMode.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The traces the scope draws; the numbers are the curve kinds of the stored draw order. */
enum class TraceKind : int
{
    Reference = 0,
    Primary = 1,
    Secondary = 2
};

/** The kinds of a curve order, in their order; the caller has dropped every value outside 0..2. */
inline std::vector<TraceKind> traceKindsOf (const std::vector<int>& kinds)
{
    std::vector<TraceKind> out;
    out.reserve (kinds.size());
    for (const auto kind : kinds)
    {
        jassert (kind >= 0 && kind <= 2);
        out.push_back (static_cast<TraceKind> (kind));
    }
    return out;
}

/** Colours of the traces and of the view around them. */
struct OscilloscopeColours
{
    juce::Colour primary, secondary, ghostPrimary, ghostSecondary;
    juce::Colour ghostTintBase, background, grid, label;
};

/**
    What the user set on the scope: the view owns one, its capture, images and overlays read it.
    Values are already clamped by the view's setters. Message thread.
*/
struct OscilloscopeSettings
{
    double tempoBpm = 120.0;
    int timeDivisionIndex = 2;
    float windowLengthMs = 500.0f;
    double timeOffsetBeats = 0.0;
    float verticalScale = 0.75f;
    bool spectralColouring = false;
    bool splitView = false;
    float brightness = 1.0f;
    ChannelMode channelMode = ChannelMode::MidSide;
    bool frozen = false;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool ghostSourceAvailable = false;
    std::vector<TraceKind> traceOrder { TraceKind::Reference, TraceKind::Primary, TraceKind::Secondary };
    OscilloscopeColours colours;

    /** The reference is split and drawn only while it is switched on and delivering. */
    bool referenceShown() const noexcept { return ghostVisible && ghostSourceAvailable; }
};
