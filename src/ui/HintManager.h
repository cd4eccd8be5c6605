#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Keeps the published hover hints ordered by priority and reports the one on top.

    Message thread only. Each published hint is owned by a ScopedHint; handles may outlive
    the manager and then do nothing.
*/
class HintManager
{
public:
    /** What the hint bar shows. */
    struct HintContent
    {
        juce::String action;       // gesture or key, such as "HOVER" or "KEY E"
        juce::String description;  // explanatory text
    };

    /** Owns one published hint and withdraws it when released, reassigned or destroyed. */
    class ScopedHint
    {
    public:
        ScopedHint() = default;
        ScopedHint (ScopedHint&& other) noexcept;
        ScopedHint& operator= (ScopedHint&& other) noexcept;
        ~ScopedHint();

        /** Withdraws the hint (notifying the manager's callback) and empties the handle. */
        void release();

    private:
        friend class HintManager;
        ScopedHint (HintManager* owner, int hintId, std::shared_ptr<std::atomic<bool>> aliveFlag) noexcept;

        HintManager* manager = nullptr;
        int id = 0;
        std::shared_ptr<std::atomic<bool>> alive;

        JUCE_DECLARE_NON_COPYABLE (ScopedHint)
    };

    HintManager() = default;
    ~HintManager();

    /** Publishes a hint; higher priority wins, and among equals the earlier one. */
    [[nodiscard]] ScopedHint push (const juce::String& action, const juce::String& description, int priority);

    /** Replaces the callback and, when it is set, tells it the current top hint at once. */
    void setOnChange (std::function<void (const HintContent&)> callback);

    /** Replaces what is shown when no hint is published, then notifies. */
    void setDefaultContent (const juce::String& action, const juce::String& description);

private:
    struct Entry
    {
        int id;
        int priority;
        juce::String action;
        juce::String description;
    };

    HintContent getTop() const;
    void notify();
    void withdraw (int hintId);

    std::vector<Entry> entries;
    HintContent defaultContent;
    int nextId = 0;
    std::function<void (const HintContent&)> onChange;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (HintManager)
};
