/*
 * Checks when an owner component accepts keys: a mouse press on its child engages it, focus on the
 * owner or child keeps it engaged, and focus on another component or none ends it.
 */
#include "editor/KeyboardEngagement.h"

#include <gtest/gtest.h>

TEST (KeyboardEngagementTest, MousePressEngagesAndFocusElsewhereEnds)
{
    juce::Component owner, child, stranger;
    owner.addAndMakeVisible (child);
    KeyboardEngagement engagement (owner, true);
    EXPECT_TRUE (engagement.blocksKeys());

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &child, &child, now, {}, now, 1, false);
    child.mouseDown (press);
    engagement.mouseDown (press);
    EXPECT_FALSE (engagement.blocksKeys());

    engagement.globalFocusChanged (&child);
    EXPECT_TRUE (engagement.engaged);
    engagement.globalFocusChanged (&owner);
    EXPECT_TRUE (engagement.engaged);
    engagement.globalFocusChanged (&stranger);
    EXPECT_FALSE (engagement.engaged);

    // Engaged again by hand, because the stranger's focus has already ended it and the null case
    // would otherwise pass without doing anything.
    engagement.engaged = true;
    engagement.globalFocusChanged (nullptr);
    EXPECT_FALSE (engagement.engaged);

    KeyboardEngagement standalone (owner, false);
    EXPECT_FALSE (standalone.blocksKeys());
}
