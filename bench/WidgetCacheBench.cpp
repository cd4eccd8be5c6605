// Repainting a widget through its pixel-aligned cache (nothing invalid: the image is only drawn)
// against painting it directly each time, at render scale 1 and 1.5 (argument in percent).
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ToggleButton.h"

#include <benchmark/benchmark.h>

namespace
{
    const char* squareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                            "<rect width=\"10\" height=\"10\" fill=\"#000000\"/></svg>";

    struct Scene
    {
        explicit Scene (float scale) : renderScale (scale)
        {
            toggle.setBounds (0, 0, 140, 30);
            toggle.setZoneIcon (squareSvg, 0.0f, 10.0f);
            toggle.zoneEnabled = true;
            // The scale goes on the one graphics context that each iteration reuses, so it is set
            // once here, outside the timed loops.
            g.addTransform (juce::AffineTransform::scale (renderScale));
        }

        float renderScale;
        ::ToggleButton toggle { "LISTEN", juce::Colour (0xff3dcc6e), 12.0f };
        // Sized for the largest scale: 140 x 30 at 1.5 is 210 x 45. At scale 1 the widget covers
        // only the top left 140 x 30.
        juce::Image target { juce::Image::ARGB, 210, 45, true, juce::SoftwareImageType() };
        // Must stay declared after target: members are initialised in declaration order and the
        // context draws into that image.
        juce::Graphics g { target };
    };
}

static void BM_ToggleDirectPaint (benchmark::State& state)
{
    Scene scene ((float) state.range (0) / 100.0f);

    for (auto _ : state)
        scene.toggle.paintEntireComponent (scene.g, false);
}
BENCHMARK (BM_ToggleDirectPaint)->Arg (100)->Arg (150);

static void BM_ToggleCachedPaint (benchmark::State& state)
{
    Scene scene ((float) state.range (0) / 100.0f);
    // Declared after the scene, so it is destroyed before the toggle it refers to.
    PixelAlignedCachedImage cache (scene.toggle, [&scene] (const juce::Component&) { return scene.renderScale; });
    // This untimed paint renders the widget into the cache, leaving only the image draw to the
    // loop.
    cache.paint (scene.g);

    for (auto _ : state)
        cache.paint (scene.g);
}
BENCHMARK (BM_ToggleCachedPaint)->Arg (100)->Arg (150);
