/*
 * Checks how a colour swatch opens a colour selector in a call-out box, takes over the picked
 * colour and paints itself. Most tests build SwatchOnRoot, which nests the swatch in a page and a
 * root, clicks it through open() and gathers the reported colours in a vector. A pick travels as
 * an asynchronous change message from the selector to the swatch and on to its callback, so a test
 * has to pump the message loop before it looks at the result. Closing a box is asynchronous too,
 * which is why the fixture waits for the boxes to go before its components are destroyed.
 */
#include "preferences/ColourSwatch.h"

#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace
{
    /** A swatch on a page inside a content root, as the preferences hold it, and the colours it
        reports. Closes every box it opened when it ends. */
    struct SwatchOnRoot
    {
        SwatchOnRoot()
        {
            // The ID has to be set before a click, as the tests expect the box to become a child
            // of the component that carries it.
            root.setComponentID (ColourSwatch::contentRootId);
            root.setSize (600, 400);
            page.setBounds (50, 40, 300, 200);
            root.addAndMakeVisible (page);
            swatch = std::make_unique<ColourSwatch>();
            // These bounds are relative to the page. With the page at (50, 40), the swatch lies at
            // (50 + 20, 40 + 30) = (70, 70) in the root, the place the geometry test counts on.
            swatch->setBounds (20, 30, 40, 30);
            page.addAndMakeVisible (*swatch);
            swatch->onColourChange = [this] (juce::Colour c) { received.push_back (c); };
        }

        // dismiss() only posts a message, so the boxes are still children of the root when the
        // loop ends. Pumping here lets them close while the root, the page and the swatch still
        // exist.
        ~SwatchOnRoot()
        {
            for (auto* box : boxes())
                box->dismiss();
            pumpUntil ([this] { return boxes().empty(); });
        }

        // Looks only at direct children of the root and returns a fresh list, so callers can
        // dismiss boxes without walking the root's own child list while it changes.
        std::vector<juce::CallOutBox*> boxes()
        {
            std::vector<juce::CallOutBox*> found;
            for (auto* child : root.getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                    found.push_back (box);
            return found;
        }

        // Clicks inside the swatch and returns the selector of the last box on the root, which is
        // the newest one if several are open. The result is null if no box appeared or it holds no
        // selector, so tests assert on it before use. The box owns the selector, so the pointer is
        // good only while that box lives.
        juce::ColourSelector* open()
        {
            swatch->mouseDown (UiTest::mouseEvent (*swatch, 10.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
            const auto open = boxes();
            if (open.empty())
                return nullptr;
            for (auto* child : open.back()->getChildren())
                if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                    return selector;
            return nullptr;
        }

        // A failed ASSERT in this helper leaves only the helper, not the calling test; the failure
        // is still recorded.
        void closeBoxes()
        {
            for (auto* box : boxes())
                box->dismiss();
            ASSERT_TRUE (pumpUntil ([this] { return boxes().empty(); }));
        }

        // Members are destroyed in reverse order, so the swatch goes before the page and the root
        // that hold it.
        juce::Component root, page;
        std::unique_ptr<ColourSwatch> swatch;
        std::vector<juce::Colour> received;
    };

    TEST (ColourSwatch, StartsTransparentWithoutNameOrCallback)
    {
        ColourSwatch swatch;
        EXPECT_EQ (swatch.colour, juce::Colour());
        EXPECT_TRUE (swatch.name.isEmpty());
        // An empty std::function converts to false, so this checks that no callback is set.
        EXPECT_FALSE (swatch.onColourChange);
    }

    TEST (ColourSwatch, ClickOpensASelectorOfTheColourOnTheContentRootBesideTheSwatch)
    {
        SwatchOnRoot s;
        s.swatch->colour = juce::Colour (0xff3366cc);
        auto* selector = s.open();
        ASSERT_NE (selector, nullptr);

        // One click must give exactly one box; the geometry below reads the first of the list.
        ASSERT_EQ (s.boxes().size(), 1u);
        EXPECT_EQ (selector->getWidth(), 200);
        EXPECT_EQ (selector->getHeight(), 260);
        EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff3366cc));

        // The swatch lies at (70, 70, 40, 30) in the root; the box points at it from beside it,
        // its arrow reaching the swatch and the selector clear of it.
        const juce::Rectangle<int> swatchInRoot (70, 70, 40, 30);
        const auto box = s.boxes().front()->getBounds();
        // The box is a direct child of the root, so its bounds are already in root coordinates.
        // The selector sits deeper and has to be converted before the two can be compared with the
        // swatch.
        const auto content = s.root.getLocalArea (selector, selector->getLocalBounds());
        EXPECT_TRUE (s.root.getLocalBounds().contains (box)) << box.toString();
        EXPECT_TRUE (box.intersects (swatchInRoot)) << box.toString();
        EXPECT_FALSE (content.intersects (swatchInRoot)) << content.toString();
    }

    struct PickCase
    {
        juce::uint32 shown;  // the swatch's colour before the box opens
        juce::uint32 picked; // what the selector is set to
    };

    // Whatever the alpha of the old colour or of the pick, the swatch must store and report the
    // pick with alpha 255. The last case expects 0xff000000: the swatch already shows 0x00000000
    // and the same value is picked, yet a report still has to arrive.
    TEST (ColourSwatch, EveryPickedColourIsOpaqueAndReachesTheOwner)
    {
        const PickCase cases[] = {
            { 0xff000000, 0xff20a040 },
            { 0x40ff0000, 0xff0000ff },  // translucent before opening
            { 0xff808080, 0x20ffcc00 },  // a translucent pick
            { 0x00000000, 0x00000000 },  // transparent black both ways
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.shown) + " -> " + juce::String::toHexString ((juce::int64) c.picked));
            SwatchOnRoot s;
            s.swatch->colour = juce::Colour (c.shown);
            auto* selector = s.open();
            ASSERT_NE (selector, nullptr);

            selector->setCurrentColour (juce::Colour (c.picked));
            // setCurrentColour() queues its notification, so nothing has been received when it
            // returns.
            ASSERT_TRUE (pumpUntil ([&] { return ! s.received.empty(); }));

            // For the translucent pick 0x20ffcc00 this gives 0xffffcc00: the colour channels stay
            // and only the alpha is replaced.
            const auto expected = juce::Colour (c.picked).withAlpha ((juce::uint8) 255);
            EXPECT_EQ (s.received.back(), expected);
            EXPECT_EQ (s.swatch->colour, expected);
            EXPECT_EQ (s.received.back().getAlpha(), 255);
        }
    }

    // The selector is given the swatch's colour on opening, which must not count as a pick. The
    // colour is translucent on purpose: a wrongly handled notification would turn 0x80112233 into
    // 0xff112233.
    TEST (ColourSwatch, OpeningAndClosingUntouchedReportsNothing)
    {
        SwatchOnRoot s;
        s.swatch->colour = juce::Colour (0x80112233);
        ASSERT_NE (s.open(), nullptr);
        // Delivers whatever opening has queued while the box is still there; the second pump does
        // the same for closing.
        ASSERT_TRUE (pumpPendingMessages());
        s.closeBoxes();
        ASSERT_TRUE (pumpPendingMessages());

        EXPECT_TRUE (s.received.empty());
        EXPECT_EQ (s.swatch->colour, juce::Colour (0x80112233));
    }

    TEST (ColourSwatch, ChangesOfOtherSourcesAreIgnored)
    {
        SwatchOnRoot s;
        s.swatch->colour = juce::Colour (0xff445566);

        juce::ChangeBroadcaster other;
        other.addChangeListener (s.swatch.get());
        other.sendChangeMessage();
        ASSERT_TRUE (pumpPendingMessages());
        // No box is open in this test, so a null source must not be mistaken for the absent
        // selector.
        s.swatch->changeListenerCallback (&other);
        s.swatch->changeListenerCallback (nullptr);
        other.removeChangeListener (s.swatch.get());

        EXPECT_TRUE (s.received.empty());
        EXPECT_EQ (s.swatch->colour, juce::Colour (0xff445566));
    }

    TEST (ColourSwatch, WithoutACallbackThePickOnlyChangesTheChip)
    {
        SwatchOnRoot s;
        s.swatch->onColourChange = nullptr;
        auto* selector = s.open();
        ASSERT_NE (selector, nullptr);

        selector->setCurrentColour (juce::Colour (0xff102030));
        // With no callback nothing is ever added to the received list, so the wait watches the
        // swatch's own colour instead.
        ASSERT_TRUE (pumpUntil ([&] { return s.swatch->colour == juce::Colour (0xff102030); }));
    }

    TEST (ColourSwatch, DestroyedSwatchStopsListeningToItsOpenSelector)
    {
        SwatchOnRoot s;
        auto* selector = s.open();
        ASSERT_NE (selector, nullptr);
        // The safe pointer becomes null if the selector is deleted, so the later use can be
        // checked rather than assumed.
        juce::Component::SafePointer<juce::ColourSelector> alive (selector);

        selector->setCurrentColour (juce::Colour (0xff00ff00)); // a change message is pending
        // Destroys the swatch between sending and delivery. The pump that follows would call a
        // deleted listener if the swatch had not removed itself from the selector.
        s.swatch.reset();
        ASSERT_TRUE (pumpPendingMessages());

        ASSERT_NE (alive, nullptr); // the box is still open
        alive->setCurrentColour (juce::Colour (0xffff00ff));
        ASSERT_TRUE (pumpPendingMessages());

        EXPECT_TRUE (s.received.empty());
    }

    // Here the boxes and their selectors go first, so neither a second click nor the swatch's
    // destructor may touch a selector that no longer exists.
    TEST (ColourSwatch, SwatchDestroyedAfterItsBoxClosedIsSafe)
    {
        SwatchOnRoot s;
        ASSERT_NE (s.open(), nullptr);
        s.closeBoxes();
        ASSERT_NE (s.open(), nullptr); // a second box: the first one's entry is gone
        s.closeBoxes();
        s.swatch.reset();
        EXPECT_TRUE (s.received.empty());
    }

    TEST (ColourSwatch, PaintsTheChipInsideAOneThinOutlineAndTheNameInAContrastingColour)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (ThemePalette::dark);

        ColourSwatch swatch;
        swatch.setSize (60, 30);
        swatch.colour = juce::Colour (0xff2050d0);
        // The name is still empty, so the pixels in the middle show the plain fill with no glyph
        // over them.
        const auto plain = UiTest::paint (swatch);

        EXPECT_EQ (plain.getPixelAt (0, 0).getAlpha(), 0);                        // outside the chip
        EXPECT_TRUE (UiTest::closeTo (plain.getPixelAt (30, 15), swatch.colour)); // inside
        EXPECT_TRUE (UiTest::closeTo (plain.getPixelAt (6, 15), swatch.colour));

        swatch.name = "MMMM";
        const auto named = UiTest::paint (swatch);
        // The searched area keeps 10 pixels from the left and right edges and 5 from the top and
        // bottom of the 60 by 30 swatch, so the outline cannot be taken for text. The lambda
        // ignores its argument because the background there is one flat colour.
        const auto glyph = UiTest::textPixel (named, { 10, 5, 40, 20 }, [&] (int) { return swatch.colour; });
        EXPECT_TRUE (UiTest::closeTo (glyph, swatch.colour.contrasting (0.8f), 12)) << glyph.toString();
    }
}
