/*
 * Checks the page that edits the analyser's reference lines, using a real SpectrumAnalyzer as the
 * model. GuidelinesPage sets up the lines, builds the page over them and gives access to its rows;
 * a test then works a control and compares analyser and rows. Slider changes sent synchronously
 * arrive at once, but triggered clicks and typed text travel through the message queue, so those
 * tests pump messages before they check. Rows are reused by position: they stay in the container
 * when hidden, and removing a line makes the later lines move up a row.
 */
#include "preferences/RefLinesTab.h"

#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace
{
    using Tab = TestAccess<RefLinesTab>;

    // A copy of one line's values, taken so that they can still be compared after the analyser has
    // changed. The colour is held as its ARGB number.
    struct LineFields
    {
        bool enabled;
        float slope, anchorDb;
        juce::uint32 colour;
        juce::String label;
    };

    LineFields fieldsOf (const IReferenceLineSettings& s, int i)
    {
        return { s.isEnabled (i), s.getSlope (i), s.getAnchorDb (i), s.getColour (i).getARGB(), s.getLabel (i) };
    }

    // Slope and anchor are compared with a tolerance of 1.0e-4, the other fields exactly. The
    // trace adds the line index to a failure message.
    void expectLine (const IReferenceLineSettings& s, int i, const LineFields& f)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (s.isEnabled (i), f.enabled);
        EXPECT_NEAR (s.getSlope (i), f.slope, 1.0e-4f);
        EXPECT_NEAR (s.getAnchorDb (i), f.anchorDb, 1.0e-4f);
        EXPECT_EQ (s.getColour (i).getARGB(), f.colour);
        EXPECT_EQ (s.getLabel (i), f.label);
    }

    /** The page over a real analyser whose lines the test sets up first. */
    struct GuidelinesPage
    {
        explicit GuidelinesPage (std::function<void (SpectrumAnalyzer&)> setUp = {})
        {
            // The tests pump the message loop, and a running timer would fire in the middle of
            // them.
            analyser.stopTimer();
            if (setUp)
                setUp (analyser);
            // The page is built only after setUp has run, because the lines it finds on opening
            // are the ones revertChanges() goes back to.
            tab = std::make_unique<RefLinesTab> (analyser);
            tab->setSize (560, 400);
            tab->applyThemeColours();
        }

        RefLinesTab::Row& row (int i) { return Tab::rows (*tab)[(size_t) i]; }

        int visibleRows()
        {
            // Hidden rows stay in the container, so its size does not tell how many lines are
            // shown.
            int n = 0;
            for (auto& r : Tab::rows (*tab))
                n += r.isVisible() ? 1 : 0;
            return n;
        }

        /** Typing as the editor receives it; its change message is delivered later. */
        void type (int i, const juce::String& text) { row (i).labelEditor.insertTextAtCaret (text); }

        // The order of these three matters: the page works on the analyser and must be destroyed
        // before it, and the palette guard has to outlast both.
        ScopedPalette palette;
        SpectrumAnalyzer analyser;
        std::unique_ptr<RefLinesTab> tab;
    };

    void sixLines (SpectrumAnalyzer& a)
    {
        a.setNumLines (6);
        for (int i = 0; i < 6; ++i)
        {
            a.setLabel (i, "L" + juce::String (i));
            a.setSlope (i, (float) -i);
            a.setAnchorDb (i, (float) (-10 * i));
        }
    }

    //==============================================================================
    TEST (RefLinesTab, WithoutLinesTheCardHoldsOnlyTheHeadingsAndAdd)
    {
        GuidelinesPage page ([] (SpectrumAnalyzer& a) { a.setNumLines (0); });

        EXPECT_EQ (page.visibleRows(), 0);
        ASSERT_EQ (Tab::sections (*page.tab).size(), 1u);
        // The content height of 52 is 22 down to the Add button plus the button's 30; the card
        // adds 16. With the inset of 8, Add therefore starts at y = 30.
        EXPECT_EQ (Tab::sections (*page.tab)[0], juce::Rectangle<int> (0, 0, 560, 52 + 16));
        EXPECT_EQ (Tab::addButton (*page.tab).getBounds(), juce::Rectangle<int> (8, 30, 74, 30));
        EXPECT_TRUE (Tab::addButton (*page.tab).isEnabled());
    }

    TEST (RefLinesTab, RowsFollowTheCountAndAddIsOffAtSix)
    {
        GuidelinesPage page (sixLines);

        EXPECT_EQ (page.visibleRows(), 6);
        EXPECT_FALSE (Tab::addButton (*page.tab).isEnabled());
        // Each row adds 38 pixels, 30 for the row and 8 below it, so six lines give 52 + 228 + 16
        // = 296.
        EXPECT_EQ (Tab::sections (*page.tab)[0].getHeight(), 52 + 38 * 6 + 16);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (page.row (i).getBounds(), juce::Rectangle<int> (8, 30 + 38 * i, 544, 30)) << i;
        // Add keeps its place below the last row even while it is disabled: 30 + 228 = 258.
        EXPECT_EQ (Tab::addButton (*page.tab).getY(), 30 + 38 * 6);
    }

    TEST (RefLinesTab, RemovingLineTwoMovesTheLaterLinesUp)
    {
        GuidelinesPage page (sixLines);
        page.row (2).removeButton.triggerClick();
        // triggerClick() only posts the click, so the line is still there until messages are
        // pumped.
        ASSERT_TRUE (pumpUntil ([&] { return page.analyser.getNumLines() == 5; }));

        EXPECT_EQ (page.visibleRows(), 5);
        // The row freed is the last one, not row 2; rows 2 to 4 now show what rows 3 to 5 showed.
        EXPECT_FALSE (page.row (5).isVisible());
        EXPECT_TRUE (Tab::addButton (*page.tab).isEnabled());
        const char* expected[] = { "L0", "L1", "L3", "L4", "L5" };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (page.analyser.getLabel (i), expected[i]);
            EXPECT_EQ (page.row (i).labelEditor.getText(), expected[i]);
        }
        EXPECT_NEAR (page.row (2).slopeSlider.getValue(), -3.0, 1.0e-9);
        EXPECT_NEAR (page.row (4).anchorSlider.getValue(), -50.0, 1.0e-9);
    }

    TEST (RefLinesTab, ResetGivesTheFourPresetsSwitchedOff)
    {
        GuidelinesPage page (sixLines);
        page.tab->resetToDefaults();

        // Starting from six lines shows that Reset lowers the count as well as replacing the
        // values. The loop below reads four lines, so a wrong count ends the test here.
        ASSERT_EQ (page.analyser.getNumLines(), 4);
        EXPECT_EQ (page.visibleRows(), 4);
        const LineFields presets[] = {
            { false, 0.0f, -30.0f, 0xff888888, "Flat" },
            { false, -3.0f, -30.0f, 0xff44aa88, "Pink" },
            { false, -4.5f, -30.0f, 0xff8844aa, "Beige" },
            { false, -6.0f, -30.0f, 0xffaa4444, "Red" },
        };
        for (int i = 0; i < 4; ++i)
        {
            expectLine (page.analyser, i, presets[i]);
            EXPECT_FALSE (page.row (i).enableToggle.getToggleState());
            EXPECT_NEAR (page.row (i).slopeSlider.getValue(), presets[i].slope, 1.0e-6);
            EXPECT_EQ (page.row (i).labelEditor.getText(), presets[i].label);
            EXPECT_EQ (page.row (i).swatch.colour.getARGB(), presets[i].colour);
        }
    }

    TEST (RefLinesTab, CancelAfterTwoAddsAndAnEditRestoresEveryField)
    {
        GuidelinesPage page ([] (SpectrumAnalyzer& a)
        {
            a.setNumLines (3);
            a.setEnabled (1, true);
            a.setLabel (2, "Mine");
            a.setColour (2, juce::Colour (0xff010203));
        });
        // Taken before the first edit, so these are the values that Cancel has to bring back.
        std::vector<LineFields> opening;
        for (int i = 0; i < 3; ++i)
            opening.push_back (fieldsOf (page.analyser, i));

        Tab::addButton (*page.tab).triggerClick();
        Tab::addButton (*page.tab).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return page.analyser.getNumLines() == 5; }));
        // This change arrives during the call, while the click and the typing below are only
        // queued. Between them the edits touch slope, enabled state and label on two different
        // lines.
        page.row (1).slopeSlider.setValue (7.5, juce::sendNotificationSync);
        page.row (2).enableToggle.triggerClick();
        page.type (2, "Edited");
        ASSERT_TRUE (pumpUntil ([&] { return page.analyser.getLabel (2) != "Mine"; }));
        // The label has arrived, but other messages may still be queued; the revert should start
        // from a state where all edits have been applied.
        ASSERT_TRUE (pumpPendingMessages());

        page.tab->revertChanges();

        EXPECT_EQ (page.analyser.getNumLines(), 3);
        EXPECT_EQ (page.visibleRows(), 3);
        for (int i = 0; i < 3; ++i)
        {
            expectLine (page.analyser, i, opening[(size_t) i]);
            EXPECT_EQ (page.row (i).labelEditor.getText(), opening[(size_t) i].label);
            EXPECT_NEAR (page.row (i).slopeSlider.getValue(), opening[(size_t) i].slope, 1.0e-4);
        }
        ASSERT_TRUE (pumpPendingMessages());
        EXPECT_EQ (page.analyser.getLabel (2), "Mine"); // no late change message undoes the revert
    }

    TEST (RefLinesTab, RemovingARowWithAnEditUnderWayWritesIntoNoOtherLine)
    {
        GuidelinesPage page (sixLines);
        page.type (2, " typed");   // the editor's change message is still on its way
        page.tab->removeRow (2);
        ASSERT_TRUE (pumpPendingMessages());

        const char* expected[] = { "L0", "L1", "L3", "L4", "L5" };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (page.analyser.getLabel (i), expected[i]) << i;
    }

    // One control to work and the check that its line has changed. The check is polled, because
    // some controls report at once and others through the message queue.
    struct EditCase
    {
        const char* name;
        std::function<void (GuidelinesPage&)> edit;  // on row 1
        std::function<bool (const SpectrumAnalyzer&)> applied;
    };

    TEST (RefLinesTab, EachControlEditsItsOwnLineAtOnce)
    {
        // The two cases outside the range expect the value to stop at the limit: a slope of 40
        // becomes 12 and an anchor of -200 becomes -60.
        const EditCase cases[] = {
            { "toggle", [] (GuidelinesPage& p) { p.row (1).enableToggle.triggerClick(); },
              [] (const SpectrumAnalyzer& a) { return a.isEnabled (1); } },
            { "slope", [] (GuidelinesPage& p) { p.row (1).slopeSlider.setValue (-7.3, juce::sendNotificationSync); },
              [] (const SpectrumAnalyzer& a) { return std::abs (a.getSlope (1) + 7.3f) < 1.0e-4f; } },
            { "slope beyond the range", [] (GuidelinesPage& p) { p.row (1).slopeSlider.setValue (40.0, juce::sendNotificationSync); },
              [] (const SpectrumAnalyzer& a) { return std::abs (a.getSlope (1) - 12.0f) < 1.0e-4f; } },
            { "anchor", [] (GuidelinesPage& p) { p.row (1).anchorSlider.setValue (-42.0, juce::sendNotificationSync); },
              [] (const SpectrumAnalyzer& a) { return std::abs (a.getAnchorDb (1) + 42.0f) < 1.0e-4f; } },
            { "anchor below the range", [] (GuidelinesPage& p) { p.row (1).anchorSlider.setValue (-200.0, juce::sendNotificationSync); },
              [] (const SpectrumAnalyzer& a) { return std::abs (a.getAnchorDb (1) + 60.0f) < 1.0e-4f; } },
            { "label", [] (GuidelinesPage& p) { p.row (1).labelEditor.setText ("Tilt", true); },
              [] (const SpectrumAnalyzer& a) { return a.getLabel (1) == "Tilt"; } },
            { "colour", [] (GuidelinesPage& p) { p.row (1).swatch.onColourChange (juce::Colour (0xff0a0b0c)); },
              [] (const SpectrumAnalyzer& a) { return a.getColour (1) == juce::Colour (0xff0a0b0c); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A new page for each case, so an earlier edit cannot satisfy a later check.
            GuidelinesPage page;
            const auto line0 = fieldsOf (page.analyser, 0);
            const auto line2 = fieldsOf (page.analyser, 2);

            c.edit (page);
            EXPECT_TRUE (pumpUntil ([&] { return c.applied (page.analyser); }));
            expectLine (page.analyser, 0, line0);
            expectLine (page.analyser, 2, line2);
        }
    }

    TEST (RefLinesTab, AddShowsTheNextGenericLine)
    {
        GuidelinesPage page;
        Tab::addButton (*page.tab).triggerClick();
        // A page without a setUp function starts with four lines, so one click gives five.
        ASSERT_TRUE (pumpUntil ([&] { return page.analyser.getNumLines() == 5; }));

        EXPECT_TRUE (page.row (4).isVisible());
        EXPECT_EQ (page.row (4).labelEditor.getText(), "Line 5");
        // An added line starts switched on, unlike the presets that Reset gives.
        EXPECT_TRUE (page.row (4).enableToggle.getToggleState());
        EXPECT_EQ (Tab::sections (*page.tab)[0].getHeight(), 52 + 38 * 5 + 16);
    }

    TEST (RefLinesTab, SlopeShowsOneDecimalAndTheAnchorItsSuffixWithoutASpace)
    {
        GuidelinesPage page;
        auto& slope = page.row (3).slopeSlider;   // Red: -6 dB/oct at -30 dB
        auto& anchor = page.row (3).anchorSlider;
        // The anchor text has no decimals and no space before its unit, unlike the slope, which
        // shows one decimal even for a whole number.
        EXPECT_EQ (slope.getTextFromValue (slope.getValue()), "-6.0");
        EXPECT_EQ (anchor.getTextFromValue (anchor.getValue()), "-30dB");
        EXPECT_EQ (page.row (1).slopeSlider.getTextFromValue (page.row (1).slopeSlider.getValue()), "-3.0");
        EXPECT_NEAR (slope.getInterval(), 0.1, 1.0e-12);
        EXPECT_NEAR (anchor.getMinimum(), -60.0, 1.0e-12);
        EXPECT_NEAR (anchor.getMaximum(), 12.0, 1.0e-12);
    }

    TEST (RefLinesTab, PastedLabelIsCutToTheCapAndReturnAddsNoLineBreak)
    {
        GuidelinesPage page;
        juce::String huge;
        // Room for the whole text is reserved up front; 65536 pieces of 16 characters make 1048576
        // characters, and growing the string step by step would copy it again and again.
        huge.preallocateBytes (1 << 20);
        for (int i = 0; i < (1 << 20) / 16; ++i)
            huge << "0123456789abcdef";

        auto& editor = page.row (0).labelEditor;
        // With everything selected the pasted text replaces the old label instead of being added
        // to it.
        editor.selectAll();
        editor.insertTextAtCaret (huge);
        ASSERT_TRUE (pumpUntil ([&] { return page.analyser.getLabel (0) != "Flat"; }));

        // The first 32 characters are kept, which is the 16-character pattern twice.
        EXPECT_EQ (page.analyser.getLabel (0), huge.substring (0, RefLinesTab::maxLabelLength));
        EXPECT_EQ (RefLinesTab::maxLabelLength, 32);

        // Passing false sends no change message, so only the editor's own text is tested from here
        // on.
        editor.setText ("ab", false);
        editor.moveCaretToEnd();
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (editor.getText(), "ab");
    }

    TEST (RefLinesTab, RowLayoutLeftToRight)
    {
        GuidelinesPage page;
        auto& r = page.row (0);
        EXPECT_EQ (r.getComponentID(), "zandrel.guidelineRow");
        ASSERT_EQ (r.getWidth(), 544);
        // Columns are 4 pixels apart: 26 + 4 = 30, 30 + 26 + 4 = 60, 60 + 140 + 4 = 204 and 204 +
        // 140 + 4 = 348. The label takes the rest up to 520, 4 short of the remove button, which
        // is centred by (30 - 20) / 2 = 5.
        EXPECT_EQ (r.enableToggle.getBounds(), juce::Rectangle<int> (0, 0, 26, 30));
        EXPECT_EQ (r.swatch.getBounds(), juce::Rectangle<int> (30, 0, 26, 30));
        EXPECT_EQ (r.slopeSlider.getBounds(), juce::Rectangle<int> (60, 0, 140, 30));
        EXPECT_EQ (r.anchorSlider.getBounds(), juce::Rectangle<int> (204, 0, 140, 30));
        EXPECT_EQ (r.labelEditor.getBounds(), juce::Rectangle<int> (348, 0, 544 - 348 - 24, 30));
        EXPECT_EQ (r.removeButton.getBounds(), juce::Rectangle<int> (524, 5, 20, 20));

        // A narrow row: every width at most what is left.
        r.setSize (250, 30);
        // Only 250 - 204 = 46 pixels are left for the anchor. Label and remove button then get
        // width 0, not a negative one.
        EXPECT_EQ (r.anchorSlider.getBounds(), juce::Rectangle<int> (204, 0, 46, 30));
        EXPECT_EQ (r.labelEditor.getWidth(), 0);
        EXPECT_EQ (r.removeButton.getWidth(), 0);
    }

    TEST (RefLinesTab, HeadingsSitOverTheirColumns)
    {
        GuidelinesPage page;
        auto [slope, anchor, label] = Tab::headings (*page.tab);
        // Each heading starts at its column's x in the row plus the card inset of 8: 60, 204 and
        // 348 become 68, 212 and 356. A change to the row layout has to be made here as well.
        EXPECT_EQ (slope.getBounds(), juce::Rectangle<int> (68, 8, 140, 18));
        EXPECT_EQ (anchor.getBounds(), juce::Rectangle<int> (212, 8, 140, 18));
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (356, 8, 560 - 8 - 356, 18));
        EXPECT_EQ (slope.getText(), "Slope dB/oct");
        EXPECT_EQ (anchor.getText(), "Anchor dB");
        EXPECT_EQ (label.getText(), "Label");
    }

    TEST (RefLinesTab, ThemeColoursReachHeadingsEditorsAndPills)
    {
        GuidelinesPage page;
        // Theme and text scale change after the page was built, so the new values must reach the
        // existing controls through applyThemeColours().
        ThemePalette::setTheme (ThemePalette::light);
        ThemePalette::setTextScale (1.2f);
        page.tab->applyThemeColours();

        auto [slope, anchor, label] = Tab::headings (*page.tab);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), ThemePalette::controlNeutral);
        EXPECT_NEAR (slope.getFont().getHeight(), 14.0f * 1.2f, 0.01f);

        // Row 5 is hidden while there are four lines, but it has to be coloured too, since Add can
        // show it later without another theme change.
        auto& r = page.row (5);
        EXPECT_EQ (r.labelEditor.findColour (juce::TextEditor::textColourId), ThemePalette::textBright);
        EXPECT_EQ (r.labelEditor.findColour (juce::TextEditor::backgroundColourId), ThemePalette::panelBackground);
        EXPECT_EQ (r.labelEditor.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
        EXPECT_EQ (r.anchorSlider.findColour (juce::Slider::textBoxTextColourId), ThemePalette::textBright);
        EXPECT_EQ (r.slopeSlider.findColour (juce::Slider::textBoxBackgroundColourId), ThemePalette::panelBackground);
    }

    TEST (RefLinesTab, RendersWithoutCutLabelsOrOverlapsAtBothTextScales)
    {
        std::unique_ptr<GuidelinesPage> page;
        PrefsTest::checkAtBothTextScales (
            "RefLinesTab", 560, 400,
            [&]() -> PreferenceTab& {
                // The page is kept outside the callbacks because the helper gets only a reference
                // to the tab, and the later callbacks still need the page that owns it.
                page = std::make_unique<GuidelinesPage> (sixLines);
                return *page->tab;
            },
            [&] (const auto& recorded) {
                // Copied because the next line destroys the page, and the list passed in may
                // belong to it.
                const auto cards = recorded;
                page.reset(); // its palette guard ends inside the helper's
                ASSERT_EQ (cards.size(), 1u);
                EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 560, 52 + 38 * 6 + 16));
            },
            [&] (PreferenceTab&) {
                // Collects the rows themselves for the helper. This reads the current page, so it
                // has to run before the callback above resets it.
                std::vector<juce::Component*> rows;
                for (auto& r : Tab::rows (*page->tab))
                    rows.push_back (&r);
                return rows;
            });
    }
}
