/*
 * Gives tests access to the spectrum analyser in two layers. A specialisation for each part
 * reaches that part's own members, and the one for the analyser forwards to them, so a test that
 * holds only the view can get at the parts through the alias at the end. Returned references point
 * into the live objects, so they follow later changes and must not outlive the view. Some
 * functions act instead of reading: they place the cursor, force a fresh curve pass or put a flat
 * reference curve in place.
 */
#pragma once

#include "core/TestAccess.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <algorithm>

/** The tests' view of the spectrum analyser's parts and their internals. */
template <>
struct TestAccess<SpectrumCurves>
{
    static int hopCounter (const SpectrumCurves& c) { return c.hopCounter; }
    static int warmUpSamples (const SpectrumCurves& c) { return c.warmUpSamples; }
    // A reference to the live levels, so a test that compares before and after must copy the
    // vector first.
    static const std::vector<float>& primaryDisplay (const SpectrumCurves& c) { return c.primaryDisplay; }
    static const std::vector<float>& secondaryDisplay (const SpectrumCurves& c) { return c.secondaryDisplay; }
    static const std::vector<float>& binPositions (const SpectrumCurves& c) { return c.binPositions; }
    static const PeakHoldStore& peakHold (const SpectrumCurves& c) { return c.peakHold; }
    static const SpectrumEngine& engine (const SpectrumCurves& c) { return c.engine; }
    static ChannelMode channelMode (const SpectrumCurves& c) { return c.channelMode; }
    static float curveEasing (const SpectrumCurves& c) { return c.getCurveEasing(); }
    // Non-const, unlike its neighbours, because showFlatReference writes levels through it.
    static GhostChannel& ghost (SpectrumCurves& c) { return c.ghost; }
};

template <>
struct TestAccess<SpectrumImages>
{
    // Copying a juce::Image shares its pixels, so keeping a snapshot to compare with a later pass
    // takes createCopy.
    static const juce::Image& backgroundImage (const SpectrumImages& i) { return i.backgroundImage; }
    static const juce::Image& curveImage (const SpectrumImages& i) { return i.curveImage; }
    static bool isCurveImageDirty (const SpectrumImages& i) { return i.curveImageDirty; }
    static bool isCurveImageFullResolution (const SpectrumImages& i) { return i.curveImageFullResolution; }
    /** The next curve pass starts from a whole copy of the background, as after a new layout. */
    static void redrawAfresh (SpectrumImages& i) { i.backgroundCopyStale = true; i.curveImageDirty = true; }
};

template <>
struct TestAccess<SpectrumGestures>
{
    // Calls the part's setCursor directly, so a test needs no mouse event to place the cursor.
    static void setCursor (SpectrumGestures& g, float x, float y) { g.setCursor (x, y); }
    static bool isBandLatched (const SpectrumGestures& g) { return g.bandLatched; }
};

template <>
struct TestAccess<SpectrumOverlays>
{
    static const juce::String& auditionLabel (const SpectrumOverlays& o) { return o.auditionLabel; }
    static int auditionLabelWidth (const SpectrumOverlays& o) { return o.auditionLabelWidth; }
    static const juce::Path& auditionPath (const SpectrumOverlays& o) { return o.auditionPath; }
};

// Stays below the part specialisations, since a specialisation must be declared before the first
// use that would instantiate it, and the bodies here use all four.
template <>
struct TestAccess<SpectrumAnalyzer>
{
    using View = SpectrumAnalyzer;
    using Curves = TestAccess<SpectrumCurves>;
    using Images = TestAccess<SpectrumImages>;
    using Gestures = TestAccess<SpectrumGestures>;
    using Overlays = TestAccess<SpectrumOverlays>;

    // The parts.
    static const SpectrumCurves& curves (const View& v) { return v.curves; }
    static const SpectrumImages& images (const View& v) { return v.images; }
    static const SpectrumGestures& gestures (const View& v) { return v.gestures; }
    static const SpectrumOverlays& overlays (const View& v) { return v.overlays; }
    static const SpectrumStyle& style (const View& v) { return v.style; }

    // The analyser's own layout and settings.
    static const FrequencyAxis& axis (const View& v) { return v.axis; }
    // Returned by value, so a rectangle taken before a resize does not follow the new layout; ask
    // again afterwards.
    static juce::Rectangle<float> plotArea (const View& v) { return v.plotArea; }
    static juce::Rectangle<float> pianoStripArea (const View& v) { return v.getPianoStripArea(); }
    static juce::Rectangle<int> cursorRepaintArea (const View& v) { return v.getCursorRepaintArea(); }
    static const ReferenceLine& referenceLineSlot (const View& v, int slot) { return v.referenceLines[juce::jlimit (0, maxReferenceLines - 1, slot)]; }
    // Non-const so that a test can change it in place.
    static CurveDrawOrder& curveDrawOrder (View& v) { return v.curveDrawOrder; }
    // The cast to int lets a test compare the mode with a plain number.
    static int channelMode (const View& v) { return static_cast<int> (Curves::channelMode (v.curves)); }
    static bool isPrimaryVisible (const View& v) { return v.style.primaryVisible; }
    static bool isReferenceListening (const View& v) { return v.referenceListening; }

    // Analysis and curves.
    static int numBins (const View& v) { return v.curves.getNumBins(); }
    static int fifoCapacity (const View& v) { return v.curves.getFifoCapacity(); }
    // Goes through Curves because it reads a field of the part; values the part offers through a
    // getter, such as getNumBins, are taken from it directly.
    static int hopCounter (const View& v) { return Curves::hopCounter (v.curves); }
    static int warmUpSamples (const View& v) { return Curves::warmUpSamples (v.curves); }
    static float curveEasing (const View& v) { return Curves::curveEasing (v.curves); }
    static float subsonicLevel (const View& v) { return v.curves.getSubsonicLevel(); }
    static const std::vector<float>& binPositions (const View& v) { return Curves::binPositions (v.curves); }
    static const std::vector<float>& primarySpectrum (const View& v) { return v.curves.getPrimarySpectrum(); }
    static const std::vector<float>& secondarySpectrum (const View& v) { return v.curves.getSecondarySpectrum(); }
    static const std::vector<float>& primaryDisplay (const View& v) { return Curves::primaryDisplay (v.curves); }
    static const std::vector<float>& secondaryDisplay (const View& v) { return Curves::secondaryDisplay (v.curves); }
    static const juce::Path& primaryPath (const View& v) { return v.curves.getPrimaryPath(); }
    static const juce::Path& secondaryPath (const View& v) { return v.curves.getSecondaryPath(); }
    // Read-only; a change to the ghost goes through Curves::ghost, as in showFlatReference.
    static const GhostChannel& ghost (const View& v) { return v.curves.getGhost(); }
    static const PeakHoldStore& peakHold (const View& v) { return Curves::peakHold (v.curves); }
    static const SpectrumEngine& engine (const View& v) { return Curves::engine (v.curves); }

    /** Shows a reference curve flat at db on both components, as if the analysis had delivered it. */
    static void showFlatReference (View& v, float db)
    {
        // Comes first, so nothing it does to the ghost's levels can undo the ones written below.
        v.setGhostVisible (true);
        auto& ghost = Curves::ghost (v.curves);
        // Spectrum and display levels get the same value, so with db at -20 all four vectors hold
        // -20 throughout and do not differ from each other. The fill keeps each vector's size, so
        // they must already be sized: an empty one stays empty.
        for (auto* levels : { &ghost.primarySpectrum, &ghost.secondarySpectrum, &ghost.primaryDisplay, &ghost.secondaryDisplay })
            std::fill (levels->begin(), levels->end(), db);
        // Writing the vectors does not touch the paths, so they are rebuilt here to take in the
        // new levels.
        v.rebuildCurvePaths();
    }

    // Images.
    static const juce::Image& backgroundImage (const View& v) { return Images::backgroundImage (v.images); }
    static const juce::Image& curveImage (const View& v) { return Images::curveImage (v.images); }
    static bool isCurveImageDirty (const View& v) { return Images::isCurveImageDirty (v.images); }
    static bool isCurveImageFullResolution (const View& v) { return Images::isCurveImageFullResolution (v.images); }
    static void redrawCurvesAfresh (View& v) { Images::redrawAfresh (v.images); }
    // Counts the rectangles held, not their area or the requests made, since a rectangle list may
    // split or merge what is added to it; 0 means nothing is pending.
    static int pendingFrameAreas (const View& v) { return v.frameRepaint.getNumRectangles(); }

    // Gestures and overlays.
    static void setCursor (View& v, float x, float y) { Gestures::setCursor (v.gestures, x, y); }
    static bool isCursorActive (const View& v) { return v.gestures.isCursorActive(); }
    static float cursorFrequency (const View& v) { return v.gestures.getCursorFrequency(); }
    static float cursorDb (const View& v) { return v.gestures.getCursorDb(); }
    static int activeBand (const View& v) { return v.gestures.getActiveBand(); }
    static int hoveredBand (const View& v) { return v.gestures.getHoveredBand(); }
    // Read from the field through Gestures, while the values around it come from the part's own
    // getters.
    static bool isBandLatched (const View& v) { return Gestures::isBandLatched (v.gestures); }
    static bool isAuditionActive (const View& v) { return v.gestures.isAuditionActive(); }
    static float auditionFrequency (const View& v) { return v.gestures.getAuditionFrequency(); }
    static float auditionQ (const View& v) { return v.gestures.getAuditionQ(); }
    // Reads the stored string as it stands and does not lay it out again; the width and path below
    // are likewise what the overlay last kept.
    static const juce::String& auditionLabel (const View& v) { return Overlays::auditionLabel (v.overlays); }
    static int auditionLabelWidth (const View& v) { return Overlays::auditionLabelWidth (v.overlays); }
    static const juce::Path& auditionPath (const View& v) { return Overlays::auditionPath (v.overlays); }
};

using SpectrumAnalyzerAccess = TestAccess<SpectrumAnalyzer>;
