#pragma once

#include "views/oscilloscope/OscilloscopeCapture.h"
#include "views/oscilloscope/OscilloscopeSettings.h"
#include "views/oscilloscope/OscilloscopeZoomScroll.h"
#include "core/TestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The scope's cached pictures, all in device pixels: the opaque grid with its labels over the
    whole view, the transparent traces of the plot, and the plot image, the grid's part under the
    plot with the traces blended on, which painting copies instead of blending on every repaint.
    New samples redraw only their columns of the trace image, and only changed columns are
    blended again. Also draws the write marker over them. Message thread.
*/
class OscilloscopeTraceImages : public ICaptureTarget
{
public:
    /** The owner's size and scale come from owner; the other three are read on every drawing. */
    OscilloscopeTraceImages (const juce::Component& owner, const OscilloscopeSettings& settings,
                             const OscilloscopeCapture& capture, const OscilloscopeZoomScroll& zoomScroll);

    /** The trace image is drawn again in full at the next paint. */
    void markDirty() noexcept { traceDirty = true; }
    void rebuildGrid (juce::Rectangle<float> plot);
    /** The grid (or the background without one), then the traces and the write marker when there
        are display buffers. True when the grid was drawn again for a new scale or position, which
        changes the whole view. */
    bool paint (juce::Graphics& g, juce::Rectangle<float> plot);

    // ICaptureTarget
    void drawColumns (int startSample, int endSample) override;
    void clearOutsideLoop() override;
    bool clearTraces() override;
    void displayReallocated() override { traceDirty = true; }

private:
    friend struct TestAccess<OscilloscopeTraceImages>;

    // Which columns of the trace image one drawing pass covers.
    struct ColumnSpan
    {
        int end = 0; // last display position (exclusive) of the pass
        int c0 = 0, c1 = 0;
        int vs = 0, ve = 0;
        float samplesPerColumn = 0.0f;
        int imageWidth = 0, imageHeight = 0;
    };

    void drawHalfGrid (juce::Graphics& g, juce::Rectangle<float> plot, float centre, float halfHeight) const;
    void drawLevelLabel (juce::Graphics& g, juce::Rectangle<float> plot, float level, float y) const;
    void rebuildTraceImage (juce::Rectangle<float> plot);
    /** The visible samples and their columns in the trace image; false when nothing can be drawn. */
    bool mapTraceColumns (ColumnSpan& span) const;
    void clearColumns (int startSample, int endSample);
    void drawEnvelopeTrace (juce::Graphics& g, const std::vector<float>& buffer, bool secondHalf, juce::Colour colour,
                            float factor, const ColumnSpan& span) const;
    void drawSpectralTrace (juce::Graphics& g, const std::vector<float>& buffer, const std::vector<float>& hues,
                            bool secondHalf, float factor, const ColumnSpan& span) const;
    void columnsChanged (int c0, int c1);
    void updatePlotImage();
    void drawWriteMarker (juce::Graphics& g, juce::Rectangle<float> plot) const;

    const juce::Component& owner;
    const OscilloscopeSettings& settings;
    const OscilloscopeCapture& capture;
    const OscilloscopeZoomScroll& zoomScroll;

    juce::Image gridImage;  // opaque, the whole view
    juce::Image traceImage; // transparent, the plot
    juce::Rectangle<int> traceBounds; // the plot in device pixels, the size of traceImage
    bool traceDirty = true;
    juce::Image plotImage; // opaque, the size of traceImage
    juce::Range<int> changedColumns;
    bool plotImageStale = true;
    float physicalScale = 0.0f; // 0 until known
    juce::Point<float> subPixelOffset;
};
