/*
 * Drives a DropdownPill without a menu on screen or real time: ScriptedPill overrides the pill's
 * clock and its menu display, so a click captures the menu with its callback, and close() hands a
 * result back as the menu would. Tests follow that path from click to menu to result and check
 * ids, ticks, notifications and the 200 ms guard after a dismissal. The painting tests compare
 * snapshot pixels with colours worked out from ThemePalette or the pill's accent; those that set a
 * theme hold a ScopedPalette first.
 */
#include "ui/DropdownPill.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const juce::Colour pillAccent (0xffcf9a3d);

    // A pill with a scripted clock whose menus are captured instead of shown.
    struct ScriptedPill : DropdownPill
    {
        ScriptedPill() : DropdownPill ({ "2x", "4x", "8x" }, pillAccent)
        {
            // The pixel positions and the menu width of 120 in the tests below rest on this size.
            setBounds (0, 0, 120, 28);
            setVisible (true);
            onChange = [this] (int index) { changes.push_back (index); };
        }

        // Sends the release alone, which is what opens the menu; y 14 is half the pill's height.
        void click() { mouseUp (UiTest::mouseEvent (*this, 30.0f, 14.0f)); }

        // The result is an entry's index plus 1, or 0 for a dismissal. The handler leaves pending
        // before it runs, so a second close() without a new menu fails the assertion, and a menu
        // opened from inside the handler would keep its own callback.
        void close (int result)
        {
            ASSERT_TRUE (pending != nullptr);
            auto handler = std::move (pending);
            pending = nullptr;
            handler (result);
        }

        struct Entry
        {
            int id;
            juce::String text;
            bool ticked, enabled;
        };

        // Reads the menu captured last; a refused click leaves the earlier one in place.
        std::vector<Entry> entries() const
        {
            std::vector<Entry> result;

            for (juce::PopupMenu::MenuItemIterator it (lastMenu); it.next();)
            {
                const auto& item = it.getItem();
                result.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
            }

            return result;
        }

        // Moves only when a test sets now, which makes the guard's times exact.
        juce::uint32 getMillisecondCounter() const override { return now; }

        // Returns at once; the result stays outstanding until close().
        void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                       std::function<void (int)> onResult) override
        {
            ++shown;
            lastMenu = std::move (menu);
            target = options.getTargetComponent();
            minimumWidth = options.getMinimumWidth();
            pending = std::move (onResult);
        }

        juce::uint32 now = 0;
        int shown = 0;
        juce::PopupMenu lastMenu;
        juce::Component* target = nullptr;
        int minimumWidth = 0;
        std::function<void (int)> pending;
        std::vector<int> changes;
    };
}

TEST (DropdownPill, MenuListsEntriesWithTheSelectedOneTicked)
{
    ScriptedPill pill;
    pill.setSelectedIndex (1);
    pill.click();

    ASSERT_EQ (pill.shown, 1);
    const auto entries = pill.entries();
    ASSERT_EQ (entries.size(), 3u);

    const char* texts[] = { "2x", "4x", "8x" };

    for (int i = 0; i < 3; ++i)
    {
        // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
        EXPECT_EQ (entries[(size_t) i].id, i + 1);
        EXPECT_EQ (entries[(size_t) i].text, texts[i]);
        EXPECT_EQ (entries[(size_t) i].ticked, i == 1);
        EXPECT_TRUE (entries[(size_t) i].enabled);
    }

    EXPECT_EQ (pill.target, &pill);
    EXPECT_EQ (pill.minimumWidth, 120);
}

TEST (DropdownPill, ChoosingAnEntrySelectsItAndNotifies)
{
    ScriptedPill pill;
    pill.setSelectedIndex (1);
    pill.click();
    pill.close (3);

    EXPECT_EQ (pill.getSelectedIndex(), 2);
    // Exactly one notification, from the choice; setSelectedIndex (1) above added none.
    EXPECT_EQ (pill.changes, std::vector<int> { 2 });
}

TEST (DropdownPill, SetSelectedIndexDoesNotNotify)
{
    ScriptedPill pill;
    pill.setSelectedIndex (2);

    EXPECT_EQ (pill.getSelectedIndex(), 2);
    EXPECT_TRUE (pill.changes.empty());
}

TEST (DropdownPill, DismissKeepsIndexAndGuardsReopening)
{
    ScriptedPill pill;
    pill.setSelectedIndex (1);
    pill.now = 5000;
    pill.click();
    pill.close (0);

    EXPECT_EQ (pill.getSelectedIndex(), 1);
    EXPECT_TRUE (pill.changes.empty());

    pill.now = 5150;
    pill.click();
    EXPECT_EQ (pill.shown, 1) << "150 ms after closing";

    // The refused click must not restart the guard: counted from 5150, this one would come after
    // 100 ms and be refused too.
    pill.now = 5250;
    pill.click();
    EXPECT_EQ (pill.shown, 2) << "250 ms after closing";
}

// The guard has to go by the unsigned difference between click and closing, which stays right when
// the counter wraps: 0x00000010 - 0xffffffa0 is 0x70, so 112 ms and still shut. The limit itself
// is open: 199 ms is refused, 200 ms opens.
TEST (DropdownPill, ReopenGuardAcrossCounterWrapPoints)
{
    struct Case
    {
        const char* name;
        // False means that no menu was closed before the click. A pill that took 0 for its last
        // closing time would refuse the click at 100 ms.
        bool dismissed;
        juce::uint32 dismissedAt, clickAt;
        bool opens;
    };

    const Case cases[] = {
        { "first click at start-up", false, 0, 0, true },
        { "first click 100 ms into uptime", false, 0, 100, true },
        { "first click after 24.8 days", false, 0, 0x80000000u, true },
        { "199 ms after closing", true, 1000, 1199, false },
        { "200 ms after closing", true, 1000, 1200, true },
        { "across the signed wrap, 32 ms", true, 0x7ffffff0u, 0x80000010u, false },
        { "across the signed wrap, 272 ms", true, 0x7ffffff0u, 0x80000100u, true },
        { "across the unsigned wrap, 112 ms", true, 0xffffffa0u, 0x00000010u, false },
        { "across the unsigned wrap, 352 ms", true, 0xffffffa0u, 0x00000100u, true },
        { "just before the unsigned wrap, 199 ms", true, 0xffffff00u, 0xffffffc7u, false },
        { "closed at the counter's last value", true, 0xffffffffu, 0x000000c8u, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedPill pill;

        if (c.dismissed)
        {
            // Opening 50 ms before closing tells the two times apart: a guard timed from the
            // opening would count 249 ms in the 199 ms case and open.
            pill.now = c.dismissedAt - 50;
            pill.click();
            pill.now = c.dismissedAt;
            pill.close (0);
        }

        // Leaves the opening that led to the dismissal out of the count.
        const auto shownBefore = pill.shown;
        pill.now = c.clickAt;
        pill.click();

        EXPECT_EQ (pill.shown - shownBefore, c.opens ? 1 : 0);
    }
}

TEST (DropdownPill, ResultAfterThePillIsGoneIsDropped)
{
    auto pill = std::make_unique<ScriptedPill>();
    pill->click();
    // pending is a member of the pill, so the handler is moved out to survive the reset.
    auto handler = std::move (pill->pending);
    int changes = 0;
    // Replaces the scripted callback, which writes into the pill's own changes, with one that
    // counts outside the pill.
    pill->onChange = [&changes] (int) { ++changes; };

    pill.reset();
    // On a living pill, 2 would choose index 1 and notify.
    handler (2);

    EXPECT_EQ (changes, 0);
}

TEST (DropdownPill, DisabledPillIgnoresClicksAndPaintsDimOutline)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    ScriptedPill enabled, disabled;
    disabled.setEnabled (false);

    disabled.click();
    EXPECT_EQ (disabled.shown, 0);

    const auto on = UiTest::paint (enabled);
    const auto off = UiTest::paint (disabled);

    EXPECT_EQ (off.getPixelAt (60, 14), ThemePalette::controlBackground);
    EXPECT_GT (off.getPixelAt (60, 0).getAlpha(), on.getPixelAt (60, 0).getAlpha()) << "outline over the edge";

    // 0x4c is 76 of 255, about 30 % opacity; laid over the fill it gives the colour of a fully
    // covered text pixel.
    const auto dimText = ThemePalette::controlBackground.overlaidWith (ThemePalette::textDim.withAlpha ((juce::uint8) 0x4c));
    const auto background = [] (int) { return ThemePalette::controlBackground; };
    EXPECT_TRUE (UiTest::closeTo (UiTest::textPixel (off, { 8, 6, 30, 16 }, background), dimText, 3));
}

TEST (DropdownPill, ShowsTheSelectedEntryInTheAccent)
{
    struct Case
    {
        int index;
        bool textShown;
    };

    // 7 lies past the last entry and -1 before the first. Neither ticks anything: index + 1 gives
    // 8 and 0, while the ids run from 1 to 3.
    const Case cases[] = { { 0, true }, { 2, true }, { 7, false }, { -1, false } };

    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    const auto background = [] (int) { return ThemePalette::controlBackground; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        ScriptedPill pill;
        pill.setSelectedIndex (c.index);

        const auto text = UiTest::textPixel (UiTest::paint (pill), { 8, 4, 30, 20 }, background);

        // textPixel returns the pixel furthest from the background, so getting the background
        // itself means that nothing was drawn in the area.
        if (c.textShown)
            EXPECT_TRUE (UiTest::closeTo (text, pillAccent, 3)) << text.toDisplayString (true);
        else
            EXPECT_EQ (text, ThemePalette::controlBackground) << "no text for an index outside the entries";

        pill.click();
        for (const auto& e : pill.entries())
            EXPECT_EQ (e.ticked, e.id == c.index + 1);
    }
}

TEST (DropdownPill, HoverLightsTheFill)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::light);
    ScriptedPill pill;
    const auto top = ThemePalette::controlBackground.brighter (0.1f);

    pill.mouseEnter (UiTest::mouseEvent (pill, 10.0f, 10.0f));
    const auto lit = UiTest::paint (pill).getPixelAt (4, 20);
    // Row 20 is taken at its centre, 20.5, on a gradient 27 pixels long: about 0.76 of the way
    // from the brightened top colour to its darker end.
    EXPECT_TRUE (UiTest::closeTo (lit, top.interpolatedWith (top.darker (1.0f), 20.5f / 27.0f), 3)) << lit.toDisplayString (true);

    pill.mouseExit (UiTest::mouseEvent (pill, 200.0f, 10.0f));
    EXPECT_EQ (UiTest::paint (pill).getPixelAt (4, 20), ThemePalette::controlBackground);
}

TEST (DropdownPill, IconSitsLeftOfTheTextInTheForeground)
{
    ScriptedPill pill;
    pill.setIcon (UiTest::squareSvg(), 10.0f); // x 8..18, centred on 14
    EXPECT_TRUE (UiTest::closeTo (UiTest::paint (pill).getPixelAt (13, 14), pillAccent, 3));

    pill.setEnabled (false);
    // Worked out from the palette in force, so the test needs no fixed theme; the accent above is
    // the pill's own.
    const auto dim = ThemePalette::controlBackground.overlaidWith (ThemePalette::textDim.withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (UiTest::closeTo (UiTest::paint (pill).getPixelAt (13, 14), dim, 3));
}

TEST (DropdownPill, InstallsItsPixelAlignedCache)
{
    // A plain DropdownPill, as the pill itself must install the cache. The cast gives null for a
    // missing cache and for one of another type.
    DropdownPill pill ({ "a" }, pillAccent);
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (pill.getCachedComponentImage()), nullptr);
}
