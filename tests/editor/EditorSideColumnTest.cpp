// The side column on members of its own, without an editor: which panel shows, the divider's
// width and what the settings file keeps of them.
#include "editor/EditorSideColumn.h"
#include "editor/PanelDivider.h"
#include "panels/LufsMeterPanel.h"
#include "panels/StereoMeteringPanel.h"
#include "services/AppSettings.h"
#include "support/FakeLufsSource.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/ToggleButton.h"

#include <gtest/gtest.h>

namespace
{
    // The column is built last, from the panels, flags, width and scale above it. It works on
    // these very members, so a test can set uiScale between two calls and read width or the flags
    // directly afterwards.
    struct Column
    {
        FakeLufsSource source;
        StereoMeteringPanel stereoPanel;
        bool stereoVisible = false;
        LufsMeterPanel lufsPanel { source };
        bool lufsVisible = false;
        int width = 180;
        PanelDivider divider;
        ToggleButton stereoToggle { "STEREO", ThemePalette::accentGreen, 14.0f };
        ToggleButton lufsToggle { "LUFS", ThemePalette::accentGreen, 14.0f };
        float uiScale = 1.0f;
        int layouts = 0;
        EditorSideColumn column { { stereoPanel, stereoVisible, lufsPanel, lufsVisible, width, divider,
                                    stereoToggle, lufsToggle, uiScale },
                                  [this] { ++layouts; } };

        // Puts the members in a consistent start state: both panels are hidden to match the flags,
        // which begin false. The toggles must flip on a click and be large enough to contain the
        // click at (5, 5).
        Column()
        {
            for (auto* toggle : { &stereoToggle, &lufsToggle })
            {
                toggle->setClickingTogglesState (true);
                toggle->setBounds (0, 0, 80, 28);
                toggle->setVisible (true); // a hidden button takes no click
            }
            stereoPanel.setVisible (false);
            lufsPanel.setVisible (false);
        }

        /** Flag, panel and toggle of each side agree, and this is what shows. */
        void expectShown (bool stereo, bool lufs) const
        {
            EXPECT_EQ (stereoVisible, stereo);
            EXPECT_EQ (stereoPanel.isVisible(), stereo);
            EXPECT_EQ (stereoToggle.getToggleState(), stereo);
            EXPECT_EQ (lufsVisible, lufs);
            EXPECT_EQ (lufsPanel.isVisible(), lufs);
            EXPECT_EQ (lufsToggle.getToggleState(), lufs);
        }
    };
}

// The rows build on each other, since one column takes all six clicks. They cover showing,
// replacing and hiding for both sides, and after each click flag, panel and toggle must agree.
TEST (EditorSideColumn, TheTogglesShowOnePanelAtATimeAndEveryChangeLaysOut)
{
    enum class Click { stereo, lufs };
    struct Row { Click click; bool stereo, lufs; };
    const Row rows[] = {
        { Click::stereo, true, false },
        { Click::lufs, false, true },   // replaces the stereo panel, whose toggle goes off
        { Click::lufs, false, false },  // hides it again
        { Click::lufs, false, true },
        { Click::stereo, true, false },
        { Click::stereo, false, false },
    };

    Column c;
    c.column.connectToggles();
    int n = 0;
    for (const auto& r : rows)
    {
        // Taken before n is raised, so the trace gives the row's index counted from zero.
        SCOPED_TRACE (n);
        auto& toggle = r.click == Click::stereo ? c.stereoToggle : c.lufsToggle;
        UiTest::click (toggle, 5, 5);
        c.expectShown (r.stereo, r.lufs);
        // One click asks for one layout, even where it hides one panel and shows the other: after
        // the second click the count is 2, not 3.
        EXPECT_EQ (c.layouts, ++n);
    }
}

// The width carries over from step to step, starting at 180. 30 at scale 1 gives 210, 30 / 1.5 =
// 20 gives 230, and -15 / 1.5 = -10 gives 220. Then 1000 / 2 = 500 would give 720 and stops at
// 320, and -1000 / 0.5 = -2000 stops at 160.
TEST (EditorSideColumn, TheDividerWidensTheColumnByItsDragOverTheUiScaleWithinItsLimits)
{
    struct Step { float scale, screenPixels; int width; };
    const Step steps[] = {
        { 1.0f, 30.0f, 210 },    // to the left: wider
        { 1.5f, 30.0f, 230 },    // 30 screen px are 20 unscaled
        { 1.5f, -15.0f, 220 },
        { 2.0f, 1000.0f, 320 },
        { 0.5f, -1000.0f, 160 },
    };

    Column c;
    c.column.connectDivider();
    for (const auto& s : steps)
    {
        // Changed after connectDivider, so the drag has to use the scale of the moment and not one
        // remembered from connecting.
        c.uiScale = s.scale;
        c.divider.onDrag (s.screenPixels);
        EXPECT_EQ (c.width, s.width) << s.screenPixels << " at " << s.scale;
        EXPECT_EQ (c.column.getWidth(), s.width);
    }
    // One layout per drag, including the two that ended at a limit.
    EXPECT_EQ (c.layouts, 5);
}

// Runs each case through the settings file: one column saves, another restores. Widths of 40 and
// 1000 come back as the limits 160 and 320, while 180 and 250 pass unchanged.
TEST (EditorSideColumn, WhatItSavesARestoreShowsAgainWithTheWidthClampedAndTheStereoPanelFirst)
{
    struct Case { int width; bool stereo, lufs; int restoredWidth; bool stereoShown, lufsShown; };
    const Case cases[] = {
        { 180, false, false, 180, false, false },
        { 40, true, false, 160, true, false },
        { 1000, false, true, 320, false, true },
        { 250, true, true, 250, true, false }, // both stored (by hand): only the stereo panel
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.width);
        {
            // This column is gone before the restore begins, so the values can reach the second
            // one only through the settings.
            Column before;
            before.width = k.width;
            before.stereoVisible = k.stereo;
            before.lufsVisible = k.lufs;
            before.column.save();
        }

        EditorSideColumn::Stored stored;
        AppSettings::getMeteringPanelState (stored.width, stored.stereoVisible, stored.width);
        stored.lufsVisible = AppSettings::getLufsVisible();

        Column after;
        after.column.restore (stored);
        EXPECT_EQ (after.width, k.restoredWidth);
        // The toggles are checked too, so a restore has to set them along with the panels, without
        // a click.
        after.expectShown (k.stereoShown, k.lufsShown);
        EXPECT_EQ (after.layouts, 0) << "the owner lays out once it is built";
    }
}

// Covers both directions: stored values go into the panels first, then changes made on the
// loudness panel are read back from the settings. Neither connect method is called, so storing
// must not depend on them.
TEST (EditorSideColumn, TheMeterSettingsReachThePanelsAndTheLoudnessPanelStoresItsReadoutAndTarget)
{
    Column c;
    EditorSideColumn::Stored stored;
    stored.lufsScaleMin = -30.0f;
    stored.lufsScaleMax = 0.0f;
    stored.lufsTarget = -14.0f;
    stored.lufsRelative = true;
    // The mode is stored as a number; 1 has to arrive as the Polar mode checked below.
    stored.goniometerMode = 1;
    c.column.applyMeterSettings (stored);

    EXPECT_FLOAT_EQ (c.lufsPanel.getScaleMin(), -30.0f);
    EXPECT_FLOAT_EQ (c.lufsPanel.getScaleMax(), 0.0f);
    EXPECT_FLOAT_EQ (c.lufsPanel.getTargetLufs(), -14.0f);
    EXPECT_TRUE (c.lufsPanel.isRelativeMode());
    EXPECT_EQ (c.stereoPanel.getGoniometerMode(), GoniometerMode::Polar);

    // The settings have just turned relative mode on, so turning it off is a real change that must
    // be stored.
    c.lufsPanel.setRelativeMode (false);
    ASSERT_TRUE (c.lufsPanel.onTargetChange);
    c.lufsPanel.onTargetChange (-9.5f);
    auto settings = AppSettings::open();
    ASSERT_TRUE (settings);
    EXPECT_TRUE (settings->containsKey (AppSettings::Keys::lufsRelative));
    // The fallback is true, the opposite of the expected value, so a missing key could not pass
    // for a stored false.
    EXPECT_FALSE (settings->getBoolValue (AppSettings::Keys::lufsRelative, true));
    // -9.5 is exact in both float and double, so the exact comparison holds after the conversion.
    EXPECT_DOUBLE_EQ (settings->getDoubleValue (AppSettings::Keys::lufsTarget), -9.5);
}
