#pragma once

#include "views/shared/RetroCrtEffect.h"
#include "views/analysis/StereoSampleFifo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    Base of every view and meter panel. The audio thread writes blocks into the FIFO; the 16 ms
    timer on the message thread takes over a pending sample rate, drains the FIFO into the history
    rings, lets the subclass analyse them and repaints. Never runs an FFT, never locks.
*/
class AudioVisualizerBase : public juce::Component,
                            public juce::Timer
{
public:
    AudioVisualizerBase (int fifoCapacity, int historyLength);
    ~AudioVisualizerBase() override;

    /** Audio thread: copies the block into the FIFO, dropping what does not fit. */
    virtual void pushSamples (const juce::AudioBuffer<float>& block);
    /** Any thread: the next tick accepts the rate when it is finite and within 1000..768000 Hz. */
    virtual void setSampleRate (double newRate);

    /** Message thread: switches the CRT look on or off; it fades over 20 ticks. */
    void setRetroEffectEnabled (bool on);

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    double getSampleRate() const noexcept { return sampleRate; }
    float getRetroAmount() const noexcept { return retroAmount; }
    float getRetroTarget() const noexcept { return retroTarget; }

    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 768000.0;
    static constexpr int timerIntervalMs = 16;
    /** Larger views skip the offscreen retro image and paint directly (component units, 8K). */
    static constexpr juce::int64 maxRetroImagePixels = (juce::int64) 7680 * 4320;

protected:
    /** Draws the whole view. */
    virtual void render (juce::Graphics& g) = 0;
    /** Called on every tick after the drain with the number of samples just appended (often 0). */
    virtual void processNewData (int numNewSamples) = 0;
    /** Called on the tick that accepted a new rate, after sampleRate was updated. */
    virtual void sampleRateChanged() {}
    /** Called after processNewData on a tick that brought samples and has no other reason to
        repaint (a new rate, the retro effect): repaints what the samples changed, the whole view
        unless the subclass knows better. */
    virtual void repaintNewFrame() { repaint(); }

    StereoSampleFifo fifo;
    double sampleRate = 44100.0;
    std::atomic<double> pendingSampleRate { 0.0 };
    bool repaintRequested = false;

private:
    static void alignTimers();

    RetroCrtEffect retro;
    juce::Image retroImage;
    float retroAmount = 0.0f;
    float retroTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerBase)
};
