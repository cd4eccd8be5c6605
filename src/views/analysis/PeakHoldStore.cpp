/*
 * Holds per-bin maxima for two pairs of curves, live and ghost, which share the same raising code.
 * reset sets the size and the starting level and has to come first, since updates never grow a
 * curve: bins beyond the shorter of the held and incoming vectors are ignored. The updates do not
 * look at the infinite flag; whether to hold is the caller's decision.
 */
#include "views/analysis/PeakHoldStore.h"

#include <algorithm>

namespace
{
    bool raise (std::vector<float>& held, const std::vector<float>& incoming, size_t n) noexcept
    {
        bool rose = false;
        n = std::min ({ n, held.size(), incoming.size() });

        for (size_t i = 0; i < n; ++i)
        {
            // Written as "greater than" so that a NaN never replaces a held value.
            if (incoming[i] > held[i])
            {
                held[i] = incoming[i];
                rose = true;
            }
        }

        return rose;
    }

    bool raisePair (std::vector<float>& heldPrimary, std::vector<float>& heldSecondary,
                    const std::vector<float>& primaryDb, const std::vector<float>& secondaryDb, int n) noexcept
    {
        // A negative count would turn into a huge one in the cast to size_t.
        if (n <= 0)
            return false;

        // Both results are computed before they are combined, because a short-circuiting || on the
        // calls would leave the secondary curve unraised whenever the primary rose.
        const auto a = raise (heldPrimary, primaryDb, (size_t) n);
        const auto b = raise (heldSecondary, secondaryDb, (size_t) n);
        return a || b;
    }
}

void PeakHoldStore::reset (int n, float levelDb)
{
    const auto size = (size_t) std::max (0, n);
    livePrimary.assign (size, levelDb);
    liveSecondary.assign (size, levelDb);
    ghostPrimary.assign (size, levelDb);
    ghostSecondary.assign (size, levelDb);
}

bool PeakHoldStore::updateLive (const std::vector<float>& primaryDb, const std::vector<float>& secondaryDb, int n) noexcept
{
    return raisePair (livePrimary, liveSecondary, primaryDb, secondaryDb, n);
}

bool PeakHoldStore::updateGhost (const std::vector<float>& primaryDb, const std::vector<float>& secondaryDb, int n) noexcept
{
    return raisePair (ghostPrimary, ghostSecondary, primaryDb, secondaryDb, n);
}
