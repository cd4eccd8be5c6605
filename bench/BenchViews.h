#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A view whose ticks the benchmark drives: visible, at 1100 x 600 units drawn at the given scale,
    with the rate taken over. */
template <typename View>
void prepareBenchView (View& view, float scale, double sampleRate = 48000.0)
{
    view.stopTimer();
    view.setVisible (true);
    view.setTransform (juce::AffineTransform::scale (scale));
    view.setSize (1100, 600);
    view.setSampleRate (sampleRate);
    view.timerCallback();
}
