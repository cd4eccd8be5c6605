#pragma once

#include "IChannelModeStrategy.h"

#include <atomic>
#include <memory>

/**
    Moves channel-mode strategies between the message thread and the audio thread without
    locks or allocation on the audio side. The message thread publishes into the pending
    slot; the audio thread takes a pending strategy over at the start of a block and hands
    the one it replaces back through the retire slot, which the message thread empties.
    Every object is owned by exactly one side at a time: ownership moves only by exchange.
*/
class StrategyHandOver
{
public:
    StrategyHandOver() = default;
    ~StrategyHandOver();

    /** Message thread: deletes what the audio thread handed back, then publishes the new
        strategy, deleting one published earlier that was never taken over. */
    void publish (std::unique_ptr<IChannelModeStrategy> strategy);

    /** Message thread: deletes what the audio thread handed back. */
    void collectRetired();

    /** Audio thread: when a strategy is pending and the retire slot is empty, swaps it into
        current and hands the old one back. Returns true when current changed. */
    bool takeOver (std::unique_ptr<IChannelModeStrategy>& current) noexcept;

    /** While no block is processed: deletes whatever sits in either slot. */
    void clear();

    bool hasPending() const noexcept { return pending.load() != nullptr; }
    bool hasRetired() const noexcept { return retired.load() != nullptr; }

private:
    std::atomic<IChannelModeStrategy*> pending { nullptr };
    std::atomic<IChannelModeStrategy*> retired { nullptr };

    JUCE_DECLARE_NON_COPYABLE (StrategyHandOver)
};
