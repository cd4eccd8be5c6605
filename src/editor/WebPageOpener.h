#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Opens web pages in the desktop's default browser: "xdg-open" started with an argument list,
    never through a shell, and only for https:// addresses. Message thread only.
*/
namespace WebPageOpener
{
    /** Starts a command given as its arguments; true when it started. */
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;

    /** An https:// address with a host and no white space, control characters or user information. */
    bool isOpenable (const juce::String& url);

    /** Starts the browser for an openable address; false (and nothing started) otherwise. */
    bool open (const juce::String& url);

    /** Replaces how commands are started (tests); an empty launcher restores the real one.
        Returns the one that was in place. */
    Launcher setLauncher (Launcher launcher);
}
