/*
 * Checks the TracesTab page against a real analyser and oscilloscope: colour picks, cancel, reset,
 * the stacking list and the layout. A pick goes through a swatch's selector to the analyser at
 * once and fires the change callback, but stays out of the settings file, while a drag in the
 * stacking list is stored immediately. That difference decides what cancel undoes and what it
 * leaves. TracesPage owns the objects the tab works on and counts the callbacks, so tests compare
 * the analyser, the swatches, the stored values and the count after a step.
 */
#include "preferences/TracesTab.h"

#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "support/OscilloscopeAccess.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <memory>

namespace
{
    using Tab = TestAccess<TracesTab>;
    namespace K = AppSettings::AnalyzerKeys;

    juce::Colour midOf (const IColorSettings& c) { return c.getMidColour(); }

    std::array<juce::Colour, 4> coloursOf (const IColorSettings& c)
    {
        // The order matches the swatch rows 0 to 3, so an index into this array is also a row
        // number.
        return { c.getMidColour(), c.getSideColour(), c.getRefMidColour(), c.getRefSideColour() };
    }

    /** The page on a content root, as the preferences show it, over a real analyser and scope. */
    struct TracesPage
    {
        // The analyser is passed as the colour source in either case. The flags decide only
        // whether the tab also gets the analyser and the scope as pointers, which may be null.
        explicit TracesPage (bool withAnalyser = true, bool withScope = true)
        {
            // With both timers stopped, neither view runs timer callbacks while a test pumps
            // messages.
            analyser.stopTimer();
            scope.stopTimer();
            // Gives this component the id that ColourSwatch names for the content root. The
            // helpers search the same component for open colour boxes.
            root.setComponentID (ColourSwatch::contentRootId);
            root.setSize (800, 600);
            onTraceColoursChange = [this] { ++colourChanges; };
            tab = std::make_unique<TracesTab> (analyser, onTraceColoursChange, withAnalyser ? &analyser : nullptr,
                                               withScope ? &scope : nullptr);
            tab->setBounds (100, 50, 400, 500);
            root.addAndMakeVisible (*tab);
            tab->applyThemeColours();
        }

        ~TracesPage()
        {
            // Colour boxes left open by a pick are children of the page's root, so they are
            // dismissed and the message loop runs until they are gone, before the members are
            // destroyed.
            for (auto* box : PrefsTest::openColourBoxes (root))
                box->dismiss();
            pumpUntil ([this] { return PrefsTest::openColourBoxes (root).empty(); });
        }

        /** A colour picked for a row through its swatch's selector. */
        bool pick (int row, juce::Colour colour)
        {
            return PrefsTest::pickColour (Tab::swatches (*tab)[(size_t) row], root, colour);
        }

        // The order of these members matters because destruction runs backwards: the tab goes
        // first, while the root, callback, scope and analyser it was given still exist, and the
        // palette guard goes last.
        ScopedPalette palette;
        SpectrumAnalyzer analyser;
        OscilloscopeView scope;
        juce::Component root;
        std::function<void()> onTraceColoursChange;
        int colourChanges = 0;
        std::unique_ptr<TracesTab> tab;
    };

    //==============================================================================
    TEST (TracesTab, SwatchesShowTheAnalysersColoursAndAPickReachesIt)
    {
        TracesPage page;
        // Changes the analyser behind the tab's back; the swatch follows once refreshSwatches()
        // reads the colours again.
        page.analyser.setSideColour (juce::Colour (0xff102030));
        page.tab->refreshSwatches();
        EXPECT_EQ (Tab::swatches (*page.tab)[1].colour, juce::Colour (0xff102030));

        // The captureless lambdas below convert to this plain function pointer, so a table row can
        // name the getter that belongs to its swatch.
        struct Pick { int row; juce::uint32 colour; juce::Colour (*read) (const IColorSettings&); };
        const Pick picks[] = {
            { 0, 0xff11aa22, midOf },
            { 1, 0x80ff8800, [] (const IColorSettings& c) { return c.getSideColour(); } },
            { 2, 0xff0000ff, [] (const IColorSettings& c) { return c.getRefMidColour(); } },
            { 3, 0xffabcdef, [] (const IColorSettings& c) { return c.getRefSideColour(); } },
        };

        int expectedChanges = 0;
        for (const auto& p : picks)
        {
            SCOPED_TRACE (p.row);
            ASSERT_TRUE (page.pick (p.row, juce::Colour (p.colour)));
            ++expectedChanges;
            // The alpha of a picked colour is dropped: 0x80ff8800 for row 1 has to arrive as
            // 0xffff8800 in both the analyser and the swatch.
            const auto opaque = juce::Colour (p.colour).withAlpha ((juce::uint8) 255);
            EXPECT_EQ (p.read (page.analyser), opaque);
            EXPECT_EQ (Tab::swatches (*page.tab)[(size_t) p.row].colour, opaque);
            // One pick means exactly one callback, so the count rises in step with the loop.
            EXPECT_EQ (page.colourChanges, expectedChanges);
        }

        // Nothing of it is written before the panel's Save.
        EXPECT_TRUE (PrefsTest::storedValue (AppSettings::themeColourKey (K::midColour, ThemePalette::currentTheme)).isVoid());
    }

    TEST (TracesTab, CancelRestoresTheOpeningColoursOnceAndKeepsTheStacking)
    {
        TracesPage page;
        // Taken before the first pick, because cancel goes back to the colours the page opened
        // with.
        const auto opening = coloursOf (page.analyser);
        ASSERT_TRUE (page.pick (0, juce::Colour (0xff123456)));
        ASSERT_TRUE (page.pick (3, juce::Colour (0xff654321)));

        auto* list = Tab::curveOrderPanel (*page.tab);
        ASSERT_NE (list, nullptr);
        // Drags the top row one place down. The list shows the topmost curve first and the draw
        // order runs the other way, so moving 0 below 2 turns the default 1,2,0,3,4 into
        // 1,0,2,3,4.
        list->mouseDown (UiTest::mouseEvent (*list, 40.0f, 24.0f, juce::ModifierKeys::leftButtonModifier));
        list->mouseDrag (UiTest::mouseEvent (*list, 40.0f, 44.0f, juce::ModifierKeys::leftButtonModifier));
        list->mouseUp (UiTest::mouseEvent (*list, 40.0f, 44.0f));
        ASSERT_EQ (PrefsTest::storedValue (AppSettings::Keys::curveDrawOrder).toString(), "1,0,2,3,4");

        // The two picks have already been counted here. Cancel restores both colours but reports
        // them together, so it adds one and not two.
        const auto before = page.colourChanges;
        page.tab->revertChanges();

        EXPECT_EQ (coloursOf (page.analyser), opening);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (Tab::swatches (*page.tab)[(size_t) i].colour, opening[(size_t) i]);
        EXPECT_EQ (page.colourChanges, before + 1);
        EXPECT_EQ (PrefsTest::storedValue (AppSettings::Keys::curveDrawOrder).toString(), "1,0,2,3,4");
        // The dragged order survives the cancel in the analyser as well as in the settings.
        EXPECT_EQ (page.analyser.getCurveDrawOrder().order, (std::vector<int> { 1, 0, 2, 3, 4 }));
    }

    TEST (TracesTab, ResetRemovesEveryThemesColourKeysAndStoresTheDefaultStacking)
    {
        {
            // The inner block releases the settings object before the page is built.
            auto settings = AppSettings::open();
            for (int theme = 0; theme < 3; ++theme)
                for (const auto* name : { K::midColour, K::sideColour, K::refMidColour, K::refSideColour })
                    settings->setValue (AppSettings::themeColourKey (name, theme), 12345);
            settings->setValue (AppSettings::themeColourKey (K::midColour, 3), 777); // not a theme
            // The reverse of the numbering and different from the default, so that the reset has
            // something to replace.
            settings->setValue (AppSettings::Keys::curveDrawOrder, "4,3,2,1,0");
            settings->setValue (K::minDb, -80);
        }

        TracesPage page;
        // Switched after the page was built, so the reset has to use the accents of the theme
        // current at that moment. The expected accents further down are read after the switch too.
        ThemePalette::setTheme (ThemePalette::light);
        page.tab->resetToDefaults();

        for (int theme = 0; theme < 3; ++theme)
            for (const auto* name : { K::midColour, K::sideColour, K::refMidColour, K::refSideColour })
                EXPECT_TRUE (PrefsTest::storedValue (AppSettings::themeColourKey (name, theme)).isVoid()) << name << theme;
        // These two values are the controls: a key with theme number 3 and an analyser setting
        // that is no colour both outlive the reset.
        EXPECT_EQ ((int) PrefsTest::storedValue (AppSettings::themeColourKey (K::midColour, 3)), 777);
        EXPECT_EQ ((int) PrefsTest::storedValue (K::minDb), -80);

        EXPECT_EQ (PrefsTest::storedValue (AppSettings::Keys::curveDrawOrder).toString(), "1,2,0,3,4");
        EXPECT_EQ (page.analyser.getCurveDrawOrder().order, CurveDrawOrder::defaultOrder());
        // The scope keeps kinds 0 to 2 and skips 3 and 4, so 1,2,0,3,4 becomes 1,2,0. The list
        // shows the same three from the top down: 0,2,1.
        EXPECT_EQ (OscilloscopeAccess::traceOrder (page.scope), (std::vector<int> { 1, 2, 0 }));
        EXPECT_EQ (TestAccess<CurveOrderPanel>::listedKinds (*Tab::curveOrderPanel (*page.tab)), (std::vector<int> { 0, 2, 1 }));

        const std::array<juce::Colour, 4> accents { ThemePalette::accentGreen, ThemePalette::accentYellow,
                                                    ThemePalette::accentBlue, ThemePalette::accentPink };
        EXPECT_EQ (coloursOf (page.analyser), accents);
        EXPECT_EQ (Tab::swatches (*page.tab)[2].colour, ThemePalette::accentBlue);
        // Four colours change in the reset, but the callback fires once for all of them.
        EXPECT_EQ (page.colourChanges, 1);
    }

    TEST (TracesTab, WithoutAnAnalyserThereIsNoStackingListAndResetLeavesTheOrder)
    {
        // The scope is still passed, so it is the analyser pointer alone that decides whether
        // there is a list.
        TracesPage page (false);
        EXPECT_EQ (Tab::curveOrderPanel (*page.tab), nullptr);
        EXPECT_TRUE (Tab::stackingHeading (*page.tab).isVisible());

        page.tab->resetToDefaults();
        EXPECT_TRUE (PrefsTest::storedValue (AppSettings::Keys::curveDrawOrder).isVoid());
        // The colours are still reset through the colour source, so the callback fires even though
        // the draw order is left alone.
        EXPECT_EQ (page.colourChanges, 1);
    }

    TEST (TracesTab, EmptyCallbackIsSkipped)
    {
        TracesPage page;
        // Cleared after the tab was built with it: a count of 0 shows that the tab looks at this
        // member when it fires, not at a copy taken earlier.
        page.onTraceColoursChange = nullptr;
        page.tab->revertChanges();
        page.tab->resetToDefaults();
        EXPECT_EQ (page.colourChanges, 0);
    }

    struct LayoutCase
    {
        float textScale;
        int width;
        // The two widths add up to the page width less 8 pixels on either side. At scale 1.3 and
        // width 400 the label takes 120 * 1.3 = 156 and the swatch the remaining 384 - 156 = 228.
        int labelWidth, swatchWidth;
    };

    TEST (TracesTab, RowLabelsWidenWithTheTextAndTheCardsStackAboveABottomStrip)
    {
        const LayoutCase cases[] = {
            { 1.0f, 400, 120, 264 },
            { 1.3f, 400, 156, 228 },
            { 1.15f, 400, 138, 246 },
            { 1.3f, 150, 134, 0 },  // content narrower than the label: the label takes it all
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.textScale);
            // A new page for each case: its palette guard ends with the iteration, so one case's
            // text scale does not reach the next.
            TracesPage page;
            ThemePalette::setTextScale (c.textScale);
            page.tab->setSize (c.width, 500);
            // Called by hand because setSize() does nothing when the size stays the same. At width
            // 400 the page already measures 400 by 500, and without this call the rows would keep
            // the layout of the earlier scale.
            page.tab->resized();

            for (int i = 0; i < 4; ++i)
            {
                const auto label = Tab::rowLabels (*page.tab)[(size_t) i].getBounds();
                const auto swatch = Tab::swatches (*page.tab)[(size_t) i].getBounds();
                // Rows are 30 high with gaps of 4, so they start at 42, 76, 110 and 144, and the
                // last one ends at 174.
                EXPECT_EQ (label, juce::Rectangle<int> (8, 42 + 34 * i, c.labelWidth, 30));
                EXPECT_EQ (swatch, juce::Rectangle<int> (8 + c.labelWidth, 42 + 34 * i, c.swatchWidth, 30));
            }

            const auto& cards = Tab::sections (*page.tab);
            ASSERT_EQ (cards.size(), 2u);
            // The last row ends at 174, and 8 pixels of padding close the card at 182.
            EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, c.width, 182));
            // Starts 8 below the first card and ends at 190 + 272 = 462, which leaves a strip of
            // 38 at the bottom of the 500.
            EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 190, c.width, 272));
            EXPECT_EQ (Tab::stackingHeading (*page.tab).getBounds(), juce::Rectangle<int> (8, 198, c.width - 16, 30));
            // The heading ends at 228 and the list starts 4 below it. Its end at 454 leaves the
            // card's padding of 8 before 462.
            EXPECT_EQ (Tab::curveOrderPanel (*page.tab)->getBounds(), juce::Rectangle<int> (8, 232, c.width - 16, 222));
        }
    }

    TEST (TracesTab, ShortPageLeavesTheStackingCardEmptyBelowTheColours)
    {
        TracesPage page;
        page.tab->setSize (400, 200);
        const auto& cards = Tab::sections (*page.tab);
        ASSERT_EQ (cards.size(), 2u);
        // With the bottom strip of 38 taken off, the content would end at 162, above the card's
        // start at 190. The height is held at 0 instead of going negative.
        EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 190, 400, 0));

        // Nothing is left for the stacking list: its heading and the list have no height and lie,
        // in order, below the colour rows inside the page.
        const auto heading = Tab::stackingHeading (*page.tab).getBounds();
        const auto list = Tab::curveOrderPanel (*page.tab)->getBounds();
        EXPECT_EQ (heading.getHeight(), 0);
        EXPECT_EQ (list.getHeight(), 0);
        EXPECT_GE (heading.getY(), Tab::swatches (*page.tab)[3].getBottom());
        EXPECT_GE (list.getY(), heading.getBottom());
        EXPECT_LE (list.getBottom(), 200);
    }

    TEST (TracesTab, ThemeColoursStyleTheLabelsAndRefreshTheSwatches)
    {
        TracesPage page;
        // Theme, text scale and colour are all changed before applyThemeColours(), the one call
        // that has to bring the page up to date with them.
        ThemePalette::setTheme (ThemePalette::light);
        ThemePalette::setTextScale (1.3f);
        page.analyser.setRefSideColour (juce::Colour (0xff0f0f0f));
        page.tab->applyThemeColours();

        const auto& label = Tab::rowLabels (*page.tab)[0];
        // 14 * 1.3 = 18.2; the tolerance allows for float rounding.
        EXPECT_NEAR (label.getFont().getHeight(), 14.0f * 1.3f, 0.01f);
        EXPECT_FALSE (label.getFont().isBold());
        EXPECT_EQ (label.findColour (juce::Label::textColourId), ThemePalette::textBright);
        EXPECT_EQ (label.getText(), "Primary");
        EXPECT_EQ (Tab::rowLabels (*page.tab)[2].getText(), "Reference P");

        const auto& heading = Tab::coloursHeading (*page.tab);
        EXPECT_TRUE (heading.getFont().isBold());
        EXPECT_NEAR (heading.getFont().getHeight(), 14.0f * 1.3f, 0.01f);
        EXPECT_EQ (heading.findColour (juce::Label::textColourId), ThemePalette::textBrightDim);
        EXPECT_EQ (Tab::stackingHeading (*page.tab).getText(), "Stacking");

        // No refreshSwatches() here: applying the theme has to read the analyser's colours by
        // itself.
        EXPECT_EQ (Tab::swatches (*page.tab)[3].colour, juce::Colour (0xff0f0f0f));
    }

    TEST (TracesTab, RendersWithoutCutLabelsOrOverlapsAtBothTextScales)
    {
        // Kept outside the lambda because the tab it returns by reference must outlive the call.
        std::unique_ptr<TracesPage> page;
        PrefsTest::checkAtBothTextScales ("TracesTab", 560, 400, [&]() -> PreferenceTab& {
                                              page = std::make_unique<TracesPage>();
                                              return *page->tab;
                                          },
                                          [&] (const auto& recorded) {
                                              // Copied before the page is destroyed, since the
                                              // recorded rectangles may belong to it.
                                              const auto cards = recorded;
                                              page.reset(); // its palette guard ends inside the helper's
                                              ASSERT_EQ (cards.size(), 2u);
                                              EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 560, 182));
                                              // The height is what the page of 400 leaves: 400 -
                                              // 38 - 190 = 172.
                                              EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 190, 560, 172));
                                          });
    }
}
