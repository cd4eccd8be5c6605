/*
 * Checks that a target handed to the desktop's opener arrives as exactly one unchanged argument. A
 * StandInOpener must exist before the open call; waitForArguments then returns what the opener was
 * given.
 */
#include "editor/DesktopLauncher.h"
#include "editor/WebPageOpener.h"
#include "support/StandInOpener.h"

#include <gtest/gtest.h>

TEST (DesktopLauncher, TheTargetArrivesAsOneArgumentWhateverItHolds)
{
    struct Case
    {
        const char* name;
        juce::String target;
    };

    // A shell would split, expand or run parts of these, so any quoting gap changes the argument
    // count or its text.
    const Case cases[] = {
        { "plain folder", "/tmp/Pictures/Zandrel" },
        { "blanks, quotes and a semicolon", "/tmp/my \"best\" shots; it's here/Zandrel" },
        { "shell expansions", "/tmp/$(echo expanded) `echo ticks` $HOME * ~/x|cat&true" },
        { "leading blank and a line break", "/tmp/ two\nlines " },
        { "web address", "https://example.org/q?a=1&b=$(id)#top" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const StandInOpener opener;
        ASSERT_TRUE (DesktopLauncher::open (c.target));
        const auto arguments = opener.waitForArguments();
        EXPECT_EQ (arguments.size(), 1) << "[" << arguments.joinIntoString ("] [") << "]";
        EXPECT_EQ (arguments[0], c.target);
    }
}

// Goes in through WebPageOpener; the & in the query must not end the argument early.
TEST (DesktopLauncher, AWebPageReachesTheDesktopUnchanged)
{
    const StandInOpener opener;
    const juce::String url ("https://example.org/zandrel/manual?lang=en&v=1.3.4");
    ASSERT_TRUE (WebPageOpener::open (url));
    const auto arguments = opener.waitForArguments();
    EXPECT_EQ (arguments.size(), 1) << "[" << arguments.joinIntoString ("] [") << "]";
    EXPECT_EQ (arguments[0], url);
}
