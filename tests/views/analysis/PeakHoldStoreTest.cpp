/*
 * Checks a store of held peak levels with a primary and a secondary curve for each of two signals,
 * live and ghost. reset sizes the curves and fills them with a floor; an update then raises each
 * bin to the new level if that is higher and reports whether anything rose. Each case of the table
 * runs once per signal, on a store of its own.
 */
#include "views/analysis/PeakHoldStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (PeakHoldStore, ResetFillsAllFourCurvesAndKeepsTheFlag)
{
    PeakHoldStore store;
    store.infinite = true;
    store.reset (5, -90.0f);

    // The flag is set before the reset, so its check below shows that reset leaves it alone, while
    // the curves are refilled.
    for (const auto* v : { &store.livePrimary, &store.liveSecondary, &store.ghostPrimary, &store.ghostSecondary })
        EXPECT_EQ (*v, std::vector<float> (5, -90.0f));
    EXPECT_TRUE (store.infinite);
}

// primary, secondary and n go into the update; rises is its expected return value, and the held
// vectors are the curves expected afterwards.
struct UpdateCase
{
    const char* name;
    std::vector<float> primary, secondary;
    int n;
    bool rises;
    std::vector<float> heldPrimary, heldSecondary;
};

class PeakHoldUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P (PeakHoldUpdate, HoldsTheHighestLevelPerBin)
{
    const auto& c = GetParam();

    for (int ghost = 0; ghost < 2; ++ghost)
    {
        PeakHoldStore store;
        store.reset (3, -50.0f);
        // References into the store, so the checks after the update see the new levels.
        auto& heldPrimary = ghost ? store.ghostPrimary : store.livePrimary;
        auto& heldSecondary = ghost ? store.ghostSecondary : store.liveSecondary;
        // Starting point for the whole table: the primary curve holds -20, -30, -40 and the
        // secondary stays at the floor of -50.
        heldPrimary = { -20.0f, -30.0f, -40.0f };

        const auto rose = ghost ? store.updateGhost (c.primary, c.secondary, c.n)
                                : store.updateLive (c.primary, c.secondary, c.n);

        EXPECT_EQ (rose, c.rises) << ghost;
        EXPECT_EQ (heldPrimary, c.heldPrimary) << ghost;
        EXPECT_EQ (heldSecondary, c.heldSecondary) << ghost;

        // The other signal's curves are untouched.
        EXPECT_EQ (ghost ? store.livePrimary : store.ghostPrimary, std::vector<float> (3, -50.0f));
    }
}

namespace
{
    const float quietNaN = std::numeric_limits<float>::quiet_NaN();
}

// A rise in one bin of either curve is enough for true. In NanHoldsNothing the NaN bins keep -20
// and -30 while the third goes from -40 to -10. With n at 2 the third bin keeps its level despite
// an input of 0, and with n at 3 but spectra of one bin, just the first bin changes. The lambda
// turns name into the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P (
    Updates, PeakHoldUpdate,
    ::testing::Values (
        UpdateCase { "EqualDoesNotRise", { -20.0f, -30.0f, -40.0f }, { -50.0f, -50.0f, -50.0f }, 3, false,
                     { -20.0f, -30.0f, -40.0f }, { -50.0f, -50.0f, -50.0f } },
        UpdateCase { "OneBinSlightlyHigher", { -20.0f, -29.999f, -40.0f }, { -50.0f, -50.0f, -50.0f }, 3, true,
                     { -20.0f, -29.999f, -40.0f }, { -50.0f, -50.0f, -50.0f } },
        UpdateCase { "LowerNeverLowers", { -60.0f, -60.0f, -60.0f }, { -60.0f, -60.0f, -60.0f }, 3, false,
                     { -20.0f, -30.0f, -40.0f }, { -50.0f, -50.0f, -50.0f } },
        UpdateCase { "SecondaryAloneRises", { -90.0f, -90.0f, -90.0f }, { -50.0f, -10.0f, -50.0f }, 3, true,
                     { -20.0f, -30.0f, -40.0f }, { -50.0f, -10.0f, -50.0f } },
        UpdateCase { "NanHoldsNothing", { quietNaN, quietNaN, -10.0f }, { quietNaN, -50.0f, -50.0f }, 3, true,
                     { -20.0f, -30.0f, -10.0f }, { -50.0f, -50.0f, -50.0f } },
        UpdateCase { "OnlyFirstNBins", { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, 2, true,
                     { 0.0f, 0.0f, -40.0f }, { 0.0f, 0.0f, -50.0f } },
        UpdateCase { "NotPositiveN", { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, 0, false,
                     { -20.0f, -30.0f, -40.0f }, { -50.0f, -50.0f, -50.0f } },
        UpdateCase { "NBeyondTheSpectraStopsAtTheirEnd", { 0.0f }, { 0.0f }, 3, true,
                     { 0.0f, -30.0f, -40.0f }, { 0.0f, -50.0f, -50.0f } }),
    [] (const auto& p) { return std::string (p.param.name); });
