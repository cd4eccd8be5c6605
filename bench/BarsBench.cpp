// One full paint of the footer (1076 px) and of the hint bar (1100 px), children included, against
// an opaque fill of the same area into the same target, at render scale 1 and 2 (argument).
// "Warm": the controls' pixel-aligned caches are valid, as on a repaint after a hover.
// "Cold": every control is invalidated first, as after a theme change.
#include "editor/FooterBar.h"
#include "editor/HintBar.h"
#include "support/ProcessorFixture.h"
#include "support/SpyViewControls.h"
#include "ui/ThemePalette.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int footerWidth = 1076, footerHeight = 52;
    constexpr int hintWidth = 1100, hintHeight = 24;

    struct Target
    {
        Target (int w, int h, int scale)
            : image (juce::Image::ARGB, w * scale, h * scale, true, juce::SoftwareImageType()), g (image), width (w), height (h)
        {
            g.addTransform (juce::AffineTransform::scale ((float) scale));
        }

        void fill() { g.setColour (ThemePalette::background); g.fillRect (0, 0, width, height); }

        juce::Image image;
        juce::Graphics g;
        int width, height;
    };

    struct FooterScene
    {
        explicit FooterScene (int scale) : target (footerWidth, footerHeight, scale)
        {
            footer.setBounds (0, 0, footerWidth, footerHeight);
            footer.setVisible (true);
            footer.setReferenceAvailable (true);
            footer.paintEntireComponent (target.g, false); // fills the caches
        }

        ProcessorHarness harness;
        ViewCallLog log;
        SpySpectrumControls spectrum { log };
        SpyScopeControls scope { log };
        FooterBar footer { *harness.processor, harness.processor->parameters, &spectrum, &scope };
        Target target;
    };

    struct HintScene
    {
        explicit HintScene (int scale) : target (hintWidth, hintHeight, scale)
        {
            bar.setBounds (0, 0, hintWidth, hintHeight);
            bar.setVisible (true);
            bar.setHint ({ "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" });
            bar.paintEntireComponent (target.g, false);
        }

        HintBar bar;
        Target target;
    };

    void invalidateChildren (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            child->repaint();
    }
}

static void BM_FooterFill (benchmark::State& state)
{
    Target target (footerWidth, footerHeight, (int) state.range (0));

    for (auto _ : state)
        target.fill();
}
BENCHMARK (BM_FooterFill)->Arg (1)->Arg (2);

static void BM_FooterPaintWarm (benchmark::State& state)
{
    FooterScene scene ((int) state.range (0));

    for (auto _ : state)
        scene.footer.paintEntireComponent (scene.target.g, false);
}
BENCHMARK (BM_FooterPaintWarm)->Arg (1)->Arg (2);

static void BM_FooterPaintCold (benchmark::State& state)
{
    FooterScene scene ((int) state.range (0));

    for (auto _ : state)
    {
        invalidateChildren (scene.footer);
        scene.footer.paintEntireComponent (scene.target.g, false);
    }
}
BENCHMARK (BM_FooterPaintCold)->Arg (1)->Arg (2);

static void BM_HintBarFill (benchmark::State& state)
{
    Target target (hintWidth, hintHeight, (int) state.range (0));

    for (auto _ : state)
        target.fill();
}
BENCHMARK (BM_HintBarFill)->Arg (1)->Arg (2);

static void BM_HintBarPaintWarm (benchmark::State& state)
{
    HintScene scene ((int) state.range (0));

    for (auto _ : state)
        scene.bar.paintEntireComponent (scene.target.g, false);
}
BENCHMARK (BM_HintBarPaintWarm)->Arg (1)->Arg (2);

static void BM_HintBarPaintCold (benchmark::State& state)
{
    HintScene scene ((int) state.range (0));

    for (auto _ : state)
    {
        invalidateChildren (scene.bar);
        scene.bar.paintEntireComponent (scene.target.g, false);
    }
}
BENCHMARK (BM_HintBarPaintCold)->Arg (1)->Arg (2);

// What the editor does when it repaints over the hint bar while it has not changed: its own cache.
static void BM_HintBarPaintThroughItsCache (benchmark::State& state)
{
    HintScene scene ((int) state.range (0));
    auto* cache = scene.bar.getCachedComponentImage();
    cache->paint (scene.target.g);

    for (auto _ : state)
        cache->paint (scene.target.g);
}
BENCHMARK (BM_HintBarPaintThroughItsCache)->Arg (1)->Arg (2);

// The hint bar's own background is translucent: the fill it cannot avoid, for comparison.
static void BM_HintBarTranslucentFill (benchmark::State& state)
{
    Target target (hintWidth, hintHeight, (int) state.range (0));

    for (auto _ : state)
    {
        target.g.setColour (ThemePalette::background.withAlpha ((juce::uint8) 0xf2));
        target.g.fillRect (0, 0, hintWidth, hintHeight);
    }
}
BENCHMARK (BM_HintBarTranslucentFill)->Arg (1)->Arg (2);
