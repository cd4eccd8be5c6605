#pragma once

#include "core/TestAccess.h"
#include "views/analysis/FrequencyAxis.h"
#include "views/spectrum/SpectrumCurves.h"
#include "views/spectrum/SpectrumGestures.h"
#include "views/spectrum/SpectrumStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the spectrum analyser draws over its cached images at every paint: the audition filter's
    response and frequency label, the hovered and the held band, the cursor readout and the piano
    key under the cursor. The glow under 20 Hz lies under the curves and is drawn with the images.
    It keeps the audition's shape and label, rebuilt when the audition moves. Message thread only.
*/
class SpectrumOverlays
{
public:
    /** What one paint's overlays are drawn from. */
    struct Scene
    {
        const SpectrumGestures& gestures;
        const SpectrumCurves& curves;
        const SpectrumStyle& style;
        juce::Rectangle<float> plot;
        juce::Rectangle<float> pianoStrip; // empty while the strip is hidden
        const FrequencyAxis& axis;
        double sampleRate;
    };

    /** The response and the label of an audition at hz with q on a plot of width x height. */
    void setAudition (const FrequencyAxis& axis, float hz, float q, float width, float height);
    void clearAudition() { auditionPath.clear(); }

    void paint (juce::Graphics& g, const Scene& scene) const;

private:
    friend struct TestAccess<SpectrumOverlays>;

    void paintAudition (juce::Graphics& g, const Scene& scene) const;
    void paintCursor (juce::Graphics& g, const Scene& scene) const;

    juce::Path auditionPath; // plot coordinates
    juce::String auditionLabel;
    int auditionLabelWidth = 0;
};
