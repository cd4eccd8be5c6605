// The loudness panel's target on its bar, checked on painted pixels: the dashed line inside the
// scale, the arrow head beyond it, the whole-number label at the clamped position, and the scale
// ticks and labels left out within 9 px of the target in relative mode.
#include "panels/LufsMeterPanel.h"
#include "panels/LufsMeterRules.h"
#include "support/FakeLufsSource.h"
#include "support/PanelTestAccess.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using Access = TestAccess<LufsMeterPanel>;

    enum class Mark { none, dashes, arrowDown, arrowUp };

    struct MarkerCase
    {
        const char* name;
        float scaleMin, scaleMax, target;
        bool relative;
        Mark mark;
        const char* number;         // the target's whole number, or null when none is drawn
        std::vector<int> skipped;   // scale values (LU in relative mode) whose tick is left out
        std::vector<int> shown;     // scale values whose tick and label are drawn
    };

    // The usual 260 x 640 panel: a bar 14 x 571 px at (38, 51), 33.6 px per LU on the -15..+2 scale.
    const MarkerCase markerCases[] = {
        { "InsideTheScale", -15.0f, 2.0f, -7.25f, true, Mark::dashes, "-7", { 0 }, { -1, 1, 9 } },
        { "AtTheScalesMinimum", -15.0f, 2.0f, -15.0f, true, Mark::dashes, "-15", { 0 }, { 1, 17 } },
        { "AtTheScalesMaximum", -20.0f, -7.0f, -7.0f, true, Mark::dashes, "-7", { 0 }, { -1, -13 } },
        { "BelowTheScale", -15.0f, 2.0f, -20.0f, true, Mark::arrowDown, "-20", { 5 }, { 6, 22 } },
        { "AboveTheScale", -30.0f, -20.0f, -7.0f, true, Mark::arrowUp, "-7", { -13 }, { -14, -23 } },
        { "BelowALabel8_9PxFromTheClampedTarget", -15.0f, 2.0f, -15.735f, true, Mark::arrowDown, "-16", { 1 }, { 2 } },
        { "BelowALabel9_4PxFromTheClampedTarget", -15.0f, 2.0f, -15.72f, true, Mark::arrowDown, "-16", {}, { 1, 2 } },
        { "AHalfRoundsToEven", -15.0f, 2.0f, -0.5f, true, Mark::dashes, "0", { 0 }, { -1, 1 } },
        { "AbsoluteMode", -15.0f, 2.0f, -7.0f, false, Mark::none, nullptr, {}, { -15, -7, 0, 2 } },
    };

    struct TargetMarkerFixture : ::testing::TestWithParam<MarkerCase>
    {
        TargetMarkerFixture()
        {
            panel.setBounds (0, 0, 260, 640);
            panel.setVisible (true);
        }

        // Where a loudness lies on the bar, clamped to the scale.
        float yOf (float lufs) const
        {
            const auto& c = GetParam();
            const auto v = juce::jlimit (c.scaleMin, c.scaleMax, lufs);
            return bar.getBottom() - (v - c.scaleMin) / (c.scaleMax - c.scaleMin) * bar.getHeight();
        }

        float tickY (int value) const { return yOf ((float) value + (GetParam().relative ? GetParam().target : 0.0f)); }

        juce::Image paintIn (bool relative)
        {
            const auto& c = GetParam();
            panel.setScaleRange (c.scaleMin, c.scaleMax);
            panel.setTargetLufs (c.target);
            panel.applyRelativeMode (relative);
            panel.timerCallback();
            return UiTest::paint (panel);
        }

        // A 3 x 1 px tick in the border colour at (35, y): one of its two rows is at least half covered.
        static bool hasTick (const juce::Image& image, float y)
        {
            const auto row = (int) std::floor (y);
            for (int r : { row, row + 1 })
                for (int x : { 35, 36 })
                    if (! UiTest::closeTo (image.getPixelAt (x, r), ThemePalette::background, 6))
                        return true;
            return false;
        }

        static bool tickAreaBlank (const juce::Image& image, float y)
        {
            const auto row = (int) std::floor (y);
            for (int r : { row - 1, row, row + 1, row + 2 })
                for (int x : { 35, 36 })
                    if (image.getPixelAt (x, r) != ThemePalette::background.withAlpha ((juce::uint8) 255))
                        return false;
            return true;
        }

        // Text drawn alone on the panel's background in the 24 x 14 label box beside the bar at y.
        static juce::Image referenceText (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                          int y, juce::Rectangle<int> size)
        {
            juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (ThemePalette::background);
            g.setFont (font);
            g.setColour (colour);
            g.drawText (text, 6, y - 7, 24, 14, juce::Justification::centredRight, false);
            return image;
        }

        static int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            return n;
        }

        static juce::Rectangle<int> labelBox (int y) { return { 0, y - 9, 34, 18 }; }

        ScopedPalette palette;
        FakeLufsSource source;
        LufsMeterPanel panel { source };
        juce::Rectangle<float> bar { 38.0f, 51.0f, 14.0f, 571.0f };
    };

    TEST_P (TargetMarkerFixture, LineOrArrowOnTheBar)
    {
        const auto& c = GetParam();
        ASSERT_EQ (LufsMeterRules::barBounds (Access::meter (panel)), bar);
        const auto absolute = paintIn (false);
        const auto image = paintIn (c.relative);

        // Only the target's drawing differs on the bar between the two modes.
        std::vector<juce::Point<int>> changed;
        for (int y = 40; y < 635; ++y)
            for (int x = 38; x < 52; ++x)
                if (image.getPixelAt (x, y) != absolute.getPixelAt (x, y))
                    changed.push_back ({ x, y });

        const auto ty = yOf (c.target);
        const auto lineRow = (int) std::floor (ty); // at least half covered by the 1-px line
        const auto arrowTip = c.mark == Mark::arrowDown ? bar.getBottom() - 1.0f : bar.getY() + 1.0f;
        const auto arrowBase = c.mark == Mark::arrowDown ? bar.getBottom() - 7.0f : bar.getY() + 7.0f;
        const auto arrowArea = juce::Rectangle<float> (41.5f, juce::jmin (arrowTip, arrowBase), 7.0f, 6.0f).expanded (1.0f);

        switch (c.mark)
        {
            case Mark::none:
            {
                // Without the relative readout the target draws nothing: another one changes no pixel.
                panel.setTargetLufs (c.target - 5.0f);
                EXPECT_EQ (differingPixels (UiTest::paint (panel), image, image.getBounds()), 0);
                break;
            }

            case Mark::dashes:
                for (int x = 38; x < 52; ++x)
                {
                    const auto on = (x - 38) % 6 < 3; // 3 px on, 3 px off from the bar's left edge
                    EXPECT_EQ (image.getPixelAt (x, lineRow) != absolute.getPixelAt (x, lineRow), on) << "x " << x;
                }
                for (const auto& p : changed)
                    EXPECT_LE (std::abs ((float) p.y + 0.5f - ty), 1.0f) << p.x << "," << p.y;
                break;

            case Mark::arrowDown:
            case Mark::arrowUp:
            {
                // Inside the head near its base and its tip, nothing beyond its corners.
                const auto nearBase = (int) std::floor (arrowBase + (arrowTip - arrowBase) * 0.3f);
                EXPECT_NE (image.getPixelAt (45, nearBase), absolute.getPixelAt (45, nearBase));
                EXPECT_NE (image.getPixelAt (44, nearBase), absolute.getPixelAt (44, nearBase));
                const auto nearTip = (int) std::floor (arrowBase + (arrowTip - arrowBase) * 0.7f);
                EXPECT_NE (image.getPixelAt (45, nearTip), absolute.getPixelAt (45, nearTip));
                EXPECT_EQ (image.getPixelAt (39, nearTip), absolute.getPixelAt (39, nearTip));
                ASSERT_FALSE (changed.empty());
                for (const auto& p : changed)
                    EXPECT_TRUE (arrowArea.contains ((float) p.x + 0.5f, (float) p.y + 0.5f)) << p.x << "," << p.y;

                // The arrow's colour: the accent at alpha 153 over the bar's background.
                const auto expected = ThemePalette::controlBackground.overlaidWith (ThemePalette::accentYellow.withAlpha ((juce::uint8) 153));
                EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (45, nearBase), expected, 3))
                    << image.getPixelAt (45, nearBase).toDisplayString (true) << " vs " << expected.toDisplayString (true);
                break;
            }
        }
    }

    TEST_P (TargetMarkerFixture, NumberAtTheClampedPosition)
    {
        const auto& c = GetParam();
        const auto image = paintIn (c.relative);
        const auto y = juce::roundToInt (yOf (c.target));
        const auto box = labelBox (y);

        if (c.number == nullptr)
        {
            // Absolute mode: what stands beside the bar is only the scale's own label.
            const auto label = referenceText (juce::String ((int) c.target), Typography::getLightMonoFont (12.0f),
                                              ThemePalette::axisLabel, juce::roundToInt (tickY ((int) c.target)), image.getBounds());
            EXPECT_EQ (differingPixels (image, label, box), 0);
            return;
        }

        // Inside the scale the number takes the accent's own alpha, beyond it 153.
        const auto colour = c.mark == Mark::dashes ? ThemePalette::accentYellow : ThemePalette::accentYellow.withAlpha ((juce::uint8) 153);
        const auto expected = referenceText (c.number, Typography::getBoldMonoFont (11.0f), colour, y, image.getBounds());

        // A shown label closer than the box's height shares rows with the number.
        bool alone = true;
        for (const auto value : c.shown)
            alone = alone && std::abs (tickY (value) - (float) y) >= 15.0f;

        if (alone)
            EXPECT_EQ (differingPixels (image, expected, box), 0);
        else
            EXPECT_EQ (differingPixels (image, expected, box.withTrimmedTop (5).withTrimmedBottom (9)), 0);

        // The same number one pixel lower or higher does not match: the check sees the position.
        const auto shifted = referenceText (c.number, Typography::getBoldMonoFont (11.0f), colour, y + 1, image.getBounds());
        EXPECT_GT (differingPixels (image, shifted, box), 0);
    }

    TEST_P (TargetMarkerFixture, TicksAndLabelsNearTheTarget)
    {
        const auto& c = GetParam();
        const auto image = paintIn (c.relative);

        for (const auto value : c.skipped)
            EXPECT_TRUE (tickAreaBlank (image, tickY (value))) << "value " << value;

        for (const auto value : c.shown)
        {
            const auto y = tickY (value);
            EXPECT_TRUE (hasTick (image, y)) << "value " << value;

            const auto text = value >= 1 ? "+" + juce::String (value) : juce::String (value);
            const auto label = referenceText (text, Typography::getLightMonoFont (12.0f), ThemePalette::axisLabel,
                                              juce::roundToInt (y), image.getBounds());
            // Rows away from the target's number, which may stand within the label's box.
            auto rows = labelBox (juce::roundToInt (y));
            if (c.relative)
            {
                const auto ty = juce::roundToInt (yOf (c.target));
                rows = ty > juce::roundToInt (y) ? rows.withBottom (juce::jmin (rows.getBottom(), ty - 5))
                                                  : rows.withTop (juce::jmax (rows.getY(), ty + 6));
            }
            EXPECT_EQ (differingPixels (image, label, rows), 0) << "value " << value;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Targets, TargetMarkerFixture, ::testing::ValuesIn (markerCases),
                              [] (const ::testing::TestParamInfo<MarkerCase>& row) { return std::string (row.param.name); });
}
