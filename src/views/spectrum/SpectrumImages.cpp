#include "views/spectrum/SpectrumImages.h"

#include "ui/PixelAlignedCachedImage.h"
#include "views/shared/CurveDrawOrder.h"
#include "views/shared/DrawingHelpers.h"
#include "views/shared/ViewHelpers.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"

#include <cmath>
#include <cstring>

void SpectrumImages::renderBackground (const juce::Component& view, const BackgroundStyle& style,
                                       juce::Colour backgroundColour)
{
    const auto w = view.getWidth();
    const auto h = view.getHeight();
    jassert (w >= 1 && h >= 1); // the caller lays out only a view with an area

    physicalScale = physicalScaleOf (view);
    subPixelOffset = subPixelOffsetOf (view);
    renderBackgroundImage (backgroundImage, w, h, SpectrumGeometry::imageScale (physicalScale, w, h), subPixelOffset, style);

    // Flattened onto the background colour once, so that every paint copies it instead of blending it.
    if (backgroundImage.isValid() && backgroundImage.getFormat() != juce::Image::RGB)
    {
        juce::Image opaque (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                            juce::SoftwareImageType());
        juce::Graphics og (opaque);
        og.fillAll (backgroundColour);
        og.drawImageAt (backgroundImage, 0, 0);
        backgroundImage = opaque;
    }
    curveImageDirty = true; // the curve image may hold a copy of the background
}

bool SpectrumImages::needsNewBackground (const juce::Component& view)
{
    const auto scaleMoved = updatePhysicalScale (view, physicalScale);
    const auto offsetMoved = updateSubPixelOffset (view, subPixelOffset);
    return backgroundImage.isNull() || scaleMoved || offsetMoved || isCachedImageLost (backgroundImage);
}

void SpectrumImages::paint (juce::Graphics& g, const juce::Component& view, const CurveScene& scene)
{
    const auto w = view.getWidth();
    const auto h = view.getHeight();

    if (curveImageDirty || curveImage.isNull() || isCachedImageLost (curveImage))
        renderCurveImage (view, scene);

    // The opaque images cover everything unless they are missing or drawn at a fractional offset.
    const auto merged = curveImage.isValid() && curveImageHoldsBackground;
    if ((backgroundImage.isNull() && ! merged) || ! subPixelOffset.isOrigin())
        g.fillAll (scene.style.backgroundColour);

    const auto cachedScale = SpectrumGeometry::imageScale (physicalScale, w, h);
    if (merged)
    {
        drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
        return;
    }

    if (backgroundImage.isValid())
        drawCachedImage (g, backgroundImage, cachedScale, subPixelOffset);

    drawSubsonicGlow (g, scene.plot, scene.curves.getSubsonicLevel());

    if (curveImage.isValid())
    {
        // Only the plot holds curves; the rest of the image stays transparent.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (scene.plot.getSmallestIntegerContainer());

        if (curveImageFullResolution)
            drawCachedImage (g, curveImage, cachedScale, subPixelOffset);
        else
            drawImageInRect (g, curveImage, 0, 0, w, h);
    }
}

//==============================================================================
void SpectrumImages::renderCurveImage (const juce::Component& view, const CurveScene& scene)
{
    curveImageFullResolution = false;

    const auto w = view.getWidth();
    const auto h = view.getHeight();
    if (w < 1 || h < 1)
    {
        curveImage = {};
        return;
    }

    const auto& style = scene.style;
    const auto& curves = scene.curves;
    const auto plotArea = scene.plot;

    const auto layout = SpectrumGeometry::curveImageLayout (style.highDpiRendering, physicalScale, physicalScaleOf (view), w,
                                                            h, subPixelOffset);
    curveImageFullResolution = layout.fullResolution;

    curveImageHoldsBackground = layout.fullResolution && backgroundImage.isValid()
                             && backgroundImage.getFormat() == juce::Image::RGB && backgroundImage.getWidth() == layout.width
                             && backgroundImage.getHeight() == layout.height;
    const auto format = curveImageHoldsBackground ? juce::Image::RGB : juce::Image::ARGB;

    if (! (curveImage.isValid() && curveImage.getFormat() == format && curveImage.getWidth() == layout.width
           && curveImage.getHeight() == layout.height))
        curveImage = juce::Image (format, layout.width, layout.height, ! curveImageHoldsBackground, juce::SoftwareImageType());
    else if (! curveImageHoldsBackground)
        curveImage.clear (curveImage.getBounds());

    if (curveImageHoldsBackground)
    {
        const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (curveImage, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < layout.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (layout.width * from.pixelStride));
    }

    const auto toDevice = layout.fullResolution ? physicalTransform (layout.scale, subPixelOffset)
                                                : juce::AffineTransform::scale (layout.scale);
    const auto plotClip = plotArea.toNearestInt();

    juce::Graphics g (curveImage);
    g.addTransform (toDevice);
    if (curveImageHoldsBackground)
        drawSubsonicGlow (g, plotArea, curves.getSubsonicLevel());
    g.reduceClipRegion (plotClip);

    // Whole device pixels, as a hairline stroke rounds them.
    curveStrokeWidth = std::max (1, (int) std::floor (layout.scale + 0.25f));
    curveRaster.begin (curveImage, plotClip.toFloat().transformedBy (toDevice).toNearestInt(),
                       juce::AffineTransform::translation (plotArea.getPosition()).followedBy (toDevice));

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
                drawReferenceLines (scene.referenceLines, scene.numReferenceLines, g, plotArea, scene.axis,
                                    curves.getSlopeDb(), style.splitSpectrum);
                break;
            default:
                break;
        }
    }

    curveRaster.end();
    curveImageDirty = false;
}

void SpectrumImages::drawCurve (const juce::Path& path, juce::Colour colour, const SpectrumStyle& style, float plotHeight)
{
    const auto b = style.brightness;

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
    if (ghost.primaryPath.isEmpty())
        return;

    const auto fill = alphaToByte (scene.referenceAlphas.fill);
    const auto line = alphaToByte (scene.referenceAlphas.line);
    const auto curve = [this, fill, line] (const juce::Path& path, juce::Colour colour)
    {
        curveRaster.fill (path, colour.withAlpha (fill));
        curveRaster.strokeAfterFill (path, colour.withAlpha (line), curveStrokeWidth);
    };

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
