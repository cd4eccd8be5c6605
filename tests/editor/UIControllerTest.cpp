#include "editor/UIController.h"

#include "views/shared/IVisualizerControls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
    /** The editor's side of the commands: records which action ran with what. */
    struct FakeEditor
    {
        std::vector<std::string> calls;
        UIController::PillState pills;
        bool referenceAvailable = false;

        void fill (UIController& c)
        {
            auto& a = c.actions;
            const auto record = [this] (const char* name) { return [this, name] { calls.push_back (name); }; };
            a.isReferenceAvailable = [this] { return referenceAvailable; };
            a.setListening = [this] (bool on) { calls.push_back (on ? "setListening(1)" : "setListening(0)"); };
            a.setReferenceAvailable = [this] (bool on) { calls.push_back (on ? "setReferenceAvailable(1)" : "setReferenceAvailable(0)"); };
            a.getPillState = [this] { return pills; };
            a.setFrozen = [this] (bool on) { calls.push_back (on ? "setFrozen(1)" : "setFrozen(0)"); };
            a.togglePrimary = record ("togglePrimary");
            a.toggleSecondary = record ("toggleSecondary");
            a.togglePrimaryOutput = record ("togglePrimaryOutput");
            a.toggleSecondaryOutput = record ("toggleSecondaryOutput");
            a.setListeningIndicator = [this] (bool on)
            {
                pills.listening = on;
                calls.push_back (on ? "setListeningIndicator(1)" : "setListeningIndicator(0)");
            };
            a.toggleGhost = record ("toggleGhost");
            a.toggleHold = record ("toggleHold");
            a.toggleFullscreen = record ("toggleFullscreen");
            a.cycleChannelMode = record ("cycleChannelMode");
            a.cycleSlope = record ("cycleSlope");
            a.cycleDecay = record ("cycleDecay");
            a.cycleOverlap = record ("cycleOverlap");
            a.cycleFftSize = record ("cycleFftSize");
            a.setStereoPanelVisible = [this] (bool) { calls.push_back ("setStereoPanelVisible"); };
            a.cycleViewMode = record ("cycleViewMode");
            a.toggleSpectralColouring = record ("toggleSpectralColouring");
            a.toggleSplitView = record ("toggleSplitView");
            a.takeSnapshot = record ("takeSnapshot");
            a.toggleReferencePanel = record ("toggleReferencePanel");
        }

        std::string last() const { return calls.empty() ? std::string() : calls.back(); }
    };

    struct FakeControls : IVisualizerControls
    {
        bool frozen = false;
        void setFrozen (bool f) override { frozen = f; }
        bool isFrozen() const override { return frozen; }
        void setPrimaryVisible (bool) override {}
        void setSecondaryVisible (bool) override {}
        void setGhostVisible (bool) override {}
        void setChannelMode (int) override {}
        void setGhostSourceAvailable (bool) override {}
    };

    struct UIControllerKeys : ::testing::Test
    {
        UIControllerKeys()
        {
            editor.fill (controller);
            controller.setActiveControls (&controls);
            controller.isKeyDown = [this] (int code) { return heldKeys.count (code) > 0; };
        }

        ~UIControllerKeys() override { juce::ModifierKeys::currentModifiers = {}; }

        bool press (int code, juce::ModifierKeys mods = {}) { return controller.handleKey (juce::KeyPress (code, mods, 0)); }

        /** The Ctrl key as the modifier change reports it. */
        void ctrl (bool down)
        {
            juce::ModifierKeys::currentModifiers = down ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
            controller.handleModifierKeys();
        }

        UIController controller;
        FakeEditor editor;
        FakeControls controls;
        std::map<int, bool> heldKeys;
    };

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrlMod (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys altMod (juce::ModifierKeys::altModifier);
}

TEST (KeyCommandNames, LabelsForEveryIndexAndNoneFor12OrOutside)
{
    const char* expected[19] = { "Primary", "Secondary", "Reference", "Ghost", "Freeze", "Hold", "Cycle Mode",
                                 "Cycle Slope", "Cycle Decay", "Cycle Overlap", "Cycle FFT", "Fullscreen", "",
                                 "Performance", "View Mode", "Spectral Color", "Split View", "Snapshot",
                                 "Reference Panel" };
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (keyCommandName (i), expected[i]) << i;

    for (const int outside : { -1, 19, 1000, std::numeric_limits<int>::min() })
        EXPECT_TRUE (keyCommandName (outside).isEmpty()) << outside;
}

TEST (KeyCommandNames, NormalisingFoldsOnlyLowerCaseLetters)
{
    EXPECT_EQ (AppSettings::normaliseKeyCode ('r'), 'R');
    EXPECT_EQ (AppSettings::normaliseKeyCode ('a'), 'A');
    EXPECT_EQ (AppSettings::normaliseKeyCode ('z'), 'Z');
    EXPECT_EQ (AppSettings::normaliseKeyCode ('R'), 'R');
    EXPECT_EQ (AppSettings::normaliseKeyCode ('1'), '1');
    EXPECT_EQ (AppSettings::normaliseKeyCode ('!'), '!');
    EXPECT_EQ (AppSettings::normaliseKeyCode (juce::KeyPress::leftKey), juce::KeyPress::leftKey);
    EXPECT_EQ (AppSettings::normaliseKeyCode (0), 0);
}

TEST_F (UIControllerKeys, DefaultKeysDispatchToTheirActions)
{
    struct Row
    {
        int code;
        const char* action;
    };

    const Row rows[] = {
        { '1', "togglePrimary" },
        { '2', "toggleSecondary" },
        { 'R', "setListeningIndicator(1)" },
        { 'G', "toggleGhost" },
        { 'Z', "setFrozen(1)" },
        { 'H', "toggleHold" },
        { juce::KeyPress::tabKey, "cycleChannelMode" },
        { 'S', "cycleSlope" },
        { 'D', "cycleDecay" },
        { 'O', "cycleOverlap" },
        { 'F', "cycleFftSize" },
        { 'W', "toggleFullscreen" },
        { 'V', "cycleViewMode" },
        { 'C', "toggleSpectralColouring" },
        { 'X', "toggleSplitView" },
        { 'E', "takeSnapshot" },
        { 'B', "toggleReferencePanel" },
    };

    for (const auto& row : rows)
    {
        editor.calls.clear();
        editor.pills = {};
        EXPECT_TRUE (press (row.code)) << row.action;
        ASSERT_EQ (editor.calls.size(), 1u) << row.action;
        EXPECT_EQ (editor.last(), row.action);

        // X11 delivers the typed lower-case letter.
        if (row.code >= 'A' && row.code <= 'Z')
        {
            editor.calls.clear();
            editor.pills = {};
            EXPECT_TRUE (press (row.code + ('a' - 'A'))) << row.action;
            EXPECT_EQ (editor.last(), row.action);
        }
    }

    editor.calls.clear();
    EXPECT_TRUE (press ('P')) << "Performance is consumed";
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, ShiftOnOneAndTwoTogglesTheOutputsAndOtherwiseIsIgnored)
{
    EXPECT_TRUE (press ('1', shift));
    EXPECT_EQ (editor.last(), "togglePrimaryOutput");
    EXPECT_TRUE (press ('2', shift));
    EXPECT_EQ (editor.last(), "toggleSecondaryOutput");
    EXPECT_TRUE (press ('G', shift));
    EXPECT_EQ (editor.last(), "toggleGhost");
    EXPECT_TRUE (press ('r', shift));
    EXPECT_EQ (editor.last(), "setListeningIndicator(1)");
}

TEST_F (UIControllerKeys, ShiftedDigitsReportedAsSymbolsFallBackToTheHeldKey)
{
    // X11: Shift+1 arrives as '!', Shift+2 as '@'; the physical key decides.
    heldKeys[static_cast<int> ('1')] = true;
    EXPECT_TRUE (press ('!', shift));
    EXPECT_EQ (editor.last(), "togglePrimaryOutput");

    heldKeys.clear();
    heldKeys[static_cast<int> ('2')] = true;
    EXPECT_TRUE (press ('@', shift));
    EXPECT_EQ (editor.last(), "toggleSecondaryOutput");

    heldKeys.clear();
    editor.calls.clear();
    EXPECT_FALSE (press ('!', shift)) << "no digit held: not a command";
    EXPECT_FALSE (press ('!')) << "without Shift no fallback";
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, CtrlOrAltNeverMakeACommand)
{
    for (const auto& mods : { ctrlMod, altMod, ctrlMod.withFlags (juce::ModifierKeys::shiftModifier) })
        for (const int code : { (int) 'R', (int) 'r', (int) '1', (int) 'E', juce::KeyPress::tabKey })
            EXPECT_FALSE (press (code, mods)) << code;
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, ADuplicateRemapLetsTheLowerIndexWin)
{
    controller.keyCodes[static_cast<int> (KeyCommand::snapshot)] = 'G';
    EXPECT_TRUE (press ('G'));
    EXPECT_EQ (editor.last(), "toggleGhost");

    controller.keyCodes[static_cast<int> (KeyCommand::ghost)] = 'Q';
    EXPECT_TRUE (press ('G'));
    EXPECT_EQ (editor.last(), "takeSnapshot");
}

TEST_F (UIControllerKeys, IndexTwelveAndKeylessCommandsNeverMatch)
{
    controller.keyCodes[12] = 'Q';
    EXPECT_FALSE (press ('Q'));

    controller.keyCodes[static_cast<int> (KeyCommand::referencePanel)] = 0;
    controller.keyCodes[static_cast<int> (KeyCommand::primary)] = 0;
    EXPECT_FALSE (press (0));
    EXPECT_FALSE (press ('B'));
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, TheCaptureHandlerTakesOneKeyOfAnyKind)
{
    std::vector<juce::KeyPress> captured;
    controller.captureKeyHandler = [&captured] (const juce::KeyPress& k) { captured.push_back (k); return true; };

    EXPECT_TRUE (press (juce::KeyPress::escapeKey, ctrlMod));
    ASSERT_EQ (captured.size(), 1u);
    EXPECT_EQ (captured[0].getKeyCode(), juce::KeyPress::escapeKey);
    EXPECT_FALSE (controller.captureKeyHandler);

    EXPECT_TRUE (press ('G'));
    EXPECT_EQ (captured.size(), 1u) << "used once";
    EXPECT_EQ (editor.last(), "toggleGhost");

    controller.captureKeyHandler = [] (const juce::KeyPress&) { return false; };
    EXPECT_FALSE (press ('G')) << "its own answer is the result";
}

TEST_F (UIControllerKeys, ReferenceAndFreezeFollowTheCurrentStates)
{
    editor.pills.listening = true;
    EXPECT_TRUE (press ('R'));
    EXPECT_EQ (editor.last(), "setListeningIndicator(0)");

    controls.frozen = true;
    EXPECT_TRUE (press ('Z'));
    EXPECT_EQ (editor.last(), "setFrozen(0)");

    controller.setActiveControls (nullptr);
    editor.calls.clear();
    EXPECT_TRUE (press ('Z')) << "consumed even without a view";
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, EmptyActionsAreSkippedButTheKeyIsConsumed)
{
    controller.actions = {};
    for (const int code : { (int) '1', (int) 'R', (int) 'Z', (int) 'E', juce::KeyPress::tabKey })
        EXPECT_TRUE (press (code)) << code;
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (UIControllerKeys, CtrlFlipsListeningOnItsDownEdgeWhileAReferenceIsAvailable)
{
    editor.referenceAvailable = true;
    ctrl (true);
    EXPECT_EQ (editor.calls, std::vector<std::string> { "setListeningIndicator(1)" });
    ctrl (true);
    ctrl (true);
    EXPECT_EQ (editor.calls.size(), 1u) << "holding does not flip again";
    ctrl (false);
    EXPECT_EQ (editor.calls.size(), 1u) << "release does nothing";
    ctrl (true);
    EXPECT_EQ (editor.last(), "setListeningIndicator(0)");

    ctrl (false);
    editor.referenceAvailable = false;
    editor.calls.clear();
    ctrl (true);
    EXPECT_TRUE (editor.calls.empty()) << "no reference, no flip";
}

TEST_F (UIControllerKeys, CtrlEdgeIsNotTrackedWithoutItsActions)
{
    editor.referenceAvailable = true;
    controller.actions.setListeningIndicator = nullptr;
    ctrl (true);
    EXPECT_FALSE (controller.ctrlWasDown);
}

TEST_F (UIControllerKeys, AvailabilityIsReportedFirstAndOnEveryChange)
{
    controller.updateReferenceAvailability();
    EXPECT_EQ (editor.calls, std::vector<std::string> { "setReferenceAvailable(0)" });
    controller.updateReferenceAvailability();
    EXPECT_EQ (editor.calls.size(), 1u);
    editor.referenceAvailable = true;
    controller.updateReferenceAvailability();
    EXPECT_EQ (editor.last(), "setReferenceAvailable(1)");
    EXPECT_TRUE (controller.referenceAvailabilityKnown);
}

//==============================================================================
TEST_F (UIControllerKeys, EditorRoutingOrder)
{
    int gameCloses = 0, panelCloses = 0;
    bool panelOpen = false;
    EditorKeyContext context;
    context.closeGame = [&gameCloses] { ++gameCloses; };
    context.closeOpenPanel = [&panelCloses, &panelOpen]
    {
        if (! panelOpen)
            return false;
        ++panelCloses;
        return true;
    };

    // The game swallows everything; plain Escape closes it.
    context.gameOpen = true;
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress ('G'), context));
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress ('R', ctrlMod, 0), context));
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey, shift, 0), context));
    EXPECT_EQ (gameCloses, 0);
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_EQ (gameCloses, 1);
    EXPECT_TRUE (editor.calls.empty());
    context.gameOpen = false;

    // Engagement missing: nothing, not even Escape on a panel.
    context.engagementMissing = true;
    panelOpen = true;
    EXPECT_FALSE (routeEditorKey (controller, juce::KeyPress ('G'), context));
    EXPECT_FALSE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_EQ (panelCloses, 0);
    context.engagementMissing = false;

    // Shortcuts off: Escape still closes a panel, commands do not run.
    context.shortcutsEnabled = false;
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_EQ (panelCloses, 1);
    EXPECT_FALSE (routeEditorKey (controller, juce::KeyPress ('G'), context));
    panelOpen = false;
    EXPECT_FALSE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_TRUE (editor.calls.empty());

    // Shortcuts on, no panel: Escape goes on to the table, where it matches nothing.
    context.shortcutsEnabled = true;
    EXPECT_FALSE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress ('g'), context));
    EXPECT_EQ (editor.last(), "toggleGhost");
}

TEST_F (UIControllerKeys, ACaptureTakesPrecedenceOverGameEngagementAndShortcuts)
{
    int captured = 0, gameCloses = 0;
    EditorKeyContext context;
    context.gameOpen = true;
    context.engagementMissing = true;
    context.shortcutsEnabled = false;
    context.closeGame = [&gameCloses] { ++gameCloses; };
    controller.captureKeyHandler = [&captured] (const juce::KeyPress&) { ++captured; return true; };

    EXPECT_TRUE (routeEditorKey (controller, juce::KeyPress (juce::KeyPress::escapeKey), context));
    EXPECT_EQ (captured, 1);
    EXPECT_EQ (gameCloses, 0);
}

TEST_F (UIControllerKeys, TheCtrlGestureIsOffWithTheGameBeforeEngagementAndWithShortcutsOff)
{
    editor.referenceAvailable = true;

    for (int blocked = 0; blocked < 3; ++blocked)
    {
        EditorKeyContext context;
        context.gameOpen = blocked == 0;
        context.engagementMissing = blocked == 1;
        context.shortcutsEnabled = blocked != 2;

        juce::ModifierKeys::currentModifiers = ctrlMod;
        EXPECT_FALSE (routeEditorModifierKeys (controller, context));
        juce::ModifierKeys::currentModifiers = {};
        routeEditorModifierKeys (controller, context);
    }
    EXPECT_TRUE (editor.calls.empty());

    juce::ModifierKeys::currentModifiers = ctrlMod;
    EXPECT_FALSE (routeEditorModifierKeys (controller, EditorKeyContext {}));
    EXPECT_EQ (editor.last(), "setListeningIndicator(1)");
}
