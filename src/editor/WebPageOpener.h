#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Opens web pages in the desktop's default browser, only for https:// addresses; the address
    goes to the desktop launcher as one argument, never through a shell. Message thread only.
*/
namespace WebPageOpener
{
    /** Hands an address to the desktop; true when that started. */
    using Launcher = std::function<bool (const juce::String& url)>;

    /** An https:// address with a host and no white space, control characters or user information. */
    bool isOpenable (const juce::String& url);

    /** Starts the browser for an openable address; false (and nothing started) otherwise. */
    bool open (const juce::String& url);

    /** Replaces how addresses are handed to the desktop (tests); an empty launcher restores the
        real one. Returns the one that was in place. */
    Launcher setLauncher (Launcher launcher);
}
