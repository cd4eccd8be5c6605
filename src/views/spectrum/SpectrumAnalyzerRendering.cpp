// Layout and drawing of the spectrum analyser: the two cached images (background, curves), the
// curve shapes and the overlays composed at every paint. The curves are rasterised by
// SpectrumCurveRaster straight into the curve image. Message thread only.
#include "views/spectrum/SpectrumAnalyzer.h"

#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "ui/PixelAlignedCachedImage.h"
#include "views/shared/DrawingHelpers.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumBackground.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"
#include "views/shared/ViewHelpers.h"

#include <cmath>
#include <cstring>

//==============================================================================
void SpectrumAnalyzer::resized()
{
    updateLayout();
    // updateLayout returns early for an empty component, so the flag is set here as well.
    curveImageDirty = true;
    fullscreenButton.setBounds (SpectrumGeometry::fullscreenButtonBounds (getWidth()));
}

// Recomputes the plot area and repaints the background image from the current members. Anything
// that goes into BackgroundStyle, such as activeBand or the colours, must be changed before the
// call, or the cached image keeps the old look.
void SpectrumAnalyzer::updateLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (w < 1 || h < 1)
        return;

    plotArea = SpectrumGeometry::plotArea (w, h, pianoKeyboardVisible);
    physicalScale = physicalScaleOf (*this);
    subPixelOffset = subPixelOffsetOf (*this);

    BackgroundStyle style;
    style.plotArea = plotArea;
    style.axis = axis;
    style.gridColour = gridColour;
    style.labelColour = labelColour;
    style.activeBand = activeBand;
    style.bandHintsVisible = bandHintsVisible;
    style.pianoHeight = pianoKeyboardVisible ? SpectrumGeometry::pianoHeight : 0;
    style.splitSpectrum = splitSpectrum;
    // render draws the image with the scale that the same imageScale call returns; both places
    // must agree, or the background would appear at the wrong size.
    renderBackgroundImage (backgroundImage, w, h, SpectrumGeometry::imageScale (physicalScale, w, h), subPixelOffset, style);

    // Flattened onto the background colour once, so that every paint copies it instead of blending it.
    if (backgroundImage.isValid() && backgroundImage.getFormat() != juce::Image::RGB)
    {
        // Not cleared on creation, as fillAll covers every pixel. The software type keeps the
        // pixels in main memory, where renderCurveImage copies them row by row.
        juce::Image opaque (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                            juce::SoftwareImageType());
        juce::Graphics og (opaque);
        og.fillAll (backgroundColour);
        og.drawImageAt (backgroundImage, 0, 0);
        backgroundImage = opaque;
    }
    curveImageDirty = true; // the curve image may hold a copy of the background

    rebuildBinPositions();
}

juce::Rectangle<float> SpectrumAnalyzer::getPianoStripArea() const noexcept
{
    if (! pianoKeyboardVisible)
        return {};

    // Sits directly under the plot with the same left edge and width, so one frequency axis serves
    // both.
    return { plotArea.getX(), plotArea.getBottom(), plotArea.getWidth(), (float) SpectrumGeometry::pianoHeight };
}

//==============================================================================
void SpectrumAnalyzer::buildCurvePath (juce::Path& path, const std::vector<float>& levelsDb, float width, float height,
                                       bool closed, float yOffset)
{
    // The path comes out relative to the plot: plotArea's position is added only when the raster
    // draws it. curveScratch is shared by all calls, so they must not overlap.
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
    // In split view each pane gets half the height. For 400 units the primary trace runs from 0 to
    // 200 and the secondary, shifted by 200, from 200 to 400; otherwise both share the full
    // height.
    const auto h = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (livePeakPaths[0], peakHold.livePrimary, width, h, false, 0.0f);
    buildCurvePath (livePeakPaths[1], peakHold.liveSecondary, width, h, false, splitSpectrum ? h : 0.0f);
}

void SpectrumAnalyzer::rebuildGhostPeakPaths (float width, float height)
{
    // The same pane split as for the live peaks, so ghost and live traces line up.
    const auto h = splitSpectrum ? height * 0.5f : height;
    buildCurvePath (ghostPeakPaths[0], peakHold.ghostPrimary, width, h, false, 0.0f);
    buildCurvePath (ghostPeakPaths[1], peakHold.ghostSecondary, width, h, false, splitSpectrum ? h : 0.0f);
}

void SpectrumAnalyzer::rebuildCurvePaths()
{
    const auto w = plotArea.getWidth();
    const auto h = plotArea.getHeight();

    // An empty plot keeps the previous paths, yet the image is still marked dirty below.
    if (w > 0.0f && h > 0.0f)
    {
        updateLiveCurves (w, h, false, true);
        if (ghostVisible)
            updateGhostCurves (w, h, false, true);
        // The same flag decides in renderCurveImage whether peaks are drawn. The ghost peaks are
        // rebuilt even while the ghost is hidden; drawPeakStrokes decides whether they show.
        if (peakHold.infinite)
        {
            rebuildLivePeakPaths (w, h);
            rebuildGhostPeakPaths (w, h);
        }
    }

    curveImageDirty = true;
}

void SpectrumAnalyzer::refreshThemeColours()
{
    // The palette values go in first as defaults; colours loaded from the settings file afterwards
    // take precedence. If no file is available the defaults stand.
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

    // Must follow the colour changes, because the grid and background colours are painted into the
    // cached image.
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

    // Both checks run as separate statements: written inside the condition below, the
    // short-circuiting || could skip the second one and leave its stored value stale.
    const auto scaleMoved = updatePhysicalScale (*this, physicalScale);
    const auto offsetMoved = updateSubPixelOffset (*this, subPixelOffset);
    if (backgroundImage.isNull() || scaleMoved || offsetMoved || isCachedImageLost (backgroundImage))
    {
        updateLayout();
        curveImageDirty = true;
    }

    // Comes after the background check, since the curve image may be built from a copy of the
    // background.
    if (curveImageDirty || curveImage.isNull() || isCachedImageLost (curveImage))
        renderCurveImage();

    // The opaque images cover everything unless they are missing or drawn at a fractional offset.
    const auto merged = curveImage.isValid() && curveImageHoldsBackground;
    if ((backgroundImage.isNull() && ! merged) || ! subPixelOffset.isOrigin())
        g.fillAll (backgroundColour);

    const auto cachedScale = SpectrumGeometry::imageScale (physicalScale, w, h);
    // A merged image already holds background, glow and curves. Otherwise the three are composed
    // here in the same order, so the curves stay on top of the glow.
    if (merged)
    {
        drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
    }
    else
    {
        if (backgroundImage.isValid())
            drawCachedImage (g, backgroundImage, cachedScale, subPixelOffset);

        drawSubsonicGlow (g, plotArea, subsonicLevel);

        if (curveImage.isValid())
        {
            // Only the plot holds curves; the rest of the image stays transparent.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plotArea.getSmallestIntegerContainer());

            // A full-resolution image is placed with the cached scale and sub-pixel offset; a
            // reduced one is stretched over the component's bounds.
            if (curveImageFullResolution)
                drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
            else
                drawImageInRect (g, curveImage, 0, 0, w, h);
        }
    }

    // From here on everything is drawn directly at each paint and kept out of the cached images,
    // so moving the pointer does not force the curves to be rasterised again.
    if (auditionActive)
        drawAuditionOverlay (g);

    // A held band hides the hover highlight. The index is checked at both ends because it is used
    // on the table directly.
    if (bandHintsVisible && hoveredBand >= 0 && hoveredBand < numFrequencyBands && activeBand < 0)
    {
        const auto& band = frequencyBands[hoveredBand];
        drawHoveredBand (g, plotArea, axis, band.lowHz, band.highHz);
    }

    if (activeBand >= 0)
        drawHeldBand (g, plotArea, axis, activeBandLow, activeBandHigh, bandNotch);

    if (cursorActive)
    {
        CursorReadout readout;
        readout.plot = plotArea;
        readout.axis = axis;
        readout.fftSize = fftSize;
        readout.numBins = numBins;
        readout.sampleRate = sampleRate;
        readout.splitSpectrum = splitSpectrum;
        // The readout only borrows the spectra by pointer, so it must not outlive this paint.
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

// Rebuilds the cached curve image in two forms: opaque with the background beneath the curves, or
// transparent for render to lay over it.
void SpectrumAnalyzer::renderCurveImage()
{
    curveImageFullResolution = false;

    const auto w = getWidth();
    const auto h = getHeight();
    if (w < 1 || h < 1)
    {
        // curveImageDirty stays set on this path, so the image is built once the component has a
        // size. render also tests curveImage.isValid() before it relies on
        // curveImageHoldsBackground.
        curveImage = {};
        return;
    }

    const auto layout = SpectrumGeometry::curveImageLayout (highDpiRendering, physicalScale, physicalScaleOf (*this), w, h,
                                                            subPixelOffset);
    curveImageFullResolution = layout.fullResolution;

    // At full resolution the curves are drawn over a copy of the background, so that a paint
    // copies one opaque image instead of blending two.
    curveImageHoldsBackground = layout.fullResolution && backgroundImage.isValid()
                             && backgroundImage.getFormat() == juce::Image::RGB && backgroundImage.getWidth() == layout.width
                             && backgroundImage.getHeight() == layout.height;
    const auto format = curveImageHoldsBackground ? juce::Image::RGB : juce::Image::ARGB;

    // An image of the right format and size is reused. The transparent form has to be cleared, or
    // the previous curves would show through; the opaque form needs no clearing because the copy
    // overwrites every pixel.
    if (! (curveImage.isValid() && curveImage.getFormat() == format && curveImage.getWidth() == layout.width
           && curveImage.getHeight() == layout.height))
        curveImage = juce::Image (format, layout.width, layout.height, ! curveImageHoldsBackground, juce::SoftwareImageType());
    else if (! curveImageHoldsBackground)
        curveImage.clear (curveImage.getBounds());

    if (curveImageHoldsBackground)
    {
        const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (curveImage, juce::Image::BitmapData::writeOnly);
        // Copied row by row because a row may be padded: 1001 pixels of 3 bytes fill 3003 bytes,
        // while the next row can start later. The block closes both pixel accesses before anything
        // draws into the image.
        for (int y = 0; y < layout.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (layout.width * from.pixelStride));
    }

    // At full resolution this has to be the transform the background was painted with, offset
    // included, or the curves would drift from the grid.
    const auto toDevice = layout.fullResolution ? physicalTransform (layout.scale, subPixelOffset)
                                                : juce::AffineTransform::scale (layout.scale);
    const auto plotClip = plotArea.toNearestInt();

    juce::Graphics g (curveImage);
    g.addTransform (toDevice);
    // Only for the merged form; otherwise render draws the glow itself and it would appear twice.
    if (curveImageHoldsBackground)
        drawSubsonicGlow (g, plotArea, subsonicLevel);
    g.reduceClipRegion (plotClip);

    // Whole device pixels, as a hairline stroke rounds them.
    curveStrokeWidth = std::max (1, (int) std::floor (layout.scale + 0.25f));
    // The raster writes to the image itself and does not go through g, so it gets its own clip in
    // device pixels. Its transform first moves the plot-relative paths to the plot and then to
    // device pixels.
    curveRaster.begin (curveImage, plotClip.toFloat().transformedBy (toDevice).toNearestInt(),
                       juce::AffineTransform::translation (plotArea.getPosition()).followedBy (toDevice));

    // Later entries cover earlier ones, so this order decides which curve is on top. Kinds outside
    // 0 to 4 draw nothing.
    for (const auto kind : curveDrawOrder.order)
    {
        switch (kind)
        {
            case 0:
                if (ghostVisible)
                    drawGhostCurves();
                break;
            case 1:
                if (primaryVisible)
                    drawCurve (primaryPath, midColour);
                break;
            case 2:
                if (secondaryVisible)
                    drawCurve (secondaryPath, sideColour);
                break;
            case 3:
                if (peakHold.infinite)
                    drawPeakStrokes();
                break;
            case 4:
                drawReferenceLines (referenceLines, numReferenceLines, g, plotArea, axis, slopeDb, splitSpectrum);
                break;
            default:
                break;
        }
    }

    curveRaster.end();
    curveImageDirty = false;
}

void SpectrumAnalyzer::drawCurve (const juce::Path& path, juce::Colour colour)
{
    const auto b = brightness;

    // The fill goes first so that the line stays crisp on top. Modes other than 1 and 2 draw the
    // line alone.
    if (fillMode == 2)
        curveRaster.fill (path, SpectrumColours::solidFill (colour, b));
    else if (fillMode == 1)
        drawGradientFill (path, colour, b);

    curveRaster.stroke (path, SpectrumColours::line (colour, b), curveStrokeWidth);
}

void SpectrumAnalyzer::drawGradientFill (const juce::Path& path, juce::Colour colour, float b)
{
    // Over the whole plot height, whatever the curve's height at each frequency.
    curveRaster.fillGradient (path, SpectrumColours::gradientTop (colour, b), 0.0f, colour.withAlpha ((juce::uint8) 0),
                              plotArea.getHeight());
}

void SpectrumAnalyzer::drawGhostCurves()
{
    // As the shared reference-curve drawing: faint fill, stronger line, secondary underneath.
    if (ghost.primaryPath.isEmpty())
        return;

    const auto curve = [this] (const juce::Path& path, juce::Colour colour)
    {
        curveRaster.fill (path, colour.withAlpha (alphaToByte (0.08f)));
        curveRaster.stroke (path, colour.withAlpha (alphaToByte (0.35f)), curveStrokeWidth);
    };

    if (secondaryVisible)
        curve (ghost.secondaryPath, refSideColour);
    if (primaryVisible)
        curve (ghost.primaryPath, refMidColour);
}

void SpectrumAnalyzer::drawPeakStrokes()
{
    const auto stroke = [this] (const juce::Path& path, juce::Colour trace)
    { curveRaster.stroke (path, SpectrumColours::peak (trace, brightness), curveStrokeWidth); };

    // Ghost peaks go first so the live ones cover them, and within each pair the primary lies on
    // top. Index 0 is the primary trace and 1 the secondary.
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
