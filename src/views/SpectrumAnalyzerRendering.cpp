// Layout and drawing of the spectrum analyser: the two cached images (background, curves), the
// curve shapes and the overlays composed at every paint. Message thread only.
#include "SpectrumAnalyzer.h"

#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "ui/PixelAlignedCachedImage.h"
#include "views/DrawingHelpers.h"
#include "views/FrequencyBands.h"
#include "views/SpectrumBackground.h"
#include "views/SpectrumGeometry.h"
#include "views/SpectrumOverlayDrawing.h"
#include "views/ViewHelpers.h"

#include <cmath>

namespace
{
    bool sameBrightness (float a, float b) noexcept
    {
        // The equality test comes first because it also accepts two equal infinities, whose
        // difference is NaN. Otherwise the tolerance is relative, about 1.2e-7 for values near 1.
        // NaN matches nothing, so such a strip is built anew at each request.
        return a == b || std::abs (a - b) <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
}

//==============================================================================
void SpectrumAnalyzer::resized()
{
    updateLayout();
    curveImageDirty = true;
    fullscreenButton.setBounds (SpectrumGeometry::fullscreenButtonBounds (getWidth()));
}

void SpectrumAnalyzer::updateLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // An empty component keeps its previous layout and background image.
    if (w < 1 || h < 1)
        return;

    plotArea = SpectrumGeometry::plotArea (w, h, pianoKeyboardVisible);
    // Scale and offset are stored before the background is rendered, because the image is made for
    // exactly these values and render compares against them later.
    physicalScale = physicalScaleOf (*this);
    subPixelOffset = subPixelOffsetOf (*this);

    // Whatever goes into the style is baked into the background image, so a change to the axis,
    // the active band, the hints, the keyboard or the split shows only after another updateLayout.
    BackgroundStyle style;
    style.plotArea = plotArea;
    style.axis = axis;
    style.gridColour = gridColour;
    style.labelColour = labelColour;
    style.activeBand = activeBand;
    style.bandHintsVisible = bandHintsVisible;
    style.pianoHeight = pianoKeyboardVisible ? SpectrumGeometry::pianoHeight : 0;
    style.splitSpectrum = splitSpectrum;
    renderBackgroundImage (backgroundImage, w, h, SpectrumGeometry::imageScale (physicalScale, w, h), subPixelOffset, style);

    // Flattened onto the background colour once, so that every paint copies it instead of blending it.
    if (backgroundImage.isValid() && backgroundImage.getFormat() != juce::Image::RGB)
    {
        // The new image is left uncleared because fillAll covers all of it before the old
        // background is blended on top.
        juce::Image opaque (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                            juce::SoftwareImageType());
        juce::Graphics og (opaque);
        og.fillAll (backgroundColour);
        og.drawImageAt (backgroundImage, 0, 0);
        backgroundImage = opaque;
    }

    // Comes after plotArea is set; buildCurvePath hands these positions to the curve shapes.
    rebuildBinPositions();
}

juce::Rectangle<float> SpectrumAnalyzer::getPianoStripArea() const noexcept
{
    if (! pianoKeyboardVisible)
        return {};

    // Directly below the plot and equally wide, so a frequency has the same x on the keys as on
    // the curves.
    return { plotArea.getX(), plotArea.getBottom(), plotArea.getWidth(), (float) SpectrumGeometry::pianoHeight };
}

//==============================================================================
void SpectrumAnalyzer::buildCurvePath (juce::Path& path, const std::vector<float>& levelsDb, float width, float height,
                                       bool closed, float yOffset)
{
    // Paths are built relative to the plot's top-left corner, and the drawing methods add the plot
    // position when they paint. The geometry only points to binPositions, so it must not outlive
    // this call. The scratch buffer is shared by the builds, which therefore cannot run
    // concurrently.
    SpectrumCurveShape::Geometry geometry;
    geometry.binPositions = &binPositions;
    geometry.numBins = numBins;
    geometry.minDb = axis.minDb;
    geometry.maxDb = axis.maxDb;
    geometry.width = width;
    geometry.height = height;
    geometry.yOffset = yOffset;
    SpectrumCurveShape::build (path, levelsDb, geometry, closed, curveSimplify, curveScratch);
}

void SpectrumAnalyzer::rebuildLivePeakPaths (float width, float height)
{
    // In split mode each trace gets half the height: with a 400 pixel plot the primary uses 0 to
    // 200 and the secondary is shifted down by 200. The paths stay open because they are only
    // stroked, never filled.
    const auto h = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (livePeakPaths[0], peakHold.livePrimary, width, h, false, 0.0f);
    buildCurvePath (livePeakPaths[1], peakHold.liveSecondary, width, h, false, splitSpectrum ? h : 0.0f);
}

void SpectrumAnalyzer::rebuildGhostPeakPaths (float width, float height)
{
    // Same split as for the live peaks, so ghost and live traces of one channel share a half.
    const auto h = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (ghostPeakPaths[0], peakHold.ghostPrimary, width, h, false, 0.0f);
    buildCurvePath (ghostPeakPaths[1], peakHold.ghostSecondary, width, h, false, splitSpectrum ? h : 0.0f);
}

void SpectrumAnalyzer::rebuildCurvePaths()
{
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();

    if (w > 0.0f && h > 0.0f)
    {
        updateLiveCurves (w, h, false, true);
        if (ghostVisible)
            updateGhostCurves (w, h, false, true);
        // drawPeakStrokes is reached under the same flag, so without it these paths are not
        // needed.
        if (peakHold.infinite)
        {
            rebuildLivePeakPaths (w, h);
            rebuildGhostPeakPaths (w, h);
        }
    }

    // The paths are only geometry; the cached image keeps showing the old curves until this flag
    // makes render redraw it.
    curveImageDirty = true;
}

void SpectrumAnalyzer::refreshThemeColours()
{
    // The palette values go in first and loadThemeColours runs afterwards, so a colour it sets on
    // this object wins over the palette.
    backgroundColour = ThemePalette::background;
    gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    labelColour = ThemePalette::textDim;
    auditionColour = ThemePalette::textBright;
    midColour = ThemePalette::accentGreen;
    sideColour = ThemePalette::accentYellow;
    refMidColour = ThemePalette::accentBlue;
    refSideColour = ThemePalette::accentPink;

    {
        auto settings = AppSettings::open();
        if (auto* file = settings.get())
            AppSettings::loadThemeColours (*file, *this);
    }

    // Must follow the colour changes, because the grid, label and background colours are baked
    // into the background image. The curve image holds the trace colours and is marked for
    // redrawing as well.
    updateLayout();
    curveImageDirty = true;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::render (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Overlays such as the audition label may reach past the edges.
    g.reduceClipRegion (getLocalBounds());

    // Both updates are called before the condition is formed. Inside the || expression, a changed
    // scale would skip the offset update and leave the old offset stored.
    const auto scaleMoved = updatePhysicalScale (*this, physicalScale);
    const auto offsetMoved = updateSubPixelOffset (*this, subPixelOffset);
    if (backgroundImage.isNull() || scaleMoved || offsetMoved || isCachedImageLost (backgroundImage))
    {
        updateLayout();
        curveImageDirty = true;
    }

    // The opaque background covers everything unless it is missing or drawn at a fractional offset.
    if (backgroundImage.isNull() || ! subPixelOffset.isOrigin())
        g.fillAll (backgroundColour);

    // Computed after a possible updateLayout, so it matches the scale the background was rendered
    // with.
    const auto cachedScale = SpectrumGeometry::imageScale (physicalScale, w, h);
    if (backgroundImage.isValid())
        drawCachedImage (g, backgroundImage, cachedScale, subPixelOffset);

    drawSubsonicGlow (g, plotArea, subsonicLevel);

    // Must come after the layout check, which can mark the curves dirty, and before the drawing
    // below, which relies on the curveImageFullResolution value set there.
    if (curveImageDirty || curveImage.isNull() || isCachedImageLost (curveImage))
        renderCurveImage();

    if (curveImage.isValid())
    {
        // Only the plot holds curves; the rest of the image stays transparent.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plotArea.getSmallestIntegerContainer());

        // A full-resolution image is placed by scale and sub-pixel offset, like the background. A
        // smaller one is stretched over the component's bounds.
        if (curveImageFullResolution)
            drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
        else
            drawImageInRect (g, curveImage, 0, 0, w, h);
    }

    if (auditionActive)
        drawAuditionOverlay (g);

    // The range check protects the index into frequencyBands. A held band takes precedence, so the
    // hover mark is left out while one is active.
    if (bandHintsVisible && hoveredBand >= 0 && hoveredBand < numFrequencyBands && activeBand < 0)
    {
        const auto& band = frequencyBands[hoveredBand];
        drawHoveredBand (g, plotArea, axis, band.lowHz, band.highHz);
    }

    if (activeBand >= 0)
        drawHeldBand (g, plotArea, axis, activeBandLow, activeBandHigh, bandNotch);

    if (cursorActive)
    {
        // The readout points to the live spectra instead of copying them, so it is meant only for
        // the call below.
        CursorReadout readout;
        readout.plot = plotArea;
        readout.axis = axis;
        readout.fftSize = fftSize;
        readout.numBins = numBins;
        readout.sampleRate = sampleRate;
        readout.splitSpectrum = splitSpectrum;
        readout.primarySpectrum = &primarySpectrum;
        readout.secondarySpectrum = &secondarySpectrum;
        readout.primaryVisible = primaryVisible;
        readout.secondaryVisible = secondaryVisible;
        readout.midColour = midColour;
        readout.sideColour = sideColour;
        readout.showTooltip = showTooltip;
        readout.position = cursorPosition;
        readout.frequency = cursorFrequency;
        readout.levelDb = cursorDb;
        drawCursorReadout (g, readout);

        if (pianoKeyboardVisible)
            drawPianoKeyHighlight (g, getPianoStripArea(), axis, cursorFrequency, ThemePalette::accentBlueDeep);
    }
}

void SpectrumAnalyzer::renderCurveImage()
{
    // Reset first, so that an empty component does not keep a flag belonging to an earlier image.
    curveImageFullResolution = false;

    const auto w = getWidth();
    const auto h = getHeight();
    if (w < 1 || h < 1)
    {
        // The dirty flag is left as it was, so a pending redraw is still due once the component
        // has a size.
        curveImage = {};
        return;
    }

    const auto layout = SpectrumGeometry::curveImageLayout (highDpiRendering, physicalScale, physicalScaleOf (*this), w, h,
                                                            subPixelOffset);
    curveImageFullResolution = layout.fullResolution;

    // An image of the right size is wiped to transparent and reused, which saves an allocation at
    // each curve update. Without the wipe the old curves would show through.
    if (curveImage.isValid() && curveImage.getWidth() == layout.width && curveImage.getHeight() == layout.height)
        curveImage.clear (curveImage.getBounds());
    else
        curveImage = juce::Image (juce::Image::ARGB, layout.width, layout.height, true, juce::SoftwareImageType());

    juce::Graphics g (curveImage);
    // From here on the drawing code uses component coordinates. At full resolution the transform
    // also includes the sub-pixel offset, so the image's pixels fall on those of the screen.
    g.addTransform (layout.fullResolution ? physicalTransform (layout.scale, subPixelOffset)
                                          : juce::AffineTransform::scale (layout.scale));
    g.reduceClipRegion (plotArea.toNearestInt());

    // Painted back to front: a later entry covers the earlier ones. A kind whose curves are hidden
    // keeps its place in the order and draws nothing, and a number without a case is ignored.
    for (const auto kind : curveDrawOrder.order)
    {
        switch (kind)
        {
            case 0:
                if (ghostVisible)
                    drawReferenceCurves (g, ghost, plotArea.getPosition(), primaryVisible, secondaryVisible, refMidColour,
                                         refSideColour);
                break;
            case 1:
                if (primaryVisible)
                    drawCurve (g, primaryPath, midColour);
                break;
            case 2:
                if (secondaryVisible)
                    drawCurve (g, secondaryPath, sideColour);
                break;
            case 3:
                if (peakHold.infinite)
                    drawPeakStrokes (g);
                break;
            case 4:
                drawReferenceLines (referenceLines, numReferenceLines, g, plotArea, axis, slopeDb, splitSpectrum);
                break;
            default:
                break;
        }
    }

    // Cleared only once the image is complete.
    curveImageDirty = false;
}

void SpectrumAnalyzer::drawCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    const auto b = brightness;
    const auto origin = juce::AffineTransform::translation (plotArea.getPosition());

    // Mode 2 fills with one colour and mode 1 with a vertical gradient; other values draw the line
    // alone. The fill comes before the stroke so that it does not tint the line.
    if (fillMode == 2)
    {
        if (! g.isClipEmpty() && ! path.isEmpty())
        {
            g.setColour (SpectrumColours::solidFill (colour, b));
            g.fillPath (path, origin);
        }
    }
    else if (fillMode == 1)
    {
        drawGradientFill (g, path, colour, b);
    }

    drawHairlineStroke (g, path, SpectrumColours::line (colour, b), origin, 1.0f);
}

void SpectrumAnalyzer::drawGradientFill (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float b)
{
    if (path.isEmpty() || g.isClipEmpty())
        return;

    // The curve image's own scale, so that the strip's pixels are the image's.
    auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Written as a negated comparison so that NaN also falls back to 1, along with zero and
    // negative scales.
    if (! (s > 0.0f) || ! std::isfinite (s))
        s = 1.0f;
    // Must agree with the transform chosen in renderCurveImage, which includes the offset only at
    // full resolution.
    const auto o = curveImageFullResolution ? subPixelOffset : juce::Point<float>();

    // The plot's edges in whole image pixels. With a scale of 1.5 and an offset of 0.25, a left
    // edge at 40 becomes 60.25 and rounds to 60.
    const auto left = juce::roundToInt (plotArea.getX() * s + o.x);
    const auto right = juce::roundToInt (plotArea.getRight() * s + o.x);
    const auto top = juce::roundToInt (plotArea.getY() * s + o.y);
    const auto bottom = juce::roundToInt (plotArea.getBottom() * s + o.y);
    if (left >= right || top >= bottom)
        return;

    // The strip spans the full plot height, so the fade depends on the position in the plot and
    // not on the height of the curve.
    const auto& strip = getGradientStrip (colour, b, bottom - top);

    const juce::Graphics::ScopedSaveState state (g);
    // The clip has to be set before the transform is undone: the path is in component coordinates,
    // while the strips are placed in image pixels. The saved state restores both for the stroke
    // that follows.
    g.reduceClipRegion (path, juce::AffineTransform::translation (plotArea.getPosition()));
    g.addTransform (physicalTransform (s, o).inverted());

    // The strip is repeated sideways. From 60 to 1000 with a width of 64 that takes 15 copies, the
    // last starting at 956; what reaches past the right edge is cut off by the path clip.
    for (auto x = left; x < right; x += strip.getWidth())
        g.drawImageAt (strip, x, top);
}

const juce::Image& SpectrumAnalyzer::getGradientStrip (juce::Colour colour, float b, int height)
{
    // The returned reference points into a cache slot and stays meaningful only until a later call
    // refills that slot, so it should be used at once.
    const auto h = std::max (1, height);

    int slot = -1;
    for (int i = 0; i < 2; ++i)
        if (gradientStrips[i].colourKey == colour)
            slot = i; // the second wins when both match

    if (slot >= 0)
    {
        auto& strip = gradientStrips[slot];
        // A slot with the right colour but another height or brightness, or with a lost image, is
        // refilled in place. The other curve's strip survives a resize step or brightness change
        // until its own turn.
        if (strip.image.isValid() && ! isCachedImageLost (strip.image) && strip.image.getHeight() == h
            && sameBrightness (strip.brightnessKey, b))
        {
            lastGradientStrip = slot;
            return strip.image;
        }
    }
    else
    {
        // The slot not used last: the primary and secondary curves keep one each.
        slot = 1 - lastGradientStrip;
    }

    // The keys are stored together with the image; a stale key would return a strip of the wrong
    // colour or brightness on the next lookup.
    auto& strip = gradientStrips[slot];
    strip.image = makeGradientStrip (colour, b, h);
    strip.colourKey = colour;
    strip.brightnessKey = b;
    lastGradientStrip = slot;
    return strip.image;
}

void SpectrumAnalyzer::drawPeakStrokes (juce::Graphics& g)
{
    const auto origin = juce::AffineTransform::translation (plotArea.getPosition());
    const auto stroke = [&] (const juce::Path& path, juce::Colour trace)
    { drawHairlineStroke (g, path, SpectrumColours::peak (trace, brightness), origin, 1.0f); };

    // Ghost peaks go first so that the live ones lie on top, and in each pair the secondary goes
    // before the primary. Index 0 is the primary path and index 1 the secondary. This inner order
    // is fixed; only the peaks as a whole move with the curve draw order.
    if (ghostVisible)
    {
        if (secondaryVisible)
            stroke (ghostPeakPaths[1], refSideColour);
        if (primaryVisible)
            stroke (ghostPeakPaths[0], refMidColour);
    }

    if (secondaryVisible)
        stroke (livePeakPaths[1], sideColour);
    if (primaryVisible)
        stroke (livePeakPaths[0], midColour);
}
