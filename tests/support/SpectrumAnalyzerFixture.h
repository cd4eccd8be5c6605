#pragma once

#include "support/Signals.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

/** A spectrum analyser whose ticks the test drives, with sine and constant feeders for the live
    and the reference input. Phases run on across calls. */
struct SpectrumAnalyzerFixture
{
    explicit SpectrumAnalyzerFixture (double rate = 48000.0, int width = 800, int height = 500)
    {
        view.stopTimer();
        view.setVisible (true);
        view.setSize (width, height);
        setRate (rate);
    }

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
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), value, samples);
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

    juce::AudioBuffer<float> makeSine (double hz, float amplitude, int n, double& phase) const
    {
        juce::AudioBuffer<float> block (2, n);
        phase = Signals::fillSine (block, hz, view.getSampleRate(), amplitude, phase);
        return block;
    }

    /** Ends the warm-up with silence and lines the hop counter up at 0. */
    void finishWarmUp()
    {
        feedConstant (0.0f, view.getFftSize());
        if (SpectrumAnalyzerAccess::hopCounter (view) != 0)
            feedConstant (0.0f, view.getHopSize() - SpectrumAnalyzerAccess::hopCounter (view));
    }

    static int peakBin (const std::vector<float>& spectrum)
    {
        return (int) std::distance (spectrum.begin(), std::max_element (spectrum.begin(), spectrum.end()));
    }

    SpectrumAnalyzer view;
    double livePhase = 0.0, referencePhase = 0.0;
};
