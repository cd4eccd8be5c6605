// The settings panel inside the editor: how it opens and closes beside the other overlays, and how
// each of its changes reaches the views, the meter panels, the processor and the window.
#include "editor/AboutPanel.h"
#include "editor/PanelBackdrop.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "support/EditorFixture.h"
#include "support/FakeWindow.h"
#include "support/NoReveal.h"
#include "support/OscilloscopeAccess.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/PumpUntil.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/UiTestHelpers.h"
#include "support/WaterfallAccess.h"
#include "ui/ThemePalette.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
    using Panel = TestAccess<PreferencePanel>;
    using R = juce::Rectangle<int>;

    //==============================================================================
    class EditorPreferences : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            editor = &fixture.openEditor();
            // The tests use fixed pixel positions, such as a press at (100, 200) or the panel at
            // (472, 36), and these hold at this size.
            editor->setSize (1100, 600);
        }

        // Returns a reference, so Google Test's ASSERT macros, which need a void function, cannot
        // be used here. The reference is good only until the panel's deferred deletion has run;
        // after that, ask panel() instead.
        PreferencePanel& open()
        {
            auto* opened = fixture.openPreferences();
            EXPECT_NE (opened, nullptr);
            return *opened;
        }

        // Asks the overlays afresh on each call. A closed panel is still returned, hidden, until
        // its deletion is delivered, and only then does this give null.
        PreferencePanel* panel() { return EditorAccess::overlays (*editor).preferences(); }
        PanelBackdrop* backdrop() { return EditorAccess::overlays (*editor).backdrop(); }
        juce::Component& root() { return EditorAccess::contentRoot (*editor); }
        SpectrumAnalyzer& analyser() { return EditorAccess::spectrum (*editor); }
        const OscilloscopeColours& scopeColours() { return OscilloscopeAccess::settings (EditorAccess::oscilloscope (*editor)).colours; }

        // True when the editor used the key. It calls the handler directly, so keyboard focus
        // plays no part.
        bool pressEscape() { return editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), editor); }

        // Counts the actual children of the content root, which also finds a leftover backdrop
        // that the overlays no longer point to.
        int backdropsInRoot()
        {
            int n = 0;
            for (auto* c : root().getChildren())
                n += dynamic_cast<PanelBackdrop*> (c) != nullptr ? 1 : 0;
            return n;
        }

        std::vector<juce::CallOutBox*> callOuts() { return PrefsTest::openColourBoxes (root()); }

        /** A colour picked for a trace row through its swatch's selector, as the user picks one;
            the box is dismissed afterwards. False when the pick did not reach the analyser. */
        bool pickTraceColour (PreferencePanel& p, int row, juce::Colour colour)
        {
            auto& swatch = TestAccess<TracesTab>::swatches (Panel::tracesTab (p))[(size_t) row];
            return PrefsTest::pickColour (swatch, root(), colour) && traceColours()[(size_t) row] == colour;
        }

        // The order is that of the swatch rows on the traces page, mid, side, reference mid and
        // reference side, because pickTraceColour() indexes both with the same row.
        std::array<juce::Colour, 4> traceColours()
        {
            auto& a = analyser();
            return { a.getMidColour(), a.getSideColour(), a.getRefMidColour(), a.getRefSideColour() };
        }

        // The same order as traceColours(), with primary standing for mid and the ghosts for the
        // two references, so the two arrays can be compared directly.
        std::array<juce::Colour, 4> scopeTraceColours()
        {
            const auto& c = scopeColours();
            return { c.primary, c.secondary, c.ghostPrimary, c.ghostSecondary };
        }

        /** Controls whose click would show harmlessly, should a press get through: the header's
            calibration pill and the footer's first trace toggle, both beside the settings panel. */
        juce::Component& headerControl() { return EditorAccess::headerBar (*editor)->calPill; }
        juce::Component& footerControl() { return EditorAccess::footerBar (*editor).primaryToggle; }

        /** The centre of a header or footer control, in editor pixels. */
        juce::Point<int> centreOf (juce::Component& c) { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()); }

        EditorFixture fixture;
        // Does not own the editor; the fixture does. After fixture.closeEditor() it dangles until
        // it is assigned from openEditor() again.
        ZandrelAudioProcessorEditor* editor = nullptr;
    };

    //==============================================================================
    // Every way of closing the settings: all but Save put back what the pages captured.
    struct CloseWay
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and get the
        // fixture and the window passed in.
        void (*close) (EditorPreferences&, OnFakeWindow&);
        // The overlay that is left open once the settings have gone.
        enum Shown { nothing, about, calibration } shown;
        // True for Save alone; the other ways must bring back the theme and colours found on
        // opening.
        bool keepsChanges;
    };

    class ClosingTheSettings : public EditorPreferences,
                               public ::testing::WithParamInterface<CloseWay>
    {
    };

    // Each name becomes part of a test name, so it must be unique and hold only letters, digits
    // and underscores. The press at (100, 200) lies over the view, left of the panel, which starts
    // at x = 472.
    const CloseWay closeWays[] = {
        { "OpeningAbout", [] (EditorPreferences& t, OnFakeWindow&) { t.editor->toggleAbout(); }, CloseWay::about, false },
        { "OpeningCalibration", [] (EditorPreferences& t, OnFakeWindow&) { t.editor->toggleCalibration(); }, CloseWay::calibration, false },
        { "TheSettingsToggleAgain", [] (EditorPreferences& t, OnFakeWindow&) { t.editor->togglePreferences(); }, CloseWay::nothing, false },
        { "APressOnTheHeader", [] (EditorPreferences& t, OnFakeWindow& w) { w.click (t.centreOf (t.headerControl())); },
          CloseWay::nothing, false },
        { "APressOnTheFooter", [] (EditorPreferences& t, OnFakeWindow& w) { w.click (t.centreOf (t.footerControl())); },
          CloseWay::nothing, false },
        { "APressOnTheView", [] (EditorPreferences&, OnFakeWindow& w) { w.click ({ 100, 200 }); }, CloseWay::nothing, false },
        { "Escape", [] (EditorPreferences& t, OnFakeWindow&) { EXPECT_TRUE (t.pressEscape()); }, CloseWay::nothing, false },
        { "EscapeWithShortcutsOff", [] (EditorPreferences& t, OnFakeWindow&)
          {
              // Switching the shortcuts off must not take Escape away from an open panel.
              AppSettings::setKeyboardShortcutsEnabled (false);
              EXPECT_TRUE (t.pressEscape());
          }, CloseWay::nothing, false },
        { "ItsCancelPill", [] (EditorPreferences& t, OnFakeWindow&) { Panel::cancelButton (*t.panel()).onClick(); }, CloseWay::nothing, false },
        { "ItsSavePill", [] (EditorPreferences& t, OnFakeWindow&) { Panel::saveButton (*t.panel()).onClick(); }, CloseWay::nothing, true },
    };

    TEST_P (ClosingTheSettings, RevertsTheUnsavedThemeAndColourUnlessSavedAndShowsWhatOpened)
    {
        const auto& way = GetParam();
        OnFakeWindow window (*editor);
        // Taken before the panel opens, as this is the state a cancelled panel must restore.
        const int openingTheme = ThemePalette::currentTheme;
        const auto openingColours = traceColours();
        // The controls a press may land over: none of them may see it.
        struct PressCounter : juce::MouseListener
        {
            void mouseDown (const juce::MouseEvent&) override { ++presses; }
            int presses = 0;
        } underneath;
        // The header, the footer and the analyser lie where the table's presses land. Passing true
        // when adding the listener also reports presses on their child components.
        juce::Component* covered[] { &headerControl(), &footerControl(), &analyser() };
        for (auto* c : covered)
            c->addMouseListener (&underneath, true);

        auto& p = open();
        // The item depends on the theme in use so that the choice is a real change. The assertion
        // below stops the test if it was not, because the check for a revert would then prove
        // nothing.
        PrefsTest::choose (TestAccess<LookTab>::theme (Panel::lookTab (p)), openingTheme == 1 ? 2 : 3);
        const int chosenTheme = ThemePalette::currentTheme;
        ASSERT_NE (chosenTheme, openingTheme);
        const juce::Colour picked (0xff3366cc);
        ASSERT_TRUE (pickTraceColour (p, 0, picked));
        // The scope already follows the analyser while the change is unsaved, so a cancel has two
        // views to put back, not just one.
        ASSERT_EQ (scopeColours().primary, picked);

        way.close (*this, window);
        // Closing only hides the panel. It may have been closed from inside its own button's
        // callback, so the object has to outlive that call.
        ASSERT_NE (panel(), nullptr) << "deleted on a later turn of the loop";
        EXPECT_FALSE (panel()->isVisible());

        if (way.keepsChanges)
        {
            EXPECT_EQ (ThemePalette::currentTheme, chosenTheme);
            EXPECT_EQ (traceColours()[0], picked);
            EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::uiTheme), chosenTheme);
        }
        else
        {
            EXPECT_EQ (ThemePalette::currentTheme, openingTheme);
            EXPECT_EQ (traceColours(), openingColours);
            // A void value means that the key was never written, which is stricter than finding
            // the old theme stored there.
            EXPECT_TRUE (PrefsTest::storedValue (AppSettings::Keys::uiTheme).isVoid()) << "Cancel writes no theme";
        }
        EXPECT_EQ (scopeTraceColours(), traceColours()) << "the scope follows the analyser";
        EXPECT_EQ (underneath.presses, 0) << "no press reached a control under the backdrop";
        // The counter is a local object and the controls outlive it, so they must let go of it
        // before the function ends.
        for (auto* c : covered)
            c->removeMouseListener (&underneath);

        // From here on the deferred deletion has run, and what remains should belong to the newly
        // opened overlay, if there is one.
        ASSERT_TRUE (pumpUntil ([&] { return panel() == nullptr; }));
        auto* about = EditorAccess::overlays (*editor).about();
        auto* calibration = EditorAccess::overlays (*editor).calibration();
        EXPECT_EQ (about != nullptr, way.shown == CloseWay::about);
        EXPECT_EQ (calibration != nullptr, way.shown == CloseWay::calibration);
        if (way.shown == CloseWay::nothing)
        {
            EXPECT_EQ (backdrop(), nullptr);
            EXPECT_EQ (backdropsInRoot(), 0);
            return;
        }

        // The cast gives both branches a common type, as the two panel classes are unrelated
        // pointers to the conditional operator.
        juce::Component* shown = about != nullptr ? static_cast<juce::Component*> (about) : calibration;
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isVisible());
        ASSERT_NE (backdrop(), nullptr);
        EXPECT_TRUE (backdrop()->isVisible());
        EXPECT_EQ (backdropsInRoot(), 1);
        // The backdrop sits directly below its panel: any lower and it would leave controls
        // uncovered, any higher and it would take the panel's own presses.
        EXPECT_EQ (root().getIndexOfChildComponent (shown), root().getIndexOfChildComponent (backdrop()) + 1);

        // The backdrop left is the new panel's: a press beside it closes that panel.
        window.click ({ 100, 200 });
        EXPECT_FALSE (shown->isVisible());
        EXPECT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (*editor).about() == nullptr
                                          && EditorAccess::overlays (*editor).calibration() == nullptr && backdrop() == nullptr; }));
    }

    // Uses the row's name in place of an index, so a failure names the way of closing.
    INSTANTIATE_TEST_SUITE_P (EveryWay, ClosingTheSettings, ::testing::ValuesIn (closeWays),
                              [] (const ::testing::TestParamInfo<CloseWay>& row) { return std::string (row.param.name); });

    //==============================================================================
    TEST_F (EditorPreferences, ABackdropPressHitsTheBackdropWhereverItLands)
    {
        editor->setVisible (true); // hit tests find visible components only
        open();
        // The panel covers x from 472 to 1091 and y from 36 to 585. The points probe its edges
        // closely: (471, 300) is one pixel to the left, (1095, 300) just to the right and (700,
        // 590) just below.
        for (const auto at : { centreOf (headerControl()), centreOf (footerControl()), juce::Point<int> (100, 200),
                               juce::Point<int> (1099, 20), juce::Point<int> (1095, 300), juce::Point<int> (471, 300),
                               juce::Point<int> (700, 590) })
            EXPECT_EQ (editor->getComponentAt (at), backdrop()) << at.toString();

        // Inside the panel a press reaches the panel, not the backdrop.
        EXPECT_TRUE (panel()->isParentOf (editor->getComponentAt (juce::Point<int> (472 + 300, 36 + 60))));
    }

    TEST_F (EditorPreferences, EscapeWhileAKeyIsCapturedEndsTheCaptureAndOnlyTheNextOneCancels)
    {
        auto& p = open();
        auto& keys = Panel::keysTab (p);
        PrefsTest::click (Panel::tabButton (p, 6));
        // Row 3 holds G, so the checks below can tell a capture that was merely ended from one
        // that took Escape as the new key. An index of -1 means that no row is capturing.
        keys.beginCapture (3);
        EXPECT_TRUE (pressEscape());
        EXPECT_TRUE (p.isVisible());
        EXPECT_EQ (TestAccess<KeysTab>::captureIndex (keys), -1);
        EXPECT_EQ (TestAccess<KeysTab>::button (keys, 3).getButtonText(), "G");
        EXPECT_EQ (TestAccess<KeysTab>::code (keys, 3), 'G');

        // With no capture left to end, the same key now reaches the panel and cancels it.
        EXPECT_TRUE (pressEscape());
        EXPECT_FALSE (p.isVisible());
        EXPECT_TRUE (pumpUntil ([&] { return panel() == nullptr && backdrop() == nullptr; }));
    }

    TEST_F (EditorPreferences, SnapshotIsRefusedWhileTheSettingsAreOpen)
    {
        NoReveal noReveal;
        open();
        editor->takeSnapshot();
        // The refusal is told to the user in the hint bar, and the empty list below shows that no
        // file was revealed either.
        EXPECT_EQ (EditorAccess::hintBar (*editor).getHint().description, "Close the panel first");
        EXPECT_TRUE (noReveal.revealed.isEmpty());
    }

    //==============================================================================
    // The deferred deletions never touch a newer panel or its backdrop.
    TEST_F (EditorPreferences, DeferredDeletionsLeaveTheNewerPanelAndItsBackdropAlone)
    {
        // The flags say which panel must remain once all pending deletions have run; at most one
        // of them is set in a row.
        struct Row
        {
            const char* name;
            std::function<void (EditorPreferences&)> steps;
            bool settingsOpen, aboutOpen, calibrationOpen;
        };

        // All rows share one editor, so each relies on the clean-up at the end of the loop. Rows
        // without a pump leave the older panel's deletion waiting when the newer panel opens,
        // which is the case of interest.
        const Row rows[] = {
            { "settings, then About", [] (EditorPreferences& t) { t.open(); t.editor->toggleAbout(); }, false, true, false },
            { "settings, then calibration", [] (EditorPreferences& t) { t.open(); t.editor->toggleCalibration(); }, false, false, true },
            { "About, then settings", [] (EditorPreferences& t) { t.editor->toggleAbout(); t.open(); }, true, false, false },
            { "calibration, then settings", [] (EditorPreferences& t) { t.editor->toggleCalibration(); t.open(); }, true, false, false },
            { "settings cancelled, reopened after the deletion",
              [] (EditorPreferences& t) { t.open(); t.panel()->cancel(); pumpPendingMessages(); t.open(); },
              true, false, false },
            { "settings cancelled, toggled again before the deletion (a closing panel counts as open)",
              [] (EditorPreferences& t) { t.open(); t.panel()->cancel(); t.editor->togglePreferences(); }, false, false, false },
            { "settings cancelled, then About before the deletion",
              [] (EditorPreferences& t) { t.open(); t.panel()->cancel(); t.editor->toggleAbout(); }, false, true, false },
            { "settings, About, and Escape before the settings are deleted",
              [] (EditorPreferences& t) { t.open(); t.editor->toggleAbout(); t.pressEscape(); }, false, true, false },
            { "settings, calibration, and Escape before the settings are deleted",
              [] (EditorPreferences& t) { t.open(); t.editor->toggleCalibration(); t.pressEscape(); }, false, false, true },
            { "settings, About, settings again before About is deleted",
              [] (EditorPreferences& t) { t.open(); t.editor->toggleAbout(); pumpPendingMessages(); t.open(); }, true, false, false },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            row.steps (*this);
            // Noted before the messages run, so that a deletion which removed or replaced the
            // newer panel's backdrop shows up in the comparison further down.
            auto* backdropAfterSteps = backdrop();
            ASSERT_TRUE (pumpPendingMessages());

            EXPECT_EQ (panel() != nullptr, row.settingsOpen);
            EXPECT_EQ (EditorAccess::overlays (*editor).about() != nullptr, row.aboutOpen);
            EXPECT_EQ (EditorAccess::overlays (*editor).calibration() != nullptr, row.calibrationOpen);

            // When neither of the first two flags is set this falls through to calibration(),
            // which is null in the row that leaves nothing open.
            juce::Component* open = row.settingsOpen ? static_cast<juce::Component*> (panel())
                                  : row.aboutOpen ? static_cast<juce::Component*> (EditorAccess::overlays (*editor).about())
                                  : EditorAccess::overlays (*editor).calibration();
            if (open == nullptr)
            {
                EXPECT_EQ (backdrop(), nullptr);
                EXPECT_EQ (backdropsInRoot(), 0);
                continue;
            }

            EXPECT_TRUE (open->isVisible());
            ASSERT_NE (backdrop(), nullptr);
            EXPECT_EQ (backdrop(), backdropAfterSteps);
            EXPECT_TRUE (backdrop()->isVisible());
            EXPECT_EQ (backdropsInRoot(), 1);

            // Close whatever is open through its backdrop, and start the next row from nothing.
            backdrop()->onClick();
            // Nothing may survive into the next row, where a panel still closing would count as
            // open and turn an opening into a closing.
            ASSERT_TRUE (pumpUntil ([&] { return panel() == nullptr && backdrop() == nullptr
                                              && EditorAccess::overlays (*editor).about() == nullptr
                                              && EditorAccess::overlays (*editor).calibration() == nullptr; }));
        }
    }

    TEST_F (EditorPreferences, DestroyingTheEditorWithTheSettingsOpenAndDeletionsPendingIsSafe)
    {
        // Round 0 destroys the editor with the settings open, round 1 with the settings closing
        // and About open, and round 2 with both of them closing.
        for (int pending = 0; pending < 3; ++pending)
        {
            SCOPED_TRACE (pending);
            // Each round ends by closing the editor, so the later rounds need a new one; the first
            // uses the one from SetUp().
            if (fixture.editor == nullptr)
                editor = &fixture.openEditor();
            auto& p = open();
            // A colour selector open over the content root, listening to a swatch of the panel.
            auto& swatch = TestAccess<TracesTab>::swatches (Panel::tracesTab (p))[0];
            swatch.mouseDown (UiTest::mouseEvent (swatch, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
            ASSERT_EQ (callOuts().size(), 1u);
            // A SafePointer turns null when its component is deleted, so it can be asked about the
            // box after the editor has gone.
            auto box = juce::Component::SafePointer<juce::CallOutBox> (callOuts().front());

            if (pending >= 1)
                editor->toggleAbout(); // the settings panel is now waiting for its deletion
            if (pending >= 2)
                editor->togglePreferences(); // closes About; the closing settings panel is cancelled again

            // The editor goes first and the queue runs afterwards, so the pending deletions arrive
            // with nothing left to act on. The references p and swatch are dead from here on.
            fixture.closeEditor();
            EXPECT_TRUE (pumpPendingMessages());
            EXPECT_EQ (box.getComponent(), nullptr) << "the selector's box went with the editor";
            // A call-out box left in a modal state would go on blocking input to other components,
            // in later tests too.
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
            if (box != nullptr)
                box->dismiss(); // so that a failure here does not leak into the next test
        }
    }

    // Saved, then closed once more before the deletion arrives: nothing is put back.
    TEST_F (EditorPreferences, ASavedPanelWaitingForItsDeletionIsNotCancelledAgain)
    {
        struct Row
        {
            const char* name;
            void (*closeAgain) (EditorPreferences&);
        };

        // The ways differ in what they leave behind: About and calibration open a new overlay,
        // while the other three open nothing.
        const Row rows[] = {
            { "Escape", [] (EditorPreferences& t) { t.pressEscape(); } },
            { "the settings toggle", [] (EditorPreferences& t) { t.editor->togglePreferences(); } },
            { "opening About", [] (EditorPreferences& t) { t.editor->toggleAbout(); } },
            { "opening calibration", [] (EditorPreferences& t) { t.editor->toggleCalibration(); } },
            { "its Cancel pill", [] (EditorPreferences& t) { Panel::cancelButton (*t.panel()).onClick(); } },
        };

        // Rises by 0.15 a row, so the five rows use hues from 0.15 to 0.75. A repeated colour
        // could not be told from one stored by an earlier row.
        float hue = 0.0f;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto& p = open();
            // Switches between themes 1 and 2, because the theme saved by one row is still in use
            // when the next begins.
            const int theme = ThemePalette::currentTheme == 1 ? 2 : 1;
            PrefsTest::choose (TestAccess<LookTab>::theme (Panel::lookTab (p)), LookTab::themeItemFor (theme));
            ASSERT_EQ (ThemePalette::currentTheme, theme);
            const auto picked = juce::Colour::fromHSV (hue += 0.15f, 0.7f, 0.8f, 1.0f); // a new one each row
            ASSERT_TRUE (pickTraceColour (p, 0, picked));
            // Trace colours are stored per theme, so the key is built from the theme just chosen
            // and not from the one the panel opened with.
            const auto midColourKey = AppSettings::themeColourKey (AppSettings::AnalyzerKeys::midColour, theme);

            Panel::saveButton (p).onClick();
            ASSERT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::uiTheme), theme);
            // Remembered as it was stored, so that the second close can be shown to leave the
            // saved entry exactly as it is.
            const auto storedColour = PrefsTest::storedValue (midColourKey);
            ASSERT_FALSE (storedColour.isVoid());

            // Makes sure that the second close really meets the saved panel. Had it been deleted
            // already, the rest of the row would test nothing.
            ASSERT_EQ (panel(), &p) << "still waiting for its deletion";
            row.closeAgain (*this);

            EXPECT_EQ (ThemePalette::currentTheme, theme);
            EXPECT_EQ (traceColours()[0], picked);
            EXPECT_EQ (scopeTraceColours()[0], picked);
            EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::uiTheme), theme);
            EXPECT_EQ (PrefsTest::storedValue (midColourKey), storedColour);

            // Whatever the second close opened goes too, and the next row starts from nothing.
            ASSERT_TRUE (pumpUntil ([&] { return panel() == nullptr; }));
            // A backdrop is still there only if the second close opened About or calibration;
            // pressing it closes that overlay.
            if (backdrop() != nullptr)
                backdrop()->onClick();
            ASSERT_TRUE (pumpUntil ([&] { return backdrop() == nullptr && EditorAccess::overlays (*editor).about() == nullptr
                                              && EditorAccess::overlays (*editor).calibration() == nullptr; }));
        }
    }

    //==============================================================================
    // Each settings handler, fired through the control that fires it.
    struct Handler
    {
        const char* name;
        // Receives the fixture and the panel already opened. The functions below are free
        // functions so that they fit this pointer, and they reach the editor through the public
        // helpers of the fixture.
        void (*changeAndCheck) (EditorPreferences&, PreferencePanel&);
    };

    class SettingsHandlers : public EditorPreferences,
                             public ::testing::WithParamInterface<Handler>
    {
    };

    void traceColours (EditorPreferences& t, PreferencePanel& p)
    {
        // The hues 0, 0.25, 0.5 and 0.75 keep the rows apart, so a colour sent to the wrong trace
        // cannot go unnoticed.
        for (int row = 0; row < 4; ++row)
        {
            const auto colour = juce::Colour::fromHSV ((float) row / 4.0f, 0.7f, 0.8f, 1.0f);
            ASSERT_TRUE (t.pickTraceColour (p, row, colour)) << row;
            EXPECT_EQ (t.scopeTraceColours(), t.traceColours()) << row;
            EXPECT_EQ (t.scopeTraceColours()[(size_t) row], colour) << row;
        }
    }

    void uiScale (EditorPreferences& t, PreferencePanel& p)
    {
        auto& box = TestAccess<LookTab>::uiScale (Panel::lookTab (p));
        struct Step { int item; R limits, maximum; int width, height; };
        // Items 5, 3 and 2 scale the 1100 by 600 base by 1.5, 1 and 0.75, and the maximum is twice
        // the minimum each time: 1650 by 900 allows up to 3300 by 1800. Coming back to item 3
        // twice shows that no scale is built on top of the one before.
        const Step steps[] = { { 5, R (0, 0, 1650, 900), R (0, 0, 3300, 1800), 1650, 900 },
                               { 3, R (0, 0, 1100, 600), R (0, 0, 2200, 1200), 1100, 600 },
                               { 2, R (0, 0, 825, 450), R (0, 0, 1650, 900), 825, 450 },
                               { 3, R (0, 0, 1100, 600), R (0, 0, 2200, 1200), 1100, 600 } };
        for (const auto& s : steps)
        {
            PrefsTest::choose (box, s.item);
            const auto* c = t.editor->getConstrainer();
            EXPECT_EQ (R (0, 0, c->getMinimumWidth(), c->getMinimumHeight()), s.limits) << s.item;
            EXPECT_EQ (R (0, 0, c->getMaximumWidth(), c->getMaximumHeight()), s.maximum) << s.item;
            EXPECT_EQ (t.editor->getWidth(), s.width) << s.item;
            EXPECT_EQ (t.editor->getHeight(), s.height) << s.item;
            // The panel keeps its bounds at each scale, since it is laid out in the unscaled
            // coordinates of the content root.
            EXPECT_EQ (p.getBounds(), R (472, 36, 620, 550)) << "content pixels do not scale";
        }
    }

    void textSize (EditorPreferences& t, PreferencePanel& p)
    {
        auto& box = TestAccess<LookTab>::textSize (Panel::lookTab (p));
        // Measured before the change, to prove that the tab pills grow with the text and are not
        // just wide enough already.
        const int pillAtOne = Panel::tabButton (p, 0).getWidth();
        PrefsTest::choose (box, 3);
        EXPECT_FLOAT_EQ (EditorAccess::textScale (*t.editor), 1.3f);
        EXPECT_EQ (box.getSelectedId(), 3);
        EXPECT_EQ (Panel::tabButton (p, 0).getWidth(), Panel::tabButton (p, 0).getIdealWidth());
        EXPECT_GT (Panel::tabButton (p, 0).getWidth(), pillAtOne) << "the panel is laid out at the new scale";

        // The value passed is not used: the editor adopts the palette's scale, and the box follows it.
        ThemePalette::textScale = 1.15f;
        // Passes 2.0 on purpose, a value that differs from the palette's 1.15, to show which of
        // the two the editor takes.
        p.onTextScaleChange (2.0f);
        EXPECT_FLOAT_EQ (EditorAccess::textScale (*t.editor), 1.15f);
        EXPECT_EQ (box.getSelectedId(), 2);
    }

    void highDpi (EditorPreferences& t, PreferencePanel& p)
    {
        auto& box = TestAccess<SystemTab>::highDpi (Panel::systemTab (p));
        // Going 1, 2, 1 covers switching on as well as switching off again.
        for (const int item : { 1, 2, 1 })
        {
            PrefsTest::choose (box, item);
            EXPECT_EQ (TestAccess<SpectrumAnalyzer>::style (t.analyser()).highDpiRendering, item == 2) << item;
        }
    }

    void renderer (EditorPreferences& t, PreferencePanel& p)
    {
        OnFakeWindow window (*t.editor);
        EXPECT_EQ (window.peer().engine, 1) << "\"softwareRenderer\" false: the accelerated engine";
        auto& box = TestAccess<SystemTab>::renderer (Panel::systemTab (p));
        PrefsTest::choose (box, 2);
        EXPECT_EQ (window.peer().engine, 0);
        PrefsTest::choose (box, 1);
        EXPECT_EQ (window.peer().engine, 1);

        // The argument is not used: the handler reads the stored key.
        AppSettings::setSoftwareRenderer (true);
        p.onRendererChange (false);
        EXPECT_EQ (window.peer().engine, 0);
        // Counted after the first direct call has already selected engine 0, so the repeated call
        // has nothing to change and must leave the count alone.
        const int switches = window.peer().engineSwitches;
        p.onRendererChange (true);
        EXPECT_EQ (window.peer().engineSwitches, switches) << "the engine in use is not set again";
    }

    void goniometerMode (EditorPreferences& t, PreferencePanel& p)
    {
        auto& box = TestAccess<MetersTab>::mode (Panel::metersTab (p));
        auto& stereo = EditorAccess::sideColumn (*t.editor).stereoPanel();
        // Polar comes first because Lissajous is what the panel shows without a stored mode; in
        // the other order the first choice would change nothing.
        PrefsTest::choose (box, 2);
        EXPECT_EQ (stereo.getGoniometerMode(), GoniometerMode::Polar);
        PrefsTest::choose (box, 1);
        EXPECT_EQ (stereo.getGoniometerMode(), GoniometerMode::Lissajous);
    }

    void toNyquist (EditorPreferences& t, PreferencePanel& p)
    {
        auto& toggle = TestAccess<SpectrumTab>::toNyquist (Panel::spectrumTab (p));
        auto& waterfall = EditorAccess::waterfall (*t.editor);
        // Both have to agree at the start, or following the toggle below would not show that the
        // click had any effect.
        ASSERT_EQ (WaterfallAccess::followsNyquist (waterfall), toggle.getToggleState());
        const float topBefore = WaterfallAccess::axis (waterfall).maxFrequency;
        // The first click must move the top frequency and the second must bring it back to exactly
        // the old value, so the test does not depend on how the toggle starts.
        for (int i = 0; i < 2; ++i)
        {
            PrefsTest::click (toggle);
            EXPECT_EQ (WaterfallAccess::followsNyquist (waterfall), toggle.getToggleState());
            EXPECT_EQ (WaterfallAccess::axis (waterfall).maxFrequency != topBefore, i == 0) << "the range is recomputed";
        }
    }

    void bandHints (EditorPreferences& t, PreferencePanel& p)
    {
        auto& toggle = TestAccess<LookTab>::bandHints (Panel::lookTab (p));
        // Two clicks visit both states whichever one the toggle starts in.
        for (int i = 0; i < 2; ++i)
        {
            PrefsTest::click (toggle);
            EXPECT_EQ (TestAccess<SpectrumAnalyzer>::style (t.analyser()).bandHintsVisible, toggle.getToggleState());
        }
    }

    void pianoKeys (EditorPreferences& t, PreferencePanel& p)
    {
        auto& toggle = TestAccess<LookTab>::piano (Panel::lookTab (p));
        ASSERT_FALSE (toggle.getToggleState());
        // The keyboard takes its room from the plot, so the plot's height shows whether the
        // analyser was laid out again and not merely given a new flag.
        const auto plotWithout = TestAccess<SpectrumAnalyzer>::plotArea (t.analyser());
        PrefsTest::click (toggle);
        EXPECT_TRUE (TestAccess<SpectrumAnalyzer>::style (t.analyser()).pianoKeyboardVisible);
        EXPECT_LT (TestAccess<SpectrumAnalyzer>::plotArea (t.analyser()).getHeight(), plotWithout.getHeight()) << "laid out again";
        PrefsTest::click (toggle);
        EXPECT_FALSE (TestAccess<SpectrumAnalyzer>::style (t.analyser()).pianoKeyboardVisible);
        // The whole rectangle is compared, so hiding the keys must give back all of the space they
        // took.
        EXPECT_EQ (TestAccess<SpectrumAnalyzer>::plotArea (t.analyser()), plotWithout);
    }

    void lufsScale (EditorPreferences& t, PreferencePanel& p)
    {
        auto& lufs = EditorAccess::sideColumn (*t.editor).lufsPanel();
        PrefsTest::MouseSeam mouse (Panel::metersTab (p));
        // The drag passes through -20 and ends at -30, and the panel must show the last value
        // while the maximum stays at 2.
        PrefsTest::drag (mouse, TestAccess<MetersTab>::scaleMin (Panel::metersTab (p)), { -20.0, -30.0 });
        EXPECT_FLOAT_EQ (lufs.getScaleMin(), -30.0f);
        EXPECT_FLOAT_EQ (lufs.getScaleMax(), 2.0f);
        // A maximum of -40 would lie below the minimum of -30, so the minimum is pushed down to
        // -46, which is 6 below the new maximum. The synchronous notification runs the handler
        // before setValue() returns.
        TestAccess<MetersTab>::scaleMax (Panel::metersTab (p)).setValue (-40.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (lufs.getScaleMin(), -46.0f) << "the minimum keeps the 6 LU gap";
        EXPECT_FLOAT_EQ (lufs.getScaleMax(), -40.0f);
    }

    void lufsTarget (EditorPreferences& t, PreferencePanel& p)
    {
        auto& lufs = EditorAccess::sideColumn (*t.editor).lufsPanel();
        TestAccess<MetersTab>::target (Panel::metersTab (p)).setValue (-14.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (lufs.getTargetLufs(), -14.5f);
    }

    void resetOnPlay (EditorPreferences& t, PreferencePanel& p)
    {
        auto& toggle = TestAccess<MetersTab>::resetOnPlay (Panel::metersTab (p));
        // Expects the flag to follow from off to on and back, which also fixes the toggle's
        // starting state as off.
        for (const bool expected : { true, false })
        {
            PrefsTest::click (toggle);
            EXPECT_EQ (t.fixture.processor->resetLoudnessOnPlay.load(), expected);
        }
    }

    void theme (EditorPreferences& t, PreferencePanel& p)
    {
        const auto backgroundBefore = ThemePalette::background;
        // Establishes that pixel (3, 100) really shows the background, without which the same
        // probe after the change would say nothing.
        ASSERT_TRUE (UiTest::closeTo (t.fixture.render().getPixelAt (3, 100), backgroundBefore));

        PrefsTest::choose (TestAccess<LookTab>::theme (Panel::lookTab (p)), ThemePalette::currentTheme == 1 ? 2 : 3);
        // The two backgrounds must be clearly apart, otherwise an image that was not repainted
        // could pass the next check.
        ASSERT_FALSE (UiTest::closeTo (ThemePalette::background, backgroundBefore, 8));
        EXPECT_TRUE (UiTest::closeTo (t.fixture.render().getPixelAt (3, 100), ThemePalette::background)) << "the editor repaints";
        EXPECT_EQ (TestAccess<SpectrumAnalyzer>::style (t.analyser()).backgroundColour, ThemePalette::background);
        // No colour has been picked here, so the mid trace takes the new theme's own accent, and
        // the scope has to take the change along with it.
        EXPECT_EQ (t.traceColours()[0], ThemePalette::accentGreen);
        EXPECT_EQ (t.scopeTraceColours(), t.traceColours());
    }

    // The suite name below gives the number of entries, thirteen, so adding a handler here calls
    // for a new name there.
    const Handler handlers[] = {
        { "TraceColours", traceColours }, { "UiScale", uiScale }, { "TextSize", textSize },
        { "HighDpiSpectrum", highDpi }, { "Renderer", renderer }, { "GoniometerMode", goniometerMode },
        { "ToNyquist", toNyquist }, { "BandHints", bandHints }, { "PianoKeys", pianoKeys },
        { "LufsScale", lufsScale }, { "LufsTarget", lufsTarget }, { "ResetOnPlay", resetOnPlay },
        { "Theme", theme },
    };

    TEST_P (SettingsHandlers, AChangeOnItsPageReachesTheEditor)
    {
        // Google Test builds a new fixture for each handler, so every one of them starts with its
        // own editor and a freshly opened panel.
        GetParam().changeAndCheck (*this, open());
    }

    INSTANTIATE_TEST_SUITE_P (EachOfTheThirteen, SettingsHandlers, ::testing::ValuesIn (handlers),
                              [] (const ::testing::TestParamInfo<Handler>& row) { return std::string (row.param.name); });

    //==============================================================================
    TEST_F (EditorPreferences, TheTimersTextScaleStepSelectsTheOpenPanelsTextSizeWithoutStoringIt)
    {
        auto& p = open();
        auto& box = TestAccess<LookTab>::textSize (Panel::lookTab (p));
        struct Row { float scale; int item; };
        // The box shows the nearest of its steps 1.0, 1.15 and 1.3. The borders are the midpoints
        // 1.075 and 1.225, where the larger step wins: 1.225 selects item 3 and 1.2249 item 2. A
        // scale below the range, such as 0.5, selects item 1.
        for (const auto& row : { Row { 1.3f, 3 }, Row { 1.0f, 1 }, Row { 1.225f, 3 }, Row { 1.2249f, 2 },
                                 Row { 1.075f, 2 }, Row { 1.0749f, 1 }, Row { 1.15f, 2 }, Row { 0.5f, 1 } })
        {
            // Sets the palette behind the editor's back; the timer callback, called by hand, then
            // has to notice the new scale and pass it on to the editor and the open panel.
            ThemePalette::textScale = row.scale;
            editor->timerCallback();
            EXPECT_EQ (box.getSelectedId(), row.item) << row.scale;
            EXPECT_FLOAT_EQ (EditorAccess::textScale (*editor), row.scale);
            EXPECT_EQ (Panel::tabButton (p, 0).getWidth(), Panel::tabButton (p, 0).getIdealWidth()) << row.scale;
        }
        // A stored value here would mean that selecting the item had set off the box's change
        // handler, as if the user had chosen the size.
        EXPECT_TRUE (PrefsTest::storedValue (AppSettings::Keys::textScale).isVoid());
        EXPECT_FLOAT_EQ (ThemePalette::textScale, 0.5f) << "the box changed without notification";
    }
}
