/*
 * Keeps the background and the curves as two cached images and paints the view from them. When the
 * sizes and formats match, the curve image carries its own copy of the background and paint draws
 * that one image; otherwise the curves are a transparent layer over the background, with the glow
 * in between. renderBackground invalidates the curve image, and the next paint renders it again.
 * drawnArea links successive passes: it records the pixels the last pass may have changed, which
 * restoreBackground copies back and addNextChange includes in the repaint area.
 */
#include "views/spectrum/SpectrumImages.h"

#include "ui/PixelAlignedCachedImage.h"
#include "views/shared/CurveDrawOrder.h"
#include "views/shared/DrawingHelpers.h"
#include "views/shared/ViewHelpers.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"

#include <cmath>
#include <cstring>
#include <optional>

void SpectrumImages::renderBackground (const juce::Component& view, const BackgroundStyle& style,
                                       juce::Colour backgroundColour)
{
    const auto w = view.getWidth();
    const auto h = view.getHeight();
    jassert (w >= 1 && h >= 1); // the caller lays out only a view with an area

    // The scale and offset stored here are used again by passFor and paint, so the curves line up
    // with this background.
    physicalScale = physicalScaleOf (view);
    subPixelOffset = subPixelOffsetOf (view);
    renderBackgroundImage (backgroundImage, w, h, SpectrumGeometry::imageScale (physicalScale, w, h), subPixelOffset, style);

    // Flattened onto the background colour once, so that every paint copies it instead of blending it.
    if (backgroundImage.isValid() && backgroundImage.getFormat() != juce::Image::RGB)
    {
        // Created without clearing, since fillAll covers it at once. The RGB format is also what
        // passFor requires before the curve image may hold the background.
        juce::Image opaque (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                            juce::SoftwareImageType());
        juce::Graphics og (opaque);
        og.fillAll (backgroundColour);
        og.drawImageAt (backgroundImage, 0, 0);
        backgroundImage = opaque;
    }
    curveImageDirty = true; // the curve image may hold a copy of the background
    // The pixels outside drawnArea no longer match the new background, so the next restore has to
    // copy the whole image.
    backgroundCopyStale = true;
}

bool SpectrumImages::needsNewBackground (const juce::Component& view)
{
    // Both checks are made before the || below, so that a moved scale does not short-circuit the
    // offset check.
    const auto scaleMoved = updatePhysicalScale (view, physicalScale);
    const auto offsetMoved = updateSubPixelOffset (view, subPixelOffset);
    return backgroundImage.isNull() || scaleMoved || offsetMoved || isCachedImageLost (backgroundImage);
}

void SpectrumImages::paint (juce::Graphics& g, const juce::Component& view, const CurveScene& scene)
{
    const auto w = view.getWidth();
    const auto h = view.getHeight();

    // Rendering is deferred to here: several changes between two paints cost one pass.
    if (curveImageDirty || curveImage.isNull() || isCachedImageLost (curveImage))
        renderCurveImage (view, scene);

    // The opaque images cover everything unless they are missing or drawn at a fractional offset.
    const auto merged = curveImage.isValid() && curveImageHoldsBackground;
    if ((backgroundImage.isNull() && ! merged) || ! subPixelOffset.isOrigin())
        g.fillAll (scene.style.backgroundColour);

    // The same formula as in renderBackground, so the cached images are drawn at the scale they
    // were made for.
    const auto cachedScale = SpectrumGeometry::imageScale (physicalScale, w, h);
    // The merged image already contains the background and the glow; drawing either again would
    // blend the glow twice.
    if (merged)
    {
        drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
        return;
    }

    if (backgroundImage.isValid())
        drawCachedImage (g, backgroundImage, cachedScale, subPixelOffset);

    // A transparent curve image has no glow in it, so it is drawn here, above the background and
    // below the curves.
    drawSubsonicGlow (g, scene.plot, scene.curves.getSubsonicLevel());

    if (curveImage.isValid())
    {
        // Only the plot holds curves; the rest of the image stays transparent.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (scene.plot.getSmallestIntegerContainer());

        // A full-resolution image is placed by the sub-pixel offset. A reduced one was rendered
        // without that offset and is stretched over the view.
        if (curveImageFullResolution)
            drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
        else
            drawImageInRect (g, curveImage, 0, 0, w, h);
    }
}

//==============================================================================
SpectrumImages::Pass SpectrumImages::passFor (const juce::Component& view, const CurveScene& scene) const
{
    // addNextChange and renderCurveImage both take their geometry from here, so the predicted area
    // and the drawn pixels follow the same transform and clip.
    Pass pass;
    // The stored scale comes first, to match the background; the view's current scale serves when
    // the stored one is not positive.
    pass.layout = SpectrumGeometry::curveImageLayout (scene.style.highDpiRendering, physicalScale, physicalScaleOf (view),
                                                      view.getWidth(), view.getHeight(), subPixelOffset);
    // restoreBackground copies rows byte by byte between the two images, which needs equal sizes
    // and the same pixel format.
    pass.holdsBackground = pass.layout.fullResolution && backgroundImage.isValid()
                        && backgroundImage.getFormat() == juce::Image::RGB
                        && backgroundImage.getWidth() == pass.layout.width
                        && backgroundImage.getHeight() == pass.layout.height;
    pass.toDevice = pass.layout.fullResolution ? physicalTransform (pass.layout.scale, subPixelOffset)
                                               : juce::AffineTransform::scale (pass.layout.scale);
    pass.plotClip = scene.plot.toNearestInt();
    // The raster clips in image pixels, so the plot is rounded to view units first and then once
    // more after the transform.
    pass.deviceClip = pass.plotClip.toFloat().transformedBy (pass.toDevice).toNearestInt();
    return pass;
}

// Collects what the next curve pass will change on screen: the pixels to be erased from the last
// pass and those the new curves will reach. Call it before that pass, while drawnArea still
// describes the image being shown.
void SpectrumImages::addNextChange (const juce::Component& view, const CurveScene& scene, juce::RectangleList<int>& area)
{
    if (view.getWidth() < 1 || view.getHeight() < 1)
        return;

    const auto pass = passFor (view, scene);
    if (! pass.holdsBackground)
    {
        area.addWithoutMerging (pass.plotClip); // the curves alone, clipped to the plot
        return;
    }

    // In these cases the next pass copies the background over the whole image or allocates a new
    // one, so a partial repaint would leave old pixels on screen.
    if (backgroundCopyStale || ! curveImageHoldsBackground || curveImage.getFormat() != juce::Image::RGB
        || curveImage.getBounds() != backgroundImage.getBounds() || isCachedImageLost (curveImage))
    {
        area.addWithoutMerging (view.getLocalBounds());
        return;
    }

    const auto pathToDevice = juce::AffineTransform::translation (scene.plot.getPosition()).followedBy (pass.toDevice);
    // Must match the width used in renderCurveImage, or the reach would not cover the strokes
    // drawn later.
    curveStrokeWidth = std::max (1, (int) std::floor (pass.layout.scale + 0.25f));
    curveRaster.beginReach (pass.deviceClip.getIntersection (curveImage.getBounds()), pathToDevice);
    // Runs the same drawing code with the raster in reach mode. The null Graphics leaves out the
    // reference lines, whose area addDrawnByJuce adds.
    drawKinds (scene, nullptr);
    curveRaster.end();
    curveRaster.getDrawnArea (reachArea);
    addDrawnByJuce (pass, scene, reachArea);

    // Image pixels back to view units, rounded out: the image's pixels fall on the window's.
    const auto toView = pass.toDevice.inverted();
    // The old area is needed as well as the new one: a curve that moves away must be erased where
    // it was. At scale 1.5 without an offset, pixels 4 to 7 map to 2.67 to 4.67 and are rounded
    // out to 2 to 5.
    for (const auto* list : { &drawnArea, &reachArea })
        for (const auto& r : *list)
            area.addWithoutMerging (r.toFloat().transformedBy (toView).getSmallestIntegerContainer());
}

void SpectrumImages::renderCurveImage (const juce::Component& view, const CurveScene& scene)
{
    curveImageFullResolution = false;

    const auto w = view.getWidth();
    const auto h = view.getHeight();
    if (w < 1 || h < 1)
    {
        // The dirty flag stays set on this path, so a later paint tries again once the view has an
        // area.
        curveImage = {};
        return;
    }

    const auto& curves = scene.curves;
    const auto plotArea = scene.plot;

    const auto pass = passFor (view, scene);
    const auto& layout = pass.layout;
    curveImageFullResolution = layout.fullResolution;
    curveImageHoldsBackground = pass.holdsBackground;
    const auto format = curveImageHoldsBackground ? juce::Image::RGB : juce::Image::ARGB;

    if (! (curveImage.isValid() && curveImage.getFormat() == format && curveImage.getWidth() == layout.width
           && curveImage.getHeight() == layout.height))
    {
        // An opaque image is not cleared, because the stale flag makes restoreBackground fill it
        // completely; a transparent one has to start empty.
        curveImage = juce::Image (format, layout.width, layout.height, ! curveImageHoldsBackground, juce::SoftwareImageType());
        backgroundCopyStale = true;
    }
    else if (! curveImageHoldsBackground)
    {
        // A reused transparent image still holds the last curves, and new ones would blend over
        // them.
        curveImage.clear (curveImage.getBounds());
    }

    // A transparent pass leaves no background in the image, so a later switch back must start with
    // a full copy.
    if (curveImageHoldsBackground)
        restoreBackground();
    else
        backgroundCopyStale = true;

    const auto toDevice = pass.toDevice;
    const auto plotClip = pass.plotClip;

    // JUCE draws the glow and the guidelines; the raster everything else.
    std::optional<juce::Graphics> g;
    // Without the background in the image, paint draws the glow itself; adding it here too would
    // show it twice.
    const auto glow = curveImageHoldsBackground && ! subsonicGlowArea (plotArea, curves.getSubsonicLevel()).isEmpty();
    // The Graphics is created when the glow or a reference line needs it; passes with curves alone
    // do without one.
    if (glow || anyReferenceLineShown (scene.referenceLines, scene.numReferenceLines))
    {
        g.emplace (curveImage);
        g->addTransform (toDevice);
        if (glow)
            drawSubsonicGlow (*g, plotArea, curves.getSubsonicLevel());
        // Clipped after the glow, so that the plot's bounds limit the reference lines and not the
        // glow.
        g->reduceClipRegion (plotClip);
    }

    // Whole device pixels, as a hairline stroke rounds them.
    curveStrokeWidth = std::max (1, (int) std::floor (layout.scale + 0.25f));
    // Curve paths start at the plot's top left corner, so they are moved to the plot before the
    // device transform. For the stroke width above, scale 1.5 gives floor (1.75) = 1 pixel and
    // scale 1.75 gives 2.
    curveRaster.begin (curveImage, pass.deviceClip,
                       juce::AffineTransform::translation (plotArea.getPosition()).followedBy (toDevice));
    drawKinds (scene, g ? &*g : nullptr);
    curveRaster.end();
    curveImageDirty = false;

    if (curveImageHoldsBackground)
    {
        // Recorded after drawing, for the next restoreBackground and addNextChange. A transparent
        // image needs no record, as it is cleared whole.
        curveRaster.getDrawnArea (drawnArea);
        addDrawnByJuce (pass, scene, drawnArea);
    }
}

void SpectrumImages::drawKinds (const CurveScene& scene, juce::Graphics* g)
{
    const auto& style = scene.style;
    const auto& curves = scene.curves;
    const auto plotArea = scene.plot;

    // Later entries are drawn over earlier ones. Both the measuring and the drawing pass come
    // through here, so a kind added to the switch is measured too if it draws through the raster;
    // one drawn by JUCE must be added to addDrawnByJuce.
    for (const auto kind : scene.order)
    {
        switch (static_cast<CurveKind> (kind))
        {
            case CurveKind::Ghost:
                if (style.ghostVisible)
                    drawGhostCurves (scene);
                break;
            case CurveKind::Primary:
                if (style.primaryVisible)
                    drawCurve (curves.getPrimaryPath(), style.midColour, style, plotArea.getHeight());
                break;
            case CurveKind::Secondary:
                if (style.secondaryVisible)
                    drawCurve (curves.getSecondaryPath(), style.sideColour, style, plotArea.getHeight());
                break;
            case CurveKind::PeakHold:
                if (curves.isInfinitePeakHold())
                    drawPeakStrokes (scene);
                break;
            case CurveKind::ReferenceLines:
                if (g != nullptr) // nothing to draw without a line shown
                    drawReferenceLines (scene.referenceLines, scene.numReferenceLines, *g, plotArea, scene.axis,
                                        curves.getSlopeDb(), style.splitSpectrum);
                break;
            default:
                break;
        }
    }
}

void SpectrumImages::restoreBackground()
{
    // Outside what the last pass drew, the image still equals the background.
    if (backgroundCopyStale)
    {
        // A stale copy is handled as if the last pass had drawn everywhere, so one loop serves the
        // full and the partial restore.
        drawnArea.clear();
        drawnArea.addWithoutMerging (curveImage.getBounds());
        backgroundCopyStale = false;
    }

    const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
    // Opened for reading and writing, because the pixels outside drawnArea must keep their
    // contents.
    const juce::Image::BitmapData to (curveImage, juce::Image::BitmapData::readWrite);
    for (const auto& r : drawnArea)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y),
                         (size_t) (r.getWidth() * from.pixelStride));
    // The pixels match the background again; the pass that follows records its own area.
    drawnArea.clear();
}

// Adds the pixels the raster does not know about. Both callers use it only when the curve image
// holds the background, so the background's bounds are also those of the curve image.
void SpectrumImages::addDrawnByJuce (const Pass& pass, const CurveScene& scene, juce::RectangleList<int>& area) const
{
    const auto bounds = backgroundImage.getBounds();
    const auto glow = subsonicGlowArea (scene.plot, scene.curves.getSubsonicLevel());
    // Rounded out: JUCE blends the pixels that an edge crosses.
    if (! glow.isEmpty())
        area.addWithoutMerging (glow.transformedBy (pass.toDevice).getSmallestIntegerContainer().getIntersection (bounds));
    // With a line shown the whole plot is claimed, which is more than the lines cover but needs no
    // knowledge of their positions.
    if (anyReferenceLineShown (scene.referenceLines, scene.numReferenceLines)) // clipped to the plot
        area.addWithoutMerging (pass.plotClip.toFloat().transformedBy (pass.toDevice).getSmallestIntegerContainer()
                                    .getIntersection (bounds));
}

void SpectrumImages::drawCurve (const juce::Path& path, juce::Colour colour, const SpectrumStyle& style, float plotHeight)
{
    const auto b = style.brightness;

    // A mode other than these two leaves the line without a fill.
    if (style.fillMode == FillMode::Solid)
        curveRaster.fill (path, SpectrumColours::solidFill (colour, b));
    else if (style.fillMode == FillMode::Gradient) // over the whole plot height, whatever the curve's height
        curveRaster.fillGradient (path, SpectrumColours::gradientTop (colour, b), 0.0f, colour.withAlpha ((juce::uint8) 0),
                                  plotHeight);

    curveRaster.strokeAfterFill (path, SpectrumColours::line (colour, b), curveStrokeWidth);
}

void SpectrumImages::drawGhostCurves (const CurveScene& scene)
{
    // As the shared reference-curve drawing, at the scene's alphas: secondary underneath.
    const auto& ghost = scene.curves.getGhost();
    // The primary path decides for both: when it is empty, the secondary is not drawn either.
    if (ghost.primaryPath.isEmpty())
        return;

    const auto fill = alphaToByte (scene.referenceAlphas.fill);
    const auto line = alphaToByte (scene.referenceAlphas.line);
    const auto curve = [this, fill, line] (const juce::Path& path, juce::Colour colour)
    {
        curveRaster.fill (path, colour.withAlpha (fill));
        curveRaster.strokeAfterFill (path, colour.withAlpha (line), curveStrokeWidth);
    };

    // Drawn first so that the primary lies on top where they overlap.
    if (scene.style.secondaryVisible)
        curve (ghost.secondaryPath, scene.style.refSideColour);
    if (scene.style.primaryVisible)
        curve (ghost.primaryPath, scene.style.refMidColour);
}

void SpectrumImages::drawPeakStrokes (const CurveScene& scene)
{
    const auto& style = scene.style;
    const auto& curves = scene.curves;
    const auto stroke = [this, &style] (const juce::Path& path, juce::Colour trace)
    { curveRaster.stroke (path, SpectrumColours::peak (trace, style.brightness), curveStrokeWidth); };

    // Reference peaks go below the live ones, and within each pair the secondary (index 1) below
    // the primary (index 0). Reference peaks need the ghost to be visible as well as their own
    // component.
    if (style.ghostVisible)
    {
        if (style.secondaryVisible)
            stroke (curves.getGhostPeakPath (1), style.refSideColour);
        if (style.primaryVisible)
            stroke (curves.getGhostPeakPath (0), style.refMidColour);
    }

    if (style.secondaryVisible)
        stroke (curves.getLivePeakPath (1), style.sideColour);
    if (style.primaryVisible)
        stroke (curves.getLivePeakPath (0), style.midColour);
}
