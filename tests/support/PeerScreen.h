#pragma once

#include "support/RepaintCounter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A component's pixels as JUCE's Linux peer keeps them: painted whole once, then only the areas
    the component asked to repaint, each cleared first and painted over what was there. Compared
    with a paint of the whole component, it shows whether the repaints requested cover every pixel
    that changed. The component is the top of what is painted (a window-like parent); its pixels
    are the device pixels. Message thread. */
struct PeerScreen
{
    explicit PeerScreen (juce::Component& windowToPaint) : window (windowToPaint)
    {
        window.setVisible (true);
        window.setCachedComponentImage (requests = new RepaintCounter (window));
        screen = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        paint (nullptr);
        requests->reset();
    }

    ~PeerScreen() { window.setCachedComponentImage (nullptr); }

    /** Paints what was asked for since the last call. */
    void repaintRequested()
    {
        const auto areas = requests->areas;
        lastRepaintedShare = (double) requests->area / ((double) window.getWidth() * window.getHeight());
        requests->reset();
        if (! areas.isEmpty())
            paint (&areas);
    }

    /** How many pixels differ from a paint of the whole window now. */
    int pixelsOffFullPaint()
    {
        if (beforeFullPaint)
            beforeFullPaint();

        juce::Image full (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
        {
            juce::Graphics g (full);
            window.paintEntireComponent (g, true);
        }

        const juce::Image::BitmapData a (screen, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (full, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
        return differing;
    }

    juce::Component& window;
    RepaintCounter* requests = nullptr;
    juce::Image screen;
    double lastRepaintedShare = 0.0; // of the window, in the last repaintRequested (overlaps counted twice)
    std::function<void()> beforeFullPaint;

private:
    void paint (const juce::RectangleList<int>* areas)
    {
        if (areas != nullptr)
            for (const auto& r : *areas)
                screen.clear (r);
        juce::Graphics g (screen);
        if (areas != nullptr)
            g.reduceClipRegion (*areas);
        window.paintEntireComponent (g, true);
    }
};
