// The side panels say they are opaque, so nothing is painted under them: their paint must cover
// every pixel opaquely, in every theme, with and without readings.
#include "panels/LufsMeterPanel.h"
#include "panels/StereoMeteringPanel.h"
#include "support/FakeLufsSource.h"
#include "support/ScopedPalette.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
    // Pixels of a paint onto a transparent image that are not fully opaque.
    int seeThroughPixels (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        {
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }

        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        return count;
    }

    void feedTone (AudioVisualizerBase& panel, juce::AudioBuffer<float>& block)
    {
        Signals::fillSine (block, 1000.0, 48000.0, 0.5f, 0.0);
        for (int i = 0; i < 8; ++i)
        {
            panel.pushSamples (block);
            panel.timerCallback();
        }
    }
}

TEST (PanelOpacity, TheSidePanelsPaintEveryPixelOpaquely)
{
    for (const auto theme : { 0, 1, 2 })
    {
        ScopedPalette palette;
        ThemePalette::setTheme (theme);
        juce::AudioBuffer<float> block (2, 1024);

        FakeLufsSource source;
        LufsMeterPanel loudness (source);
        StereoMeteringPanel stereo;
        for (auto* panel : { static_cast<AudioVisualizerBase*> (&loudness), static_cast<AudioVisualizerBase*> (&stereo) })
        {
            panel->stopTimer();
            panel->setVisible (true);
            panel->setBounds (0, 0, 180, 484);
            ASSERT_TRUE (panel->isOpaque());
            EXPECT_EQ (seeThroughPixels (*panel), 0) << "theme " << theme << ", before any audio";

            source.shortTerm = -14.0f;
            source.integrated = -15.0f;
            feedTone (*panel, block);
            EXPECT_EQ (seeThroughPixels (*panel), 0) << "theme " << theme << ", with readings";
        }
    }
}
