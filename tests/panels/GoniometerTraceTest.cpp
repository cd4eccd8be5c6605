#include "panels/Goniometer.h"
#include "support/ImageDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// The goniometer's trace against the pixel operations it is made of.
namespace
{
    struct FadeCase
    {
        const char* name;
        juce::Colour background;
    };

    // The trace's fade, 16 bytes at a time and the rest one by one, equals the renderer's pixel
    // blend of the background at alpha 38, for every value of every component.
    TEST (GoniometerTrace, TheFadeIsThePixelBlendForEveryValue)
    {
        const FadeCase cases[] = {
            { "balanced", juce::Colour (0xff1e1f26) }, { "black", juce::Colours::black }, { "white", juce::Colours::white },
            { "uneven", juce::Colour (0xff10a0f5) },   { "translucent", juce::Colour (0x80ff4020) },
        };
        const std::vector<float> noDots ((size_t) Goniometer::samplesPerUpdate, std::numeric_limits<float>::quiet_NaN());

        for (const auto& c : cases)
        {
            // 257 pixels a row: 64 steps of 16 bytes and one pixel after them.
            juce::Image trace (juce::Image::ARGB, 257, 4, false, juce::SoftwareImageType());
            {
                const juce::Image::BitmapData data (trace, juce::Image::BitmapData::readWrite);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 257; ++x)
                    {
                        // Every byte value in every component; opaque in the first row.
                        const auto v = (juce::uint8) (x + 67 * y);
                        juce::PixelARGB p;
                        p.setARGB (y == 0 ? (juce::uint8) 255 : (juce::uint8) (v * 3), v, (juce::uint8) (255 - v), (juce::uint8) (v * 7));
                        reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->set (p);
                    }
            }

            auto expected = trace.createCopy();
            {
                const juce::Image::BitmapData data (expected, juce::Image::BitmapData::readWrite);
                const auto fade = c.background.withAlpha ((juce::uint8) 38).getPixelARGB();
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 257; ++x)
                        reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->blend (fade);
            }

            EXPECT_TRUE (Goniometer::drawLissajous (trace, c.background, juce::Colours::green, noDots.data(), noDots.data(),
                                                    (int) noDots.size(), 0)) << c.name;
            EXPECT_EQ (UiTest::imageDifference (trace, expected), "") << c.name;
        }
    }

    // The trace equals the fade of every pixel followed by the 256 dots, each pixel of a dot's
    // 3 x 3 block interpolated toward the dot colour by its kernel weight.
    TEST (GoniometerTrace, TheTraceIsTheFadeThenTheDots)
    {
        std::vector<float> left ((size_t) Goniometer::samplesPerUpdate), right (left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = (float) std::sin ((double) i * 0.37) * 0.6f;
            right[i] = (float) std::cos ((double) i * 0.11) * 0.5f;
        }
        const juce::Colour background (0xff1e1f26);
        const float kernel[3][3] = { { 0.15f, 0.45f, 0.15f }, { 0.45f, 1.0f, 0.45f }, { 0.15f, 0.45f, 0.15f } };

        for (const auto dot : { juce::Colour (0xff43d17a), juce::Colour (0x9043d17a) }) // opaque and translucent
        {
            juce::Image trace (juce::Image::ARGB, 60, 60, false, juce::SoftwareImageType());
            trace.clear (trace.getBounds(), background);

            for (int tick = 0; tick < 6; ++tick)
            {
                auto expected = trace.createCopy();
                {
                    const juce::Image::BitmapData data (expected, juce::Image::BitmapData::readWrite);
                    const auto fade = background.withAlpha ((juce::uint8) 38).getPixelARGB();
                    for (int y = 0; y < 60; ++y)
                        for (int x = 0; x < 60; ++x)
                            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->blend (fade);
                    for (int i = 0; i < Goniometer::samplesPerUpdate; i += Goniometer::dotStride)
                    {
                        const auto k = (size_t) ((tick * 100 + i) % Goniometer::samplesPerUpdate);
                        const auto centre = Goniometer::lissajousPixel (left[k], right[k], 60, 60);
                        for (int dy = -1; centre && dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                            {
                                const auto x = centre->x + dx, y = centre->y + dy;
                                if (juce::isPositiveAndBelow (x, 60) && juce::isPositiveAndBelow (y, 60))
                                    data.setPixelColour (x, y, data.getPixelColour (x, y).interpolatedWith (dot, kernel[dy + 1][dx + 1]));
                            }
                    }
                }

                EXPECT_TRUE (Goniometer::drawLissajous (trace, background, dot, left.data(), right.data(), (int) left.size(), tick * 100));
                EXPECT_EQ (UiTest::imageDifference (trace, expected), "") << tick << ", " << dot.toDisplayString (true);
            }
        }
    }

    // A trace that the fade has brought to rest, with or without dots that put back what the
    // fade takes, reports no change.
    TEST (GoniometerTrace, ATraceAtRestReportsNoChange)
    {
        const std::vector<float> noDots ((size_t) Goniometer::samplesPerUpdate, std::numeric_limits<float>::quiet_NaN());
        const std::vector<float> silence ((size_t) Goniometer::samplesPerUpdate, 0.0f);
        const juce::Colour background (0xff1e1f26);
        for (const auto* ring : { &noDots, &silence })
        {
            juce::Image trace (juce::Image::ARGB, 40, 40, false, juce::SoftwareImageType());
            trace.clear (trace.getBounds(), background);
            int ticks = 0;
            while (ticks < 500 && Goniometer::drawLissajous (trace, background, juce::Colours::green, ring->data(), ring->data(),
                                                            (int) ring->size(), 0))
                ++ticks;
            EXPECT_LT (ticks, 500) << (ring == &noDots ? "no dots" : "silence");
            EXPECT_GT (ticks, 2) << (ring == &noDots ? "no dots" : "silence");

            // Then a single dot somewhere new is a change.
            auto oneDot = *ring;
            oneDot[0] = 0.6f;
            EXPECT_TRUE (Goniometer::drawLissajous (trace, background, juce::Colours::green, oneDot.data(), silence.data(),
                                                    (int) oneDot.size(), 0));
        }
    }
}
