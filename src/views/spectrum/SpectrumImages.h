#pragma once

#include "core/TestAccess.h"
#include "views/analysis/FrequencyAxis.h"
#include "views/shared/DrawingHelpers.h"
#include "views/spectrum/ReferenceLine.h"
#include "views/spectrum/SpectrumBackground.h"
#include "views/spectrum/SpectrumCurveRaster.h"
#include "views/spectrum/SpectrumCurves.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The spectrum analyser's two cached images and how a paint composes them: the background
    (grids, labels, band and piano strips), flattened to opaque, and the curve image that the
    raster draws the curves into, at the view's physical scale when high-DPI rendering is on.
    At full resolution the curve image is drawn over a copy of the background, so that a paint
    copies one opaque image. Message thread only.
*/
class SpectrumImages
{
public:
    /** Everything the curve pass draws, in the draw order's stacking. */
    struct CurveScene
    {
        const SpectrumCurves& curves;
        const SpectrumStyle& style;
        const std::vector<int>& order; // CurveKind numbers, bottom first
        const ReferenceLine* referenceLines;
        int numReferenceLines;
        juce::Rectangle<float> plot;
        const FrequencyAxis& axis;
        ReferenceCurveAlphas referenceAlphas; // of the reference curves
    };

    /** Takes the view's physical scale and sub-pixel offset, repaints the background for them
        and flattens it onto the background colour; marks the curve image. */
    void renderBackground (const juce::Component& view, const BackgroundStyle& style, juce::Colour backgroundColour);

    /** True when the view's scale or sub-pixel offset moved, or the background is missing or
        lost: the caller lays out again before painting. */
    bool needsNewBackground (const juce::Component& view);

    void markCurvesDirty() noexcept { curveImageDirty = true; }
    bool hasBackground() const noexcept { return backgroundImage.isValid(); }

    /** Adds to area the parts of the view (component units) whose pixels the next curve pass
        may change: where the last pass drew and where the next one may draw; the plot or the
        whole view when the next pass starts afresh. Allocates nothing once the lists have grown. */
    void addNextChange (const juce::Component& view, const CurveScene& scene, juce::RectangleList<int>& area);

    /** Redraws the curve image when marked, missing or lost, then draws both images and the glow
        under the curves into g (component units). */
    void paint (juce::Graphics& g, const juce::Component& view, const CurveScene& scene);

private:
    friend struct TestAccess<SpectrumImages>;

    /** Where and how a curve pass draws. */
    struct Pass
    {
        SpectrumGeometry::CurveImageLayout layout;
        juce::AffineTransform toDevice;  // view units to image pixels
        juce::Rectangle<int> plotClip;   // view units
        juce::Rectangle<int> deviceClip; // image pixels
        bool holdsBackground = false;
    };
    Pass passFor (const juce::Component& view, const CurveScene& scene) const;
    void renderCurveImage (const juce::Component& view, const CurveScene& scene);
    void drawKinds (const CurveScene& scene, juce::Graphics* g);
    void restoreBackground();
    void addDrawnByJuce (const Pass& pass, const CurveScene& scene, juce::RectangleList<int>& area) const;
    void drawCurve (const juce::Path& path, juce::Colour colour, const SpectrumStyle& style, float plotHeight);
    void drawGhostCurves (const CurveScene& scene);
    void drawPeakStrokes (const CurveScene& scene);

    juce::Image backgroundImage;
    juce::Image curveImage;
    bool curveImageDirty = true;
    bool curveImageFullResolution = false;
    bool curveImageHoldsBackground = false; // drawn over a copy of the background, opaque
    // Holding the background, a pass puts it back only where the last one drew (all of it after
    // a new image or background) and draws again.
    bool backgroundCopyStale = true;
    juce::RectangleList<int> drawnArea; // image pixels the last pass drew over the background
    juce::RectangleList<int> reachArea; // scratch: where the next pass may draw
    SpectrumCurveRaster curveRaster;        // the curve pass's strokes and fills
    int curveStrokeWidth = 1;               // device pixels
    float physicalScale = 0.0f;
    juce::Point<float> subPixelOffset;
};
