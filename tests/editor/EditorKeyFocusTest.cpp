// Keys typed into the editor's window, as JUCE delivers them: to the focused component and up its
// parents. In the standalone application the editor takes the focus of its window; a plug-in's
// editor waits for a click.
#include "editor/AboutPanel.h"
#include "preferences/PreferencePanel.h"
#include "support/EditorFixture.h"
#include "support/FakeWindow.h"
#include "support/PreferencePagesAccess.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

namespace
{
    class EditorKeyFocus : public ::testing::Test
    {
    public:
        void open (juce::AudioProcessor::WrapperType wrapper)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            fixture = std::make_unique<EditorFixture>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            editor = &fixture->openEditor();
            window = std::make_unique<OnFakeWindow> (*editor);
        }

        void TearDown() override
        {
            window.reset();
            fixture.reset();
        }

        /** Focus changes reach their listeners asynchronously: after them, where the focus is. */
        bool focusIsInEditor()
        {
            pumpPendingMessages();
            return editor->hasKeyboardFocus (true);
        }

        /** The window system gives the focus to another window and then back to this one. */
        void focusAnotherWindowAndBack()
        {
            window->deactivate();
            pumpPendingMessages();
            window->activate();
        }

        /** A button in the window beside the editor, as the standalone's notification bar has. */
        juce::Button& addButtonBesideTheEditor()
        {
            window->window().addAndMakeVisible (beside);
            beside.setBounds (0, 0, 20, 20);
            return beside;
        }

        /** Whether V typed into the window switches the view. */
        bool viewKeyActs()
        {
            const auto before = editor->getViewMode();
            window->type ('v');
            return editor->getViewMode() != before;
        }

        std::unique_ptr<EditorFixture> fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
        juce::TextButton beside { "beside" };
        std::unique_ptr<OnFakeWindow> window;
    };

    /** A slider text box of the settings panel's first page, open for typing. */
    juce::Component* openSliderTextBox (PreferencePanel& panel)
    {
        auto& slider = TestAccess<SpectrumTab>::minDb (TestAccess<PreferencePanel>::spectrumTab (panel));
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                box->showEditor();
                return box->getCurrentTextEditor();
            }
        return nullptr;
    }

    // How the window comes to be shown or active with the focus outside the editor, each followed
    // by V typed into it.
    struct FocusWay
    {
        const char* name;
        void (*before) (EditorKeyFocus&, OnFakeWindow&, ZandrelAudioProcessorEditor&);
    };

    void PrintTo (const FocusWay& way, std::ostream* os) { *os << way.name; }

    class StandaloneKeys : public EditorKeyFocus,
                           public ::testing::WithParamInterface<FocusWay>
    {
    };

    const FocusWay focusWays[] = {
        { "WindowShown", [] (EditorKeyFocus&, OnFakeWindow&, ZandrelAudioProcessorEditor&) {} },
        { "AnotherWindowHadTheFocus", [] (EditorKeyFocus& t, OnFakeWindow&, ZandrelAudioProcessorEditor&)
          {
              t.focusAnotherWindowAndBack();
          } },
        { "TheWindowItselfTookTheFocus", [] (EditorKeyFocus& t, OnFakeWindow& w, ZandrelAudioProcessorEditor&)
          {
              ASSERT_TRUE (t.focusIsInEditor()); // an active window, as its focus was last reported
              w.window().grabKeyboardFocus();     // as a press on the window beside its content does
          } },
        { "TheFocusedAboutPanelWentWhileTheWindowWasInactive", [] (EditorKeyFocus&, OnFakeWindow& w, ZandrelAudioProcessorEditor& e)
          {
              e.toggleAbout();
              auto* about = EditorAccess::overlays (e).about();
              ASSERT_NE (about, nullptr);
              ASSERT_TRUE (about->hasKeyboardFocus (true));
              w.deactivate();
              about->onClose();
              ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (e).about() == nullptr; }));
              w.activate();
          } },
        { "TheFocusedSettingsTextBoxWentWhileTheWindowWasInactive", [] (EditorKeyFocus&, OnFakeWindow& w, ZandrelAudioProcessorEditor& e)
          {
              e.togglePreferences();
              auto* panel = EditorAccess::overlays (e).preferences();
              ASSERT_NE (panel, nullptr);
              auto* box = openSliderTextBox (*panel);
              ASSERT_NE (box, nullptr);
              ASSERT_TRUE (box->hasKeyboardFocus (false));
              w.deactivate();
              e.togglePreferences(); // cancelled, deleted later
              ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::overlays (e).preferences() == nullptr; }));
              w.activate();
          } },
    };

    TEST_P (StandaloneKeys, TheEditorTakesTheFocusAndVActsWithoutAClick)
    {
        open (juce::AudioProcessor::wrapperType_Standalone);
        GetParam().before (*this, *window, *editor);
        EXPECT_TRUE (focusIsInEditor());
        EXPECT_TRUE (viewKeyActs());
    }

    INSTANTIATE_TEST_SUITE_P (EditorKeyFocus, StandaloneKeys, ::testing::ValuesIn (focusWays),
                              [] (const ::testing::TestParamInfo<FocusWay>& row) { return std::string (row.param.name); });

    TEST_F (EditorKeyFocus, AComponentBesideTheEditorKeepsTheFocusUntilTheWindowIsActivatedAgain)
    {
        open (juce::AudioProcessor::wrapperType_Standalone);
        ASSERT_TRUE (focusIsInEditor());
        auto& button = addButtonBesideTheEditor();

        button.grabKeyboardFocus();
        EXPECT_TRUE (pumpPendingMessages());
        EXPECT_TRUE (button.hasKeyboardFocus (false)) << "an active window: the focus stays where it was put";

        focusAnotherWindowAndBack(); // JUCE gives the button its focus back; the editor takes it
        EXPECT_TRUE (focusIsInEditor());
    }

    TEST_F (EditorKeyFocus, AModalComponentInTheWindowKeepsTheFocusOverAnActivation)
    {
        open (juce::AudioProcessor::wrapperType_Standalone);
        ASSERT_TRUE (focusIsInEditor());
        auto& modal = addButtonBesideTheEditor();
        modal.enterModalState (true);
        ASSERT_TRUE (modal.hasKeyboardFocus (false));

        focusAnotherWindowAndBack();
        EXPECT_FALSE (focusIsInEditor());
        EXPECT_TRUE (modal.hasKeyboardFocus (false));
        modal.exitModalState (0);
    }

    TEST_F (EditorKeyFocus, APlugInEditorTakesNoFocusAndWaitsForAClick)
    {
        open (juce::AudioProcessor::wrapperType_VST3);
        focusAnotherWindowAndBack();
        EXPECT_FALSE (focusIsInEditor());

        editor->grabKeyboardFocus(); // as a host may do
        ASSERT_TRUE (focusIsInEditor());
        EXPECT_FALSE (viewKeyActs()) << "no key before a click into the editor";

        window->click ({ 300, 200 }); // on the spectrum view
        EXPECT_TRUE (focusIsInEditor());
        EXPECT_TRUE (viewKeyActs());
    }
}
