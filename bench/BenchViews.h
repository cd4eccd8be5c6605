#pragma once

#include "support/ViewFixture.h"

/** A view whose ticks the benchmark drives: visible, at 1100 x 600 units drawn at the given scale,
    with the rate taken over. */
template <typename View>
void prepareBenchView (View& view, float scale, double sampleRate = 48000.0)
{
    prepareDrivenView (view, 1100, 600, sampleRate, scale);
}
