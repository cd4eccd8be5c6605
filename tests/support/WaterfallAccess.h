/*
 * Lets tests look inside a WaterfallView by reading its members directly, through a specialisation
 * of TestAccess. The functions take the view as const and read the members as they stand, so call
 * them between ticks, not while another thread may be changing the view.
 */
#pragma once

#include "views/waterfall/WaterfallView.h"

/** The waterfall's analysis timing, axis, panes and colour table, for tests. */
template <>
struct TestAccess<WaterfallView>
{
    static int fftOrder (const WaterfallView& v) noexcept { return v.order; }
    static int fftSize (const WaterfallView& v) noexcept { return v.fftSize; }
    static int hopSize (const WaterfallView& v) noexcept { return v.hopSize; }
    static int scrollSpeed (const WaterfallView& v) noexcept { return v.scrollSpeed; }
    static int warmUpSamples (const WaterfallView& v) noexcept { return v.warmUpSamples; }
    /* Cast to int, so a test compares it with a scheme's number. */
    static int colourScheme (const WaterfallView& v) noexcept { return static_cast<int> (v.colourScheme); }
    static bool isFrozen (const WaterfallView& v) noexcept { return v.frozen; }
    static bool isSplitView (const WaterfallView& v) noexcept { return v.splitView; }
    static bool followsNyquist (const WaterfallView& v) noexcept { return v.followNyquist; }
    static float brightness (const WaterfallView& v) noexcept { return v.brightness; }
    static float physicalScale (const WaterfallView& v) noexcept { return v.physicalScale; }
    /* A reference into the view, as with the panes below: it shows later changes and must not
       outlive the view. */
    static const FrequencyAxis& axis (const WaterfallView& v) noexcept { return v.axis; }
    /* A copy, so fetch it again after a resize. */
    static juce::Rectangle<int> plotBounds (const WaterfallView& v) noexcept { return v.plotBounds; }
    static const WaterfallPane& livePane (const WaterfallView& v) noexcept { return v.livePane; }
    static const WaterfallPane& referencePane (const WaterfallView& v) noexcept { return v.referencePane; }
    /* Clamped, so an index outside 0 to 255 reads the nearest end: -1 gives entry 0 and 300 gives
       entry 255. */
    static juce::Colour tableColour (const WaterfallView& v, int index) noexcept { return v.colourTable[(size_t) juce::jlimit (0, 255, index)]; }
    static int referenceFifoReadable (const WaterfallView& v) noexcept { return v.referenceFifo.getNumReadable(); }
    static HintManager* hintManager (const WaterfallView& v) noexcept { return v.hintManager; }
};

using WaterfallAccess = TestAccess<WaterfallView>;
