/*
 * Provides the do-nothing smoothing choice, whose prepare leaves the ranges unfilled, so they mean
 * nothing while it is active.
 */
#pragma once

#include "views/analysis/ISmoothingStrategy.h"

/** Leaves the spectrum as it is. */
class NoSmoothingStrategy final : public ISmoothingStrategy
{
public:
    void prepare (int, double, int, std::vector<SmoothingRange>&) override {}
    void apply (std::vector<float>&, const std::vector<SmoothingRange>&, std::vector<float>&, std::vector<float>&) override {}
};
