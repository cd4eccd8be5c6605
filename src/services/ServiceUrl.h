#pragma once

#include <juce_core/juce_core.h>

/** Which addresses the background clients (analytics, update check) may contact. */
namespace ServiceUrl
{
    /** True for an https:// address with a host, or an http:// address whose host is a
        loopback address (127.x.x.x, [::1], localhost), which only local test servers use.
        Addresses with user information, white space or control characters are refused. */
    bool isPermitted (const juce::String& url);
}
