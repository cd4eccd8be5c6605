/*
 * Runs the spectrum view: a timer tick passes the new FIFO samples to the analysis, turns the
 * result into curve paths and repaints the areas that changed. Setters write to the shared axis
 * and style, then redo as much as the change needs, from a plain repaint up to a new background,
 * bin positions and paths. Painting puts the cached images down first and the overlays on top.
 * Mouse gestures return through host callbacks, which adjust the view or pass filter requests to
 * the owner. The axis has to be current before the bins are placed, and the bins before the paths
 * are built.
 */
#include "views/spectrum/SpectrumAnalyzer.h"

#include "services/AppSettings.h"
#include "views/spectrum/SpectrumBackground.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Four corner brackets of the full-screen button, black, recoloured when painted.
    const char* const fullscreenIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 12 12\">"
        "<polyline points=\"0,3.5 0,0 3.5,0\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"8.5,0 12,0 12,3.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"0,8.5 0,12 3.5,12\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<polyline points=\"12,8.5 12,12 8.5,12\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "</svg>";

    // Keeps the +1 dB widening of the level range exact in float.
    constexpr float levelLimitDb = 1.0e6f;
    // The top of the axis is at most this, so a lowest frequency above it could not be shown.
    constexpr float highestFrequency = 400000.0f;
    // How far the cursor's level markers (6 px round) reach beyond the level they mark.
    constexpr int cursorMarkerReach = 3;
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (fifoSize, 8192)
{
    // The starting range of 20 Hz to 20 kHz is a ratio of 1000, hence log2 (1000), about 9.97
    // octaves. Since followNyquist starts out true, the top moves to half the sample rate once
    // that is known.
    axis.minFrequency = 20.0f;
    axis.maxFrequency = 20000.0f;
    axis.octaves = std::log2 (1000.0f);
    axis.minDb = -90.0f;
    axis.maxDb = 3.0f;
    axis.frequencyScale = FrequencyAxis::logarithmic;

    style.midColour = ThemePalette::accentGreen;
    style.sideColour = ThemePalette::accentYellow;
    style.refMidColour = ThemePalette::accentBlue;
    style.refSideColour = ThemePalette::accentPink;
    ReferenceLineSlots::setDefaults (referenceLines, numReferenceLines);

    // The view has no size yet, so the updateLayout inside returns before it renders; the call
    // settles the colours, including stored ones that replace the defaults above.
    refreshThemeColours();

    setFftOrder (13); // again, now that the axis has its levels

    // An opaque component promises JUCE that it fills its whole area, so what lies behind is not
    // painted first. The painting must therefore leave no pixel uncovered.
    setOpaque (true);

    curveDrawOrder.onChange = [this] { redraw(); };
    curveDrawOrder.load();

    fullscreenButton.setIcon (fullscreenIconSvg);
    fullscreenButton.boxed = true;
    // The button flips its state before onClick runs, so the handler below reads the new state,
    // not the old one.
    fullscreenButton.setClickingTogglesState (true);
    fullscreenButton.onClick = [this]
    {
        if (onFullscreenChange)
            onFullscreenChange (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // The timer and the gestures both reach into members of this class, so they are wound up here,
    // while those members still exist.
    stopTimer();
    gestures.releaseHint();
}

void SpectrumAnalyzer::setFullscreenButtonState (bool fullscreen)
{
    // Sends no notification, so a state that comes from the owner does not go back to it through
    // onFullscreenChange.
    fullscreenButton.setToggleState (fullscreen, juce::dontSendNotification);
}

// For changes that affect how the curves look but not the axis or the layout. A bare repaint would
// show the cached curve image again.
void SpectrumAnalyzer::redraw()
{
    images.markCurvesDirty();
    repaint();
}

SpectrumCurves::Plot SpectrumAnalyzer::curvePlot() const noexcept
{
    return { plotArea.getWidth(), plotArea.getHeight(), style.splitSpectrum };
}

//==============================================================================
void SpectrumAnalyzer::processNewData (int numNewSamples)
{
    JUCE_ASSERT_MESSAGE_THREAD // the base's timer
    frameRepaint.clear(); // a tick that repainted the whole view needed none of the last one's
    // A reference block that waits while the view is frozen or hidden is dropped, so that old
    // audio does not turn up in the first frame afterwards.
    if (frozen || ! isVisible())
    {
        curves.discardPendingReference();
        return;
    }

    // The analysis runs even when the plot has no area; just the path updates below are skipped
    // then.
    const auto computed = curves.analyse (fifo, numNewSamples);
    if (! computed.warm)
        return;

    const auto plot = curvePlot();
    if (! plot.isEmpty())
    {
        auto changed = curves.updateLive (plot, computed.live, false);
        // updateGhost stands on the left of the || on purpose: with the operands swapped, a
        // changed live curve would short-circuit the call and the ghost would miss this frame.
        if (style.ghostVisible)
            changed = curves.updateGhost (plot, computed.reference, false) || changed;
        if (changed)
        {
            images.markCurvesDirty();
            images.addNextChange (*this, curveScene(), frameRepaint);
            if (gestures.isCursorActive()) // the read-out marks the levels under the cursor
                frameRepaint.addWithoutMerging (getCursorMarkerArea());
        }
    }
}

// Passes on the areas that processNewData collected, one by one, so that a frame does not repaint
// the whole view.
void SpectrumAnalyzer::repaintNewFrame()
{
    for (const auto& area : frameRepaint)
        repaint (area);
    frameRepaint.clear();
}

void SpectrumAnalyzer::sampleRateChanged()
{
    // The curves learn the rate first, because the axis and bin updates below depend on it.
    curves.setSampleRate (sampleRate);

    if (followNyquist)
    {
        updateFrequencyAxis();
    }
    else if (plotArea.getWidth() > 0.0f)
    {
        // The axis stays as it is here, but the bins move: with 8192 points they lie 5.86 Hz apart
        // at 48 kHz and 11.72 Hz apart at 96 kHz.
        rebuildBinPositions();
        updateLayout();
    }

    images.markCurvesDirty();
}

void SpectrumAnalyzer::updateFrequencyAxis()
{
    // At 48 kHz a followed Nyquist gives 24000 Hz. Until a rate is known, the requested maximum
    // stands in.
    auto top = (followNyquist && sampleRate > 0.0) ? (float) sampleRate * 0.5f : requestedMaxFrequency;
    top = std::isfinite (top) ? std::min (top, highestFrequency) : 20000.0f;

    // Keeps the top at least 1 Hz above the bottom, so the octave count stays positive and can be
    // divided by. A bottom of 30000 Hz under a top of 24000 Hz gives a top of 30001 Hz.
    axis.maxFrequency = std::max (top, axis.minFrequency + 1.0f);
    axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);

    if (plotArea.getWidth() > 0.0f)
        rebuildBinPositions();
    updateLayout();
    // Comes after updateLayout, which settles the plot area and ends by placing the bins that the
    // paths run through.
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::rebuildBinPositions()
{
    const auto binHz = (float) sampleRate / (float) curves.getFftSize();
    const auto width = plotArea.getWidth();
    // Written as a negated comparison so that a NaN spacing is turned away along with zero, which
    // is what an unknown sample rate gives. The bins then keep their old positions.
    if (! (binHz > 0.0f) || width <= 0.0f)
        return;

    // The axis is brought up to date before the call below, which passes the width alone and so
    // relies on the axis the curves were constructed with.
    axis.minFrequency = requestedMinFrequency;
    axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);
    curves.rebuildBinPositions (width);
}

void SpectrumAnalyzer::resetCurves()
{
    curves.reset();
    redraw();
}

//==============================================================================
void SpectrumAnalyzer::resized()
{
    // Asks for no repaint, since JUCE repaints a component whose size changes.
    updateLayout();
    images.markCurvesDirty();
    fullscreenButton.setBounds (SpectrumGeometry::fullscreenButtonBounds (getWidth()));
}

// Renders the background but does not request a repaint; that is left to the callers.
void SpectrumAnalyzer::updateLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Without a size the plot area keeps its last value, which is empty before the first layout.
    // That is why other methods test its width before they place bins.
    if (w < 1 || h < 1)
        return;

    plotArea = SpectrumGeometry::plotArea (w, h, style.pianoKeyboardVisible);

    BackgroundStyle background;
    background.plotArea = plotArea;
    background.axis = axis;
    background.gridColour = style.gridColour;
    background.labelColour = style.labelColour;
    // The held band is part of the background image, so a change of band has to come back through
    // this method.
    background.activeBand = gestures.getActiveBand();
    background.bandHintsVisible = style.bandHintsVisible;
    background.pianoHeight = style.pianoKeyboardVisible ? SpectrumGeometry::pianoHeight : 0;
    background.splitSpectrum = style.splitSpectrum;
    images.renderBackground (*this, background, style.backgroundColour);

    // Last, because the bins are spread over the plot width that was set above.
    rebuildBinPositions();
}

void SpectrumAnalyzer::rebuildCurvePaths()
{
    curves.rebuildPaths (curvePlot(), style.ghostVisible);
    images.markCurvesDirty();
}

void SpectrumAnalyzer::refreshThemeColours()
{
    style.backgroundColour = ThemePalette::background;
    // The cast selects the 8-bit overload of withAlpha, where 128 of 255 is about half opaque; the
    // float overload expects 0 to 1.
    style.gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    style.labelColour = ThemePalette::textDim;
    style.auditionColour = ThemePalette::textBright;
    style.midColour = ThemePalette::accentGreen;
    style.sideColour = ThemePalette::accentYellow;
    style.refMidColour = ThemePalette::accentBlue;
    style.refSideColour = ThemePalette::accentPink;

    {
        // Runs after the theme defaults so that stored colours win over them. If no settings file
        // is available, the defaults stay. The inner block closes the settings before the
        // rendering starts.
        auto settings = AppSettings::open();
        if (auto* file = settings.get())
            AppSettings::loadThemeColours (*file, *this);
    }

    // The grid, label and background colours are baked into the background image, so it is
    // rendered again.
    updateLayout();
    images.markCurvesDirty();
    repaint();
}

juce::Rectangle<float> SpectrumAnalyzer::getPianoStripArea() const noexcept
{
    if (! style.pianoKeyboardVisible)
        return {};

    return { plotArea.getX(), plotArea.getBottom(), plotArea.getWidth(), (float) SpectrumGeometry::pianoHeight };
}

juce::Rectangle<int> SpectrumAnalyzer::getCursorRepaintArea() const
{
    auto area = plotArea;
    // Before the first layout the plot has no width, and there is no strip to join to it.
    if (style.pianoKeyboardVisible && plotArea.getWidth() > 0.0f)
        area = area.getUnion (getPianoStripArea());

    // A level marker reaches past the plot's edge when its level lies on it.
    return juce::Rectangle<int> (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
                                 juce::roundToInt (area.getHeight()))
        .expanded (cursorMarkerReach);
}

juce::Rectangle<int> SpectrumAnalyzer::getCursorMarkerArea() const
{
    // The markers sit on the cursor's vertical line at the levels of the curves; the rest of the
    // read-out follows the mouse alone.
    const auto area = getCursorRepaintArea();
    const auto x = gestures.getCursorPosition().x;
    // Rounds outwards so that a fractional position is covered on both sides: x = 100.4 gives 97
    // to 104, which the next line cuts to the repaint area.
    const auto left = (int) std::floor (x) - cursorMarkerReach, right = (int) std::ceil (x) + cursorMarkerReach;
    return area.withLeft (std::max (area.getX(), left)).withRight (std::min (area.getRight(), right));
}

// Both the paint and the search for changed areas in processNewData take their scene from here, so
// they agree on what is drawn.
SpectrumImages::CurveScene SpectrumAnalyzer::curveScene() const noexcept
{
    return { curves, style, curveDrawOrder.order, referenceLines, numReferenceLines, plotArea, axis,
             referenceListening ? listeningReferenceAlphas : referenceCurveAlphas };
}

void SpectrumAnalyzer::render (juce::Graphics& g)
{
    // Overlays such as the audition label may reach past the edges.
    g.reduceClipRegion (getLocalBounds());

    // The hasBackground test matters: if no background could be made, an unconditional repaint
    // here would request another paint from within each paint.
    if (images.needsNewBackground (*this))
    {
        updateLayout();
        images.markCurvesDirty();
        if (images.hasBackground())
            repaint(); // this paint may cover only what a frame changed
    }

    images.paint (g, *this, curveScene());

    const SpectrumOverlays::Scene overlayScene { gestures, curves, style, plotArea, getPianoStripArea(), axis, sampleRate };
    overlays.paint (g, overlayScene);
}

//==============================================================================
void SpectrumAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel move the gestures do not use goes to the JUCE default, which hands it to the parent,
    // so an enclosing view can still scroll.
    if (! gestures.mouseWheelMove (e, wheel))
        juce::Component::mouseWheelMove (e, wheel);
}

void SpectrumAnalyzer::heldBandChanged()
{
    updateLayout(); // the background shows the held band
    repaint();
}

void SpectrumAnalyzer::levelZoomRequested (juce::Range<float> levels)
{
    // The range is applied before the owner is told, so a listener that reads getMinDb or getMaxDb
    // gets the new values.
    setDbRange (levels.getStart(), levels.getEnd());
    if (onSettingsChanged)
        onSettingsChanged();
}

void SpectrumAnalyzer::auditionChanged()
{
    // The gestures hold the audition state; this copies it to the overlays along with the axis and
    // plot size in force at this moment.
    if (gestures.isAuditionActive())
        overlays.setAudition (axis, gestures.getAuditionFrequency(), gestures.getAuditionQ(), plotArea.getWidth(),
                              plotArea.getHeight());
    else
        overlays.clearAudition();
}

void SpectrumAnalyzer::bandFilterChanged (bool active, float centreHz, float q, bool notch)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onBandFilter)
        onBandFilter (active, centreHz, q, notch);
}

void SpectrumAnalyzer::auditionFilterChanged (bool active, float frequencyHz, float q)
{
    if (onAuditionFilter)
        onAuditionFilter (active, frequencyHz, q);
}

//==============================================================================
void SpectrumAnalyzer::setPrimaryVisible (bool visible)
{
    style.primaryVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setSecondaryVisible (bool visible)
{
    style.secondaryVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setGhostVisible (bool visible)
{
    // Show the reference at its current shape instead of easing in from old values.
    if (visible && ! style.ghostVisible)
        curves.seedReferenceDisplay();

    // Set after the check above, which needs the old value to recognise the step from hidden to
    // shown. While hidden, processNewData does not update the ghost, so its displayed values are
    // out of date by then.
    style.ghostVisible = visible;
    redraw();
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    curves.setChannelMode (channelModeFromInt (mode));
    // Levels measured under one channel split mean nothing under another, so measuring starts
    // afresh, even when the same mode is set again.
    resetCurves();
}

void SpectrumAnalyzer::setInfinitePeakHold (bool enabled)
{
    // Switching in either direction clears the live curves too, not just the held peaks.
    curves.setInfinitePeakHold (enabled);
    resetCurves();
}

void SpectrumAnalyzer::setBandFilter (bool active, float centreHz, float q, bool notch)
{
    // Goes straight to the owner's callback; the band held by the mouse gestures is neither set
    // nor released.
    bandFilterChanged (active, centreHz, q, notch);
}

void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    // A NaN or infinite limit leaves the whole previous range in place.
    if (! std::isfinite (minDb) || ! std::isfinite (maxDb))
        return;

    minDb = juce::jlimit (-levelLimitDb, levelLimitDb, minDb);
    maxDb = juce::jlimit (-levelLimitDb, levelLimitDb, maxDb);

    axis.minDb = minDb;
    curves.setFloorDb (minDb);
    // The range is at least 1 dB high: a request for -60 to -80 dB becomes -60 to -59 dB.
    axis.maxDb = std::max (maxDb, minDb + 1.0f);

    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    // Just the minimum is checked. The maximum is stored as given, and updateFrequencyAxis
    // replaces a value that is not finite.
    if (std::isnan (minHz))
        return;

    // The upper limit of 399999 Hz leaves room for the 1 Hz gap below the highest top of 400000
    // Hz.
    minHz = juce::jlimit (1.0f, highestFrequency - 1.0f, minHz);
    requestedMaxFrequency = maxHz;
    requestedMinFrequency = minHz;
    axis.minFrequency = minHz;
    updateFrequencyAxis();
}

void SpectrumAnalyzer::setFollowNyquist (bool follow)
{
    if (follow == followNyquist)
        return;

    // The requested maximum survives while Nyquist is followed. With 20000 Hz requested at 48 kHz,
    // the top is 24000 Hz when following and returns to 20000 Hz afterwards.
    followNyquist = follow;
    updateFrequencyAxis();
}

void SpectrumAnalyzer::setFillMode (int mode)
{
    style.fillMode = static_cast<FillMode> (mode); // any number is kept; only 1 and 2 fill
    redraw();
}

void SpectrumAnalyzer::setHighDpiRendering (bool enabled)
{
    style.highDpiRendering = enabled;
    redraw();
}

void SpectrumAnalyzer::setShowTooltip (bool show)
{
    style.showTooltip = show;
    // Unlike its neighbours, this leaves the cached curve image alone.
    repaint();
}

void SpectrumAnalyzer::setCurveSimplify (bool enabled)
{
    curves.setCurveSimplify (enabled);
    redraw();
}

void SpectrumAnalyzer::setBrightness (float newBrightness)
{
    // jlimit would let NaN through, because both of its comparisons are false for it. Infinities
    // are fine and end up at 0 or 2.
    if (std::isnan (newBrightness))
        return;

    style.brightness = juce::jlimit (0.0f, 2.0f, newBrightness);
    redraw();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
    if (scale == axis.frequencyScale)
        return;

    axis.frequencyScale = static_cast<FrequencyAxis::Scale> (scale); // kept as given, as it is stored
    if (plotArea.getWidth() > 0.0f)
        rebuildBinPositions();
    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setSplitSpectrum (bool split)
{
    if (split == style.splitSpectrum)
        return;

    style.splitSpectrum = split;
    // The split enters both the background and the plot passed to the curves, so the two are
    // redone together.
    updateLayout();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setMidColour (juce::Colour colour)
{
    style.midColour = colour;
    redraw();
}

void SpectrumAnalyzer::setSideColour (juce::Colour colour)
{
    style.sideColour = colour;
    redraw();
}

void SpectrumAnalyzer::setRefMidColour (juce::Colour colour)
{
    style.refMidColour = colour;
    redraw();
}

void SpectrumAnalyzer::setRefSideColour (juce::Colour colour)
{
    style.refSideColour = colour;
    redraw();
}

//==============================================================================
void SpectrumAnalyzer::setFftOrder (int order)
{
    JUCE_ASSERT_MESSAGE_THREAD // resizes the history rings the timer reads
    curves.setFftOrder (order);

    // Room for a whole tick beyond the window, so every hop reads its own window in time order.
    fifo.resizeHistory (HopWindowReader::historyLengthFor (curves.getFftSize(), curves.getFifoCapacity()));
    fifo.reset (curves.getFifoCapacity());

    if (plotArea.getWidth() > 0.0f)
    {
        rebuildBinPositions();
        updateLayout();
    }

    redraw();
}

void SpectrumAnalyzer::setSmoothingMode (int mode)
{
    curves.setSmoothingMode (mode);
    redraw();
}

void SpectrumAnalyzer::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

    curves.setSlopeDb (dbPerOctave);
    redraw();
}

//==============================================================================
void SpectrumAnalyzer::setNumLines (int count)
{
    if (ReferenceLineSlots::setCount (referenceLines, numReferenceLines, count))
        redraw();
}

int SpectrumAnalyzer::addLine()
{
    const auto index = ReferenceLineSlots::add (referenceLines, numReferenceLines);
    // A negative index means that no line was added; it goes back to the caller and nothing is
    // redrawn.
    if (index >= 0)
        redraw();
    return index;
}

void SpectrumAnalyzer::removeLine (int index)
{
    if (ReferenceLineSlots::remove (referenceLines, numReferenceLines, index))
        redraw();
}

void SpectrumAnalyzer::setSlope (int index, float dbPerOctave)
{
    // Here and in the methods below, the index is checked against the lines in use, not the
    // array's capacity, so an unused slot cannot be edited.
    if (! ReferenceLineSlots::inRange (index, numReferenceLines) || std::isnan (dbPerOctave))
        return;

    referenceLines[index].slope = ReferenceLineSlots::clampSlope (dbPerOctave);
    redraw();
}

float SpectrumAnalyzer::getSlope (int index) const
{
    // An index out of range reads as 0, the same as a flat line, so callers that need the
    // difference compare with getNumLines.
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].slope : 0.0f;
}

void SpectrumAnalyzer::setEnabled (int index, bool enabled)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].enabled = enabled;
    redraw();
}

bool SpectrumAnalyzer::isEnabled (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) && referenceLines[index].enabled;
}

void SpectrumAnalyzer::setAnchorDb (int index, float db)
{
    // Infinity is refused here as well as NaN, since an anchor, unlike a slope, is not clamped
    // afterwards.
    if (! ReferenceLineSlots::inRange (index, numReferenceLines) || ! std::isfinite (db))
        return;

    referenceLines[index].anchorDb = db;
    redraw();
}

float SpectrumAnalyzer::getAnchorDb (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setColour (int index, juce::Colour colour)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].colour = colour;
    redraw();
}

juce::Colour SpectrumAnalyzer::getColour (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].colour : juce::Colour (0xff808080);
}

void SpectrumAnalyzer::setLabel (int index, const juce::String& label)
{
    if (! ReferenceLineSlots::inRange (index, numReferenceLines))
        return;

    referenceLines[index].label = label;
    redraw();
}

juce::String SpectrumAnalyzer::getLabel (int index) const
{
    return ReferenceLineSlots::inRange (index, numReferenceLines) ? referenceLines[index].label : juce::String();
}

//==============================================================================
void SpectrumAnalyzer::setBandHintsVisible (bool visible)
{
    style.bandHintsVisible = visible;
    // The hints belong to the background image. They do not change the plot's size, so the curve
    // paths can stay.
    updateLayout();
    repaint();
}

void SpectrumAnalyzer::setPianoKeyboardVisible (bool visible)
{
    if (visible == style.pianoKeyboardVisible)
        return;

    style.pianoKeyboardVisible = visible;
    // The strip changes the plot area, so here the paths have to be rebuilt too, after the layout
    // has set the new height.
    updateLayout();
    rebuildCurvePaths();
    redraw();
}

void SpectrumAnalyzer::setReferenceListening (bool listening)
{
    // Takes effect through curveScene, which picks the alphas at paint time, so the paths stay as
    // they are.
    referenceListening = listening;
    redraw();
}
