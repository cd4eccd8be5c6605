// The loudness panel paints what does not follow the readings from a cached image and draws the
// rest over it. Checked here: the pixels equal those of painting everything in order; after any
// change of what the image depends on, the picture equals a freshly built panel's; a tick repaints
// only what its readings change on screen, and nothing when the shown texts and positions stay.
#include "panels/LufsMeterPanel.h"
#include "support/FakeLufsSource.h"
#include "support/PanelTestAccess.h"
#include "support/RecordingGraphicsContext.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    using Access = TestAccess<LufsMeterPanel>;

    // One set of values for the fake source. The rows below fill it by position and all fields are
    // floats, so a changed field order would mix up the values without a compiler error.
    struct Readings
    {
        float shortTerm, integrated, range, peakToShortTerm, peakToLoudness, crest, maxMomentary, maxShortTerm, maxPeak, dc;
    };

    const Readings playing { -14.2f, -15.1f, 6.3f, 9.4f, 10.2f, 12.5f, -9.8f, -12.0f, -1.3f, -72.0f };
    // Levels and range are at -100 while the three differences, peak to short-term, peak to
    // loudness and crest, are 0.
    const Readings silence { -100.0f, -100.0f, -100.0f, 0.0f, 0.0f, 0.0f, -100.0f, -100.0f, -100.0f, -100.0f };

    // Copies the ten values into the source. The momentary loudness is not among them and keeps
    // its value. Callers follow this with timerCallback, the step in which the panel takes the
    // readings in.
    void feed (FakeLufsSource& s, const Readings& r)
    {
        s.shortTerm = r.shortTerm;
        s.integrated = r.integrated;
        s.range = r.range;
        s.peakToShortTerm = r.peakToShortTerm;
        s.peakToLoudness = r.peakToLoudness;
        s.crest = r.crest;
        s.maxMomentary = r.maxMomentary;
        s.maxShortTerm = r.maxShortTerm;
        s.maxPeak = r.maxPeak;
        s.dc = r.dc;
    }

    // Calls the panel's mouseDown directly with a point in the panel's own coordinates; no release
    // follows. On a row of the maxima it works as a switch: pressing the selected row again leaves
    // none selected.
    void press (LufsMeterPanel& p, juce::Point<int> at)
    {
        p.mouseDown (UiTest::mouseEvent (p, (float) at.x, (float) at.y, juce::ModifierKeys::leftButtonModifier));
    }

    // A JUCE repaint is passed up to the parents but not down to the children, so each child is
    // asked for its own.
    void repaintAll (juce::Component& c)
    {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    }

    /** The panel inside a content component scaled as the editor's content root is, in an unscaled root. */
    struct Host
    {
        // Position and size are in the content's units, before scaling. At a UI scale of 1.25 the
        // content's 2400 x 1600 fill the root's 3000 x 2000, and a position of (843, 41) lands on
        // (1053.75, 51.25), so the panel starts within a pixel.
        Host (float uiScale, juce::Point<int> position, juce::Point<int> size)
        {
            root.setBounds (0, 0, 3000, 2000);
            root.addAndMakeVisible (content);
            content.setBounds (0, 0, 2400, 1600);
            content.setTransform (juce::AffineTransform::scale (uiScale));
            // From here on the readings are taken in when a test calls timerCallback, not at a
            // moment the clock picks.
            panel.stopTimer();
            content.addAndMakeVisible (panel);
            panel.setBounds (juce::Rectangle<int> (position.x, position.y, size.x, size.y));
        }

        /** The panel's area of the root, in whole root pixels, painted at the device scale. The pills
            are left out: they keep the accent of the theme they were made in, as every pill does. */
        juce::Image snapshot (float deviceScale)
        {
            // Rounds outwards so that partly covered edge pixels are compared too: an edge at
            // 1053.75 makes the area start at 1053.
            const auto area = root.getLocalArea (&panel, panel.getLocalBounds().toFloat()).getSmallestIntegerContainer();
            Access::lufsPill (panel).setVisible (false);
            Access::luPill (panel).setVisible (false);
            auto image = root.createComponentSnapshot (area, true, deviceScale);
            // Shown again because the same host is used further: later steps click these pills.
            Access::lufsPill (panel).setVisible (true);
            Access::luPill (panel).setVisible (true);
            return image;
        }

        // The order matters. The panel needs the source when it is constructed, and members are
        // destroyed in reverse, so the panel goes before its source and its parent.
        juce::Component root, content;
        FakeLufsSource source;
        LufsMeterPanel panel { source };
    };

    // What a panel's picture depends on, apart from theme and text scale, which are set globally
    // in ThemePalette. Two panels with equal states must look the same, which is what the cache
    // tests rest on. The target of -7 lies inside the default scale of -15 to 2.
    struct PanelState
    {
        float uiScale = 1.0f;
        juce::Point<int> position { 0, 0 };
        juce::Point<int> size { 260, 640 };
        float deviceScale = 1.0f;
        bool relative = true;
        float target = -7.0f;
        float scaleMin = -15.0f, scaleMax = 2.0f;
        // -1 selects no row; 0 to 2 select one of the maxima.
        int selectedRow = -1;
        bool hoverTarget = false;
        Readings readings = playing;
    };

    // Makes a panel in the given state by the calls a user or the editor would cause. The size
    // comes first, since the places to press and hover are taken from the layout. The readings are
    // fed before the tick that takes them in. The result is held by pointer because a Host
    // contains components, which cannot be copied or moved.
    std::unique_ptr<Host> build (const PanelState& s)
    {
        auto host = std::make_unique<Host> (s.uiScale, s.position, s.size);
        auto& p = host->panel;
        p.setScaleRange (s.scaleMin, s.scaleMax);
        p.setTargetLufs (s.target);
        p.applyRelativeMode (s.relative);
        feed (host->source, s.readings);
        p.timerCallback();
        // A new panel has no row selected, so a single press selects this one.
        if (s.selectedRow >= 0)
            press (p, Access::maxRow (p, s.selectedRow).getCentre());
        if (s.hoverTarget)
        {
            const auto at = Access::targetLabelArea (p).getCentre().toFloat();
            p.mouseEnter (UiTest::mouseEvent (p, at.x, at.y));
        }
        return host;
    }

    // The number of differing pixels and the first of them, for the failure message.
    ::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Unequal sizes end the comparison here, so the loops below can use one image's size for
        // both.
        if (a.getBounds() != b.getBounds())
            return ::testing::AssertionFailure() << "sizes " << a.getWidth() << "x" << a.getHeight() << " and "
                                                 << b.getWidth() << "x" << b.getHeight();
        int n = 0;
        juce::Point<int> first;
        juce::Rectangle<int> box;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    // At this point n still counts the differences before this pixel, so it is
                    // raised after the box is updated. Differences at (3, 2) and (7, 5) give a box
                    // at 3, 2 that is 5 wide and 4 high.
                    box = n == 0 ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
                    if (n++ == 0)
                        first = { x, y };
                }
        if (n == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << n << " pixels differ within " << box.toString() << ", the first at " << first.x << "," << first.y << ": "
                                             << a.getPixelAt (first.x, first.y).toDisplayString (true) << " vs "
                                             << b.getPixelAt (first.x, first.y).toDisplayString (true);
    }

    //==============================================================================
    // The cached image and what is drawn over it give the pixels of painting everything in order.
    struct LayerCase
    {
        const char* name;
        PanelState state;
        int theme;
        float textScale;
        bool layered; // whether the cached image must serve (the other rows may fall back)
    };

    // Starts from the default state and lets the caller change a few fields, so each row below
    // names just what is special about it.
    PanelState with (std::function<void (PanelState&)> change)
    {
        PanelState s;
        change (s);
        return s;
    }

    // The odd positions are chosen by what they give after scaling. (843, 41) becomes (1053.75,
    // 51.25) at 1.25 and (1264.5, 61.5) at 0.75 on a device scale of 2; (101, 3) becomes (50.5,
    // 1.5) at a half. The rows whose last value is false still have to match pixel by pixel, but
    // need not use the cached image.
    const LayerCase layerCases[] = {
        { "Usual", {}, ThemePalette::balanced, 1.0f, true },
        { "DeviceScale2", with ([] (auto& s) { s.deviceScale = 2.0f; }), ThemePalette::balanced, 1.0f, true },
        { "UiScale125AtAFractionalPixel", with ([] (auto& s) { s.uiScale = 1.25f; s.position = { 843, 41 }; }), ThemePalette::dark, 1.0f, true },
        { "UiScale075AtAFractionalPixel", with ([] (auto& s) { s.uiScale = 0.75f; s.position = { 843, 41 }; s.deviceScale = 2.0f; }), ThemePalette::balanced, 1.0f, true },
        { "UiScaleHalf", with ([] (auto& s) { s.uiScale = 0.5f; s.position = { 101, 3 }; }), ThemePalette::light, 1.0f, true },
        { "UiScale2", with ([] (auto& s) { s.uiScale = 2.0f; s.position = { 5, 7 }; }), ThemePalette::balanced, 1.15f, true },
        { "LargestText", with ([] (auto& s) { s.uiScale = 1.25f; s.position = { 843, 41 }; }), ThemePalette::balanced, 1.3f, true },
        { "AbsoluteLightTheme", with ([] (auto& s) { s.relative = false; }), ThemePalette::light, 1.0f, true },
        { "TargetBelowTheScaleAndPeakSelected", with ([] (auto& s) { s.target = -30.0f; s.selectedRow = 2; }), ThemePalette::dark, 1.0f, true },
        { "TargetAboveTheScaleAndMaximumSelected", with ([] (auto& s) { s.scaleMin = -40.0f; s.scaleMax = -20.0f; s.selectedRow = 0; }), ThemePalette::balanced, 1.0f, true },
        { "NoReadingsYet", with ([] (auto& s) { s.readings = silence; }), ThemePalette::balanced, 1.0f, true },
        { "ShortPanel", with ([] (auto& s) { s.size = { 260, 430 }; }), ThemePalette::balanced, 1.0f, true },
        { "ShortPanelLargestText", with ([] (auto& s) { s.size = { 260, 430 }; }), ThemePalette::balanced, 1.3f, false },
        // Values that spill onto the next card's label: painted whole.
        { "Flat", with ([] (auto& s) { s.size = { 260, 120 }; }), ThemePalette::balanced, 1.0f, false },
        { "FlatLargestText", with ([] (auto& s) { s.size = { 260, 130 }; }), ThemePalette::dark, 1.3f, false },
        { "Narrow", with ([] (auto& s) { s.size = { 120, 640 }; }), ThemePalette::balanced, 1.0f, false },
        { "Squeezed", with ([] (auto& s) { s.size = { 260, 250 }; }), ThemePalette::balanced, 1.0f, false },
        { "Tiny", with ([] (auto& s) { s.size = { 60, 120 }; }), ThemePalette::balanced, 1.3f, false },
    };

    // The palette member is constructed before the test body and destroyed after it, so it
    // encloses the body's changes to the global theme and text scale as well as the life of the
    // host built there.
    struct LayerFixture : ::testing::TestWithParam<LayerCase>
    {
        ScopedPalette palette;
    };

    // Paints the same panel twice into images of equal size, once by its normal paint and once by
    // paintWhole, and compares them. This is done for the first paint, for a second one that can
    // use the image already made, and after new readings, when an old image must not show through.
    TEST_P (LayerFixture, PixelsOfPaintingEverythingInOrder)
    {
        const auto& c = GetParam();
        // Theme and text scale are set before the panel is built, because parts of it, such as the
        // pills' accent, are fixed at construction.
        ThemePalette::setTheme (c.theme);
        ThemePalette::setTextScale (c.textScale);
        auto host = build (c.state);
        auto& panel = host->panel;

        // Where a snapshot of the root puts the panel's origin on the device.
        const auto scale = c.state.deviceScale * c.state.uiScale;
        const auto origin = c.state.position.toFloat() * scale;
        // The whole pixels are dropped, as they move the picture without changing how edges fall
        // between pixels. For 1053.75 and 51.25 the fraction is (0.75, 0.25).
        const auto fraction = juce::Point<float> (origin.x - std::floor (origin.x), origin.y - std::floor (origin.y));
        const auto paint = [&] (auto&& draw)
        {
            // The two extra pixels make room for the fractional offset: a width of 260 at 1.25 is
            // 325, shifted by 0.75 it ends at 325.75, and the image is 327 wide.
            juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) panel.getWidth() * scale) + 2,
                               (int) std::ceil ((float) panel.getHeight() * scale) + 2, true);
            juce::Graphics g (image);
            // Scales first and moves afterwards, so the fraction is in device pixels and is not
            // scaled itself.
            g.addTransform (juce::AffineTransform::scale (scale).translated (fraction));
            g.reduceClipRegion (panel.getLocalBounds()); // as a component's paint is clipped
            draw (g);
            return image;
        };

        const auto layered = paint ([&] (juce::Graphics& g) { panel.paint (g); });
        const auto whole = paint ([&] (juce::Graphics& g) { Access::paintWhole (panel, g); });
        EXPECT_TRUE (samePixels (layered, whole));

        // A second paint, from the image made by the first, and one after new readings.
        EXPECT_TRUE (samePixels (paint ([&] (juce::Graphics& g) { panel.paint (g); }), whole));
        auto r = c.state.readings;
        // Changes three readings, for example the short-term value from -14.2 to -10.9. Both sides
        // are then painted anew, since the earlier whole picture is out of date.
        r.shortTerm += 3.3f;
        r.maxPeak += 0.7f;
        r.crest -= 4.1f;
        feed (host->source, r);
        panel.timerCallback();
        EXPECT_TRUE (samePixels (paint ([&] (juce::Graphics& g) { panel.paint (g); }),
                                 paint ([&] (juce::Graphics& g) { Access::paintWhole (panel, g); })));

        if (c.layered)
        {
            // Equal pixels alone would also result if the panel fell back to painting everything.
            // This context records the images drawn, so exactly one shows that the cached image
            // was used. Its clip is larger than the panel at the scales in the table.
            RecordingGraphicsContext context (scale, { -100, -100, 5000, 5000 });
            juce::Graphics g (context);
            panel.paint (g);
            EXPECT_EQ (context.images.size(), 1u) << "the cached image was not put down";
        }
    }

    // Over many panel sizes, also those whose items spill onto others.
    TEST (LufsPanelLayers, PixelsOfPaintingEverythingInOrderAtEverySize)
    {
        // Builds a new panel for each of the 144 combinations of text scale, width, height and
        // target. The target of -30 lies below the default scale, the one of -7 inside it.
        ScopedPalette palette;
        for (const auto textScale : { 1.0f, 1.3f })
            for (const auto w : { 60, 100, 180, 260 })
                for (const auto h : { 80, 120, 130, 170, 240, 330, 430, 520, 640 })
                    for (const auto target : { -7.0f, -30.0f })
                    {
                        // Set before build, so that the new panel is laid out with this text
                        // scale.
                        ThemePalette::setTextScale (textScale);
                        auto host = build (with ([&] (auto& s) {
                            s.size = { w, h };
                            s.target = target;
                            s.readings = { -4.0f, -6.0f, 16.3f, 19.4f, 10.2f, 12.5f, -0.8f, -2.0f, 0.3f, -45.0f };
                        }));
                        juce::Image layered (juce::Image::ARGB, w, h, true), whole (juce::Image::ARGB, w, h, true);
                        {
                            // Each Graphics ends with its block, so drawing is finished before the
                            // images are compared.
                            juce::Graphics g (layered);
                            host->panel.paint (g);
                        }
                        {
                            juce::Graphics g (whole);
                            Access::paintWhole (host->panel, g);
                        }
                        EXPECT_TRUE (samePixels (layered, whole)) << w << " x " << h << " at text scale " << textScale
                                                                  << ", target " << target;
                    }
    }

    // The row names become part of the test names. GoogleTest accepts letters, digits and
    // underscores there, and a name must not occur twice.
    INSTANTIATE_TEST_SUITE_P (LufsPanelLayers, LayerFixture, ::testing::ValuesIn (layerCases),
                              [] (const ::testing::TestParamInfo<LayerCase>& row) { return std::string (row.param.name); });

    //==============================================================================
    // After each change, the picture equals a freshly built panel's in the same state.
    struct Step
    {
        const char* what;
        // Changes the live panel and records the same change in the state, from which the panel to
        // compare with is built. A step that forgets one of the two compares different things.
        // Theme and text scale are global and reach both panels, so those steps leave the state
        // alone.
        std::function<void (Host&, PanelState&)> apply;
    };

    struct StaleCase
    {
        const char* name;
        // The steps run in order on one panel and add up: each starts from what the one before it
        // left.
        std::vector<Step> steps;
    };

    // Worked out anew at each call, since the label moves when the target, the scale or the size
    // changes.
    juce::Point<int> targetLabelCentre (Host& h) { return Access::targetLabelArea (h.panel).getCentre(); }

    // In the drag case 8 pixels are worth 1 unit, counted from the target at the press. Starting
    // at -7, 8 pixels up give -6 and 20 pixels up give -4.5; if the moves added up, the second
    // would give -3.5. The device scale steps change just the state, because the snapshot receives
    // that scale from there. The last step of SelectedMaximum presses row 2 a second time, which
    // clears the selection.
    const StaleCase staleCases[] = {
        { "Size", { { "larger", [] (Host& h, PanelState& s) { s.size = { 300, 700 }; h.panel.setSize (300, 700); } },
                    { "short", [] (Host& h, PanelState& s) { s.size = { 260, 430 }; h.panel.setSize (260, 430); } } } },
        { "UiScale", { { "1.25", [] (Host& h, PanelState& s) { s.uiScale = 1.25f; h.content.setTransform (juce::AffineTransform::scale (1.25f)); } },
                       { "moved a fraction of a pixel", [] (Host& h, PanelState& s) { s.position = { 843, 41 }; h.panel.setTopLeftPosition (843, 41); } },
                       { "0.75", [] (Host& h, PanelState& s) { s.uiScale = 0.75f; h.content.setTransform (juce::AffineTransform::scale (0.75f)); } } } },
        { "DeviceScale", { { "2", [] (Host&, PanelState& s) { s.deviceScale = 2.0f; } },
                           { "1.5", [] (Host&, PanelState& s) { s.deviceScale = 1.5f; } } } },
        { "TextScale", { { "1.3", [] (Host& h, PanelState&) { ThemePalette::setTextScale (1.3f); h.panel.resized(); repaintAll (h.root); } },
                         { "1.1", [] (Host& h, PanelState&) { ThemePalette::setTextScale (1.1f); h.panel.resized(); repaintAll (h.root); } } } },
        { "Theme", { { "light", [] (Host& h, PanelState&) { ThemePalette::setTheme (ThemePalette::light); repaintAll (h.root); } },
                     { "dark", [] (Host& h, PanelState&) { ThemePalette::setTheme (ThemePalette::dark); repaintAll (h.root); } } } },
        { "RelativeMode", { { "off", [] (Host& h, PanelState& s) { s.relative = false; UiTest::click (Access::lufsPill (h.panel), 5, 5); } },
                            { "on", [] (Host& h, PanelState& s) { s.relative = true; UiTest::click (Access::luPill (h.panel), 5, 5); } } } },
        { "Target", { { "-12", [] (Host& h, PanelState& s) { s.target = -12.0f; h.panel.setTargetLufs (-12.0f); } },
                      { "below the scale", [] (Host& h, PanelState& s) { s.target = -30.0f; h.panel.setTargetLufs (-30.0f); } },
                      { "back inside", [] (Host& h, PanelState& s) { s.target = -3.5f; h.panel.setTargetLufs (-3.5f); } } } },
        { "TargetDrag", { { "press", [] (Host& h, PanelState&) { press (h.panel, targetLabelCentre (h)); } },
                          { "8 px up", [] (Host& h, PanelState& s) { s.target = -6.0f; h.panel.mouseDrag (UiTest::verticalDrag (h.panel, targetLabelCentre (h), -8)); } },
                          { "20 px up", [] (Host& h, PanelState& s) { s.target = -4.5f; h.panel.mouseDrag (UiTest::verticalDrag (h.panel, targetLabelCentre (h), -20)); } },
                          { "release", [] (Host& h, PanelState&) { h.panel.mouseUp (UiTest::verticalDrag (h.panel, targetLabelCentre (h), -20)); } } } },
        { "ScaleRange", { { "-30..0", [] (Host& h, PanelState& s) { s.scaleMin = -30.0f; s.scaleMax = 0.0f; h.panel.setScaleRange (-30.0f, 0.0f); } },
                          { "-10..12", [] (Host& h, PanelState& s) { s.scaleMin = -10.0f; s.scaleMax = 12.0f; h.panel.setScaleRange (-10.0f, 12.0f); } } } },
        { "SelectedMaximum", { { "row 1", [] (Host& h, PanelState& s) { s.selectedRow = 1; press (h.panel, Access::maxRow (h.panel, 1).getCentre()); } },
                               { "row 2", [] (Host& h, PanelState& s) { s.selectedRow = 2; press (h.panel, Access::maxRow (h.panel, 2).getCentre()); } },
                               { "none", [] (Host& h, PanelState& s) { s.selectedRow = -1; press (h.panel, Access::maxRow (h.panel, 2).getCentre()); } } } },
        { "SelectedMaximumChangesColour", { { "row 1", [] (Host& h, PanelState& s) { s.selectedRow = 1; press (h.panel, Access::maxRow (h.panel, 1).getCentre()); } },
                                            { "its reading turns orange", [] (Host& h, PanelState& s)
                                              {
                                                  // Row 1 shows this maximum. It goes from -12 to -5,
                                                  // past the target of -7, so the colour of the
                                                  // selected row changes although the selection does
                                                  // not.
                                                  s.readings.maxShortTerm = -5.0f;
                                                  feed (h.source, s.readings);
                                                  h.panel.timerCallback();
                                              } } } },
        { "Hover", { { "over the target", [] (Host& h, PanelState& s) { s.hoverTarget = true; h.panel.mouseMove (UiTest::mouseEvent (h.panel, (float) targetLabelCentre (h).x, (float) targetLabelCentre (h).y)); } },
                     { "over a card", [] (Host& h, PanelState& s) { s.hoverTarget = false; h.panel.mouseMove (UiTest::mouseEvent (h.panel, 150.0f, 200.0f)); } },
                     { "out", [] (Host& h, PanelState&) { h.panel.mouseExit (UiTest::mouseEvent (h.panel, 300.0f, 200.0f)); } } } },
        { "Readings", { { "louder", [] (Host& h, PanelState& s)
                          {
                              s.readings = { -6.1f, -8.4f, 3.1f, 2.2f, 5.5f, 7.7f, -0.5f, -3.0f, 0.2f, -45.0f };
                              feed (h.source, s.readings);
                              h.panel.timerCallback();
                          } },
                        { "silence", [] (Host& h, PanelState& s)
                          {
                              // Follows the louder readings, so any text or bar left over from
                              // them would show up as a difference.
                              s.readings = silence;
                              feed (h.source, s.readings);
                              h.panel.timerCallback();
                          } } } },
    };

    struct StaleFixture : ::testing::TestWithParam<StaleCase>
    {
        ScopedPalette palette;
    };

    // Keeps one panel alive through all steps and compares it after each with a new panel built
    // from the recorded state. An image that was not renewed after a change differs from the new
    // panel's picture.
    TEST_P (StaleFixture, EachChangePaintsAsAFreshPanel)
    {
        PanelState state;
        auto live = build (state);
        live->snapshot (state.deviceScale); // the image is made for the state before the change

        for (const auto& step : GetParam().steps)
        {
            step.apply (*live, state);
            // Read after the step, because a step may have changed the device scale.
            const auto after = live->snapshot (state.deviceScale);
            EXPECT_TRUE (samePixels (after, build (state)->snapshot (state.deviceScale))) << step.what;
        }
    }

    INSTANTIATE_TEST_SUITE_P (LufsPanelCache, StaleFixture, ::testing::ValuesIn (staleCases),
                              [] (const ::testing::TestParamInfo<StaleCase>& row) { return std::string (row.param.name); });

    //==============================================================================
    // What a tick repaints.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : owner (c) {}

        void paint (juce::Graphics&) override {}
        // Notes the full bounds, so a repaint of everything counts with its true size. Returning
        // true lets the repaint go on to the parents as usual.
        bool invalidateAll() override { areas.add (owner.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& r) override { areas.add (r); return true; }
        void releaseResources() override {}

        juce::Component& owner;
        // The list keeps its rectangles free of overlap, so adding up their areas counts each
        // pixel once.
        juce::RectangleList<int> areas;
    };

    struct TickFixture : ::testing::Test
    {
        // Brings the panel to a settled state with its first readings taken in, and installs the
        // recorder last. What it holds afterwards comes from the test's own ticks.
        TickFixture()
        {
            panel.stopTimer();
            panel.setBounds (0, 0, 260, 640);
            // JUCE drops repaints of a component that is not visible, so without this the recorder
            // would stay empty whatever the panel did.
            panel.setVisible (true);
            panel.applyRelativeMode (true);
            feed (source, playing);
            panel.timerCallback();
            recorder = new RepaintRecorder (panel);
            panel.setCachedComponentImage (recorder); // the panel owns it
            recorder->areas.clear();                  // the repaint that installing it asks for
        }

        ScopedPalette palette;
        FakeLufsSource source;
        LufsMeterPanel panel { source };
        // A plain pointer for looking at the areas; it must not be deleted here and is valid as
        // long as the panel keeps the recorder.
        RepaintRecorder* recorder = nullptr;
    };

    TEST_F (TickFixture, NothingShownChangesNothingRepaints)
    {
        // The rounded texts stay the same: -1.34 still shows as -1.3, -72.04 as -72.0 and 12.47 as
        // 12.5. The source is not reset between rows, so the changes add up.
        const struct { const char* what; std::function<void (FakeLufsSource&)> change; } unchanged[] = {
            { "the same readings", [] (FakeLufsSource&) {} },
            { "a momentary loudness, which the panel does not show", [] (FakeLufsSource& s) { s.momentary = -3.0f; } },
            { "a peak maximum within its shown tenth", [] (FakeLufsSource& s) { s.maxPeak = -1.34f; } },
            { "a DC level within its shown tenth", [] (FakeLufsSource& s) { s.dc = -72.04f; } },
            { "a crest factor within its shown tenth", [] (FakeLufsSource& s) { s.crest = 12.47f; } },
        };
        for (const auto& u : unchanged)
        {
            u.change (source);
            panel.timerCallback();
            // The areas are not cleared between rows, so one unwanted repaint also fails the rows
            // that follow.
            EXPECT_TRUE (recorder->areas.isEmpty()) << u.what << " " << recorder->areas.getBounds().toString();
        }

        // A block of audio brings no repaint either: the panel does not keep the samples.
        juce::AudioBuffer<float> block (2, 768);
        block.clear();
        panel.pushSamples (block);
        panel.timerCallback();
        EXPECT_TRUE (recorder->areas.isEmpty());
    }

    // Paints the panel before and after each tick and holds the differing pixels against the
    // recorded areas. A changed pixel outside them would stay out of date on screen. The opposite
    // fault, repainting too much, is caught by the limit on the total area.
    TEST_F (TickFixture, ATickRepaintsWhatItsReadingsChange)
    {
        // Each changes one item, but the last all of them.
        const struct { const char* what; std::function<void (FakeLufsSource&)> change; } changes[] = {
            { "short term", [] (FakeLufsSource& s) { s.shortTerm = -9.3f; } },
            { "short term by a tenth of a pixel", [] (FakeLufsSource& s) { s.shortTerm -= 0.003f; } },
            { "integrated", [] (FakeLufsSource& s) { s.integrated = -20.0f; } },
            { "loudness range", [] (FakeLufsSource& s) { s.range = 16.3f; } },
            { "dynamics", [] (FakeLufsSource& s) { s.peakToShortTerm = 3.0f; } },
            { "average dynamics", [] (FakeLufsSource& s) { s.peakToLoudness = 7.0f; } },
            { "crest", [] (FakeLufsSource& s) { s.crest = 2.5f; } },
            { "DC", [] (FakeLufsSource& s) { s.dc = -30.0f; } },
            { "momentary maximum", [] (FakeLufsSource& s) { s.maxMomentary = -0.5f; } },
            { "short-term maximum", [] (FakeLufsSource& s) { s.maxShortTerm = -2.0f; } },
            { "peak maximum", [] (FakeLufsSource& s) { s.maxPeak = 0.5f; } },
            { "all gone", [] (FakeLufsSource& s) { feed (s, silence); } },
        };

        // Runs all changes once with no row selected and once with row 1 selected.
        for (const auto& selected : { -1, 1 })
        {
            if (selected >= 0)
                press (panel, Access::maxRow (panel, selected).getCentre());
            // The last change of a round leaves the source silent, so each round starts by going
            // back to the playing readings.
            feed (source, playing);
            panel.timerCallback();

            for (const auto& c : changes)
            {
                const auto before = UiTest::paint (panel);
                // Cleared after the first picture is taken, so the list holds what the coming tick
                // asks for.
                recorder->areas.clear();
                c.change (source);
                panel.timerCallback();
                const auto after = UiTest::paint (panel);

                int changed = 0;
                for (int y = 0; y < before.getHeight(); ++y)
                    for (int x = 0; x < before.getWidth(); ++x)
                        if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                        {
                            ++changed;
                            // The panel is painted unscaled here, so a pixel of the picture is
                            // also a point in the panel's coordinates.
                            ASSERT_TRUE (recorder->areas.containsPoint ({ x, y })) << c.what << ": " << x << "," << y;
                        }

                // A change that alters no pixel would pass the check above without testing
                // anything.
                EXPECT_GT (changed, 0) << c.what;
                // The last row changes all items at once, so the area limit below does not apply
                // to it.
                if (&c == &changes[std::size (changes) - 1])
                    continue;

                // Only the changed items: far less than the whole panel.
                std::int64_t area = 0;
                for (const auto& r : recorder->areas)
                    area += (std::int64_t) r.getWidth() * r.getHeight();
                // Half the panel is 83200 of its 166400 pixels.
                EXPECT_LT (area, 260 * 640 / 2) << c.what;
            }
        }
    }
}
