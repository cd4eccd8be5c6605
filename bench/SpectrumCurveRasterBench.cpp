// The curve raster against JUCE's own path fill and stroke of the same curves into the same
// image: two filled curves and their strokes, and two open peak strokes, at 1100 x 600 (scale 1)
// and 2200 x 1200 (scale 2), beside one opaque fill of that image (BM_ImageFill) as the reference.
// Run: ZandrelBench --benchmark_filter='CurveRaster|CurveJuce|ImageFill'
#include "views/spectrum/SpectrumCurveRaster.h"
#include "views/spectrum/SpectrumCurveShape.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace
{
    constexpr float plotWidth = 1100.0f, plotHeight = 600.0f;

    // A noisy spectrum on a log frequency axis: jagged at the top, as the analyser's curves are.
    struct BenchCurves
    {
        BenchCurves()
        {
            constexpr int bins = 4096;
            std::vector<float> positions ((size_t) bins);
            for (int i = 0; i < bins; ++i)
                positions[(size_t) i] = plotWidth * std::log ((float) std::max (1, i) / 1.0f) / std::log ((float) bins);

            SpectrumCurveShape::Geometry geometry;
            geometry.binPositions = &positions;
            geometry.numBins = bins;
            geometry.width = plotWidth;
            geometry.height = plotHeight;

            std::mt19937 rng (7);
            std::normal_distribution<float> jitter (0.0f, 6.0f);
            SpectrumCurveShape::Scratch scratch;
            for (int c = 0; c < 4; ++c)
            {
                std::vector<float> levels ((size_t) bins);
                for (int i = 0; i < bins; ++i)
                    levels[(size_t) i] = -30.0f - 3.0f * (float) c - 10.0f * std::log10 ((float) (i + 1)) + jitter (rng);
                SpectrumCurveShape::build (curves[(size_t) c], levels, geometry, c < 2, false, scratch);
            }
        }

        std::array<juce::Path, 4> curves; // two closed (filled), two open (peaks)
    };

    const BenchCurves& benchCurves()
    {
        static const BenchCurves curves;
        return curves;
    }

    const juce::Colour fillColour (0x3040a0ff), lineColour (0xe040a0ff), peakColour (0xa0ffffff);

    juce::Image benchImage (float scale)
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt (plotWidth * scale), juce::roundToInt (plotHeight * scale), true,
                           juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xff101216));
        return image;
    }

    // One target image at the benchmark's scale and the curves; draw runs between begin and end.
    template <typename Draw>
    void runRaster (benchmark::State& state, Draw&& draw)
    {
        const auto scale = (float) state.range (0);
        auto image = benchImage (scale);
        const auto& curves = benchCurves().curves;
        const auto width = std::max (1, (int) std::floor (scale + 0.25f));
        SpectrumCurveRaster raster;

        for (auto _ : state)
        {
            raster.begin (image, image.getBounds(), juce::AffineTransform::scale (scale));
            draw (raster, curves, width);
            raster.end();
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
}

static void BM_CurveRasterPaint (benchmark::State& state)
{
    runRaster (state, [] (SpectrumCurveRaster& raster, const auto& c, int width)
    {
        for (int i = 0; i < 2; ++i)
        {
            raster.fill (c[(size_t) i], fillColour);
            raster.stroke (c[(size_t) i], lineColour, width);
        }
        for (int i = 2; i < 4; ++i)
            raster.stroke (c[(size_t) i], peakColour, width);
    });
}
BENCHMARK (BM_CurveRasterPaint)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

// The two halves of the work alone: the two filled curves twice over (fills only), and the four
// curves as strokes.
static void BM_CurveRasterFills (benchmark::State& state)
{
    runRaster (state, [] (SpectrumCurveRaster& raster, const auto& c, int)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 2; ++i)
                raster.fill (c[(size_t) i], fillColour);
    });
}
BENCHMARK (BM_CurveRasterFills)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

static void BM_CurveRasterStrokes (benchmark::State& state)
{
    runRaster (state, [] (SpectrumCurveRaster& raster, const auto& c, int width)
    {
        for (const auto& curve : c)
            raster.stroke (curve, peakColour, width);
    });
}
BENCHMARK (BM_CurveRasterStrokes)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);

static void BM_CurveJucePaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    auto image = benchImage (scale);
    const auto& c = benchCurves().curves;
    const auto toDevice = juce::AffineTransform::scale (scale);
    const juce::PathStrokeType line (1.0f); // one unit, scaled with the curve

    for (auto _ : state)
    {
        juce::Graphics g (image);
        for (int i = 0; i < 2; ++i)
        {
            g.setColour (fillColour);
            g.fillPath (c[(size_t) i], toDevice);
            g.setColour (lineColour);
            g.strokePath (c[(size_t) i], line, toDevice);
        }
        g.setColour (peakColour);
        for (int i = 2; i < 4; ++i)
            g.strokePath (c[(size_t) i], line, toDevice);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_CurveJucePaint)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);
