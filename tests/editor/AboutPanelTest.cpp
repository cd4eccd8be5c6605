/*
 * Checks a small About panel through its layout, keys, texts, link and painted pixels. Tests build
 * their panels as locals and reach the children through TestAccess, so no window is opened. What
 * the panel does in response is seen through its two callbacks, onClose and openLink, which the
 * tests replace with counters or recorders. The painting and text-scale tests change shared
 * ThemePalette settings and therefore hold a ScopedPalette first.
 */
#include "editor/AboutPanel.h"

#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"
#include "support/StackedRows.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

// Gathers the panel's member names in one place: after a rename inside AboutPanel, this
// specialisation is what has to follow, not the tests. The children come back as references, so a
// test acts on the live component, while the divider is a plain rectangle and is returned by
// value.
template <>
struct TestAccess<AboutPanel>
{
    static juce::Label& title (AboutPanel& p) { return p.titleLabel; }
    static juce::Label& subtitle (AboutPanel& p) { return p.subtitleLabel; }
    static juce::Label& version (AboutPanel& p) { return p.versionLabel; }
    static juce::Label& credit1 (AboutPanel& p) { return p.creditLabel1; }
    static juce::Label& credit2 (AboutPanel& p) { return p.creditLabel2; }
    static juce::HyperlinkButton& link (AboutPanel& p) { return p.webLink; }
    static juce::Button& close (AboutPanel& p) { return p.closeButton; }
    static juce::Rectangle<int> divider (AboutPanel& p) { return p.dividerLine; }
    static bool hasLogo (AboutPanel& p) { return p.logo != nullptr; }
};

namespace
{
    using Access = TestAccess<AboutPanel>;

    // One child and the bounds it must have. The getter is a plain function pointer, which works
    // because the lambdas in the table capture nothing; they also widen each concrete type to
    // juce::Component.
    struct LayoutRow
    {
        const char* name;
        juce::Component& (*child) (AboutPanel&);
        juce::Rectangle<int> expected;
    };
}

TEST (AboutPanel, LaysItsChildrenOutAt360By300)
{
    AboutPanel panel ("Version 1.3.4");
    ASSERT_EQ (panel.getWidth(), 360);
    ASSERT_EQ (panel.getHeight(), 300);

    // The numbers follow from a 12 px margin: 360 - 24 = 336 wide. Title, subtitle and version
    // touch (98 + 28 = 126, 126 + 20 = 146), the close button is centred at (360 - 74) / 2 = 143,
    // and it ends at 260 + 28 = 288, the bottom of the content area.
    const LayoutRow rows[] = {
        { "title", [] (AboutPanel& p) -> juce::Component& { return Access::title (p); }, { 12, 98, 336, 28 } },
        { "subtitle", [] (AboutPanel& p) -> juce::Component& { return Access::subtitle (p); }, { 12, 126, 336, 20 } },
        { "version", [] (AboutPanel& p) -> juce::Component& { return Access::version (p); }, { 12, 146, 336, 18 } },
        { "link", [] (AboutPanel& p) -> juce::Component& { return Access::link (p); }, { 12, 189, 336, 20 } },
        { "credit 1", [] (AboutPanel& p) -> juce::Component& { return Access::credit1 (p); }, { 12, 213, 336, 16 } },
        { "credit 2", [] (AboutPanel& p) -> juce::Component& { return Access::credit2 (p); }, { 12, 229, 336, 16 } },
        { "close", [] (AboutPanel& p) -> juce::Component& { return Access::close (p); }, { 143, 260, 74, 28 } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.child (panel).getBounds(), row.expected) << row.name;

    // The divider is inset by 32 px on both sides, 360 - 64 = 296, and sits between the version,
    // which ends at 164, and the link, which starts at 189.
    EXPECT_EQ (Access::divider (panel), juce::Rectangle<int> (32, 176, 296, 1));
}

TEST (AboutPanel, ShortPanelsKeepTheRowsInOrderInsideTheContentAreaAndCutTheLastOnesAtItsBottom)
{
    // The full size comes first as the normal case; the others run out of height, width or both.
    // At 20x10 the content area has no size at all.
    for (const auto size : { juce::Point<int> (360, 300), juce::Point<int> (360, 150), juce::Point<int> (360, 200),
                             juce::Point<int> (40, 120), juce::Point<int> (100, 30), juce::Point<int> (20, 10) })
    {
        SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
        AboutPanel panel ("Version 1.3.4");
        panel.setSize (size.x, size.y);
        // The clamp to zero matters for the smallest panels: 20 - 24 would give a negative width.
        const juce::Rectangle<int> content (12, 12, juce::jmax (0, size.x - 24), juce::jmax (0, size.y - 24));

        // The number is the row's full height, the same as in the layout at 360x300. The close
        // button is not among these rows.
        const std::vector<StackedRow> rows {
            { "title", { &Access::title (panel) }, 28 },     { "subtitle", { &Access::subtitle (panel) }, 20 },
            { "version", { &Access::version (panel) }, 18 }, { "link", { &Access::link (panel) }, 20 },
            { "credit 1", { &Access::credit1 (panel) }, 16 }, { "credit 2", { &Access::credit2 (panel) }, 16 },
        };
        expectStackedRows (rows, content);
        for (const auto& row : rows)
        {
            EXPECT_EQ (row.parts.front()->getX(), content.getX()) << row.name;
            EXPECT_EQ (row.parts.front()->getWidth(), content.getWidth()) << row.name;
        }

        const auto divider = Access::divider (panel);
        EXPECT_GE (divider.getY(), Access::version (panel).getBottom());
        EXPECT_LE (divider.getBottom(), Access::link (panel).getY());
        // Narrow panels lose the divider before the rows: at 40 px wide the content is still 16
        // px, but 40 - 64 is clamped to 0.
        EXPECT_EQ (divider.getWidth(), juce::jmax (0, size.x - 64));
        // A divider without height has been cut off, and must then rest on the bottom edge of the
        // content rather than somewhere outside it.
        if (divider.getHeight() == 0)
        {
            EXPECT_EQ (divider.getY(), content.getBottom());
        }
    }
}

TEST (AboutPanel, EscapeAndReturnCloseOnlyWithoutModifiers)
{
    struct KeyRow
    {
        int code;
        juce::ModifierKeys mods;
        bool consumedAndClosed;
    };

    // The same two keys appear with and without modifiers, so a match on the key code alone would
    // fail the middle rows.
    const KeyRow rows[] = {
        { juce::KeyPress::escapeKey, {}, true },
        { juce::KeyPress::returnKey, {}, true },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false },
        { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, false },
        { juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, false },
        { juce::KeyPress::spaceKey, {}, false },
        { 'A', {}, false },
    };

    for (const auto& row : rows)
    {
        // A fresh panel and counter for each row keep an earlier close from being counted again.
        AboutPanel panel ("Version 1.3.4");
        int closes = 0;
        panel.onClose = [&closes] { ++closes; };

        EXPECT_EQ (panel.keyPressed (juce::KeyPress (row.code, row.mods, 0)), row.consumedAndClosed) << row.code;
        EXPECT_EQ (closes, row.consumedAndClosed ? 1 : 0) << row.code;
    }
}

TEST (AboutPanel, KeysAreConsumedEvenWithoutACloseHandler)
{
    AboutPanel panel ("Version 1.3.4");
    // onClose is left unset here, so the panel has to cope with an empty handler and still report
    // the key as used.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (AboutPanel, ClosePillFiresOnClose)
{
    AboutPanel panel ("Version 1.3.4");
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };

    Access::close (panel).triggerClick();
    // triggerClick posts the click as a message instead of running it at once, so the message loop
    // has to turn before the count can change.
    EXPECT_TRUE (pumpUntil ([&closes] { return closes > 0; }));
    EXPECT_EQ (closes, 1);
}

TEST (AboutPanel, ShowsTheTextsAndWantsFocus)
{
    AboutPanel panel ("Version 1.3.4");

    EXPECT_EQ (Access::title (panel).getText(), "Zandrel");
    EXPECT_EQ (Access::subtitle (panel).getText(), "Spectrum Analyzer");
    EXPECT_EQ (Access::version (panel).getText(), "Version 1.3.4");
    EXPECT_TRUE (Access::credit1 (panel).getText().isNotEmpty());
    EXPECT_TRUE (Access::credit2 (panel).getText().isNotEmpty());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_TRUE (Access::hasLogo (panel));
    // Both start as true, so the false values checked below can only have been written by the
    // call.
    bool self = true, children = true;
    Access::title (panel).getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (AboutPanel, LinkShowsTheHostAndOpensOnlyHttpsAddresses)
{
    struct LinkRow
    {
        const char* url;
        const char* shown;
        bool opens;
    };

    // Plain http, file addresses and an https address without a host are refused alike: no text, a
    // disabled button and nothing opened.
    const LinkRow rows[] = {
        { "https://example.org/zandrel", "example.org", true },
        { "", "", false },
        { "http://example.org", "", false },
        { "file:///etc/passwd", "", false },
        { "https://", "", false },
    };

    for (const auto& row : rows)
    {
        AboutPanel panel ("Version 1.3.4", row.url);
        juce::StringArray opened;
        panel.openLink = [&opened] (const juce::String& url) { opened.add (url); };

        EXPECT_EQ (Access::link (panel).getButtonText(), row.shown) << row.url;
        EXPECT_EQ (Access::link (panel).isEnabled(), row.opens) << row.url;
        // A juce::HyperlinkButton launches its own URL when clicked. Keeping that URL empty leaves
        // openLink as the one way out, so the https check cannot be bypassed.
        EXPECT_FALSE (Access::link (panel).getURL().isWellFormed()) << "the button must not open it itself";

        // Calling the handler directly skips the button's enabled state, so the refused rows show
        // that the handler itself declines too.
        Access::link (panel).onClick();
        EXPECT_EQ (opened.size(), row.opens ? 1 : 0) << row.url;
        if (row.opens)
        {
            EXPECT_EQ (opened[0], row.url);
        }
    }
}

TEST (AboutPanel, PaintsTheAccentLineDividerAndGreenLogo)
{
    // Declared before the panel, so it is destroyed after it.
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    AboutPanel panel ("Version 1.3.4");
    const auto image = UiTest::paint (panel);

    // The samples are the two accent rows at the top, the margin left of the content, the divider,
    // and the same row at x 20, before the divider starts at 32.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (180, 0), ThemePalette::accentGreen));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (180, 1), ThemePalette::accentGreen));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (5, 100), ThemePalette::panelBackground));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (100, 176), ThemePalette::border));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (20, 176), ThemePalette::panelBackground));
    // The middle (short) bar of the mark, scaled into the 60 px row at y 30.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (180, 80), ThemePalette::accentGreen, 4));
}

TEST (AboutPanel, TextScaleEnlargesTextButNotTheLayout)
{
    const ScopedPalette palette;
    ThemePalette::setTextScale (1.3f);
    AboutPanel panel ("Version 1.3.4");

    // 26 is 20 times the scale of 1.3. The bounds below are those of the unscaled layout, so
    // larger text has to fit the same row.
    EXPECT_NEAR (Access::title (panel).getFont().getHeight(), 26.0f, 0.01f);
    EXPECT_EQ (Access::title (panel).getBounds(), juce::Rectangle<int> (12, 98, 336, 28));
}
