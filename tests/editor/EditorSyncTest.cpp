/*
 * Checks that a complete editor and its processor stay in step, with real views, footer and
 * reference panel. State goes out on timer ticks and on saves from the message thread, and comes
 * back in when the change message of a restore is handled. Tests call timerCallback themselves to
 * decide when a tick happens, and pump messages or wait with a time limit for work that finishes
 * later. Further tests use the same ticks for sample rate, text scale and tempo, and watch the
 * events that view switches queue.
 */
#include "core/SharedStrings.h"
#include "support/AudioFiles.h"
#include "support/EditorFixture.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Opens an editor for each test; the pointer refers to the editor opened by the fixture, so it
    // is not deleted here.
    class EditorSync : public ::testing::Test
    {
    protected:
        void SetUp() override { editor = &fixture.openEditor(); }

        int storedInt (const juce::Identifier& id) const { return (int) fixture.processor->displayState.getProperty (id, -1); }
        auto& footer() { return EditorAccess::footerBar (*editor); }
        void chooseChannelMode (int mode)
        {
            footer().channelModePill.setSelectedIndex (mode); // as the pill's menu does before telling
            footer().channelModePill.onChange (mode);
        }

        // Waits up to two seconds for the editor to have seen the newest restore, and returns
        // false when the time runs out. Tests assert on the result, so later checks never run
        // against a state that has not arrived.
        bool pumpUntilSeen() const
        {
            return pumpUntil ([this] { return EditorAccess::lastStateGeneration (*editor) == fixture.processor->stateGeneration.load(); }, 2000);
        }

        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
    };
}

// The two halves differ in what triggers the store: a tick in the first, the save itself in the
// second, where no tick follows the new choice.
TEST_F (EditorSync, TicksAndStateSavesStoreTheLiveStateWithThePresetName)
{
    chooseChannelMode (2);
    editor->timerCallback();
    EXPECT_EQ (storedInt (DisplayIds::channelMode), 2);
    EXPECT_EQ (fixture.processor->displayState.getProperty ("presetName").toString(), "Init");

    // A state save on the message thread asks the editor first.
    chooseChannelMode (1);
    juce::MemoryBlock blob;
    fixture.processor->getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("channelMode"), 1);
}

TEST_F (EditorSync, ASaveOffTheMessageThreadSerialisesTheTreeAsTheLastTickLeftItStress)
{
    // Saves on another thread while the message thread's ticks replace the tree and the footer's
    // setters write into it: every save is whole.
    std::atomic<bool> stop { false };
    // A save counts as whole when the blob parses and contains the display tree; anything else
    // counts as broken.
    std::atomic<int> wholeSaves { 0 }, brokenSaves { 0 };
    std::thread saver ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock blob;
            fixture.processor->getStateInformation (blob);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
            const bool whole = xml != nullptr && xml->getChildByName ("Display") != nullptr;
            ++(whole ? wholeSaves : brokenSaves);
        }
    });
    // Runs at least 300 ticks, then goes on until 50 whole saves are counted. The cap of 20000
    // ends the loop even if the other thread never gets that far, and the count below then fails.
    for (int tick = 0; tick < 20000 && (tick < 300 || wholeSaves.load() < 50); ++tick)
    {
        // Every tick writes different values, visibility flipping and the mode running from 0 to
        // 3, so the saver meets a tree that keeps changing.
        fixture.processor->setPrimaryVisible (tick % 2 == 0);
        fixture.processor->setChannelMode (tick % 4);
        editor->timerCallback();
    }
    // Nothing between starting the thread and joining it may leave the test early: destroying a
    // thread that is still joinable ends the process. That is why the checks come after the join.
    stop.store (true);
    saver.join();
    EXPECT_GE (wholeSaves.load(), 50);
    EXPECT_EQ (brokenSaves.load(), 0);

    editor->setViewMode (ViewMode::Oscilloscope);
    editor->timerCallback();
    // Changed without a tick afterwards. A save from another thread cannot ask the editor, so it
    // must still find the oscilloscope, mode 1, from the last tick.
    editor->setViewMode (ViewMode::Waterfall);
    juce::MemoryBlock blob;
    std::thread other ([&] { fixture.processor->getStateInformation (blob); });
    other.join();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("viewMode"), 1);
}

// Compares the two sides of the gap between restore and message: the tree already holds the new
// values while the editor still shows the spectrum, and afterwards view, footer, processor and
// preset name all follow.
TEST_F (EditorSync, ARestoredStateIsNotOverwrittenBeforeItsMessageAndIsAppliedAfterIt)
{
    fixture.restore (fixture.stateWithDisplay ([] (auto& t)
    {
        t.setProperty (DisplayIds::viewMode, 1, nullptr);
        t.setProperty (DisplayIds::channelMode, 3, nullptr);
        t.setProperty ("presetName", "Vocals", nullptr);
    }));
    ASSERT_EQ (fixture.processor->stateGeneration.load(), 1);

    // Ticks and a state save before the change message store nothing.
    editor->timerCallback();
    juce::MemoryBlock saved;
    fixture.processor->getStateInformation (saved);
    EXPECT_EQ (storedInt (DisplayIds::viewMode), 1);
    EXPECT_EQ (storedInt (DisplayIds::channelMode), 3);
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);

    ASSERT_TRUE (pumpUntilSeen());
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);
    EXPECT_EQ (footer().getViewMode(), 1);
    EXPECT_EQ (footer().viewPill.getSelectedIndex(), 1);
    EXPECT_TRUE (EditorAccess::oscilloscope (*editor).isVisible());
    EXPECT_FALSE (EditorAccess::spectrum (*editor).isVisible());
    EXPECT_EQ (footer().channelModePill.getSelectedIndex(), 3);
    EXPECT_EQ (fixture.processor->dsp.getChannelMode(), 3);
    EXPECT_EQ (EditorAccess::presetManager (*editor).getCurrentPresetName(), "Vocals");

    // The editor applied a copy; the next tick stores the live state, equal to the restored one.
    chooseChannelMode (1);
    // Only the channel mode was changed by hand, so it alone moves from 3 to 1; view mode and
    // preset name are stored back as they were restored.
    editor->timerCallback();
    EXPECT_EQ (storedInt (DisplayIds::viewMode), 1);
    EXPECT_EQ (storedInt (DisplayIds::channelMode), 1);
    EXPECT_EQ (fixture.processor->displayState.getProperty ("presetName").toString(), "Vocals");
}

// The same editor takes all three restores, so the second case relies on the name left by the
// first.
TEST_F (EditorSync, AnEmptyPresetNameBecomesInitAndAMissingOneKeepsTheCurrent)
{
    struct Case { const char* stored; bool present; const char* expected; };
    const Case cases[] = {
        { "Drums", true, "Drums" },
        { "", false, "Drums" },
        { "", true, "Init" },
    };

    for (const auto& c : cases)
    {
        fixture.restore (fixture.stateWithDisplay ([&] (auto& t)
        {
            if (c.present)
                t.setProperty ("presetName", c.stored, nullptr);
        }));
        // Without this wait the second case would pass even if the restore had never been handled,
        // because it expects the name to stay.
        ASSERT_TRUE (pumpUntilSeen());
        EXPECT_EQ (EditorAccess::presetManager (*editor).getCurrentPresetName(), c.expected) << c.stored << " " << c.present;
    }
}

// 88200 samples at 44100 Hz are 2 s, which at 96000 Hz makes 192000 samples. The loop must be
// rendered again for that length, and only once.
TEST_F (EditorSync, ASampleRateChangeRequestsTheLoopAudioOnce)
{
    // A 2 s file cut at the host's rate: the new rate brings one new loop of the new length.
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("rate.wav");
    ASSERT_TRUE (AudioFiles::write (file, AudioFiles::Format::wav, 44100.0, 2, 88200, [] (int, juce::int64) { return 0.1f; }));
    auto& panel = EditorAccess::reference (*editor).panel();
    auto& player = fixture.processor->referencePlayer;
    panel.openReferenceFile (file.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return player.lengthSamples.load() == 88200; }, 20000));
    // A tick at the old rate lets the editor settle before the jobs are counted, so the difference
    // below belongs to the rate change alone.
    editor->timerCallback();
    const int jobsBefore = panel.loader.jobsDone.load();

    fixture.processor->setRateAndBufferSizeDetails (96000.0, 512);
    editor->timerCallback();
    // The second tick sees a rate that is already known and must not request the audio again.
    editor->timerCallback();
    ASSERT_TRUE (pumpUntil ([&] { return player.lengthSamples.load() == (int) (88200 / (44100.0 / 96000.0)); }, 20000));
    // Lets queued messages arrive before the final count; the new length alone does not show that
    // no second job follows.
    ASSERT_TRUE (pumpPendingMessages());
    EXPECT_EQ (panel.loader.jobsDone.load(), jobsBefore + 1);
}

// The palette's scale is shared by everything that draws, while the editor keeps its own copy. The
// copy must still be 1.0 after the palette changes and take the new value on the tick.
TEST_F (EditorSync, TheTextScaleCatchesUpOnTheNextTick)
{
    ThemePalette::setTextScale (1.2f);
    EXPECT_NEAR (EditorAccess::textScale (*editor), 1.0f, 1.0e-6f);
    editor->timerCallback();
    EXPECT_NEAR (EditorAccess::textScale (*editor), 1.2f, 1.0e-6f);
}

// A quarter note lasts 60000 / bpm ms, 500 at 120 and 1000 at 60, so halving the tempo doubles the
// window. The tolerance is one per cent of the first length.
TEST_F (EditorSync, TheHostTempoReachesTheOscilloscopeOnTheNextTick)
{
    auto& scope = EditorAccess::oscilloscope (*editor);
    scope.setTimeDivision (2); // a quarter note
    editor->timerCallback();
    const float at120 = scope.getWindowLengthMs();
    fixture.processor->hostBpm.store (60.0);
    editor->timerCallback();
    EXPECT_NEAR (scope.getWindowLengthMs(), 2.0f * at120, 0.01f * at120);
}

// Four switches give three events, because the second asks for the view already shown. The first
// counts as a change since the editor starts on the spectrum.
TEST_F (EditorSync, ViewSwitchesShowTheViewAndQueueOneEventPerChange)
{
    struct Step { ViewMode mode; bool spectrum, scope, waterfall; };
    const Step steps[] = {
        { ViewMode::Waterfall, false, false, true },
        { ViewMode::Waterfall, false, false, true }, // the current view again: no event
        { ViewMode::Oscilloscope, false, true, false },
        { ViewMode::Spectrum, true, false, false },
    };
    for (const auto& s : steps)
    {
        footer().onViewModeChange (s.mode);
        EXPECT_EQ (EditorAccess::spectrum (*editor).isVisible(), s.spectrum);
        EXPECT_EQ (EditorAccess::oscilloscope (*editor).isVisible(), s.scope);
        EXPECT_EQ (EditorAccess::waterfall (*editor).isVisible(), s.waterfall);
        EXPECT_EQ (EditorAccess::hintBar (*editor).areControlsVisible(), s.spectrum);
        // The casts give all branches one type, so the view that should be showing can be picked
        // in one expression. A view can be visible and still have no size, which is what this
        // rules out.
        EXPECT_FALSE ((s.spectrum ? static_cast<juce::Component&> (EditorAccess::spectrum (*editor))
                                  : s.scope ? static_cast<juce::Component&> (EditorAccess::oscilloscope (*editor))
                                            : EditorAccess::waterfall (*editor)).getBounds().isEmpty());
    }

    // Events arrive in the order queued: the last one arriving means none is still in flight.
    ASSERT_TRUE (fixture.waitForEvents ("view_mode_changed", 3));
    EXPECT_EQ (fixture.eventModes ("view_mode_changed"), juce::StringArray ({ "Waterfall", "Oscilloscope", "Spectrum" }));

    // The tick brings the tree up to date with the last switch; Spectrum is stored as 0.
    editor->timerCallback();
    EXPECT_EQ (storedInt (DisplayIds::viewMode), 0);
}

// Uses a fixture of its own because EditorSync opens the editor in its set-up, and here the
// restore has to be finished before any editor exists. The editor must then take its first state
// from the processor's tree, with no message to prompt it.
TEST (EditorStartUp, ASavedWaterfallViewOpensOnTheWaterfallWithOneEventAndTheChannelModeReachesEveryView)
{
    EditorFixture fixture;
    fixture.restore (fixture.stateWithDisplay ([] (auto& t)
    {
        t.setProperty (DisplayIds::viewMode, 2, nullptr);
        t.setProperty (DisplayIds::channelMode, 1, nullptr);
    }));
    ASSERT_TRUE (pumpPendingMessages()); // the restore's change message, before any editor
    auto& editor = fixture.openEditor();

    EXPECT_EQ (editor.getViewMode(), ViewMode::Waterfall);
    EXPECT_TRUE (EditorAccess::waterfall (editor).isVisible());
    EXPECT_FALSE (EditorAccess::spectrum (editor).isVisible());
    EXPECT_FALSE (EditorAccess::waterfall (editor).getBounds().isEmpty());
    EXPECT_EQ (EditorAccess::footerBar (editor).viewPill.getSelectedIndex(), 2);
    EXPECT_EQ (fixture.processor->dsp.getChannelMode(), 1);
    EXPECT_EQ (EditorAccess::waterfall (editor).getChannelMode(), 1);

    // Opening the editor queues "editor_opened" first; then exactly one view event and no channel event.
    ASSERT_TRUE (fixture.waitForEvents ("view_mode_changed", 1));
    // A further switch serves as a marker: once its event has arrived, any surplus view event from
    // start-up would have arrived before it and would show in the list.
    editor.setViewMode (ViewMode::Spectrum);
    ASSERT_TRUE (fixture.waitForEvents ("view_mode_changed", 2));
    EXPECT_EQ (fixture.eventModes ("view_mode_changed"), juce::StringArray ({ "Waterfall", "Spectrum" }));
    EXPECT_EQ (fixture.eventsReceived ("channel_mode_changed"), 0);
    EXPECT_EQ (fixture.eventsReceived ("editor_opened"), 1);
}

// Only the last extension goes, so "ref.final.wav" keeps "ref.final". A dot that begins the name
// does not start an extension, a dot at the end is dropped, and dots in the folder's name do not
// count.
TEST (EditorReferenceCaption, TheFileNameLosesItsFolderAndExtension)
{
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        { "/mix/ref.final.wav", "ref.final" },
        { "/mix/ref", "ref" },
        { "/mix/.wav", ".wav" },
        { "/mix/.hidden.wav", ".hidden" },
        { "/mix/take.", "take" },
        { "/mix.d/take", "take" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZandrelAudioProcessorEditor::referenceCaptionName (c.path), c.name) << c.path;
}

// The file is audible when there is a buffer and either File is chosen or no side chain is
// present. Its pill follows that, while the side-chain pill is on when a side chain is present and
// the file is not heard. Whether that pill can be used depends on the side chain alone, as the
// last case shows: enabled but off.
TEST_F (EditorSync, TheReferencePillsFollowWhichReferenceIsInEffect)
{
    struct Case { bool buffer; int source; bool sidechain; bool audible, scOn, fileOn, scEnabled; };
    const Case cases[] = {
        { false, 0, false, false, false, false, false },
        { false, 0, true, false, true, false, true },
        { true, 0, false, true, false, true, false },
        { true, 0, true, false, true, false, true },  // a present side-chain wins unless File is chosen
        { true, 1, true, true, false, true, true },
    };
    auto& panel = EditorAccess::reference (*editor).panel();
    for (const auto& c : cases)
    {
        fixture.processor->referencePlayer.hasBuffer.store (c.buffer);
        fixture.processor->sidechainActive.store (c.sidechain);
        // Called after both flags are set, since it refreshes the pills from them; no tick runs in
        // this test to do so later.
        editor->setReferenceSource (c.source);
        EXPECT_EQ (fixture.processor->referenceSource.load(), c.source);
        EXPECT_EQ (editor->isFileReferenceAudible(), c.audible);
        EXPECT_EQ (panel.sidechainButton.getToggleState(), c.scOn);
        EXPECT_EQ (panel.fileSourceButton.getToggleState(), c.fileOn);
        EXPECT_EQ (panel.sidechainButton.isEnabled(), c.scEnabled);
    }
    // The flag was set without any audio behind it, so it is cleared before the fixture closes
    // down.
    fixture.processor->referencePlayer.hasBuffer.store (false);
}
