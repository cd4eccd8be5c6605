#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** CRT-style post-effect over an offscreen view image: green phosphor, vignette, scanlines and
    flicker. Message thread (inside paint). */
class RetroCrtEffect
{
public:
    /** amount in [0, 1] blends from the original pixels to the full effect; alpha is kept. */
    void apply (juce::Image& image, float amount);

    /** Restarts the flicker phase. */
    void restart() noexcept { frameCounter = 0; }
    int getFrameCounter() const noexcept { return frameCounter; }

private:
    std::vector<float> columnTable;
    std::array<float, 256> contrastTable {};
    bool tableBuilt = false;
    juce::Random random;
    int frameCounter = 0;
};
