/*
 * Drives HintManager through the handles that push returns and records every content its change
 * callback receives. A hint stays published while its handle holds it, and the top is the highest
 * priority, the earliest among equals, or the default content when nothing is published. The
 * fixture's callback appends to seen, so a test usually clears that list just before the step it
 * measures and then reads how often the callback ran and with what.
 */
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
    using Content = HintManager::HintContent;

    class HintFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager->setOnChange ([this] (const Content& c) { seen.push_back (c); });
            manager->setDefaultContent ("HOVER", "To see tooltips");
            // Installing the callback and setting the default both notify, so those entries are
            // dropped and each test starts with an empty list.
            seen.clear();
        }

        juce::StringArray seenActions() const
        {
            juce::StringArray actions;
            for (const auto& c : seen)
                actions.add (c.action);
            return actions;
        }

        // Held in an optional so that a test can destroy the manager early while the fixture and
        // seen live on. It must be declared before manager, whose initialiser points into it;
        // after a reset that pointer must not be used.
        std::optional<HintManager> ownedManager { std::in_place };
        HintManager* manager = &*ownedManager;
        std::vector<Content> seen;
    };
}

TEST_F (HintFixture, TopFollowsPriorityThenPublicationOrder)
{
    struct Step
    {
        const char* hint;   // published with `priority`, or withdrawn when priority is empty
        std::optional<int> priority;
        const char* expectedTop;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    // In the first case A leads at 20, B at 20 queues behind it and C at 30 overtakes both.
    // Withdrawing C brings back A, withdrawing A reveals B, and withdrawing B leaves the default,
    // HOVER.
    const Case cases[] = {
        { "higher priority wins, equals keep their order",
          { { "A", 20, "A" }, { "B", 20, "A" }, { "C", 30, "C" },
            { "C", {}, "A" }, { "A", {}, "B" }, { "B", {}, "HOVER" } } },
        { "a later lower priority stays behind",
          { { "S", 30, "S" }, { "H", 20, "S" }, { "S", {}, "H" } } },
        { "the earlier of two equal high priorities",
          { { "A", 20, "A" }, { "B", 30, "B" }, { "C", 30, "B" }, { "B", {}, "C" }, { "C", {}, "A" } } },
        { "withdrawing a hidden hint keeps the top",
          { { "A", 30, "A" }, { "B", 20, "A" }, { "B", {}, "A" } } },
        { "negative priorities",
          { { "A", -5, "A" }, { "B", -1, "B" }, { "B", {}, "A" } } },
    };

    for (const auto& c : cases)
    {
        // Lives for one case only, so that handles still holding a hint withdraw it before the
        // next case. The second case ends with H published at 20; if H stayed, it would beat the A
        // that the third case pushes at 20.
        std::map<juce::String, HintManager::ScopedHint> handles;
        for (const auto& step : c.steps)
        {
            seen.clear();
            if (step.priority)
                handles[step.hint] = manager->push (step.hint, juce::String ("about ") + step.hint, *step.priority);
            else
                handles[step.hint].release();

            // Every push or withdrawal notifies exactly once, even when the top stays the same: B
            // arriving behind A reports A again.
            ASSERT_EQ (seen.size(), 1u) << c.name << ", step " << step.hint;
            EXPECT_EQ (seen.back().action, step.expectedTop) << c.name << ", step " << step.hint;
        }
    }
}

TEST_F (HintFixture, TopCarriesActionAndDescription)
{
    const auto hint = manager->push ("KEY E", "Snapshot saved", 30);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].action, "KEY E");
    EXPECT_EQ (seen[0].description, "Snapshot saved");
}

TEST_F (HintFixture, DefaultContentIsShownWhenNothingIsPublished)
{
    // The same default is already set, yet setting it again still notifies.
    manager->setDefaultContent ("HOVER", "To see tooltips");
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].action, "HOVER");
    EXPECT_EQ (seen[0].description, "To see tooltips");

    // With a hint published the new default is stored but the top stays the hint.
    auto hint = manager->push ("CLICK | DRAG", "Move the cursor", 20);
    manager->setDefaultContent ("IDLE", "Nothing here");
    EXPECT_EQ (seen.back().action, "CLICK | DRAG");

    hint.release();
    EXPECT_EQ (seen.back().action, "IDLE");
    EXPECT_EQ (seen.back().description, "Nothing here");
}

TEST_F (HintFixture, AssigningANewHandlePushesFirstThenWithdrawsTheOld)
{
    auto slot = manager->push ("A", "first", 20);
    seen.clear();

    // The right side runs before the assignment, so B is published while slot still holds A. There
    // is no moment without a hint, and the default content does not flash up in between.
    slot = manager->push ("B", "second", 20);

    // The push notifies while A is still ahead; the release of A then reveals B.
    EXPECT_EQ (seenActions(), juce::StringArray ({ "A", "B" }));

    seen.clear();
    slot.release();
    EXPECT_EQ (seenActions(), juce::StringArray ({ "HOVER" }));
}

TEST_F (HintFixture, ReleasingTwiceNotifiesOnce)
{
    auto hint = manager->push ("A", "a", 20);
    seen.clear();

    hint.release();
    // The first call emptied the handle, so this one has nothing to withdraw.
    hint.release();
    EXPECT_EQ (seen.size(), 1u);
}

TEST_F (HintFixture, EmptyHandlesNeverNotify)
{
    {
        HintManager::ScopedHint empty;
        empty.release();
        HintManager::ScopedHint other;
        empty = std::move (other);
    }
    EXPECT_TRUE (seen.empty());
}

TEST_F (HintFixture, MovingAHandleMovesTheWithdrawal)
{
    auto original = manager->push ("A", "a", 20);
    HintManager::ScopedHint moved (std::move (original));
    seen.clear();

    // The move left this handle empty, so releasing it must not withdraw the hint that moved now
    // holds.
    original.release();
    EXPECT_TRUE (seen.empty());

    moved = std::move (moved); // self-assignment keeps the hint
    EXPECT_TRUE (seen.empty());

    moved.release();
    EXPECT_EQ (seenActions(), juce::StringArray ({ "HOVER" }));
}

TEST_F (HintFixture, HandleThatOutlivesItsManagerDoesNothing)
{
    auto survivor = manager->push ("A", "a", 20);
    auto alsoSurvives = manager->push ("B", "b", 30);
    seen.clear();

    ownedManager.reset(); // destroyed storage: any access from a handle shows under AddressSanitizer

    survivor.release();
    // Assigning an empty handle is a second way to withdraw, next to release. Both have to notice
    // that the manager is gone.
    alsoSurvives = HintManager::ScopedHint();
    EXPECT_TRUE (seen.empty());
}

TEST_F (HintFixture, SetOnChangeCallsANewCallbackAtOnce)
{
    auto hint = manager->push ("A", "a", 20);

    // The test holds one reference and the lambda's copy another, so use_count falls back to 1
    // only once the manager has let go of the stored callback.
    auto oldCallbackState = std::make_shared<int> (0);
    manager->setOnChange ([oldCallbackState] (const Content&) { ++*oldCallbackState; });
    EXPECT_EQ (*oldCallbackState, 1); // called with the current top right away

    std::vector<Content> replaced;
    manager->setOnChange ([&replaced] (const Content& c) { replaced.push_back (c); });
    EXPECT_EQ (oldCallbackState.use_count(), 1); // the old callback is destroyed
    ASSERT_EQ (replaced.size(), 1u);
    EXPECT_EQ (replaced[0].action, "A");

    // A null callback is allowed and turns notification off; the release after it must neither
    // call it nor reach the replaced one.
    manager->setOnChange (nullptr);
    hint.release(); // nobody is told
    EXPECT_EQ (replaced.size(), 1u);
    EXPECT_EQ (*oldCallbackState, 1);
}

TEST_F (HintFixture, CallbackMayPublishWhileBeingNotified)
{
    HintManager::ScopedHint nested;
    bool publishing = false;
    // Publishing A calls this with A, which pushes N at 40 and so enters the callback again with N
    // on top. The inner call records N first, then the outer one records A, giving N, A. The
    // content passed in therefore has to stay readable while the manager's entries change.
    manager->setOnChange ([&] (const Content& c)
    {
        if (c.action == "A" && ! publishing)
        {
            publishing = true;
            nested = manager->push ("N", "nested", 40);
        }
        seen.push_back (c); // read after the nested push has changed the entries
    });
    // Installing the callback already reported the default content, which is not part of the order
    // under test.
    seen.clear();

    auto hint = manager->push ("A", "a", 20);
    EXPECT_EQ (seenActions(), juce::StringArray ({ "N", "A" }));
    EXPECT_EQ (seen[1].description, "a");
}
