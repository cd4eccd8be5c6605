#pragma once

#include <juce_core/juce_core.h>

/**
    Hands a web address or a folder to the desktop: "xdg-open" started with the target as its one
    argument, never through a shell, so no character of the target is read as a command.
    Message thread only.
*/
namespace DesktopLauncher
{
    /** Starts "xdg-open" on target; true when it started. Whether the desktop could open the target
        is not known to the caller. */
    bool open (const juce::String& target);
}
