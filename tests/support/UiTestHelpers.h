#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** Headless helpers for widget tests: synthetic mouse events and pixel probes. */
namespace UiTest
{
    inline juce::MouseEvent mouseEvent (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, { x, y }, now, 1, false };
    }

    /** A left-button drag that began at start and has moved dy pixels down since. */
    inline juce::MouseEvent verticalDrag (juce::Component& c, juce::Point<int> start, int dy)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { (float) start.x, (float) (start.y + dy) },
                 juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                 start.toFloat(), now, 1, false };
    }

    /** Press and release at x, the button's own mouse handling deciding what the click does. */
    inline void click (juce::Component& c, int x, int y, juce::ModifierKeys mods = {})
    {
        const auto e = mouseEvent (c, (float) x, (float) y, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
        c.mouseDown (e);
        c.mouseUp (mouseEvent (c, (float) x, (float) y, mods));
    }

    inline juce::Image paint (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    /** The most opaque pixel in an area: for text, a pixel fully covered by a glyph. */
    inline juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Colour best (0x00000000);
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > best.getAlpha())
                    best = p;

        return best;
    }

    /** The pixel in an area that differs most from the background painted under it: for text drawn
        over that background, a pixel fully covered by a glyph. */
    template <typename BackgroundAtRow>
    juce::Colour textPixel (const juce::Image& image, juce::Rectangle<int> area, BackgroundAtRow backgroundAt)
    {
        juce::Colour best;
        int bestDistance = -1;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto bg = juce::Colour (backgroundAt (y)).getPixelARGB(); // premultiplied, so faint pixels weigh little

            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const auto q = p.getPixelARGB();
                const auto d = std::abs ((int) q.getAlpha() - (int) bg.getAlpha()) + std::abs ((int) q.getRed() - (int) bg.getRed())
                             + std::abs ((int) q.getGreen() - (int) bg.getGreen()) + std::abs ((int) q.getBlue() - (int) bg.getBlue());

                if (d > bestDistance)
                {
                    bestDistance = d;
                    best = p;
                }
            }
        }

        return best;
    }

    /** Channel-wise comparison with a tolerance (unpremultiplying and gradients round). */
    inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** The pixels in which two pictures differ at all; every pixel of the larger one when their sizes differ. */
    inline int countDifferingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
        return count;
    }

    /** A square icon filled black in its source, as the system's icons are. */
    inline const char* squareSvg()
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
               "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000000\"/></svg>";
    }
}
