/*
 * Opens the loudness, stereo and calibration panels to tests through one TestAccess specialisation
 * each. Layout rectangles and plain state come back by value, as a snapshot of the last layout or
 * update, while controls come back as mutable references so that a test can operate the real ones.
 * A few functions act rather than read: they paint a panel directly or run its timer step, which
 * spares the test a window or a wait.
 */
#pragma once

#include "panels/CalibrationPanel.h"
#include "panels/LufsMeterPanel.h"
#include "panels/StereoMeteringPanel.h"
#include "views/shared/ViewHelpers.h"

#include <cmath>

#include <utility>
#include <vector>

/** What the panel tests read and press inside the meter and calibration panels. */
template <>
struct TestAccess<LufsMeterPanel>
{
    /* The index is not checked. The cast turns a negative i into a huge one, so i must lie within
       the panel's array of cards; maxRow has the same rule. */
    static juce::Rectangle<int> card (const LufsMeterPanel& p, int i) { return p.cardBounds[(size_t) i]; }
    static juce::Rectangle<int> maxRow (const LufsMeterPanel& p, int i) { return p.maxRowBounds[(size_t) i]; }
    static juce::Rectangle<int> meter (const LufsMeterPanel& p) { return p.meterBounds; }
    static juce::Rectangle<int> targetLabelArea (const LufsMeterPanel& p) { return p.targetLabelBounds; }
    static juce::Rectangle<int> cards (const LufsMeterPanel& p) { return p.cardsBounds; }
    static juce::Rectangle<int> maxima (const LufsMeterPanel& p) { return p.maximaBounds; }
    /* Asks the panel to produce the text now, so it reflects the current state and not a string
       kept from the last paint. */
    static juce::String targetLabel (const LufsMeterPanel& p) { return p.targetLabel(); }
    static int selectedMaxRow (const LufsMeterPanel& p) { return p.selectedMaxRow; }
    static bool dragging (const LufsMeterPanel& p) { return p.draggingTarget; }
    static float shortTerm (const LufsMeterPanel& p) { return p.shortTermLufs; }
    /* Returned as the juce::Button base, which is enough to click it and read its toggle state. */
    static juce::Button& lufsPill (LufsMeterPanel& p) { return p.lufsPill; }
    static juce::Button& luPill (LufsMeterPanel& p) { return p.luPill; }
    static juce::Button& reset (LufsMeterPanel& p) { return p.resetButton; }
    /** Paints the panel's own drawing in one pass, in order, without the cached image. */
    static void paintWhole (LufsMeterPanel& p, juce::Graphics& g) { p.paintInOrder (g); }
};

/* Rectangles are copies, but image is the panel's own trace image, which a rebuild may replace or
   redraw. */
template <>
struct TestAccess<StereoMeteringPanel>
{
    static juce::Rectangle<int> plot (const StereoMeteringPanel& p) { return p.plotBounds; }
    static juce::Rectangle<int> goniometer (const StereoMeteringPanel& p) { return p.goniometerBounds; }
    static juce::Rectangle<int> correlationArea (const StereoMeteringPanel& p) { return p.correlationBounds; }
    static juce::Rectangle<int> octaveArea (const StereoMeteringPanel& p) { return p.octaveBounds; }
    static const juce::Image& image (const StereoMeteringPanel& p) { return p.goniometerImage; }
    static float imageScale (const StereoMeteringPanel& p) { return p.imageScale; }
    /** The whole picture drawn straight into g, past the frame image (after the trace image
        follows the scale, as a paint does first). */
    static void drawWhole (StereoMeteringPanel& p, juce::Graphics& g)
    {
        /* Small differences in scale are let through: an image made for 1.0 is rebuilt when the
           display is at 1.5, but kept at 1.005. With no valid image there is nothing to bring up
           to date, and the scene is drawn as it is. */
        if (p.goniometerImage.isValid() && std::abs (physicalScaleOf (p) - p.imageScale) > 0.01f)
            p.rebuildGoniometerImage();
        p.drawScene (g, nullptr);
    }
};

/* Controls are the panel's real ones, so changing a value runs whatever the panel attached to it.
   JUCE sliders and combo boxes notify asynchronously by default; pass sendNotificationSync when
   the next line checks the effect. */
template <>
struct TestAccess<CalibrationPanel>
{
    static juce::ToggleButton& enable (CalibrationPanel& p) { return p.enableToggle; }
    static juce::ComboBox& type (CalibrationPanel& p) { return p.typeBox; }
    static juce::ComboBox& stereo (CalibrationPanel& p) { return p.stereoBox; }
    static juce::Slider& freq (CalibrationPanel& p) { return p.freqSlider; }
    static juce::Slider& level (CalibrationPanel& p) { return p.levelSlider; }
    static juce::Slider& sweep (CalibrationPanel& p) { return p.sweepSlider; }
    static juce::Slider& dc (CalibrationPanel& p) { return p.dcSlider; }
    static juce::Label& sweepLabel (CalibrationPanel& p) { return p.sweepLabel; }
    static juce::Label& expected (CalibrationPanel& p) { return p.expectedLabel; }
    static juce::Label& expectedTitle (CalibrationPanel& p) { return p.expectedTitle; }
    static juce::Button& close (CalibrationPanel& p) { return p.closeButton; }

    /** The six label and control rows, top to bottom. */
    static std::vector<std::pair<juce::Component*, juce::Component*>> rows (CalibrationPanel& p)
    {
        /* Label first, control second in each pair. The pointers are to members of the panel, so
           they are not to be deleted or kept after it. Visibility is not considered: a hidden row
           is still listed. */
        return { { &p.typeLabel, &p.typeBox }, { &p.stereoLabel, &p.stereoBox }, { &p.freqLabel, &p.freqSlider },
                 { &p.levelLabel, &p.levelSlider }, { &p.sweepLabel, &p.sweepSlider }, { &p.dcLabel, &p.dcSlider } };
    }
    /* Runs one timer step at once, with no message loop and no waiting. */
    static void tick (CalibrationPanel& p) { p.timerCallback(); }
};
