#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

/** How the goniometer shows the stereo image; the values are the stored "goniometerMode". */
enum class GoniometerMode : int
{
    Lissajous = 0,
    Polar = 1
};

/** The goniometer's maths and its persistent trace image. Message thread. */
namespace Goniometer
{
    inline constexpr int numPolarBins = 121;
    inline constexpr int samplesPerUpdate = 1024;
    inline constexpr int dotStride = 4;
    inline constexpr float polarTimeConstant = 0.12f;

    using PolarBins = std::array<float, numPolarBins>;

    /** A stored mode: 1 is Polar, everything else Lissajous. */
    GoniometerMode modeFromInt (int stored) noexcept;

    /** The polar bin of one sample pair (0 left, 60 up, 120 right), or -1 for no energy or a bad sample. */
    int polarBinOf (float left, float right) noexcept;
    /** Energy per bin of count pairs of the rings read oldest first from start, scaled to sqrt (bin / largest). */
    PolarBins polarTargets (const float* leftRing, const float* rightRing, int ringLength, int start, int count) noexcept;
    /** Moves each bin toward its target with the 0.12 s time constant over dt seconds. */
    void smoothPolarBins (PolarBins& bins, const PolarBins& targets, double dt) noexcept;

    /** The pixel a sample pair lands on in a w x h trace (mid up, side right), when it is on the image. */
    std::optional<juce::Point<int>> lissajousPixel (float left, float right, int w, int h) noexcept;
    /** Fades the trace toward the background by alpha 38 and adds 256 dots of the newest 1024 pairs;
        true when any pixel changed. */
    bool drawLissajous (juce::Image& trace, juce::Colour background, juce::Colour dotColour,
                        const float* leftRing, const float* rightRing, int ringLength, int start) noexcept;
}
