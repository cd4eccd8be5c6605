#include "views/shared/AudioVisualizerBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Views made since the last tick of any view (the editor makes all of its own in one go). The
    // first tick restarts their timers together, so that JUCE's timer thread wakes once a frame
    // for all of them rather than once for each. Message thread.
    std::vector<AudioVisualizerBase*>& viewsToAlign()
    {
        static std::vector<AudioVisualizerBase*> views;
        return views;
    }
}

AudioVisualizerBase::AudioVisualizerBase (int fifoCapacity, int historyLength)
    : fifo (fifoCapacity, historyLength)
{
    startTimer (timerIntervalMs);
    viewsToAlign().push_back (this);
}

AudioVisualizerBase::~AudioVisualizerBase()
{
    stopTimer();
    auto& views = viewsToAlign();
    views.erase (std::remove (views.begin(), views.end(), this), views.end());
}

void AudioVisualizerBase::alignTimers()
{
    // Inside a timer callback JUCE's timer thread waits for it to return, so every timer
    // restarted here counts down from the same moment; a stopped timer stays stopped.
    auto& views = viewsToAlign();
    for (auto* view : views)
        if (view->isTimerRunning())
            view->startTimer (timerIntervalMs);
    views.clear();
}

void AudioVisualizerBase::pushSamples (const juce::AudioBuffer<float>& block)
{
    fifo.write (block);
}

void AudioVisualizerBase::setSampleRate (double newRate)
{
    pendingSampleRate.store (newRate);
}

void AudioVisualizerBase::setRetroEffectEnabled (bool on)
{
    repaintRequested = true;
    if (on)
    {
        retroTarget = 1.0f;
        retro.restart();
    }
    else
    {
        retroTarget = 0.0f;
    }
}

void AudioVisualizerBase::timerCallback()
{
    if (! viewsToAlign().empty())
        alignTimers();

    const auto taken = pendingSampleRate.exchange (0.0);
    if (std::isfinite (taken) && taken >= minSampleRate && taken <= maxSampleRate)
    {
        sampleRate = taken;
        sampleRateChanged();
    }

    const auto n = fifo.drainToHistory();
    processNewData (n);

    constexpr float fadeStep = 0.05f;
    const auto amountBefore = retroAmount;
    if (retroAmount > retroTarget)
        retroAmount = std::max (retroAmount - fadeStep, retroTarget);
    else if (retroAmount < retroTarget)
        retroAmount = std::min (retroAmount + fadeStep, retroTarget);

    // The tick on which the fade reaches 0 repaints too, so that no faint effect stays behind.
    if (taken > 0.0 || repaintRequested || retroAmount > 0.0f || retroTarget > 0.0f || retroAmount != amountBefore)
    {
        repaintRequested = false;
        repaint();
    }
    else if (n > 0)
    {
        repaintNewFrame();
    }
}

void AudioVisualizerBase::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Beyond a display's size the offscreen image would be an allocation that may fail: paint plainly.
    if (retroAmount <= 0.0f || w < 1 || h < 1 || (juce::int64) w * h > maxRetroImagePixels)
    {
        render (g);
        return;
    }

    if (retroImage.isNull() || retroImage.getWidth() != w || retroImage.getHeight() != h)
        retroImage = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());

    retroImage.clear (retroImage.getBounds());
    {
        juce::Graphics imageGraphics (retroImage);
        render (imageGraphics);
    }

    retro.apply (retroImage, juce::jlimit (0.0f, 1.0f, retroAmount));

    if (! g.getClipBounds().isEmpty())
        g.drawImageAt (retroImage, 0, 0);
}
