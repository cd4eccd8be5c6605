/*
 * Checks where the editor places its children, which of them show, and in what order they are
 * stacked, in windowed and fullscreen layouts and at several UI scales. Expected rectangles are in
 * unscaled content pixels, because the scale is a transform on the content root and leaves the
 * layout beneath it alone. Tests switch panels by calling the controls' own handlers, or pass an
 * area straight to the layout method. Two small tests at the end exercise the divider and the
 * backdrop on their own.
 */
#include "editor/AboutPanel.h"
#include "editor/PanelBackdrop.h"
#include "editor/SpaceInvadersOverlay.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "support/EditorFixture.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using R = juce::Rectangle<int>;

    class EditorLayout : public ::testing::Test
    {
    protected:
        void SetUp() override { editor = &fixture.openEditor(); }

        R bounds (juce::Component& c) const { return c.getBounds(); }
        auto& footer() { return EditorAccess::footerBar (*editor); }

        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
    };
}

TEST_F (EditorLayout, ChildBoundsAt1100x600WithAndWithoutTheSidePanelsAndTheReferenceStrip)
{
    // The expected result for one combination of panels. An empty divider, column or reference
    // rectangle means that the part must be hidden, and its bounds are then not compared.
    struct Case
    {
        const char* name;
        bool stereo, lufs, withReference;
        R header, view, footer, hint, divider, column, reference;
    };
    // Heights add up to the window: 40 + 484 + 52 + 24 = 600. With a side panel the width splits
    // as 12 + 891 = 903 for the divider, 903 + 5 = 908 for the column, and 908 + 180 = 1088, the
    // same right edge as before. The reference strip takes 56 px from the view: 484 - 56 = 428.
    const Case cases[] = {
        { "plain", false, false, false, { 12, 0, 1076, 40 }, { 12, 40, 1076, 484 }, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 }, {}, {}, {} },
        { "stereo panel", true, false, false, { 12, 0, 1076, 40 }, { 12, 40, 891, 484 }, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 },
          { 903, 40, 5, 484 }, { 908, 40, 180, 484 }, {} },
        { "loudness replaces stereo", true, true, false, { 12, 0, 1076, 40 }, { 12, 40, 891, 484 }, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 },
          { 903, 40, 5, 484 }, { 908, 40, 180, 484 }, {} },
        { "reference strip", false, false, true, { 12, 0, 1076, 40 }, { 12, 40, 1076, 428 }, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 },
          {}, {}, { 12, 468, 1076, 56 } },
    };

    for (const auto& c : cases)
    {
        // The previous case's editor saved its side panels on closing.
        EditorFixture::seedSettings ([] (auto& f) { f.setValue ("meteringVisible", false); f.setValue ("lufsVisible", false); });
        // A separate fixture for each case, opened after the settings were seeded, so that no
        // panel from an earlier case is showing when the toggles below are applied.
        EditorFixture local;
        auto& e = local.openEditor();
        auto& bar = EditorAccess::footerBar (e);
        if (c.stereo)
        {
            // The state is set silently and the handler then called by hand, so it runs exactly
            // once and already sees the new state, as after a real click.
            bar.stereoToggle.setToggleState (true, juce::dontSendNotification);
            bar.stereoToggle.onClick();
        }
        if (c.lufs)
        {
            bar.lufsToggle.setToggleState (true, juce::dontSendNotification);
            bar.lufsToggle.onClick();
        }
        if (c.withReference)
            bar.onReferencePanelToggle (true);

        ASSERT_EQ (e.getWidth(), 1100);
        ASSERT_EQ (e.getHeight(), 600);
        EXPECT_EQ (EditorAccess::headerBar (e)->getBounds(), c.header) << c.name;
        EXPECT_EQ (EditorAccess::spectrum (e).getBounds(), c.view) << c.name;
        EXPECT_EQ (bar.getBounds(), c.footer) << c.name;
        EXPECT_EQ (EditorAccess::hintBar (e).getBounds(), c.hint) << c.name;

        auto& divider = EditorAccess::sideColumn (e).divider();
        EXPECT_EQ (divider.isVisible(), ! c.divider.isEmpty()) << c.name;
        if (! c.divider.isEmpty())
        {
            EXPECT_EQ (divider.getBounds(), c.divider) << c.name;
        }

        auto& stereo = EditorAccess::sideColumn (e).stereoPanel();
        auto& lufs = EditorAccess::sideColumn (e).lufsPanel();
        // The two panels share one column, so turning loudness on must hide the stereo panel and
        // switch its toggle off as well.
        EXPECT_EQ (stereo.isVisible(), c.stereo && ! c.lufs) << c.name;
        EXPECT_EQ (lufs.isVisible(), c.lufs) << c.name;
        EXPECT_EQ (bar.stereoToggle.getToggleState(), c.stereo && ! c.lufs) << c.name;
        if (! c.column.isEmpty())
        {
            EXPECT_EQ ((c.lufs ? static_cast<juce::Component&> (lufs) : stereo).getBounds(), c.column) << c.name;
        }

        auto& reference = EditorAccess::reference (e).panel();
        EXPECT_EQ (reference.isVisible(), c.withReference) << c.name;
        if (c.withReference)
        {
            EXPECT_EQ (reference.getBounds(), c.reference) << c.name;
        }
    }
}

TEST_F (EditorLayout, FullscreenHidesTheBarsPanelsDividerAndReferenceStripAndLeavingShowsThemAgain)
{
    footer().stereoToggle.setToggleState (true, juce::dontSendNotification);
    footer().stereoToggle.onClick();
    footer().onReferencePanelToggle (true);

    // Enters through the spectrum's callback and leaves through the editor's method further down,
    // so both routes are covered.
    EditorAccess::spectrum (*editor).onFullscreenChange (true);
    juce::Component* hidden[] = { EditorAccess::headerBar (*editor), &footer(), &EditorAccess::sideColumn (*editor).stereoPanel(),
                                  &EditorAccess::sideColumn (*editor).lufsPanel(), &EditorAccess::sideColumn (*editor).divider(),
                                  &EditorAccess::reference (*editor).panel() };
    for (auto* c : hidden)
        EXPECT_FALSE (c->isVisible()) << c->getName();
    EXPECT_EQ (EditorAccess::hintBar (*editor).getBounds(), R (0, 576, 1100, 24));
    // The 12 px side margins go too, and the height is 600 - 24 = 576. The oscilloscope is laid
    // out although it is not the current view, so a later view change finds it in place.
    EXPECT_EQ (EditorAccess::spectrum (*editor).getBounds(), R (0, 0, 1100, 576));
    EXPECT_EQ (EditorAccess::oscilloscope (*editor).getBounds(), R (0, 0, 1100, 576));

    editor->setAnalyserFullscreen (false);
    EXPECT_TRUE (EditorAccess::headerBar (*editor)->isVisible());
    EXPECT_TRUE (footer().isVisible());
    EXPECT_TRUE (EditorAccess::sideColumn (*editor).stereoPanel().isVisible());
    // The loudness panel was off before fullscreen, so leaving must restore the earlier state and
    // not simply show each panel.
    EXPECT_FALSE (EditorAccess::sideColumn (*editor).lufsPanel().isVisible());
    EXPECT_TRUE (EditorAccess::sideColumn (*editor).divider().isVisible());
    EXPECT_TRUE (EditorAccess::reference (*editor).panel().isVisible());
    // Side column and reference strip are both back: 891 px wide as with a panel, and 484 - 56 =
    // 428 px high.
    EXPECT_EQ (EditorAccess::spectrum (*editor).getBounds(), R (12, 40, 891, 428));
}

TEST_F (EditorLayout, FullscreenViewsEndWhereTheHintBarBeginsAndNeverGetANegativeHeight)
{
    struct Case
    {
        int height, viewHeight;
    };
    // The view gets the height less 24, but not below zero: 30 gives 6, while 10 would give -14
    // and is held at 0.
    const Case cases[] = { { 10, 0 }, { 24, 0 }, { 30, 6 }, { 600, 576 } };

    editor->setAnalyserFullscreen (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // Calls the layout directly because the window's own size limits would not let it become
        // this small.
        editor->layoutContent ({ 0, 0, 300, c.height });
        const auto hint = EditorAccess::hintBar (*editor).getBounds();
        EXPECT_EQ (hint, R (0, c.height - 24, 300, 24));

        for (auto* view : { static_cast<juce::Component*> (&EditorAccess::spectrum (*editor)),
                            static_cast<juce::Component*> (&EditorAccess::oscilloscope (*editor)),
                            static_cast<juce::Component*> (&EditorAccess::waterfall (*editor)) })
        {
            EXPECT_EQ (view->getBounds(), R (0, 0, 300, c.viewHeight));
            // Below 24 px the hint bar starts above the top edge, at 10 - 24 = -14 for instance,
            // so it can no longer meet the bottom of a view.
            if (c.height >= 24)
            {
                EXPECT_EQ (view->getBottom(), hint.getY());
            }
        }
    }
}

TEST_F (EditorLayout, OverlaysGetTheirBoundsWhenPresent)
{
    // Each toggle closes the panel before it, which stays until its deletion arrives: all are there.
    editor->togglePreferences();
    editor->toggleCalibration();
    editor->toggleAbout();
    editor->toggleGame();
    // No messages may be pumped from the first toggle to the end of the test, or the closed panels
    // would be deleted and the pointers below would be null.
    const auto& overlays = EditorAccess::overlays (*editor);
    ASSERT_NE (overlays.backdrop(), nullptr);
    ASSERT_NE (overlays.preferences(), nullptr);
    ASSERT_NE (overlays.calibration(), nullptr);
    ASSERT_NE (overlays.about(), nullptr);
    ASSERT_NE (overlays.game(), nullptr);

    struct Case { R area; R backdrop, preferences, calibration, about; };
    // The right-hand panels start at the width less 628: 1501 - 628 = 873. The odd size also fixes
    // the rounding of the centred panel: 1141 / 2 gives 570 and 601 / 2 gives 300.
    const Case cases[] = {
        { { 0, 0, 1100, 600 }, { 0, 0, 1100, 600 }, { 472, 36, 620, 550 }, { 472, 36, 620, 450 }, { 370, 150, 360, 300 } },
        { { 0, 0, 1501, 901 }, { 0, 0, 1501, 901 }, { 873, 36, 620, 550 }, { 873, 36, 620, 450 }, { 570, 300, 360, 300 } },
    };
    for (const auto& c : cases)
    {
        editor->layoutContent (c.area);
        EXPECT_EQ (overlays.backdrop()->getBounds(), c.backdrop);
        EXPECT_EQ (overlays.preferences()->getBounds(), c.preferences);
        EXPECT_EQ (overlays.calibration()->getBounds(), c.calibration);
        EXPECT_EQ (overlays.about()->getBounds(), c.about);
        EXPECT_EQ (overlays.game()->getBounds(), c.area);
        // Stays the same for both areas, as its place does not depend on the window size.
        EXPECT_EQ (EditorAccess::performanceDisplay (*editor).getBounds(), R (2, 2, 210, 178));
    }
}

TEST_F (EditorLayout, ChildrenLieBottomToTopFromTheViewsToTheDropOverlayAndOnlyTheRightOnesShow)
{
    auto& root = EditorAccess::contentRoot (*editor);
    // Child index 0 is the bottom of the stack. The order matters where children overlap, so a
    // newly added child has to be placed here on purpose, and the visibility list below needs an
    // entry at the same position.
    juce::Component* expected[] = { &EditorAccess::spectrum (*editor), &EditorAccess::oscilloscope (*editor),
                                    &EditorAccess::waterfall (*editor), &EditorAccess::hintBar (*editor),
                                    &EditorAccess::sideColumn (*editor).stereoPanel(), &EditorAccess::sideColumn (*editor).lufsPanel(),
                                    &EditorAccess::sideColumn (*editor).divider(), EditorAccess::headerBar (*editor), &footer(),
                                    &EditorAccess::reference (*editor).panel(), &EditorAccess::performanceDisplay (*editor),
                                    &EditorAccess::reference (*editor).dropOverlay() };
    ASSERT_EQ (root.getNumChildComponents(), (int) std::size (expected));
    for (int i = 0; i < root.getNumChildComponents(); ++i)
        EXPECT_EQ (root.getChildComponent (i), expected[i]) << i;

    const bool shown[] = { true, false, false, true, false, false, false, true, true, false, false, false };
    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (expected[i]->isVisible(), shown[i]) << i;
    // The content root, and the resize corner the editor's resizable flag adds.
    ASSERT_EQ (editor->getNumChildComponents(), 2);
    EXPECT_EQ (editor->getChildComponent (0), &root);
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor->getChildComponent (1)), nullptr);
    // Both start as true so that a false can come only from the call. The drop overlay is the
    // topmost child and would otherwise take clicks meant for the controls beneath it.
    bool clicks = true, childClicks = true;
    EditorAccess::reference (*editor).dropOverlay().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST_F (EditorLayout, UiScaleKeepsTheUnscaledLayoutAndScalesTheWindow)
{
    editor->setUiScale (0.5f);
    EXPECT_EQ (editor->getWidth(), 550);
    EXPECT_EQ (editor->getHeight(), 300);
    auto& root = EditorAccess::contentRoot (*editor);
    // The content root keeps its full size while the window halves; the transform checked next
    // makes up the difference.
    EXPECT_EQ (root.getBounds(), R (0, 0, 1100, 600));
    EXPECT_TRUE (root.getTransform() == juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (EditorAccess::hintBar (*editor).getBounds(), R (0, 576, 1100, 24));
    EXPECT_EQ (EditorAccess::spectrum (*editor).getBounds(), R (12, 40, 1076, 484));
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 550);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 600);

    // The hint bar's pixels land where the scaled layout puts them.
    const auto image = fixture.render();
    EXPECT_EQ (image.getWidth(), 550);
    // The default hint's bright action word at x 12 of the unscaled bar, 12 px above its bottom.
    const auto ink = UiTest::textPixel (image, { 6, 288, 20, 12 }, [] (int) { return ThemePalette::background; });
    // The searched area is the start of the hint bar at half scale: x 12 becomes 6, y 576 becomes
    // 288 and the height 24 becomes 12. Finding a colour well away from the background there shows
    // that the text was drawn in the scaled position.
    EXPECT_FALSE (UiTest::closeTo (ink, ThemePalette::background, 60)) << "hint bar at the bottom";
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (3, 100), ThemePalette::background)) << "6 px margin beside the view";

    editor->setUiScale (1.5f);
    EXPECT_EQ (editor->getWidth(), 1650);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_EQ (root.getBounds(), R (0, 0, 1100, 600));
}

TEST_F (EditorLayout, TheDividerDragMovesTheColumnInUnscaledPixelsWithinItsLimits)
{
    footer().stereoToggle.setToggleState (true, juce::dontSendNotification);
    footer().stereoToggle.onClick();
    editor->setUiScale (1.5f);
    auto& divider = EditorAccess::sideColumn (*editor).divider();
    ASSERT_TRUE (divider.onDrag);

    struct Step { float screenPixels; int width; };
    // Drags arrive in screen pixels, are divided by the scale of 1.5 and add to the current width.
    // From 180, +30 gives 200 and -30 gives 180 again; -300 would give -20 and stops at 160, and
    // 3000 stops at 320, where a further pixel changes nothing.
    const Step steps[] = { { 30.0f, 200 }, { -30.0f, 180 }, { -300.0f, 160 }, { 3000.0f, 320 }, { 1.0f, 320 } };
    for (const auto& s : steps)
    {
        divider.onDrag (s.screenPixels);
        EXPECT_EQ (EditorAccess::sideColumn (*editor).getWidth(), s.width) << s.screenPixels;
        EXPECT_EQ (EditorAccess::sideColumn (*editor).stereoPanel().getWidth(), s.width) << s.screenPixels;
        // The divider must move along with the column, its right edge touching the panel's left
        // edge.
        EXPECT_EQ (divider.getRight(), EditorAccess::sideColumn (*editor).stereoPanel().getX());
    }
}

TEST (PanelDivider, PaintsAOnePixelLineThatLightsWhileHovered)
{
    PanelDivider divider;
    divider.setBounds (0, 0, 5, 20);
    auto image = UiTest::paint (divider);
    // The line sits in the middle column, x 2 of 5. Its neighbours stay transparent, so the full
    // width can take the mouse while one pixel is seen.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (2, 10), ThemePalette::border));
    EXPECT_EQ (image.getPixelAt (1, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 10).getAlpha(), 0);

    divider.mouseEnter (UiTest::mouseEvent (divider, 2, 10));
    image = UiTest::paint (divider);
    // Alpha 0x73 is 115 of 255, about 45 percent of the accent colour.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (2, 10), ThemePalette::accentGreen.withAlpha ((juce::uint8) 0x73)));
    divider.mouseExit (UiTest::mouseEvent (divider, 2, 10));
    EXPECT_FALSE (divider.isHovered());
}

TEST (PanelBackdrop, AnyPressCallsItsClickHandler)
{
    PanelBackdrop backdrop;
    backdrop.setBounds (0, 0, 50, 50);
    backdrop.mouseDown (UiTest::mouseEvent (backdrop, 10, 10)); // no handler: nothing happens
    int clicks = 0;
    // Both presses below count, the right button as well as the left, so clicks must end at 2; the
    // earlier press came before the handler was set and adds nothing.
    backdrop.onClick = [&] { ++clicks; };
    backdrop.mouseDown (UiTest::mouseEvent (backdrop, 10, 10, juce::ModifierKeys::rightButtonModifier));
    backdrop.mouseDown (UiTest::mouseEvent (backdrop, 40, 40, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicks, 2);
    // Zero alpha in the middle: the backdrop catches clicks without dimming what lies behind it.
    EXPECT_EQ (UiTest::paint (backdrop).getPixelAt (25, 25).getAlpha(), 0);
}
