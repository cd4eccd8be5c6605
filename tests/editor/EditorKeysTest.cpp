/*
 * Drives an open editor with synthetic key presses, modifier changes, overlay toggles and
 * snapshots, then checks the effect on its views, bars, processor and written files. Two fixtures
 * supply the editor: one acts on keys at once, the other is built as a plug-in and needs a mouse
 * press first. Input goes straight into the handlers, so no window focus is involved. A closed
 * overlay stays allocated until a later message deletes it, so tests pump the message loop before
 * relying on a null pointer. Modifier state and the shortcut setting outlive a single editor and
 * are therefore put back after use.
 */
#include "editor/AboutPanel.h"
#include "editor/PanelBackdrop.h"
#include "editor/SnapshotExporter.h"
#include "editor/SpaceInvadersOverlay.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "support/EditorFixture.h"
#include "support/NoReveal.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    const juce::ModifierKeys shiftMod (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrlMod (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys altMod (juce::ModifierKeys::altModifier);

    // Opens a fresh editor for each test and records snapshot hint timers instead of letting them
    // run. Members are destroyed in reverse order, so the fixture goes before noReveal and
    // hintTimers, and the hook from SetUp, which captures this, still finds its list while the
    // editor closes.
    class EditorKeys : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            editor = &fixture.openEditor();
            // Replaces the real delay with a list entry, so a test can check the requested time
            // and decide itself when the callback runs, without waiting for it.
            EditorAccess::startSnapshotHintTimer (*editor) = [this] (int delayMs, std::function<void()> callback)
            { hintTimers.push_back ({ delayMs, std::move (callback) }); };
        }
        // currentModifiers is a JUCE static. A Ctrl left set by a failed assertion would otherwise
        // still be held when the next test starts.
        void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

        // Returns whether the editor consumed the key. The text character is 0, so a handler has
        // just the key code and modifiers to go by, and the letter case of the code matters to the
        // test.
        bool press (int code, juce::ModifierKeys mods = {})
        {
            return editor->keyPressed (juce::KeyPress (code, mods, 0), editor);
        }

        // Normalised value from 0 to 1; the tests read an on/off parameter as on from 0.5 upwards.
        // The id must exist, as the lookup result is dereferenced unchecked.
        float parameter (const char* id) { return fixture.processor->parameters.getParameter (id)->getValue(); }

        // Sets the global state before notifying, the order in which a real change arrives, so a
        // handler that reads the static and one that reads its argument see the same keys. Passing
        // the same value twice imitates a repeated notification with no new edge.
        void ctrl (bool down)
        {
            juce::ModifierKeys::currentModifiers = down ? ctrlMod : juce::ModifierKeys();
            editor->modifierKeysChanged (juce::ModifierKeys::currentModifiers);
        }

        const HintManager::HintContent& hint() { return EditorAccess::hintBar (*editor).getHint(); }

        /** Runs the snapshot hint timers started so far, as when their time has come. */
        void runHintTimers()
        {
            // The list is moved out first: a callback that starts another timer then appends to
            // hintTimers without disturbing this loop, and the new entry waits for the next call.
            // The clear is needed because a moved-from vector has no specified contents.
            auto due = std::move (hintTimers);
            hintTimers.clear();
            for (auto& timer : due)
                timer.callback();
        }

        struct HintTimer
        {
            int delayMs;
            std::function<void()> callback;
        };
        // Pending timers in the order they were started. Run them while the editor that supplied
        // the callbacks is still open.
        std::vector<HintTimer> hintTimers;

        NoReveal noReveal;
        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
    };
}

// Three presses walk the full cycle back to the start. Mixing 'v' and 'V' shows that both codes
// reach the same command, and the footer must follow the editor's own mode.
TEST_F (EditorKeys, VCyclesTheViewsAsTypedLowerCase)
{
    ASSERT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_TRUE (press ('v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);
    EXPECT_EQ (EditorAccess::footerBar (*editor).getViewMode(), static_cast<int> (ViewMode::Oscilloscope));
    EXPECT_TRUE (press ('V'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Waterfall);
    EXPECT_TRUE (press ('v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
}

TEST_F (EditorKeys, ShiftOneAndTwoMuteTheOutputsAndLeaveTheView)
{
    // Each pass mutes both outputs and then unmutes them, so the second view starts from the same
    // state as the first.
    for (const auto view : { ViewMode::Spectrum, ViewMode::Waterfall })
    {
        editor->setViewMode (view);
        ASSERT_GE (parameter ("outputPrimaryEnable"), 0.5f);

        EXPECT_TRUE (press ('1', shiftMod));
        EXPECT_LT (parameter ("outputPrimaryEnable"), 0.5f);
        EXPECT_GE (parameter ("outputSecondaryEnable"), 0.5f);
        EXPECT_EQ (editor->getViewMode(), view);

        // X11 reports Shift+2 as '@': the held digit decides.
        EditorAccess::uiController (*editor).isKeyDown = [] (int code) { return code == '2'; };
        // The code '@' does not name a digit, so the key query set above supplies it: with '2'
        // reported as held, this press mutes the secondary output.
        EXPECT_TRUE (press ('@', shiftMod));
        EXPECT_LT (parameter ("outputSecondaryEnable"), 0.5f);
        // With no digit reported as held, the presses below have to be recognised by their own
        // codes '1' and '2'.
        EditorAccess::uiController (*editor).isKeyDown = [] (int) { return false; };

        EXPECT_TRUE (press ('1', shiftMod));
        EXPECT_TRUE (press ('2', shiftMod));
        EXPECT_GE (parameter ("outputPrimaryEnable"), 0.5f);
        EXPECT_GE (parameter ("outputSecondaryEnable"), 0.5f);
    }
}

// Returning false leaves these combinations to the host or window. The two state checks make sure
// that a refused key did not act all the same.
TEST_F (EditorKeys, CtrlAndAltLettersAreNotConsumed)
{
    EXPECT_FALSE (press ('R', ctrlMod));
    EXPECT_FALSE (press ('r', altMod));
    EXPECT_FALSE (press ('v', ctrlMod));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_FALSE (fixture.processor->monitorReference.load());
}

TEST_F (EditorKeys, TabCyclesThreeChannelModesAndLeavesMonoSumForLeftRight)
{
    auto& pill = EditorAccess::footerBar (*editor).channelModePill;
    ASSERT_EQ (pill.getSelectedIndex(), 0);
    // Starting from 0, the four presses give 1, 2, 0, 1, so the wrap comes after index 2 and Tab
    // does not reach index 3. The last step leaves that wrap behind.
    const int expected[] = { 1, 2, 0, 1 };
    for (const int mode : expected)
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey));
        EXPECT_EQ (pill.getSelectedIndex(), mode);
        EXPECT_EQ ((int) fixture.processor->displayState.getProperty ("channelMode"), mode);
    }

    // Index 3 can still be chosen on the pill itself. Tab then goes to 1, not 0, which agrees with
    // (3 + 1) % 3 = 1.
    pill.setSelectedIndex (3);
    EXPECT_TRUE (press (juce::KeyPress::tabKey));
    EXPECT_EQ (pill.getSelectedIndex(), 1);
}

// Listening flips when Ctrl goes from up to down, not while it is held or on release. Each block
// starts and ends with Ctrl up, because a press that follows another press is no new edge.
TEST_F (EditorKeys, CtrlEdgeSwitchesListeningOnlyWhileAReferenceIsAvailable)
{
    auto& monitor = fixture.processor->monitorReference;
    ctrl (true);
    ctrl (false);
    EXPECT_FALSE (monitor.load()) << "no reference";

    fixture.processor->referenceActive = true;
    ctrl (true);
    EXPECT_TRUE (monitor.load());
    ctrl (true);
    EXPECT_TRUE (monitor.load()) << "holding does not flip back";
    editor->keyStateChanged (true, editor); // the same edge seen twice changes nothing
    EXPECT_TRUE (monitor.load());
    ctrl (false);
    EXPECT_TRUE (monitor.load()) << "release does nothing";
    ctrl (true);
    EXPECT_FALSE (monitor.load());
    ctrl (false);

    // The game, or shortcuts switched off, take the gesture away.
    editor->toggleGame();
    // Listening is off here, so a press that got past the open game would show up as true.
    ctrl (true);
    ctrl (false);
    EXPECT_FALSE (monitor.load());
    editor->closeGame();
    // Waits until the game is really gone; otherwise it, and not the disabled shortcuts, could be
    // what blocks the next press.
    ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).game() == nullptr; }));

    AppSettings::setKeyboardShortcutsEnabled (false);
    ctrl (true);
    ctrl (false);
    EXPECT_FALSE (monitor.load());
    // The setting is reached through a static call, not through this editor, so it must be
    // switched on again for what runs later.
    AppSettings::setKeyboardShortcutsEnabled (true);
}

TEST_F (EditorKeys, CtrlReachesTheEditorFromTheViewUnderThePointer)
{
    // X11 sends a bare modifier press to the component under the pointer, which passes it up.
    const struct { ViewMode view; const char* name; } rows[] = {
        { ViewMode::Spectrum, "spectrum" }, { ViewMode::Oscilloscope, "oscilloscope" }, { ViewMode::Waterfall, "waterfall" }
    };
    fixture.processor->referenceActive = true;
    auto& monitor = fixture.processor->monitorReference;
    // The three passes share one processor, so listening alternates: on after the first view, off
    // after the second, on after the third. That is why each pass compares with its own starting
    // value and not with a fixed one.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        editor->setViewMode (row.view);
        juce::Component& view = row.view == ViewMode::Spectrum ? static_cast<juce::Component&> (EditorAccess::spectrum (*editor))
                              : row.view == ViewMode::Oscilloscope ? static_cast<juce::Component&> (EditorAccess::oscilloscope (*editor))
                                                                   : EditorAccess::waterfall (*editor);
        const bool before = monitor.load();
        // Press, then release. Without the release the next view's press would find Ctrl already
        // down and no edge would occur.
        for (const auto mods : { ctrlMod, juce::ModifierKeys() })
        {
            juce::ModifierKeys::currentModifiers = mods;
            // Notifies the view, not the editor. The switch can happen only if the view hands the
            // change up through its parents.
            view.modifierKeysChanged (mods);
        }
        EXPECT_NE (monitor.load(), before) << "the press switches listening";
    }
}

TEST_F (EditorKeys, AnAvailabilityChangeEndsListening)
{
    fixture.processor->referenceActive = true;
    // This tick lets the editor take note of the reference before listening starts. The next tick
    // then sees no change and must leave listening on; the one after the reference goes away must
    // turn it off.
    editor->timerCallback();
    fixture.processor->monitorReference = true;
    editor->timerCallback();
    EXPECT_TRUE (fixture.processor->monitorReference.load());

    fixture.processor->referenceActive = false;
    editor->timerCallback();
    EXPECT_FALSE (fixture.processor->monitorReference.load());
}

TEST_F (EditorKeys, WithTheGameOpenEveryKeyIsConsumedAndEscapeClosesIt)
{
    editor->toggleGame();
    ASSERT_NE (EditorAccess::overlays (*editor).game(), nullptr);

    EXPECT_TRUE (press ('v'));
    EXPECT_TRUE (press ('R', ctrlMod));
    // Escape with Shift is consumed like other keys but does not close the game.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey, shiftMod));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    // Closing is deferred, so the pointer would still be set right after a wrongly accepted
    // Escape. Delivering the messages first gives the next check its meaning.
    pumpPendingMessages();
    EXPECT_NE (EditorAccess::overlays (*editor).game(), nullptr);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_NE (EditorAccess::overlays (*editor).game(), nullptr) << "deleted on a later turn";
    EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).game() == nullptr; }));
}

// The shortcut setting governs command keys, while Escape still closes an open panel. Once the
// panel is deleted nothing is left to close, and the same key goes unconsumed.
TEST_F (EditorKeys, ShortcutsOffStillLetEscapeCloseTheCalibrationPanel)
{
    AppSettings::setKeyboardShortcutsEnabled (false);
    EXPECT_FALSE (press ('v'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);

    editor->toggleCalibration();
    ASSERT_NE (EditorAccess::overlays (*editor).calibration(), nullptr);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    // Hidden at once, although the object lives on until its deletion message arrives.
    EXPECT_FALSE (EditorAccess::overlays (*editor).calibration()->isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).calibration() == nullptr; }));
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    AppSettings::setKeyboardShortcutsEnabled (true);
}

TEST_F (EditorKeys, EveryKeyWithEveryModifierCrashesNothingAndConsumesOnlyCommands)
{
    // On Windows and Linux JUCE defines commandModifier as ctrlModifier, so that entry repeats the
    // Ctrl pass there; on macOS it is a modifier of its own.
    const int modifierSets[] = { 0, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                 juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier,
                                 juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier,
                                 juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier,
                                 juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier };
    std::vector<int> codes;
    for (int c = 1; c < 256; ++c)
        codes.push_back (c);
    // Adds navigation and function keys, then the largest 32-bit int and a negative code, to show
    // that a lookup by code copes with values far outside the character range.
    for (const int c : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                         juce::KeyPress::deleteKey, juce::KeyPress::F1Key, juce::KeyPress::F12Key, juce::KeyPress::homeKey,
                         0x7fffffff, -1 })
        codes.push_back (c);

    const juce::String commandKeys ("12RGZHSDOFWPVCXEB");
    for (const int mods : modifierSets)
    {
        for (const int code : codes)
        {
            if (code == 'E' || code == 'e')
                continue; // a snapshot per letter case would write files; the table test covers E
            const juce::ModifierKeys m (mods);
            const bool consumed = press (code, m);
            // The rule expected here: no Ctrl, no Alt, and a code that is Tab or folds to a letter
            // or digit in commandKeys. For example 'v' folds to 'V' and is consumed, with Shift
            // too, but Ctrl+'v' is not. Shift does not exclude a key, since Shift+1 and Shift+2
            // are commands.
            const bool command = ! m.isCtrlDown() && ! m.isAltDown()
                              && (code == juce::KeyPress::tabKey || commandKeys.containsChar ((juce::juce_wchar) AppSettings::normaliseKeyCode (code)));
            EXPECT_EQ (consumed, command) << code << " mods " << mods;
        }
    }

    // Whatever the keys did, the editor still lays out and paints.
    editor->resized();
    EXPECT_TRUE (fixture.render().isValid());
}

TEST_F (EditorKeys, BadRemapsInTheSettingsFileAreHarmless)
{
    // The editor must be closed while the file is seeded and opened again to pick up the new
    // values. Until the reassignment below, the editor pointer refers to a destroyed object. SetUp
    // placed its timer hook on the old editor, not on the new one.
    fixture.closeEditor();
    EditorFixture::seedSettings ([] (juce::PropertiesFile& f)
    {
        f.setValue (AppSettings::Keys::keyRemap (0), juce::var (0));
        f.setValue (AppSettings::Keys::keyRemap (1), -5);
        f.setValue (AppSettings::Keys::keyRemap (3), 2147483647);
        f.setValue (AppSettings::Keys::keyRemap (14), "banana");
        f.setValue (AppSettings::Keys::keyRemap (15), (int) 'v');  // stored lower case: folded
        f.setValue (AppSettings::Keys::keyRemap (17), (int) 'X');  // duplicates Split View, index 16
    });
    editor = &fixture.openEditor();

    EXPECT_FALSE (press ('1')) << "remapped to no key";
    // Index 0 was stored as 0, which has to mean "no key". Comparing codes alone would let a press
    // with code 0 trigger that command.
    EXPECT_FALSE (press (0));
    EXPECT_FALSE (press ('2')) << "moved to an untypeable code";
    EXPECT_FALSE (press ('G')) << "moved to a huge code";
    EXPECT_TRUE (press ('v')) << "Spectral Color now sits on V; View Mode has no key";
    // An unchanged view proves that the consumed V did not run View Mode.
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_FALSE (press ('E'));
    // Both index 16, by default, and index 17, by its remap, claim X. A snapshot would have
    // revealed its file, so the empty list below shows which of them ran.
    EXPECT_TRUE (press ('x'));
    EXPECT_TRUE (noReveal.revealed.isEmpty()) << "X is also Snapshot's; the lower index, Split View, won";
}

//==============================================================================
namespace
{
// Keeps the fixture behind a pointer because the wrapper type is taken when the processor is
// constructed; a plain member would be built before SetUp could set it. There is no TearDown, so a
// test that touches currentModifiers must reset it itself.
class EditorEngagement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A plug-in wrapper type makes the editor wait for a click before it takes keys.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        fixture = std::make_unique<EditorFixture>();
        // Put back straight after construction, so processors made later are not treated as
        // plug-ins.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor = &fixture->openEditor();
    }

    std::unique_ptr<EditorFixture> fixture;
    ZandrelAudioProcessorEditor* editor = nullptr;
};
}

TEST_F (EditorEngagement, NothingActsBeforeAMousePressInsideTheEditor)
{
    auto& engagement = EditorAccess::keyboardEngagement (*editor);
    ASSERT_TRUE (engagement.required);

    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('v'), editor));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);

    // A reference is made available so that the missing engagement is the one reason left for Ctrl
    // to do nothing.
    fixture->processor->referenceActive = true;
    juce::ModifierKeys::currentModifiers = ctrlMod;
    editor->modifierKeysChanged (ctrlMod);
    juce::ModifierKeys::currentModifiers = {};
    editor->modifierKeysChanged ({});
    EXPECT_FALSE (fixture->processor->monitorReference.load());

    auto& spectrum = EditorAccess::spectrum (*editor);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,
                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &spectrum, &spectrum, now, { 5.0f, 5.0f }, now, 1, false);
    // Hands the press to the engagement object directly, with the spectrum as the component that
    // was clicked. After this the same V that was refused above is accepted.
    engagement.mouseDown (e);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('v'), editor));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);

    // The game still takes its keys without engagement.
    engagement.engaged = false;
    // Engagement was withdrawn just above, so the Escape below is accepted because of the game
    // alone.
    editor->toggleGame();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), editor));
    EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).game() == nullptr; }));
}

//==============================================================================
TEST_F (EditorKeys, OverlayStateTable)
{
    // The accessors are wrapped in lambdas because the pointers change with each toggle and each
    // delivered deletion; a stored copy could go stale.
    const auto& overlays = EditorAccess::overlays (*editor);
    const auto about = [&] { return overlays.about(); };
    const auto calibration = [&] { return overlays.calibration(); };
    const auto backdrop = [&] { return overlays.backdrop(); };
    auto& root = EditorAccess::contentRoot (*editor);
    // Counts the backdrops in the component tree, including one whose deletion is still pending,
    // which the overlay accessor would not reveal.
    const auto backdrops = [&root]
    {
        int n = 0;
        for (auto* c : root.getChildren())
            n += dynamic_cast<PanelBackdrop*> (c) != nullptr ? 1 : 0;
        return n;
    };

    editor->toggleAbout();
    ASSERT_NE (about(), nullptr);
    EXPECT_TRUE (about()->isVisible());
    ASSERT_NE (backdrop(), nullptr);
    // The last child is drawn on top. The panel must be last with its backdrop right below it, so
    // that presses outside the panel land on the backdrop and not on the controls.
    EXPECT_EQ (root.getIndexOfChildComponent (about()), root.getNumChildComponents() - 1);
    EXPECT_EQ (root.getIndexOfChildComponent (backdrop()), root.getNumChildComponents() - 2);
    // Centred in 1100 x 600: (1100 - 360) / 2 = 370 and (600 - 300) / 2 = 150.
    EXPECT_EQ (about()->getBounds(), juce::Rectangle<int> (370, 150, 360, 300));
    EXPECT_EQ (backdrop()->getBounds(), root.getLocalBounds());

    // Calibration closes About; only the new backdrop remains once the deletion is delivered.
    auto* oldAbout = about();
    editor->toggleCalibration();
    // Reading the old pointer is valid here because no message has been delivered yet; after the
    // pump below it must not be used.
    EXPECT_FALSE (oldAbout->isVisible());
    ASSERT_NE (calibration(), nullptr);
    EXPECT_TRUE (calibration()->isVisible());
    auto* calibrationBackdrop = backdrop();
    ASSERT_TRUE (pumpUntil ([&] { return about() == nullptr; }));
    EXPECT_EQ (backdrop(), calibrationBackdrop) << "the deferred delete leaves the newer backdrop alone";
    EXPECT_TRUE (backdrop()->isVisible());
    EXPECT_EQ (backdrops(), 1);
    // The right edge is 472 + 620 = 1092, which leaves 8 px to the edge of the content.
    EXPECT_EQ (calibration()->getBounds(), juce::Rectangle<int> (1100 - 628, 36, 620, 450));

    // A backdrop click closes the panel.
    backdrop()->onClick();
    EXPECT_FALSE (calibration()->isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return calibration() == nullptr && backdrop() == nullptr; }));
    EXPECT_EQ (backdrops(), 0);

    // Close and reopen before the deletion arrives: the new About survives it.
    editor->toggleAbout();
    about()->onClose();
    editor->toggleAbout();
    EXPECT_NE (about(), nullptr) << "closing counts as open: the second toggle closes again";
    editor->toggleAbout();
    ASSERT_NE (about(), nullptr);
    auto* reopened = about();
    pumpPendingMessages();
    // Accepts either outcome of the deferred deletion, but not a third panel object.
    EXPECT_TRUE (about() == nullptr || about() == reopened);

    // Escape or Return in the About panel close it.
    editor->toggleAbout();
    // The state above may be open or closed, so the toggle is repeated if it left no panel to
    // test.
    if (about() == nullptr)
        editor->toggleAbout();
    ASSERT_NE (about(), nullptr);
    EXPECT_TRUE (about()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (pumpUntil ([&] { return about() == nullptr; }));

    // Opening the game closes no panel.
    editor->toggleCalibration();
    editor->toggleGame();
    EXPECT_TRUE (calibration()->isVisible());
    ASSERT_NE (overlays.game(), nullptr);
    EXPECT_EQ (overlays.game()->getBounds(), root.getLocalBounds());
    editor->toggleGame();
    EXPECT_TRUE (pumpUntil ([&] { return overlays.game() == nullptr; }));
    EXPECT_NE (calibration(), nullptr);
}

TEST_F (EditorKeys, PreferencesToggleClosesTheOtherPanelsAndTheirDeletionLeavesItsBackdropAlone)
{
    for (const bool about : { true, false })
    {
        SCOPED_TRACE (about ? "About" : "calibration");
        about ? editor->toggleAbout() : editor->toggleCalibration();
        editor->togglePreferences();
        ASSERT_NE (EditorAccess::overlays (*editor).preferences(), nullptr);
        // Taken before the other panel's deletion is delivered. That deletion must remove the old
        // panel's backdrop and not this one, which now serves the preferences.
        const auto* backdrop = EditorAccess::overlays (*editor).backdrop();
        EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).about() == nullptr
                                          && EditorAccess::overlays (*editor).calibration() == nullptr; }));
        EXPECT_EQ (EditorAccess::overlays (*editor).backdrop(), backdrop);
        EXPECT_TRUE (EditorAccess::overlays (*editor).preferences()->isVisible());

        editor->togglePreferences(); // open: cancels
        // Waits for both objects to go, so the second pass does not start with leftovers from the
        // first.
        EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).preferences() == nullptr
                                          && EditorAccess::overlays (*editor).backdrop() == nullptr; }));
    }
}

// Closes the editor with one panel open and the deletions of About and the game still queued. The
// final pump delivers what remains after the editor is gone; those callbacks must notice that and
// not touch it.
TEST_F (EditorKeys, DestroyingTheEditorWithOverlaysOpenAndDeletionsPending)
{
    editor->toggleAbout();
    EditorAccess::overlays (*editor).about()->onClose();
    editor->toggleCalibration();
    editor->toggleGame();
    editor->closeGame();
    editor->takeSnapshot(); // refused: its hint belongs to the editor
    fixture.closeEditor();
    EXPECT_TRUE (pumpPendingMessages());
}

// The limits run from one to two times the 1100 x 600 content, multiplied by the scale: 1.5 gives
// 1650 x 900 up to 3300 x 1800. Returning to 1.0 must give 1100 x 600 again, so the scale applies
// to the unscaled size and does not build on the previous window size.
TEST_F (EditorKeys, UiScaleSetsLimitsAndKeepsTheUnscaledSize)
{
    editor->setUiScale (1.5f);
    EXPECT_EQ (editor->getWidth(), 1650);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 1650);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 900);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 3300);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1800);

    editor->setUiScale (1.0f);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 600);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 2200);
}

//==============================================================================
TEST_F (EditorKeys, SnapshotKeyWritesTwiceTheContentWhateverTheUiScale)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.getChildFile ("Pictures").createDirectory());
    editor->setUiScale (1.5f);

    EXPECT_TRUE (press ('e'));
    ASSERT_EQ (noReveal.revealed.size(), 1);
    const auto file = noReveal.revealed[0];
    EXPECT_EQ (file.getParentDirectory(), home.getChildFile ("Pictures/Zandrel"));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // Twice 1100, although the window is 1650 wide at this scale. The height of 1260 is twice 630,
    // so the image is 30 unscaled pixels taller than the 600 px content.
    EXPECT_EQ (image.getWidth(), 2200);
    EXPECT_EQ (image.getHeight(), 1260);
    EXPECT_EQ (hint().description, "Saved to Pictures/Zandrel");
    EXPECT_EQ (hint().action, "KEY E");

    ASSERT_EQ (hintTimers.size(), 1u);
    EXPECT_EQ (hintTimers[0].delayMs, 2500);
    runHintTimers();
    EXPECT_NE (hint().description, "Saved to Pictures/Zandrel") << "cleared when its time is up";
}

TEST_F (EditorKeys, SnapshotFallsBackToTheDesktop)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // This test creates Desktop and no Pictures folder, which is the condition for the fallback.
    ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory());
    editor->takeSnapshot();
    EXPECT_EQ (hint().description, "Saved to Desktop/Zandrel");
    ASSERT_EQ (noReveal.revealed.size(), 1);
    EXPECT_EQ (noReveal.revealed[0].getParentDirectory(), home.getChildFile ("Desktop/Zandrel"));
}

TEST_F (EditorKeys, SnapshotIsRefusedWithAPanelOrTheGame)
{
    editor->toggleAbout();
    editor->takeSnapshot();
    EXPECT_EQ (hint().description, "Close the panel first");
    EditorAccess::overlays (*editor).about()->onClose();
    // About must be gone before the second half, so that the game alone is the reason for the
    // refusal.
    ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).about() == nullptr; }));

    editor->toggleGame();
    EditorAccess::overlays (*editor).game()->setVisible (false); // refused even while hidden
    editor->takeSnapshot();
    EXPECT_EQ (hint().description, "Close the panel first");
    EXPECT_TRUE (noReveal.revealed.isEmpty());
}

// Two snapshots, the second failing while the first one's timer is still pending. The timer's
// callback must recognise that its own hint has been replaced and leave the newer one standing.
TEST_F (EditorKeys, ASuccessTimerLeavesALaterFailureHintInPlace)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.getChildFile ("Pictures").createDirectory());
    editor->takeSnapshot();
    ASSERT_EQ (hint().description, "Saved to Pictures/Zandrel");

    // Make the folder unwritable: a file where the Zandrel folder was.
    ASSERT_TRUE (home.getChildFile ("Pictures/Zandrel").deleteRecursively());
    // A plain file under the folder's name keeps the folder from being created, so the save fails
    // without any change to access rights.
    ASSERT_TRUE (home.getChildFile ("Pictures/Zandrel").replaceWithText ("in the way"));
    editor->takeSnapshot();
    EXPECT_EQ (hint().description, "Snapshot failed to save");

    ASSERT_EQ (hintTimers.size(), 1u) << "a failure starts no timer";
    runHintTimers();
    EXPECT_EQ (hint().description, "Snapshot failed to save");
}

// An empty content area cannot give an image, so the snapshot must end in the failure hint and
// reveal no file.
TEST_F (EditorKeys, SnapshotOfAZeroSizedWindowFails)
{
    EditorAccess::contentRoot (*editor).setSize (0, 0);
    editor->takeSnapshot();
    EXPECT_EQ (hint().description, "Snapshot failed to save");
    EXPECT_TRUE (noReveal.revealed.isEmpty());
}

TEST_F (EditorKeys, DefaultKeysReachTheirControls)
{
    auto& footer = EditorAccess::footerBar (*editor);
    auto& bar = EditorAccess::hintBar (*editor);
    auto& spectrum = EditorAccess::spectrum (*editor);

    // One key and the check for its effect. The checks capture by reference and are called after
    // the press, so they read the live controls.
    struct Row
    {
        int code;
        const char* what;
        std::function<bool()> changed;
    };

    // Starting values are read before any key is pressed, so the rows don't depend on which
    // defaults the editor opens with.
    const bool primary = footer.primaryToggle.getToggleState();
    const bool secondary = footer.secondaryToggle.getToggleState();
    const bool hold = spectrum.isInfinitePeakHold();
    const bool split = spectrum.isSplitSpectrum();
    const bool panel = footer.isReferencePanelVisible();
    const int slope = bar.slopePill.getSelectedIndex(), decay = bar.decayPill.getSelectedIndex();
    const int overlap = bar.overlapPill.getSelectedIndex(), fft = bar.fftPill.getSelectedIndex();

    // Rows run in order on one editor, and W comes last because it hides the footer. Pills advance
    // by one and wrap: with 9 FFT choices, index 8 goes to 0. The FFT order is 8 plus the index,
    // so the choices span 2^8 = 256 to 2^16 = 65536 points.
    const Row rows[] = {
        { '1', "primary display", [&] { return footer.primaryToggle.getToggleState() != primary; } },
        { '2', "secondary display", [&] { return footer.secondaryToggle.getToggleState() != secondary; } },
        { 'Z', "freeze", [&] { return spectrum.isFrozen() && footer.freezeToggle.getToggleState(); } },
        { 'H', "hold", [&] { return spectrum.isInfinitePeakHold() != hold && footer.holdToggle.getToggleState() != hold; } },
        { 'S', "slope", [&] { return bar.slopePill.getSelectedIndex() == (slope + 1) % 5
                                     && std::abs (spectrum.getSlopeDb() - HintBar::slopeValues[(slope + 1) % 5]) < 1.0e-4f; } },
        { 'D', "decay", [&] { return bar.decayPill.getSelectedIndex() == (decay + 1) % 4; } },
        { 'O', "overlap", [&] { return bar.overlapPill.getSelectedIndex() == (overlap + 1) % 6; } },
        { 'F', "fft", [&] { return bar.fftPill.getSelectedIndex() == (fft + 1) % 9 && spectrum.getFftOrder() == 8 + (fft + 1) % 9; } },
        { 'X', "split spectrum", [&] { return spectrum.isSplitSpectrum() != split
                                              && AppSettings::open()->getBoolValue (AppSettings::Keys::splitSpectrum) != split; } },
        { 'B', "reference panel", [&] { return footer.isReferencePanelVisible() != panel; } },
        { 'W', "fullscreen", [&] { return ! footer.isVisible(); } },
    };

    for (const auto& row : rows)
    {
        EXPECT_TRUE (press (row.code)) << row.what;
        EXPECT_TRUE (row.changed()) << row.what;
    }

    // C acts only in the oscilloscope; it is consumed everywhere.
    auto& scope = EditorAccess::oscilloscope (*editor);
    const bool colouring = scope.isSpectralColouring();
    EXPECT_TRUE (press ('C'));
    EXPECT_EQ (scope.isSpectralColouring(), colouring);
    editor->setViewMode (ViewMode::Oscilloscope);
    EXPECT_TRUE (press ('c'));
    EXPECT_NE (scope.isSpectralColouring(), colouring);
    EXPECT_EQ (footer.spectralToggle.getToggleState(), scope.isSpectralColouring());

    // 1 works in the waterfall too, where its toggle is hidden; Shift+1 leaves it alone.
    editor->setViewMode (ViewMode::Waterfall);
    const bool before = footer.primaryToggle.getToggleState();
    // Shift+1 mutes the output, plain 1 toggles the display; the two must stay separate.
    EXPECT_TRUE (press ('1', shiftMod));
    EXPECT_EQ (footer.primaryToggle.getToggleState(), before);
    EXPECT_TRUE (press ('1'));
    EXPECT_NE (footer.primaryToggle.getToggleState(), before);
    EXPECT_TRUE (press ('X')) << "consumed, nothing to split in the waterfall";
}
