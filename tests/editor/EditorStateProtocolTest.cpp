/*
 * Checks how editor and processor agree on who may write the display state. The processor counts
 * restores in stateGeneration and the editor remembers the generation it has seen; while the two
 * differ, the editor stores nothing, so a restored tree survives until the change message arrives.
 * Two hooks replace the real views: one supplies the live state and counts its calls, the other
 * records what is applied. Tests therefore read the capture count to see whether a store happened,
 * and pump messages to let a restore reach the editor.
 */
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Runs the message loop for 30 ms, enough for a queued change message to be delivered; until
    // then the editor does not learn of a restore.
    void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Makes a saved state from a second processor that has no editor, so the blob holds exactly
    // the properties set here. An empty name leaves the property out altogether.
    juce::MemoryBlock stateWithDisplay (int channelMode, const juce::String& presetName)
    {
        ZandrelAudioProcessor source;
        source.displayState.setProperty (DisplayIds::channelMode, channelMode, nullptr);
        if (presetName.isNotEmpty())
            source.displayState.setProperty ("presetName", presetName, nullptr);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        return blob;
    }

    class EditorStateProtocol : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The processor hands out a raw pointer and the fixture takes ownership. Were the cast
            // to fail, the pointer would be null and the assertion would end the set-up.
            editor.reset (dynamic_cast<ZandrelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);

            // Stands in for the views: the live state is a tree with this channel mode.
            editor->captureDisplay = [this]
            {
                ++captures;
                juce::ValueTree tree (DisplayIds::Display);
                tree.setProperty (DisplayIds::channelMode, liveChannelMode, nullptr);
                return tree;
            };
            editor->applyDisplay = [this] (const juce::ValueTree& tree)
            {
                applied.add (tree);
                // A store from inside an apply is the case to provoke: if it were let through,
                // captures would rise and the half-applied live state would replace the restored
                // one.
                editor->storeDisplayState(); // must be suppressed during an apply
            };
        }

        // Closing the editor stores once more through the capture hook, so the hook is taken out
        // first. The editor is closed here rather than by the destructor because the members its
        // hooks use are declared after it and would be destroyed before it. A test may already
        // have closed it, hence the null check.
        void TearDown() override
        {
            if (editor != nullptr)
                editor->captureDisplay = nullptr;
            editor.reset();
        }

        int displayedMode() const { return (int) processor.displayState.getProperty (DisplayIds::channelMode, -1); }

        ZandrelAudioProcessor processor;
        std::unique_ptr<ZandrelAudioProcessorEditor> editor;
        // Atomic because a save on another thread would count here if it wrongly asked the editor.
        std::atomic<int> captures { 0 };
        int liveChannelMode = 1;
        juce::Array<juce::ValueTree> applied;
    };
}

TEST_F (EditorStateProtocol, StoresTheLiveStateWithThePresetName)
{
    editor->storeDisplayState();
    EXPECT_EQ (captures.load(), 1);
    EXPECT_EQ (displayedMode(), 1);
    EXPECT_EQ (processor.displayState.getProperty ("presetName").toString(), "Init");

    // A state save asks the editor first.
    liveChannelMode = 2;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    EXPECT_EQ (captures.load(), 2);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    // Uses the literal names instead of the identifiers, which pins the names written into the
    // saved state.
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("channelMode"), 2);
}

// Goes through the whole order of a restore: the generation rises at once, stores are skipped
// while the editor is behind, the message brings the apply, and only then do stores work again.
TEST_F (EditorStateProtocol, ARestoredTreeIsNeverOverwrittenBeforeTheEditorHasSeenIt)
{
    const auto blob = stateWithDisplay (3, "Vocals");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (processor.stateGeneration.load(), 1);
    EXPECT_EQ (editor->getSyncedGeneration(), 0);

    // Timer ticks and a state save before the change message skip the store.
    editor->storeDisplayState();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (captures.load(), 0);
    // The live mode is 1, so a 3 here and in the saved blob means the restored value was not
    // overwritten.
    EXPECT_EQ (displayedMode(), 3);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("channelMode"), 3);

    pumpMessages();
    EXPECT_EQ (editor->getSyncedGeneration(), 1);
    ASSERT_EQ (applied.size(), 1);
    EXPECT_EQ ((int) applied[0].getProperty (DisplayIds::channelMode), 3);
    EXPECT_EQ (captures.load(), 0); // the store inside the apply was suppressed
    EXPECT_EQ (editor->getCurrentPresetName(), "Vocals");

    // The editor applied a copy, not the processor's tree itself.
    EXPECT_NE (applied[0], processor.displayState);

    // From now on stores resume.
    editor->storeDisplayState();
    EXPECT_EQ (captures.load(), 1);
    // The live mode replaces the restored 3 because the hook still reports 1; the preset name now
    // comes from the editor, which took it over with the restore.
    EXPECT_EQ (displayedMode(), 1);
    EXPECT_EQ (processor.displayState.getProperty ("presetName").toString(), "Vocals");
}

// One editor goes through all cases in order: the second expects "Drums" only because the first
// set it.
TEST_F (EditorStateProtocol, AnEmptyPresetNameBecomesInitAndAMissingOneKeepsTheCurrent)
{
    struct Case { const char* stored; bool present; const char* expected; };
    const Case cases[] = {
        { "Drums", true, "Drums" },
        { "", false, "Drums" }, // absent: the current name stays
        { "", true, "Init" },
    };

    for (const auto& c : cases)
    {
        ZandrelAudioProcessor source;
        // Set directly, since stateWithDisplay drops an empty name and could not produce the third
        // case.
        if (c.present)
            source.displayState.setProperty ("presetName", c.stored, nullptr);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        pumpMessages();
        EXPECT_EQ (editor->getCurrentPresetName(), c.expected) << c.stored << " " << c.present;
        // Equal generations prove the message was handled, so a kept name is a decision and not a
        // restore still waiting.
        EXPECT_EQ (editor->getSyncedGeneration(), processor.stateGeneration.load());
    }
}

// The message thread sits in join while the other thread saves, so a save that waited for the
// message thread would hang here.
TEST_F (EditorStateProtocol, ASaveOffTheMessageThreadDoesNotAskTheEditor)
{
    juce::MemoryBlock blob;
    std::thread other ([&] { processor.getStateInformation (blob); });
    other.join();
    EXPECT_EQ (captures.load(), 0);
    EXPECT_GT (blob.getSize(), 9u);
}

// The hook is still installed when the editor closes, so its destructor must capture the live mode
// 2 and leave it in the processor's tree.
TEST_F (EditorStateProtocol, ClosingTheEditorStoresOnceMore)
{
    liveChannelMode = 2;
    editor.reset();
    EXPECT_EQ (captures.load(), 1);
    EXPECT_EQ (displayedMode(), 2);
    EXPECT_FALSE (processor.monitorReference.load());
}
