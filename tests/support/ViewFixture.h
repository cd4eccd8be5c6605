#pragma once

#include "support/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** Makes a view tick only when the caller says so: timer stopped, visible, drawn at scale,
    sized, and one tick that takes the rate over. */
template <typename View>
void prepareDrivenView (View& view, int width, int height, double sampleRate, float scale = 1.0f)
{
    view.stopTimer();
    view.setVisible (true);
    if (scale != 1.0f)
        view.setTransform (juce::AffineTransform::scale (scale));
    view.setSize (width, height);
    view.setSampleRate (sampleRate);
    view.timerCallback();
}

/** An analysis view whose ticks the test drives, with sine and constant feeders for the live and
    the reference input. Phases run on across calls. */
template <typename View>
struct ViewFixture
{
    ViewFixture (int width, int height, double rate) { prepareDrivenView (view, width, height, rate); }

    void tick() { view.timerCallback(); }

    void setRate (double rate)
    {
        view.setSampleRate (rate);
        tick();
    }

    /** Pushes samples of a sine (both channels alike) in blocks, one tick after each block. */
    void feed (double hz, float amplitude, int samples, int blockSize = 1024, bool toReference = false)
    {
        for (int done = 0; done < samples; done += blockSize)
        {
            const auto n = std::min (blockSize, samples - done);
            push (makeSine (hz, amplitude, n, toReference ? referencePhase : livePhase), toReference);
            tick();
        }
    }

    /** Pushes a block of one value on both channels and ticks. */
    void feedConstant (float value, int samples, bool toReference = false)
    {
        juce::AudioBuffer<float> block (2, samples);
        for (int ch = 0; ch < 2; ++ch)
            Signals::fillConstant (block, ch, value);
        push (block, toReference);
        tick();
    }

    void push (const juce::AudioBuffer<float>& block, bool toReference = false)
    {
        if (toReference)
            view.pushGhostSamples (block);
        else
            view.pushSamples (block);
    }

    /** n samples of a sine at the view's rate on both channels, from phase, which runs on. */
    juce::AudioBuffer<float> makeSine (double hz, float amplitude, int n, double& phase) const
    {
        juce::AudioBuffer<float> block (2, n);
        phase = Signals::fillSine (block, hz, view.getSampleRate(), amplitude, phase);
        return block;
    }

    View view;
    double livePhase = 0.0, referencePhase = 0.0;
};
