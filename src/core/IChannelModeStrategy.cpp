/*
 * Turns a mode number into a new strategy that the caller owns; 0 and unknown numbers share the
 * default, so the result is never null.
 */
#include "IChannelModeStrategy.h"
#include "LRStereoStrategy.h"
#include "MidSideStrategy.h"
#include "MonoSumStrategy.h"
#include "TonalTransientStrategy.h"

std::unique_ptr<IChannelModeStrategy> createChannelModeStrategy (int mode)
{
    switch (mode)
    {
        case 1:  return std::make_unique<LRStereoStrategy>();
        case 2:  return std::make_unique<TonalTransientStrategy>();
        case 3:  return std::make_unique<MonoSumStrategy>();
        default: return std::make_unique<MidSideStrategy>();
    }
}
