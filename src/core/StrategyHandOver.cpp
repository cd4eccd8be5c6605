#include "StrategyHandOver.h"

StrategyHandOver::~StrategyHandOver()
{
    clear();
}

void StrategyHandOver::publish (std::unique_ptr<IChannelModeStrategy> strategy)
{
    collectRetired();
    delete pending.exchange (strategy.release());
}

void StrategyHandOver::collectRetired()
{
    delete retired.exchange (nullptr);
}

bool StrategyHandOver::takeOver (std::unique_ptr<IChannelModeStrategy>& current) noexcept
{
    // Only this side fills the retire slot, so once seen empty it stays empty until we fill it.
    // While it is full a pending strategy waits: taking it would overwrite, and leak, the retired one.
    if (retired.load() != nullptr || pending.load() == nullptr)
        return false;

    auto* next = pending.exchange (nullptr);
    if (next == nullptr)
        return false;

    retired.store (current.release());
    current.reset (next);
    return true;
}

void StrategyHandOver::clear()
{
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}
