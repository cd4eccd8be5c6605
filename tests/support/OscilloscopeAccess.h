/*
 * Lets tests look inside the oscilloscope view and its cached images without adding getters to
 * either class. Two specialisations of TestAccess do this: one reads the trace and grid images,
 * the other reads the view's settings, capture, zoom and layout, and goes through the first for
 * anything the images hold. The functions are static, take their object by const reference and
 * keep no state, so reading never changes what is on screen. Where a member is private, its own
 * class has to befriend TestAccess for these lines to compile.
 */
#pragma once

#include "views/oscilloscope/OscilloscopeView.h"

#include <vector>

/** The scope's cached images, for tests that look at what was drawn. */
template <>
struct TestAccess<OscilloscopeTraceImages>
{
    /* The reference is to the live image. A juce::Image is a shared handle, so even a plain copy
       shows later drawing into the same pixels; a test comparing before and after needs
       createCopy(). */
    static const juce::Image& traceImage (const OscilloscopeTraceImages& i) noexcept { return i.traceImage; }
    static const juce::Image& gridImage (const OscilloscopeTraceImages& i) noexcept { return i.gridImage; }
    static juce::Rectangle<int> traceBounds (const OscilloscopeTraceImages& i) noexcept { return i.traceBounds; }
    /* Reads the flag without clearing it or causing a redraw, so a test can check it both before
       and after a paint. */
    static bool isTraceDirty (const OscilloscopeTraceImages& i) noexcept { return i.traceDirty; }
    static float physicalScale (const OscilloscopeTraceImages& i) noexcept { return i.physicalScale; }
};

/** The scope's state behind its controls: settings, capture buffers and positions, images, zoom. */
template <>
struct TestAccess<OscilloscopeView>
{
    using Images = TestAccess<OscilloscopeTraceImages>;

    /* These four return the view's own parts by reference: they follow later changes and must not
       outlive the view. */
    static const OscilloscopeSettings& settings (const OscilloscopeView& v) noexcept { return v.settings; }
    static const OscilloscopeCapture& capture (const OscilloscopeView& v) noexcept { return v.capture; }
    static const OscilloscopeTraceImages& images (const OscilloscopeView& v) noexcept { return v.images; }
    static const OscilloscopeZoomScroll& zoomScroll (const OscilloscopeView& v) noexcept { return v.zoomScroll; }

    static double tempoBpm (const OscilloscopeView& v) noexcept { return v.settings.tempoBpm; }
    /* The stored index of the division, not a duration. */
    static int timeDivision (const OscilloscopeView& v) noexcept { return v.settings.timeDivisionIndex; }
    static float verticalScale (const OscilloscopeView& v) noexcept { return v.settings.verticalScale; }
    /* The cast exposes the mode's number, so a test comparing with a literal depends on how the
       modes are numbered. */
    static int channelMode (const OscilloscopeView& v) noexcept { return static_cast<int> (v.settings.channelMode); }
    static std::vector<int> traceOrder (const OscilloscopeView& v)
    {
        /* A fresh list in the stored order, one number for each entry, so a test can compare it
           with a plain list of ints. An empty order gives an empty list. */
        std::vector<int> kinds;
        for (const auto kind : v.settings.traceOrder)
            kinds.push_back (static_cast<int> (kind));
        return kinds;
    }

    /* From here the values come through the capture's own getters rather than from its fields, so
       a test sees what other callers of those getters see. */
    static int displayLength (const OscilloscopeView& v) noexcept { return v.capture.getDisplayLength(); }
    static int writePosition (const OscilloscopeView& v) noexcept { return v.capture.getWritePosition(); }
    static int validExtent (const OscilloscopeView& v) noexcept { return v.capture.getValidExtent(); }
    static int loopStartPosition (const OscilloscopeView& v) noexcept { return v.capture.getLoopStartPosition(); }
    static int loopLengthSamples (const OscilloscopeView& v) noexcept { return v.capture.getLoopLengthSamples(); }
    static bool hasSeenTransportPlaying (const OscilloscopeView& v) noexcept { return v.capture.hasSeenTransportPlaying(); }
    /* Copy a trace before feeding more audio if the old samples are needed for a comparison, since
       the reference follows the buffer. */
    static const std::vector<float>& primaryTrace (const OscilloscopeView& v) noexcept { return v.capture.getPrimary(); }
    static const std::vector<float>& secondaryTrace (const OscilloscopeView& v) noexcept { return v.capture.getSecondary(); }
    /* The ghost traces are the pair that the capture calls its reference. */
    static const std::vector<float>& ghostPrimaryTrace (const OscilloscopeView& v) noexcept { return v.capture.getReferencePrimary(); }
    static const std::vector<float>& ghostSecondaryTrace (const OscilloscopeView& v) noexcept { return v.capture.getReferenceSecondary(); }
    static const std::vector<float>& primaryHue (const OscilloscopeView& v) noexcept { return v.capture.getPrimaryHue(); }

    static bool isCursorActive (const OscilloscopeView& v) noexcept { return v.dbCursor.isActive(); }
    static float zoom (const OscilloscopeView& v) noexcept { return v.zoomScroll.getZoom(); }
    static float scrollPosition (const OscilloscopeView& v) noexcept { return v.zoomScroll.getScrollPosition(); }
    /* Track and thumb are requested afresh with the current plotBounds, so a rectangle kept from
       before a resize is out of date. */
    static juce::Rectangle<float> scrollbarTrack (const OscilloscopeView& v) noexcept { return v.zoomScroll.getScrollbarTrack (v.plotBounds); }
    static juce::Rectangle<float> scrollbarThumb (const OscilloscopeView& v) noexcept { return v.zoomScroll.getScrollbarThumb (v.plotBounds); }

    static juce::Rectangle<float> plotBounds (const OscilloscopeView& v) noexcept { return v.plotBounds; }
    /* These five go through Images because friendship in C++ is not passed on: access to the
       view's members gives none to the members of its images. */
    static juce::Rectangle<int> traceBounds (const OscilloscopeView& v) noexcept { return Images::traceBounds (v.images); }
    static const juce::Image& traceImage (const OscilloscopeView& v) noexcept { return Images::traceImage (v.images); }
    static const juce::Image& gridImage (const OscilloscopeView& v) noexcept { return Images::gridImage (v.images); }
    static bool isTraceDirty (const OscilloscopeView& v) noexcept { return Images::isTraceDirty (v.images); }
    static float physicalScale (const OscilloscopeView& v) noexcept { return Images::physicalScale (v.images); }
};

using OscilloscopeAccess = TestAccess<OscilloscopeView>;
