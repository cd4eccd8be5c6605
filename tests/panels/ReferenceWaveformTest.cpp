/*
 * Exercises a waveform view that carries a draggable loop range, by sending it synthetic mouse
 * events and direct setter calls and then reading back its public state, its callbacks and its
 * painted pixels. Loop editing is table driven: each row holds a starting loop and a list of
 * steps, and one parameterised test replays the steps while recording the onLoopChanged calls.
 * Size and data are set ahead of the loop, because pixel positions turn into seconds through width
 * and duration. The later tests cover edge picking, the play position, behaviour with no file
 * loaded, cursors and painting, where expected colours are blended separately and compared at
 * chosen pixels.
 */
#include "panels/ReferenceWaveform.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // One recorded onLoopChanged call. In the table, final is false while a drag is under way and
    // true on release, and also true for a press outside the loop.
    struct Notification
    {
        double start, end;
        bool final;
    };

    // One action to replay. Rows use aggregate initialisation, so the member order matters:
    // setLoop rows must put a 0 in the x slot before their two times.
    struct Step
    {
        enum Kind { down, drag, up, setLoop } kind;
        float x = 0.0f;           // pointer x for mouse steps
        double a = 0.0, b = 0.0;  // setLoop arguments
        bool final = false;
    };

    // One table row. Notifications are compared by order and count as well as by value, so a
    // repeated or missing callback fails the row even if the final loop is right.
    struct GestureCase
    {
        const char* name;
        double duration;
        int width;
        double loopStart, loopEnd;
        std::vector<Step> steps;
        double expectedStart, expectedEnd;
        std::vector<Notification> expectedNotifications;
    };

    // GoogleTest uses this to print the parameter; without it a failing row would show up as a
    // dump of raw bytes.
    std::ostream& operator<< (std::ostream& os, const GestureCase& c) { return os << c.name; }

    class ReferenceWaveformGestures : public ::testing::TestWithParam<GestureCase> {};

    // Replays one row on a fresh view. In the row where the end edge is dragged, 600 px is 6.0 s;
    // dragging to 250 px would leave a loop of 0.5 s, so the end stops at 3.0 s. The next drag to
    // 100 px gives the same 2.0 to 3.0 range and adds no notification, while the release still
    // reports it as final.
    TEST_P (ReferenceWaveformGestures, EditTheLoop)
    {
        const auto& c = GetParam();
        ReferenceWaveform w;
        w.setSize (c.width, 40);
        w.setData (std::vector<float> (2048, -0.5f), std::vector<float> (2048, 0.5f), c.duration);
        w.setLoopRange (c.loopStart, c.loopEnd);

        std::vector<Notification> seen;
        // Installed after the starting loop is set, so the list holds nothing but what the steps
        // cause.
        w.onLoopChanged = [&] (double s, double e, bool f) { seen.push_back ({ s, e, f }); };

        // Steps build on each other. When the 2 to 6 s loop is grabbed at 4.0 s, the pointer sits
        // 2.0 s past its start. Dragging to 9.5 s gives 7.5 to 10.0, cut at the file end, and 10.0
        // s gives 8.0 to 10.0. Going back to 5.0 s yields 3.0 to 5.0: the shortened 2 s length
        // stays, not the original 4 s.
        for (const auto& s : c.steps)
        {
            // Built for setLoop steps too, where x is 0 and the event goes unused.
            const auto e = UiTest::mouseEvent (w, s.x, 20.0f, juce::ModifierKeys::leftButtonModifier);
            switch (s.kind)
            {
                case Step::down:    w.mouseDown (e); break;
                case Step::drag:    w.mouseDrag (e); break;
                case Step::up:      w.mouseUp (e); break;
                case Step::setLoop: w.setLoop (s.a, s.b, s.final); break;
            }
        }

        EXPECT_NEAR (w.loopStart, c.expectedStart, 1.0e-9);
        EXPECT_NEAR (w.loopEnd, c.expectedEnd, 1.0e-9);
        // Has to be an ASSERT: the loop below indexes the expected list by the size of the
        // recorded one, and a mismatch could read past its end.
        ASSERT_EQ (seen.size(), c.expectedNotifications.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_NEAR (seen[i].start, c.expectedNotifications[i].start, 1.0e-9) << i;
            EXPECT_NEAR (seen[i].end, c.expectedNotifications[i].end, 1.0e-9) << i;
            EXPECT_EQ (seen[i].final, c.expectedNotifications[i].final) << i;
        }
    }

    // 10 s over 1000 px: 100 px per second.
    INSTANTIATE_TEST_SUITE_P (Table, ReferenceWaveformGestures, ::testing::Values (
        GestureCase { "HalfSecondFileLoopsWhole", 0.5, 500, 0.0, 20.0,
                      { { Step::setLoop, 0, 0.1, 0.2, false } }, 0.0, 0.5, { { 0.0, 0.5, false } } },
        GestureCase { "LoopLongerThanTheFileIsCut", 10.0, 1000, 0.0, 20.0,
                      { { Step::setLoop, 0, 0.0, 20.0, false } }, 0.0, 10.0, { { 0.0, 10.0, false } } },
        GestureCase { "EndEdgeStopsOneSecondAfterTheStart", 10.0, 1000, 2.0, 6.0,
                      { { Step::down, 600 }, { Step::drag, 250 }, { Step::drag, 100 }, { Step::up, 100 } }, 2.0, 3.0,
                      { { 2.0, 3.0, false }, { 2.0, 3.0, true } } },
        GestureCase { "StartEdgePushesTheEnd", 10.0, 1000, 2.0, 4.0,
                      { { Step::down, 200 }, { Step::drag, 390 }, { Step::up, 390 } }, 3.9, 4.9,
                      { { 3.9, 4.9, false }, { 3.9, 4.9, true } } },
        GestureCase { "MovingToTheEndShortensAndMovingBackKeepsIt", 10.0, 1000, 2.0, 6.0,
                      { { Step::down, 400 }, { Step::drag, 950 }, { Step::drag, 1000 }, { Step::drag, 500 }, { Step::up, 500 } },
                      3.0, 5.0,
                      { { 7.5, 10.0, false }, { 8.0, 10.0, false }, { 3.0, 5.0, false }, { 3.0, 5.0, true } } },
        GestureCase { "ClickOutsideNotifiesAtPressAndRelease", 10.0, 1000, 2.0, 4.0,
                      { { Step::down, 700 }, { Step::up, 700 } }, 7.0, 9.0,
                      { { 7.0, 9.0, true }, { 7.0, 9.0, true } } },
        GestureCase { "ClickOutsideThenDragMovesOn", 10.0, 1000, 2.0, 4.0,
                      { { Step::down, 500 }, { Step::drag, 600 }, { Step::up, 600 } }, 6.0, 8.0,
                      { { 5.0, 7.0, true }, { 6.0, 8.0, false }, { 6.0, 8.0, true } } },
        GestureCase { "IdenticalPositionsDoNotNotify", 10.0, 1000, 2.0, 4.0,
                      { { Step::down, 300 }, { Step::drag, 300 }, { Step::drag, 300 }, { Step::up, 300 } }, 2.0, 4.0,
                      { { 2.0, 4.0, true } } },
        GestureCase { "NegativeStartCountsFromZero", 10.0, 1000, 2.0, 4.0,
                      { { Step::setLoop, 0, -3.0, 2.0, false } }, 0.0, 2.0, { { 0.0, 2.0, false } } },
        GestureCase { "AtMostSixtySeconds", 300.0, 1000, 0.0, 20.0,
                      { { Step::setLoop, 0, 10.0, 200.0, false } }, 10.0, 70.0, { { 10.0, 70.0, false } } }),
        [] (const ::testing::TestParamInfo<GestureCase>& row) { return std::string (row.param.name); });

    // With the edges at 10 and 11 px, x = 11 lies exactly on the end edge yet must pick the start
    // edge. x = 17 is 6 px from the end and 7 px from the start, so the end edge takes it; x = 18
    // is 7 px from the end and hits nothing. An edge therefore reaches 6 px, inclusive.
    TEST (ReferenceWaveform, StartEdgeWinsWhenBothAreNear)
    {
        ReferenceWaveform w;
        w.setSize (100, 40);
        w.setData (std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f), 100.0); // 1 px per second
        w.setLoopRange (10.0, 11.0);
        EXPECT_EQ (w.zoneAt (11.0f), ReferenceWaveform::dragStartEdge);
        EXPECT_EQ (w.zoneAt (17.0f), ReferenceWaveform::dragEndEdge);
        EXPECT_EQ (w.zoneAt (18.0f), ReferenceWaveform::dragNone);

        // A press must choose the same edge that zoneAt reports for that position.
        w.mouseDown (UiTest::mouseEvent (w, 11.0f, 20.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (w.dragMode, ReferenceWaveform::dragStartEdge);
    }

    // The step of 0.00005 s is dropped and the stored value stays exactly 1.0; the step to 1.0002
    // is large enough to be stored.
    TEST (ReferenceWaveform, PlayPositionIgnoresChangesUnderATenthOfAMillisecond)
    {
        ReferenceWaveform w;
        w.setPlayPosition (1.0);
        w.setPlayPosition (1.00005);
        EXPECT_DOUBLE_EQ (w.playPosition, 1.0);
        w.setPlayPosition (1.0002);
        EXPECT_DOUBLE_EQ (w.playPosition, 1.0002);
    }

    // No setData call is made here, so presses must neither start a drag nor report a loop.
    TEST (ReferenceWaveform, WithoutAFileClicksBrowseOnlyWhenTheOwnerCan)
    {
        ReferenceWaveform w;
        w.setSize (200, 40);
        int loopCalls = 0;
        w.onLoopChanged = [&] (double, double, bool) { ++loopCalls; };

        w.mouseMove (UiTest::mouseEvent (w, 50.0f, 20.0f));
        EXPECT_TRUE (w.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
        w.mouseDown (UiTest::mouseEvent (w, 50.0f, 20.0f, juce::ModifierKeys::leftButtonModifier));
        w.mouseUp (UiTest::mouseEvent (w, 50.0f, 20.0f));
        EXPECT_EQ (w.dragMode, ReferenceWaveform::dragNone);

        int browses = 0;
        w.onBrowse = [&] { ++browses; };
        // Same position as the first move, so the different cursor can come only from onBrowse now
        // being set.
        w.mouseMove (UiTest::mouseEvent (w, 50.0f, 20.0f));
        EXPECT_TRUE (w.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        w.mouseDown (UiTest::mouseEvent (w, 50.0f, 20.0f, juce::ModifierKeys::leftButtonModifier));
        // Checked before any release: browsing starts on the press.
        EXPECT_EQ (browses, 1);
        EXPECT_EQ (loopCalls, 0);
        w.setLoop (0.0, 5.0, true); // nothing to loop without a file
        EXPECT_EQ (loopCalls, 0);
    }

    TEST (ReferenceWaveform, CursorsFollowTheZones)
    {
        ReferenceWaveform w;
        w.setSize (1000, 40);
        w.setData (std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f), 10.0);
        w.setLoopRange (2.0, 4.0);

        // At 100 px per second the loop covers 200 to 400 px. 203 and 396 lie 3 and 4 px inside
        // the edges, so the resize cursor must win over the dragging hand there.
        const struct { float x; juce::MouseCursor::StandardCursorType cursor; } rows[] = {
            { 100.0f, juce::MouseCursor::NormalCursor },
            { 300.0f, juce::MouseCursor::DraggingHandCursor },
            { 203.0f, juce::MouseCursor::LeftRightResizeCursor },
            { 396.0f, juce::MouseCursor::LeftRightResizeCursor },
        };
        for (const auto& r : rows)
        {
            w.mouseMove (UiTest::mouseEvent (w, r.x, 20.0f));
            EXPECT_TRUE (w.getMouseCursor() == juce::MouseCursor (r.cursor)) << r.x;
        }
    }

    //==============================================================================
    juce::Colour composite (std::initializer_list<juce::Colour> layers)
    {
        // The pixel starts cleared and the layers are filled bottom to top, so expected colours go
        // through JUCE's own alpha blending instead of hand-computed values.
        juce::Image img (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (img);
        for (auto c : layers)
        {
            g.setColour (c);
            g.fillRect (0, 0, 1, 1);
        }
        return img.getPixelAt (0, 0);
    }

    TEST (ReferenceWaveform, BarsAreLitInsideTheLoopAndDimOutside)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (0);
        ReferenceWaveform w;
        w.setSize (200, 40);
        w.setData (std::vector<float> (2048, -0.5f), std::vector<float> (2048, 0.5f), 10.0);
        w.setLoopRange (2.0, 4.0); // pixels 40..80

        const auto image = UiTest::paint (w);
        // Inside the loop a bar lies over the translucent loop fill, which lies over the
        // background. Outside there is no fill, and the bar uses the dim text colour.
        const auto inside = composite ({ ThemePalette::controlBackground, ThemePalette::accentBlue.withAlpha ((juce::uint8) 26),
                                         ThemePalette::accentBlue.withAlpha ((juce::uint8) 217) });
        const auto loopOnly = composite ({ ThemePalette::controlBackground, ThemePalette::accentBlue.withAlpha ((juce::uint8) 26) });
        const auto outside = composite ({ ThemePalette::controlBackground, ThemePalette::textDim.withAlpha ((juce::uint8) 89) });

        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (60, 20), inside)) << image.getPixelAt (60, 20).toDisplayString (true);
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (60, 3), loopOnly)) << image.getPixelAt (60, 3).toDisplayString (true); // above the bars
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (150, 20), outside)) << image.getPixelAt (150, 20).toDisplayString (true);
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (40, 20), ThemePalette::accentBlue)); // loop edges
        // The end edge is drawn in column 79, the last one inside 40..80, not in column 80.
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (79, 20), ThemePalette::accentBlue));
        // Bars reach half the height minus 2, times the level: 0.5 of 18 px either side of 20.
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (150, 12), outside));
        // The bars cover about y = 11 to 29, so y = 12 hits a bar and y = 9 shows bare background.
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (150, 9), ThemePalette::controlBackground));

        // 7.0 s at 20 px per second is x = 140, outside the loop. The view is painted again
        // because the earlier image predates this position.
        w.setPlayPosition (7.0);
        const auto withHead = UiTest::paint (w);
        EXPECT_TRUE (UiTest::closeTo (withHead.getPixelAt (140, 20), ThemePalette::accentGreen));
    }

    TEST (ReferenceWaveform, MessageWithoutAFile)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (0);
        ReferenceWaveform w;
        w.setSize (400, 30);
        w.setMessage ("Reading...");
        const auto image = UiTest::paint (w);
        // The search area is centred on the 400 x 30 view, where the message is expected. The wide
        // tolerance of 40 leaves room for antialiased glyph pixels.
        const auto text = UiTest::textPixel (image, { 150, 5, 100, 20 }, [] (int) { return ThemePalette::controlBackground; });
        EXPECT_TRUE (UiTest::closeTo (text, ThemePalette::textDim, 40)) << text.toDisplayString (true);
        EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (10, 15), ThemePalette::controlBackground)); // no bars, no outline
    }
}
