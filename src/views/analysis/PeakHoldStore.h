#pragma once

#include <vector>

/** Highest level seen per bin of the live and the reference spectra while the infinite peak hold
    is on. Held values only rise until the next reset. Message thread only; updates allocate nothing. */
struct PeakHoldStore
{
    bool infinite = false;
    std::vector<float> livePrimary, liveSecondary;   // dB
    std::vector<float> ghostPrimary, ghostSecondary; // dB

    /** All four curves become n copies of levelDb; the infinite flag stays. */
    void reset (int n, float levelDb);

    /** Raises the held live values over the first n bins; true when one rose. NaN holds nothing. */
    bool updateLive (const std::vector<float>& primaryDb, const std::vector<float>& secondaryDb, int n) noexcept;

    /** The same for the reference curves. */
    bool updateGhost (const std::vector<float>& primaryDb, const std::vector<float>& secondaryDb, int n) noexcept;
};
