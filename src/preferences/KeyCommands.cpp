/*
 * Checks at compile time that each command sits at its own index, so a row number or key command
 * number can be used directly as a table position.
 */
#include "KeyCommands.h"

namespace
{
    constexpr bool idsAreIndices()
    {
        for (int i = 0; i < AppSettings::numKeyCommands; ++i)
            if (keyCommands[i].id != i)
                return false;
        return true;
    }

    static_assert (idsAreIndices(), "each command sits at its own index");
    static_assert (keyCommands[unusedKeyCommand].defaultKey == 0, "the gap has no key");
}

juce::String keyCommandName (int index)
{
    return juce::isPositiveAndBelow (index, AppSettings::numKeyCommands) ? juce::String (keyCommands[index].name) : juce::String();
}
