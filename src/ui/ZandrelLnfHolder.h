#pragma once

#include "ZandrelLookAndFeel.h"

#include <memory>

/** Owns the shared look-and-feel and keeps it installed as JUCE's default while it lives.

    Holders are handed out through shared pointers; when the last one goes, JUCE's default reverts
    to its own and the next getShared builds a fresh look-and-feel.
*/
struct ZandrelLnfHolder
{
    ZandrelLnfHolder();
    ~ZandrelLnfHolder();

    /** The live holder, or a new one. Safe from any thread; build and destroy on the message thread. */
    static std::shared_ptr<ZandrelLnfHolder> getShared();

    /** Under the shared slot's lock: the holder the slot still refers to, else a new one. */
    static std::shared_ptr<ZandrelLnfHolder> getOrCreate();

    ZandrelLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ZandrelLnfHolder)
};
