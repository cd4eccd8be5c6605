#include "editor/WebPageOpener.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct RecordingLauncher
    {
        RecordingLauncher()
        {
            previous = WebPageOpener::setLauncher ([this] (const juce::String& url)
            {
                calls.push_back (url);
                return true;
            });
        }

        ~RecordingLauncher() { WebPageOpener::setLauncher (std::move (previous)); }

        std::vector<juce::String> calls;
        WebPageOpener::Launcher previous;
    };
}

TEST (WebPageOpener, OnlyHttpsAddressesReachTheDesktopUnchanged)
{
    struct Case
    {
        const char* url;
        bool opened;
    };

    const Case cases[] = {
        { "https://example.org/zandrel/download", true },
        { "HTTPS://example.org/manual?lang=en#top", true },
        { "https://example.org/a\"; rm -rf ~; \"", false }, // white space
        { "https://example.org/q?a=1&b=$(id)", true },    // harmless: no shell reads it
        { "http://example.org/", false },
        { "http://127.0.0.1:8080/", false },
        { "file:///etc/passwd", false },
        { "--help", false },
        { "https://user:pass@example.org/", false },
        { "https://", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        RecordingLauncher launcher;
        EXPECT_EQ (WebPageOpener::open (c.url), c.opened);

        if (c.opened)
        {
            ASSERT_EQ (launcher.calls.size(), 1u);
            EXPECT_EQ (launcher.calls.front(), juce::String (c.url));
        }
        else
        {
            EXPECT_TRUE (launcher.calls.empty());
        }
    }
}

TEST (WebPageOpener, AFailedStartIsReported)
{
    const auto previous = WebPageOpener::setLauncher ([] (const juce::String&) { return false; });
    EXPECT_FALSE (WebPageOpener::open ("https://example.org/"));
    WebPageOpener::setLauncher (previous);
}
