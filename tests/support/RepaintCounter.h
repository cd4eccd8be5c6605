#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <vector>

/** Installed as a component's cached image, it sees every repaint request of the component and
    of its children (each child's request reaches its parent's cache too), sums their areas and
    keeps the rectangles asked for. It draws nothing. Message thread. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        ++requests;
        const auto inside = r.getIntersection (owner.getLocalBounds());
        area += (std::int64_t) inside.getWidth() * inside.getHeight();
        areas.add (inside);
        return true;
    }
    void releaseResources() override {}

    void reset() { requests = 0; area = 0; areas.clear(); }

    juce::Component& owner;
    int requests = 0;
    std::int64_t area = 0;
    juce::RectangleList<int> areas; // what was asked for, overlaps merged
};

/** The mouse crossing a row of controls from left to right, one event every step pixels, as the
    mouse handlers of the controls and of their listening parent receive it. */
inline void sweepMouseAcross (juce::Component& parent, int step = 4)
{
    std::vector<juce::Component*> row;
    for (auto* c : parent.getChildren())
    {
        bool self = false, children = false;
        c->getInterceptsMouseClicks (self, children);

        if (c->isVisible() && self)
            row.push_back (c);
    }

    std::sort (row.begin(), row.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    auto event = [] (juce::Component& c, int x)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) c.getHeight() / 2.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, 0, false);
    };

    for (auto* c : row)
    {
        c->mouseEnter (event (*c, 0));
        parent.mouseEnter (event (*c, 0));

        for (int x = step; x < c->getWidth(); x += step)
        {
            c->mouseMove (event (*c, x));
            parent.mouseMove (event (*c, x));
        }

        c->mouseExit (event (*c, c->getWidth()));
        parent.mouseExit (event (*c, c->getWidth()));
    }
}
