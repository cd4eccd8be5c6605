/*
 * Keeps a process-wide weak pointer to the current holder, so callers share one instance without
 * the slot keeping it alive. One lock covers both the check and the creation, so two simultaneous
 * callers cannot each build a holder.
 */
#include "ZandrelLnfHolder.h"

namespace
{
    struct SharedSlot
    {
        juce::SpinLock lock;
        std::weak_ptr<ZandrelLnfHolder> holder;
    };

    SharedSlot& sharedSlot()
    {
        static SharedSlot slot;
        return slot;
    }
}

ZandrelLnfHolder::ZandrelLnfHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

ZandrelLnfHolder::~ZandrelLnfHolder()
{
    // Reset first, so no component is left pointing at a destroyed default.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

std::shared_ptr<ZandrelLnfHolder> ZandrelLnfHolder::getShared()
{
    return getOrCreate();
}

std::shared_ptr<ZandrelLnfHolder> ZandrelLnfHolder::getOrCreate()
{
    auto& slot = sharedSlot();
    const juce::SpinLock::ScopedLockType lock (slot.lock);

    // Checking and taking a reference are one step, so the holder cannot vanish before it is
    // returned.
    if (auto live = slot.holder.lock())
        return live;

    auto created = std::make_shared<ZandrelLnfHolder>();
    slot.holder = created;
    return created;
}
