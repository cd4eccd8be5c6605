/*
 * Opens the settings panel through a real editor and checks its page switching, layout, title font
 * and what Save, Cancel and Reset do. The tests call open(), which toggles the panel on and hands
 * back a reference, and then reach the inner controls through the TestAccess aliases. A closed
 * panel is deleted on a later turn of the message loop, so a test that closes it ends with
 * closed(), which pumps messages until panel and backdrop are both gone. The reference must not be
 * used after that.
 */
#include "preferences/PreferencePanel.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "support/EditorFixture.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/PumpUntil.h"
#include "support/RecordingGraphicsContext.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Panel = TestAccess<PreferencePanel>;
    using R = juce::Rectangle<int>;

    /** A settings panel opened by the editor, as the header's pill opens it. */
    struct PreferencePanelTest : ::testing::Test
    {
        // Declared first, so it is built before the editor and destroyed after it; a test below
        // writes ThemePalette::textScale while the editor is alive.
        ScopedPalette palette;
        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;

        void SetUp() override
        {
            editor = &fixture.openEditor();
            // The panel bounds expected below depend on this size: 472 + 620 = 1092, which leaves
            // 8 pixels to the editor's right edge.
            editor->setSize (1100, 600);
        }

        PreferencePanel& open()
        {
            editor->togglePreferences();
            auto* panel = EditorAccess::overlays (*editor).preferences();
            EXPECT_NE (panel, nullptr);
            return *panel;
        }

        bool closed()
        {
            return pumpUntil ([&] { return EditorAccess::overlays (*editor).preferences() == nullptr
                                        && EditorAccess::overlays (*editor).backdrop() == nullptr; });
        }
    };

    juce::Image renderEditor (juce::Component& c)
    {
        // The image starts out transparent, and the true passed to paintEntireComponent makes it
        // ignore the component's own alpha. Child components are painted as well.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    TEST_F (PreferencePanelTest, OpensOnTheAnalyzerPageAtItsPlaceWithOnePageShown)
    {
        auto& panel = open();
        EXPECT_EQ (panel.getBounds(), R (472, 36, 620, 550));
        EXPECT_EQ (Panel::selectedTab (panel), 0);
        EXPECT_TRUE (Panel::tabButton (panel, 0).getToggleState());

        // The second 3 clicks the tab that is already selected, which must stay on rather than
        // toggle off.
        for (int pick : { 3, 3, 6, 0 })
        {
            PrefsTest::click (Panel::tabButton (panel, pick));
            EXPECT_EQ (Panel::selectedTab (panel), pick);
            for (int i = 0; i < PreferencePanel::numTabs; ++i)
            {
                EXPECT_EQ (Panel::tab (panel, i).isVisible(), i == pick) << pick << " " << i;
                // Hidden pages must have these bounds too. The width is 620 - 24 = 596 and the
                // bottom is 78 + 464 = 542, 8 pixels above the panel's own.
                EXPECT_EQ (Panel::tab (panel, i).getBounds(), R (8, 78, 596, 464));
                EXPECT_EQ (Panel::tabButton (panel, i).getToggleState(), i == pick) << pick << " " << i;
            }
        }

        for (int i = 0; i < PreferencePanel::numTabs; ++i)
        {
            PrefsTest::click (Panel::tabButton (panel, i));
            PrefsTest::saveForReview (renderEditor (*editor), "panel-page-" + juce::String (i));
        }
    }

    TEST_F (PreferencePanelTest, TitleIsBoldFourteenPixelsTimesTheTextScaleOnce)
    {
        auto& panel = open();
        for (const float scale : { 1.0f, 1.075f, 1.15f, 1.225f, 1.3f })
        {
            SCOPED_TRACE (scale);
            // The scale changes after the panel was built, so paint() has to read it on each call.
            // At 1.3 the height is 18.2; applying the scale twice would give 23.66.
            ThemePalette::textScale = scale;
            RecordingGraphicsContext context (1.0f);
            juce::Graphics g (context);
            panel.paint (g);
            EXPECT_NEAR (context.getFont().getHeight(), 14.0f * scale, 0.01f);
            EXPECT_TRUE (context.getFont().isBold());
        }
    }

    TEST_F (PreferencePanelTest, ButtonRowSitsOverThePageBottom)
    {
        auto& panel = open();
        // The row ends at x = 604 and y = 542, the right and bottom edges of the page, with 4
        // pixels between buttons.
        EXPECT_EQ (Panel::saveButton (panel).getBounds(), R (128, 512, 74, 30));
        EXPECT_EQ (Panel::cancelButton (panel).getBounds(), R (206, 512, 74, 30));
        EXPECT_EQ (Panel::resetButton (panel).getBounds(), R (284, 512, 320, 30));
        // The buttons overlap the page area, and a child with a higher index is drawn further in
        // front, so a page added after them would cover them.
        EXPECT_GT (panel.getIndexOfChildComponent (&Panel::saveButton (panel)),
                   panel.getIndexOfChildComponent (&Panel::tab (panel, PreferencePanel::numTabs - 1)));
    }

    TEST_F (PreferencePanelTest, PillRowIsEqualWhenNarrowAndCentredWithSmallGapsWhenWide)
    {
        auto& panel = open();
        int idealSum = 0;
        for (int i = 0; i < PreferencePanel::numTabs; ++i)
            idealSum += Panel::tabButton (panel, i).getIdealWidth();

        // One 24 is the margin taken off the width, the other the six 4-pixel gaps. The first
        // width is one pixel short of holding the ideal widths, while idealSum + 48 holds them
        // exactly.
        for (const int width : { idealSum + 24 + 24 - 1, 200, idealSum + 48, idealSum + 24 + 200, 1600 })
        {
            SCOPED_TRACE (width);
            panel.setSize (width, 550);
            const int usable = width - 24;
            const bool narrow = usable < idealSum + 24;
            int previousRight = -1;
            for (int i = 0; i < PreferencePanel::numTabs; ++i)
            {
                const auto b = Panel::tabButton (panel, i).getBounds();
                EXPECT_EQ (b.getY(), 42);
                EXPECT_EQ (b.getHeight(), 28);
                if (narrow)
                {
                    EXPECT_EQ (b.getWidth(), (usable - 24) / 7);
                    // By this formula a width of 200 leaves 176 usable, so a pill is (176 - 24) /
                    // 7 = 21 wide and pill i starts at 8 + 25 * i.
                    EXPECT_EQ (b.getX(), 8 + i * ((usable - 24) / 7 + 4));
                }
                else
                {
                    EXPECT_EQ (b.getWidth(), Panel::tabButton (panel, i).getIdealWidth());
                    if (previousRight >= 0)
                    {
                        // Gaps may grow from 4 to 8 pixels at most; further spare width has to go
                        // to the two ends.
                        EXPECT_GE (b.getX() - previousRight, 4);
                        EXPECT_LE (b.getX() - previousRight, 8);
                    }
                }
                previousRight = b.getRight();
            }
            if (! narrow)
            {
                // Spare width left of the first pill and right of the last. One pixel of
                // difference is allowed because an odd remainder cannot be halved.
                const int left = Panel::tabButton (panel, 0).getX() - 8;
                const int right = 8 + usable - previousRight;
                EXPECT_LE (std::abs (left - right), 1);
            }
        }
    }

    TEST_F (PreferencePanelTest, ResetKeepsThePanelOpenAndSaveClosesIt)
    {
        auto& panel = open();
        PrefsTest::click (Panel::resetButton (panel));
        // Closing is deferred, so the queue has to be emptied before the panel's presence proves
        // anything.
        pumpPendingMessages();
        ASSERT_NE (EditorAccess::overlays (*editor).preferences(), nullptr);
        EXPECT_TRUE (panel.isVisible());

        PrefsTest::click (Panel::saveButton (panel));
        EXPECT_TRUE (closed());
    }

    TEST_F (PreferencePanelTest, SaveWithoutChangesWritesTheAnalyserBlockTheThemeAndEveryRemap)
    {
        {
            auto file = AppSettings::open();
            for (const auto& key : file->getAllProperties().getAllKeys())
                if (key != AppSettings::Keys::lastUpdateCheckDate && key != AppSettings::Keys::analyticsConsent)
                    file->removeValue (key);
        }

        auto& panel = open();
        PrefsTest::click (Panel::saveButton (panel));

        // No control was touched before Save, so the theme has to be written even though it did
        // not change.
        EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::Keys::uiTheme), ThemePalette::currentTheme);
        for (int i = 0; i < AppSettings::numKeyCommands; ++i)
            EXPECT_FALSE (PrefsTest::storedValue (AppSettings::Keys::keyRemap (i)).isVoid()) << i;
        EXPECT_FALSE (PrefsTest::storedValue (AppSettings::AnalyzerKeys::minDb).isVoid());
        EXPECT_FALSE (PrefsTest::storedValue (AppSettings::AnalyzerKeys::refLineCount).isVoid());
        EXPECT_TRUE (closed());
    }

    TEST_F (PreferencePanelTest, CancelWithAKeyCaptureWaitingGivesTheKeyItsLabelBack)
    {
        auto& panel = open();
        auto& keys = Panel::keysTab (panel);
        PrefsTest::click (Panel::tabButton (panel, 6));
        keys.beginCapture (3);
        // Calling an empty std::function would throw, so the handler is checked first. It is
        // called directly to make Cancel run at once, without a turn of the loop.
        ASSERT_TRUE (Panel::cancelButton (panel).onClick);
        Panel::cancelButton (panel).onClick(); // the panel is deleted on the next turn of the loop
        // The key button has to be read here, before closed() pumps messages and the page goes
        // away with the panel.
        EXPECT_EQ (TestAccess<KeysTab>::button (keys, 3).getButtonText(), "G");
        EXPECT_FALSE (TestAccess<KeysTab>::button (keys, 3).getToggleState());
        EXPECT_TRUE (closed());
    }
}
