// What a frame costs where the window's image is: JUCE's Linux peer keeps an ARGB image (it draws
// through X shared memory), clears each area it repaints and paints the components over it.
//  - BM_WindowBlit: a view-sized opaque image (1076 x 484) drawn into the 1100 x 600 ARGB image,
//    from an RGB image (each pixel converted), from an opaque ARGB one (each pixel blended), and
//    RGB into an RGB image (rows copied) for comparison; BM_WindowClear: the peer's clear of it.
//  - BM_SpectrumFrame: one frame of a steady tone in the spectrum view, its analysis and the paint
//    of what it asks to repaint (as the peer does it), beside the same frame with the whole view
//    repainted; the counter "xFill" compares each with an opaque fill of the window's image.
// Run: ZandrelBench --benchmark_filter='WindowBlit|WindowClear|SpectrumFrame'
#include "BenchViews.h"
#include "BesideFill.h"
#include "support/RepaintCounter.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr int windowWidth = 1100, windowHeight = 600;
    const juce::Rectangle<int> viewArea (12, 40, 1076, 484);

    juce::Image opaqueImage (juce::Image::PixelFormat format)
    {
        juce::Image image (format, viewArea.getWidth(), viewArea.getHeight(), false, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1c24), 0.0f, 0.0f, juce::Colour (0xff45b97c),
                                                 (float) image.getWidth(), (float) image.getHeight(), false));
        g.fillAll();
        return image;
    }

    void BM_WindowBlit (benchmark::State& state)
    {
        const auto sourceFormat = state.range (0) == 1 ? juce::Image::ARGB : juce::Image::RGB;
        const auto targetFormat = state.range (0) == 2 ? juce::Image::RGB : juce::Image::ARGB;
        const auto source = opaqueImage (sourceFormat);
        juce::Image window (targetFormat, windowWidth, windowHeight, true, juce::SoftwareImageType());
        juce::Image fillTarget (targetFormat, windowWidth, windowHeight, true, juce::SoftwareImageType());

        timeBesideFill (state, fillTarget, [] {}, [&]
        {
            juce::Graphics g (window);
            g.reduceClipRegion (viewArea);
            g.drawImageAt (source, viewArea.getX(), viewArea.getY());
        });
    }
    BENCHMARK (BM_WindowBlit)->ArgName ("rgbIntoArgb0_argbIntoArgb1_rgbIntoRgb2")->DenseRange (0, 2)
        ->UseManualTime()->Unit (benchmark::kMicrosecond);

    void BM_WindowClear (benchmark::State& state)
    {
        juce::Image window (juce::Image::ARGB, windowWidth, windowHeight, true, juce::SoftwareImageType());
        juce::Image fillTarget (juce::Image::ARGB, windowWidth, windowHeight, true, juce::SoftwareImageType());
        timeBesideFill (state, fillTarget, [] {}, [&] { window.clear (viewArea); });
    }
    BENCHMARK (BM_WindowClear)->UseManualTime()->Unit (benchmark::kMicrosecond);

    // The view at its place in a window-sized parent, as the editor holds it at UI scale 1.
    struct FrameSetup
    {
        FrameSetup()
        {
            prepareDrivenView (view, viewArea.getWidth(), viewArea.getHeight(), 48000.0);
            parent.setSize (windowWidth, windowHeight);
            parent.setVisible (true);
            parent.addAndMakeVisible (view);
            view.setTopLeftPosition (viewArea.getPosition());
            parent.setCachedComponentImage (requests = new RepaintCounter (parent));
            paint (parent.getLocalBounds());
            for (int i = 0; i < 400; ++i) // the tone's onset leaves the curves
                frame();
        }

        ~FrameSetup() { parent.setCachedComponentImage (nullptr); }

        void frame()
        {
            juce::AudioBuffer<float> block (2, 800);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 800; ++i)
                    block.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1250.0 * (double) (sample + i) / 48000.0));
            sample += 800;
            view.pushSamples (block);
            view.timerCallback();
        }

        void paintRequested (bool whole)
        {
            const auto areas = whole ? juce::RectangleList<int> (viewArea) : requests->areas;
            requests->reset();
            for (const auto& r : areas)
                window.clear (r);
            juce::Graphics g (window);
            g.reduceClipRegion (areas);
            parent.paintEntireComponent (g, false);
        }

        void paint (juce::Rectangle<int> area)
        {
            juce::Graphics g (window);
            g.reduceClipRegion (area);
            parent.paintEntireComponent (g, false);
        }

        SpectrumAnalyzer view;
        juce::Component parent;
        RepaintCounter* requests = nullptr;
        juce::Image window { juce::Image::ARGB, windowWidth, windowHeight, true, juce::SoftwareImageType() };
        juce::Image fillTarget { juce::Image::ARGB, windowWidth, windowHeight, true, juce::SoftwareImageType() };
        juce::int64 sample = 0;
    };

    void BM_SpectrumFrame (benchmark::State& state)
    {
        FrameSetup setup;
        const auto whole = state.range (0) == 1;
        timeBesideFill (state, setup.fillTarget, [] {}, [&]
        {
            setup.frame();
            setup.paintRequested (whole);
        });
    }
    BENCHMARK (BM_SpectrumFrame)->ArgName ("requested0_whole1")->DenseRange (0, 1)->UseManualTime()->Unit (benchmark::kMicrosecond);
}
