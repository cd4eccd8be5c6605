#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

/**
    Message-thread waits for tests. The bound only stops a broken test from hanging: a passing
    test goes on as soon as its condition holds, so the bound can be generous.
*/

/** Runs the message loop in small steps until condition holds or maxMs pass; whether it held. */
inline bool pumpUntil (std::function<bool()> condition, int maxMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (maxMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

/** Delivers every message posted before the call: posts a marker behind them and pumps until it
    has run (the queue is first in, first out). For checks that something posted nothing. */
inline bool pumpPendingMessages (int maxMs = 5000)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    return pumpUntil ([delivered] { return delivered->load(); }, maxMs);
}
