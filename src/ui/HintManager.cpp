/*
 * Published hints sit in one vector sorted by falling priority, and a change hands the front
 * entry, or the default content when the vector is empty, to the callback. push adds an entry and
 * returns a move-only handle; releasing that handle comes back through withdraw with the same id.
 * Manager and handles share an atomic flag that the manager's destructor clears, so a handle that
 * lives longer skips the withdrawal.
 */
#include "HintManager.h"

#include <algorithm>
#include <utility>

//==============================================================================
HintManager::ScopedHint::ScopedHint (HintManager* owner, int hintId,
                                     std::shared_ptr<std::atomic<bool>> aliveFlag) noexcept
    : manager (owner), id (hintId), alive (std::move (aliveFlag))
{
}

// Nulling the source's manager turns its later release into a no-op, so one id is not withdrawn
// twice.
HintManager::ScopedHint::ScopedHint (ScopedHint&& other) noexcept
    : manager (std::exchange (other.manager, nullptr)), id (other.id), alive (std::move (other.alive))
{
}

HintManager::ScopedHint& HintManager::ScopedHint::operator= (ScopedHint&& other) noexcept
{
    if (this != &other)
    {
        // Must come before id is overwritten, or the old entry would stay listed with no handle to
        // withdraw it. When assigning from push, the new hint is already listed here, so the
        // callback runs for both the push and this withdrawal.
        release();
        manager = std::exchange (other.manager, nullptr);
        id = other.id;
        alive = std::move (other.alive);
    }
    return *this;
}

HintManager::ScopedHint::~ScopedHint()
{
    release();
}

void HintManager::ScopedHint::release()
{
    if (manager == nullptr)
        return;

    // The flag is read before the manager is touched: it may already be gone.
    if (alive != nullptr && alive->load())
        manager->withdraw (id);

    manager = nullptr;
    alive.reset();
}

//==============================================================================
HintManager::~HintManager()
{
    alive->exchange (false);
    alive.reset();
}

HintManager::ScopedHint HintManager::push (const juce::String& action, const juce::String& description, int priority)
{
    const int id = nextId++;
    entries.push_back ({ id, priority, action, description });
    // The new entry starts last and ties keep their order: pushing priority 5 onto 5, 3 gives old
    // 5, new 5, 3.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.priority > b.priority; });
    notify();
    return ScopedHint (this, id, alive);
}

void HintManager::setOnChange (std::function<void (const HintContent&)> callback)
{
    onChange = std::move (callback);
    notify();
}

void HintManager::setDefaultContent (const juce::String& action, const juce::String& description)
{
    defaultContent = { action, description };
    notify();
}

HintManager::HintContent HintManager::getTop() const
{
    if (entries.empty())
        return defaultContent;

    return { entries.front().action, entries.front().description };
}

void HintManager::notify()
{
    // A copy, so a callback that publishes or withdraws hints cannot invalidate what it was given.
    if (onChange)
        onChange (getTop());
}

void HintManager::withdraw (int hintId)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [hintId] (const Entry& e) { return e.id == hintId; }),
                   entries.end());
    notify();
}
