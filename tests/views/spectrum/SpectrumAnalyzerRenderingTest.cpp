/*
 * Paints the spectrum view into images and checks their pixels against positions and colours
 * worked out from the view's own axis and palette. The fixture feeds a steady tone, paints, and
 * maps Hz and dB to pixels, so most tests set options, feed, paint and compare. Several paint two
 * pictures that differ in one option and compare the same pixel in both, which cancels grid and
 * background. The later tests look at the cached curve and background images instead, at their
 * resolution, reuse and size limit, and at drawing after NaN input.
 */
#include "support/ScopedPalette.h"
#include "support/SpectrumAnalyzerFixture.h"
#include "support/UiTestHelpers.h"
#include "views/spectrum/SpectrumOverlayDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    // The default transform at 48 kHz has 5.86 Hz bins: bin 12 (70.3 Hz) sits on a bin centre, where
    // the logarithmic axis spreads the peak over tens of pixels.
    constexpr float toneBin = 12.0f;

    struct RenderFixture : SpectrumAnalyzerFixture
    {
        explicit RenderFixture (int width = 800, int height = 500) : SpectrumAnalyzerFixture (48000.0, width, height) {}

        // Computed from the view, so the tone stays on its bin when the rate or the transform
        // changes: 12 * 48000 / 8192 = 70.3 Hz.
        float toneHz() const { return toneBin * (float) view.getSampleRate() / (float) view.getFftSize(); }

        // Five transform lengths in blocks of 2048 samples let the displayed level settle before a
        // test reads it. An amplitude of 0.5 is 20 * log10 (0.5) = -6.02 dB, the level several
        // tests look for.
        void feedTone (float amplitude = 0.5f)
        {
            feed (toneHz(), amplitude, 5 * view.getFftSize(), 2048);
        }

        // The reference is analysed only on ticks that bring live samples too.
        void feedReferenceTone (float amplitude)
        {
            // Both inputs advance by 2048 samples before each tick. The live one is a sine of
            // amplitude 0, so live samples arrive while the live curves stay at the floor.
            for (int done = 0; done < 5 * view.getFftSize(); done += 2048)
            {
                push (makeSine (toneHz(), amplitude, 2048, referencePhase), true);
                push (makeSine (toneHz(), 0.0f, 2048, livePhase), false);
                tick();
            }
        }

        juce::Image paint() { return UiTest::paint (view); }

        float xOf (float hz) const
        {
            return Access::plotArea (view).getX() + Access::axis (view).frequencyToPosition (hz, Access::plotArea (view).getWidth());
        }

        // The level's share of the range, turned over because y grows downward. With -90 to 3 dB,
        // -6 dB is 84 / 93 of the way up, so about 10 % of the plot height below the top. A level
        // outside the range gives a y outside the plot.
        float yOf (float db) const
        {
            const auto& axis = Access::axis (view);
            const auto plot = Access::plotArea (view);
            return plot.getY() + (1.0f - (db - axis.minDb) / (axis.maxDb - axis.minDb)) * plot.getHeight();
        }

        // The topmost pixel of a column whose colour is near the given one, or -1.
        static int topmostNear (const juce::Image& image, int x, juce::Colour colour, int tolerance, int fromY, int toY)
        {
            // Row toY itself is not searched, and an empty span gives -1.
            for (int y = fromY; y < toY; ++y)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    return y;
            return -1;
        }

        // Sum of the three channel differences: 0 for equal colours, 765 for black against white.
        // Alpha is ignored. The tolerances in the tests are on this scale.
        static int distance (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    };

    TEST (SpectrumAnalyzerRendering, ToneShowsItsPeakAtItsFrequencyAndLevel)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.feedTone();

        // toneBin serves as the index into the spectrum as well, because the tone was placed on
        // the centre of that bin.
        const auto level = Access::primarySpectrum (f.view)[(size_t) toneBin];
        // Stops the test when the analysed level is off, since the pixel positions below would
        // then say nothing about the drawing.
        ASSERT_NEAR (level, -6.02f, 0.2f);

        const auto image = f.paint();
        const auto plot = Access::plotArea (f.view).toNearestInt();
        const auto green = f.view.getMidColour();

        // The highest green pixel of the whole plot lies on the tone's column and level.
        int bestX = -1, bestY = std::numeric_limits<int>::max();
        // The strict comparison keeps the leftmost column when several share the highest row. The
        // crown of a curve can be flat over a few pixels, hence the 3 px allowed below.
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            if (const auto y = RenderFixture::topmostNear (image, x, green, 60, plot.getY(), plot.getBottom()); y >= 0 && y < bestY)
            {
                bestY = y;
                bestX = x;
            }

        EXPECT_NEAR ((float) bestX, f.xOf (f.toneHz()), 3.0f);
        EXPECT_NEAR ((float) bestY, f.yOf (level), 3.0f);

        // Far from the tone the primary curve lies at the floor, at the plot's bottom.
        EXPECT_EQ (RenderFixture::topmostNear (image, (int) f.xOf (8000.0f), green, 60, plot.getY(), plot.getBottom() - 3), -1);
    }

    TEST (SpectrumAnalyzerRendering, ReferenceCurveIsDrawnInItsOwnColour)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setGhostVisible (true);
        f.feedReferenceTone (0.5f); // the live input is silent

        const auto level = Access::ghost (f.view).primarySpectrum[(size_t) toneBin];
        ASSERT_NEAR (level, -6.02f, 0.2f);

        const auto image = f.paint();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));
        const auto y = juce::roundToInt (f.yOf (level));

        // Against the same view with the reference hidden, the pixels at the reference peak move
        // toward the reference colour (line at alpha 0.35 over a fill at 0.08).
        f.view.setGhostVisible (false);
        const auto hidden = f.paint();
        const auto ref = f.view.getRefMidColour();
        int shift = 0;
        // The line may fall a little off the rounded row, so the strongest change within two rows
        // of it counts.
        for (int dy = -2; dy <= 2; ++dy)
            shift = std::max (shift, RenderFixture::distance (hidden.getPixelAt (x, y + dy), ref)
                                         - RenderFixture::distance (image.getPixelAt (x, y + dy), ref));
        EXPECT_GT (shift, 60);
        // Below the curve only the faint fill.
        const auto below = y + 40;
        const auto fillShift = RenderFixture::distance (hidden.getPixelAt (x, below), ref) - RenderFixture::distance (image.getPixelAt (x, below), ref);
        EXPECT_GT (fillShift, 0);
        EXPECT_LT (fillShift, shift);
    }

    // While the user listens to the reference its trace is drawn more strongly: fill alpha 0.11 for
    // 0.08, line alpha 0.5 for 0.35. Shown on a reference curve flat across a plain plot (black, the
    // grid black too, so that its blend rounds nothing; no guidelines) over silent live curves at the
    // floor; split, each pane holds one reference curve, unsplit only the primary is shown.
    struct ListeningCase
    {
        // Appears in failure messages and, through the generator at the instantiation, in the
        // test's name. GoogleTest wants such names unique and made of letters, digits or
        // underscores.
        const char* name;
        bool split;
    };

    // GoogleTest finds this by argument-dependent lookup. Without it, a case would be printed as
    // the raw bytes of the struct.
    void PrintTo (const ListeningCase& c, std::ostream* os) { *os << c.name; }

    class ReferenceListeningTest : public ::testing::TestWithParam<ListeningCase> {};

    TEST_P (ReferenceListeningTest, DrawsTheReferenceTraceMoreStronglyWhileListening)
    {
        const auto& c = GetParam();
        ScopedPalette palette;
        // Set before the fixture is built and followed by refreshThemeColours, so the first
        // picture already uses these colours.
        ThemePalette::background = ThemePalette::grid = juce::Colours::black;
        RenderFixture f;
        f.view.refreshThemeColours();
        f.view.setNumLines (0);
        f.view.setSplitSpectrum (c.split);
        // The secondary curve is shown just in the split case, where it has a pane of its own.
        f.view.setSecondaryVisible (c.split);
        // The baseline that all ink is measured against, so it has to be painted before the flat
        // reference is put in.
        const auto plain = f.paint();

        constexpr float referenceDb = -30.0f;
        Access::showFlatReference (f.view, referenceDb);
        const auto before = f.paint();
        f.view.setReferenceListening (true);
        const auto listening = f.paint();

        // Ink: a channel's change from the picture without the reference. A fill pixel carries the
        // reference colour at the fill's alpha byte over what was there, as JUCE blends it.
        const auto channels = [] (juce::Colour p) { return std::array<int, 3> { p.getRed(), p.getGreen(), p.getBlue() }; };
        // Signed, so a channel that the reference darkens gives a negative value.
        const auto ink = [&plain, &channels] (const juce::Image& image, int x, int y, int channel)
        { return channels (image.getPixelAt (x, y))[(size_t) channel] - channels (plain.getPixelAt (x, y))[(size_t) channel]; };
        const auto totalInk = [&ink] (const juce::Image& image, int x, int y)
        { return std::abs (ink (image, x, y, 0)) + std::abs (ink (image, x, y, 1)) + std::abs (ink (image, x, y, 2)); };
        // Predicts a fill pixel by running JUCE's own blend on the plain pixel, so the expected
        // value includes the same integer rounding. The blend takes premultiplied colours, which
        // getPixelARGB supplies.
        const auto filledInk = [&plain, &channels] (int x, int y, int channel, juce::Colour colour, juce::uint8 alpha)
        {
            juce::PixelRGB pixel;
            pixel.set (plain.getPixelAt (x, y).getPixelARGB());
            pixel.blend (colour.withAlpha (alpha).getPixelARGB());
            return channels (juce::Colour (pixel.getNativeARGB()))[(size_t) channel] - channels (plain.getPixelAt (x, y))[(size_t) channel];
        };

        const auto plot = Access::plotArea (f.view);
        const auto paneHeight = c.split ? plot.getHeight() * 0.5f : plot.getHeight();
        const auto& axis = Access::axis (f.view);
        // Two pixels in from either side, clear of the plot's vertical edges.
        const auto left = (int) plot.getX() + 2, right = (int) plot.getRight() - 2;
        // Gains one rectangle per pane. The last check uses them all to find the pixels that
        // listening must not touch.
        std::vector<juce::Rectangle<int>> covered;

        struct Pane
        {
            float top;
            juce::Colour colour;
        };
        // Unsplit, one pane fills the plot and holds the primary reference curve. Split, the upper
        // half holds that curve and the lower half the secondary one in the side colour.
        auto panes = std::vector<Pane> { { plot.getY(), f.view.getRefMidColour() } };
        if (c.split)
            panes.push_back ({ plot.getY() + paneHeight, f.view.getRefSideColour() });

        for (const auto& [paneTop, colour] : panes)
        {
            // The same mapping as yOf, but within one pane, because each pane spans the full level
            // range.
            const auto lineY = paneTop + (1.0f - (referenceDb - axis.minDb) / (axis.maxDb - axis.minDb)) * paneHeight;
            const auto lineRow = juce::roundToInt (lineY);
            const auto paneBottom = paneTop + paneHeight;
            // Starts 2 px above the line to take in its thickness and smoothed edge, and reaches a
            // pixel past the other sides. A rectangle cut too tight would make the check for
            // changes elsewhere fail on the trace itself.
            covered.push_back (juce::Rectangle<int>::leftTopRightBottom ((int) plot.getX() - 1, (int) lineY - 2,
                                                                         (int) std::ceil (plot.getRight()) + 1,
                                                                         (int) std::ceil (paneBottom) + 1));

            // Fill pixels away from the line and the live curve at the pane's floor: the colour at
            // alpha byte 20 before, 28 (0.11) while listening, so 28/20 of their former ink.
            int fillPixels = 0, wrong = 0, strongestInk = 0, notPlain = 0;
            juce::String firstWrong;
            // Leaves out 3 px under the line and 3 px above the pane's floor, where the line or
            // the live curve would mix with the fill and spoil the prediction.
            for (int y = lineRow + 3; y < (int) paneBottom - 3; ++y)
                for (int x = left; x < right; ++x, ++fillPixels)
                {
                    // Counts pixels where a grid line or label shows through, since the expected
                    // fill assumes a plain background.
                    notPlain += plain.getPixelAt (x, y) != ThemePalette::background ? 1 : 0;
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        const auto was = ink (before, x, y, channel), now = ink (listening, x, y, channel);
                        strongestInk = std::max (strongestInk, std::abs (was));
                        // 0.08 * 255 = 20.4 and 0.11 * 255 = 28.05 give the alpha bytes 20 and 28.
                        // Over black, a channel of 200 gains about 16 before and about 22 while
                        // listening.
                        const auto wasExpected = filledInk (x, y, channel, colour, 20);
                        const auto nowExpected = filledInk (x, y, channel, colour, 28);
                        // One step of rounding is allowed per channel. That is meaningful only
                        // while the ink is well above 1, which the check on strongestInk makes
                        // sure of.
                        if (std::abs (was - wasExpected) <= 1 && std::abs (now - nowExpected) <= 1)
                            continue;
                        // A wrong alpha would fail thousands of pixels alike, so all are counted
                        // but the first alone is described.
                        if (wrong++ == 0)
                            firstWrong << "at " << x << "," << y << " channel " << channel << ": " << was << " -> " << now
                                       << ", not " << wasExpected << " -> " << nowExpected;
                    }
                }
            // Guards against an empty region, where no pixel could be wrong and the checks on the
            // fill would prove nothing.
            ASSERT_GT (fillPixels, 1000) << c.name;
            EXPECT_EQ (notPlain, 0) << c.name << ": the plot is plain under the fill";
            EXPECT_GE (strongestInk, 10) << c.name << ": the fill leaves a mark";
            EXPECT_EQ (wrong, 0) << c.name << ", pane at " << paneTop << ": " << firstWrong;

            // Line pixels: each column's most inked pixel near the line stands out from the fill
            // below it by more than before.
            int weakerColumns = 0;
            for (int x = left; x < right; ++x)
            {
                // The row is chosen in the earlier picture and used for both, so one and the same
                // pixel is compared. The rounded line row wins ties.
                auto row = lineRow;
                for (int y = lineRow - 2; y <= lineRow + 2; ++y)
                    if (totalInk (before, x, y) > totalInk (before, x, row))
                        row = y;
                const auto fillRow = lineRow + 5;
                // The fill gets stronger too, so its ink is taken off first. A line that had
                // gained no more than the fill below it would not count as stronger.
                const auto wasAbove = totalInk (before, x, row) - totalInk (before, x, fillRow);
                const auto nowAbove = totalInk (listening, x, row) - totalInk (listening, x, fillRow);
                weakerColumns += (nowAbove > wasAbove && totalInk (listening, x, row) > totalInk (before, x, row)) ? 0 : 1;
            }
            EXPECT_EQ (weakerColumns, 0) << c.name << ", pane at " << paneTop;
        }

        // Whatever the reference curve does not cover is unchanged to the bit.
        int changedElsewhere = 0;
        // Compares the two pictures that both show the reference, so whatever differs here was
        // changed by the listening switch.
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (std::none_of (covered.begin(), covered.end(), [x, y] (const auto& r) { return r.contains (x, y); }))
                    changedElsewhere += before.getPixelAt (x, y) != listening.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changedElsewhere, 0) << c.name;

        // Switching back has to restore the picture exactly, so listening must leave nothing
        // behind in the caches or settings.
        f.view.setReferenceListening (false);
        EXPECT_EQ (UiTest::countDifferingPixels (f.paint(), before), 0) << c.name << ": listening off gives the first picture back";
    }

    INSTANTIATE_TEST_SUITE_P (Panes, ReferenceListeningTest,
                              ::testing::Values (ListeningCase { "unsplit", false }, ListeningCase { "split", true }),
                              [] (const auto& row) { return std::string (row.param.name); });

    struct OrderCase
    {
        // Curve indices from the first drawn to the last. In these cases 1 is the primary curve
        // and 2 the secondary: with 1 before 2 the secondary ends up on top, with 2 before 1 the
        // primary.
        std::vector<int> order;
        bool primaryOnTop;
    };

    class DrawOrderTest : public ::testing::TestWithParam<OrderCase> {};

    TEST_P (DrawOrderTest, TheCurveDrawnLastIsOnTop)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setChannelMode (1); // left/right: identical channels give two identical curves
        f.view.setSideColour (juce::Colour (0xffff0000));
        f.view.setMidColour (juce::Colour (0xff0000ff));
        Access::curveDrawOrder (f.view).order = GetParam().order;
        f.feedTone();

        const auto image = f.paint();
        const auto plot = Access::plotArea (f.view).toNearestInt();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));

        int blue = 0, red = 0;
        // Both curves cover the same pixels, so the lower one has to vanish entirely. The
        // thresholds count nearly pure blue or red and pass over the blended edges, where the two
        // colours could mix.
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = plot.getY(); y < plot.getBottom(); ++y)
            {
                const auto p = image.getPixelAt (x + dx, y);
                blue += p.getBlue() > 200 && p.getRed() < 60 ? 1 : 0;
                red += p.getRed() > 200 && p.getBlue() < 60 ? 1 : 0;
            }

        if (GetParam().primaryOnTop)
        {
            EXPECT_GT (blue, 0);
            EXPECT_EQ (red, 0);
        }
        else
        {
            EXPECT_GT (red, 0);
            EXPECT_EQ (blue, 0);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Orders, DrawOrderTest,
                              ::testing::Values (OrderCase { { 1, 2, 0, 3, 4 }, false }, OrderCase { { 2, 1, 0, 3, 4 }, true },
                                                 OrderCase { { 0, 3, 4, 2, 1 }, true }));

    struct FillCase
    {
        int fillMode;
        bool filled;
    };

    class FillTest : public ::testing::TestWithParam<FillCase> {};

    TEST_P (FillTest, TheAreaBelowTheCurveIsTintedOnlyWhenFillIsOn)
    {
        ScopedPalette palette;
        // Both views get the same tone and colour, so the fill mode is all that can make their
        // pictures differ.
        RenderFixture lineOnly, filled;
        for (auto* f : { &lineOnly, &filled })
        {
            f->view.setMidColour (juce::Colour (0xff00ff00));
            f->feedTone();
        }
        filled.view.setFillMode (GetParam().fillMode);

        const auto a = lineOnly.paint();
        const auto b = filled.paint();
        const auto x = juce::roundToInt (filled.xOf (filled.toneHz()));
        const auto top = juce::roundToInt (filled.yOf (-6.02f));
        const auto bottom = (int) Access::plotArea (filled.view).getBottom();

        // One sample under the peak and one near the plot's bottom, each 20 px away from the edge
        // so that neither hits the curve's line.
        const auto upper = top + 20, lower = bottom - 20;
        if (! GetParam().filled)
        {
            EXPECT_EQ (a.getPixelAt (x, upper), b.getPixelAt (x, upper));
            EXPECT_EQ (a.getPixelAt (x, lower), b.getPixelAt (x, lower));
            return;
        }

        // Pure green as the trace colour makes the green channel a measure of the tint. Near the
        // top it has to rise by more than 20; near the bottom any rise will do, because a gradient
        // is weak there.
        EXPECT_GT (b.getPixelAt (x, upper).getGreen(), a.getPixelAt (x, upper).getGreen() + 20);
        EXPECT_GT (b.getPixelAt (x, lower).getGreen(), a.getPixelAt (x, lower).getGreen());
        // Above the curve nothing changes.
        EXPECT_EQ (a.getPixelAt (x, top - 30), b.getPixelAt (x, top - 30));

        if (GetParam().fillMode == 1)
        {
            // The gradient spans the plot height: brighter near the top than near the bottom.
            EXPECT_GT (b.getPixelAt (x, upper).getGreen() - a.getPixelAt (x, upper).getGreen(),
                       b.getPixelAt (x, lower).getGreen() - a.getPixelAt (x, lower).getGreen() + 20);
        }
    }

    // Modes 1 and 2 both fill, and 1 alone is checked for a gradient. Mode 5 has to leave the
    // picture as mode 0 does, without a fill.
    INSTANTIATE_TEST_SUITE_P (Modes, FillTest,
                              ::testing::Values (FillCase { 0, false }, FillCase { 1, true }, FillCase { 2, true }, FillCase { 5, false }));

    TEST (SpectrumAnalyzerRendering, BrightnessZeroDrawsNoCurve)
    {
        ScopedPalette palette;
        RenderFixture dark, none;
        // Fill and peak hold are switched on so that line, fill and held peak all have to
        // disappear at brightness 0. The pixel must then match a view whose two curves are hidden.
        dark.view.setFillMode (2);
        dark.view.setBrightness (0.0f);
        dark.view.setInfinitePeakHold (true);
        dark.feedTone();
        none.view.setPrimaryVisible (false);
        none.view.setSecondaryVisible (false);
        none.feedTone();
        EXPECT_TRUE (dark.paint().getPixelAt (juce::roundToInt (dark.xOf (dark.toneHz())), juce::roundToInt (dark.yOf (-6.0f)))
                     == none.paint().getPixelAt (juce::roundToInt (none.xOf (none.toneHz())), juce::roundToInt (none.yOf (-6.0f))));
    }

    TEST (SpectrumAnalyzerRendering, PeakHoldKeepsTheLoudestLevelAfterTheToneDrops)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.view.setInfinitePeakHold (true);
        f.view.setMidColour (juce::Colour (0xff0000ff));
        f.feedTone (0.5f);
        // A tenth of the amplitude is 20 dB less, about -26 dB. On a range of 93 dB that is over a
        // fifth of the plot height, so the live line ends well below the held one and cannot be
        // mistaken for it.
        f.feedTone (0.05f);

        const auto image = f.paint();
        const auto x = juce::roundToInt (f.xOf (f.toneHz()));
        const auto peakY = juce::roundToInt (f.yOf (-6.02f));
        const auto liveY = juce::roundToInt (f.yOf (Access::primarySpectrum (f.view)[(size_t) toneBin]));
        ASSERT_GT (liveY, peakY + 20);

        // The held peak is the trace colour 45 % toward white, at alpha 0.8 over the background.
        const auto held = SpectrumColours::peak (juce::Colour (0xff0000ff), 1.0f);
        const auto background = image.getPixelAt (x, peakY - 40);
        // The colour of a pixel the line covers fully: the background moved toward the peak colour
        // by that colour's alpha.
        const auto expected = background.interpolatedWith (held.withAlpha (1.0f), held.getFloatAlpha());
        int nearest = std::numeric_limits<int>::max();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                nearest = std::min (nearest, RenderFixture::distance (image.getPixelAt (x + dx, peakY + dy), expected));
        // A thin smoothed line may cover no pixel fully. The best match nearby may therefore miss
        // the expected colour, but by no more than a third of the background's distance from it.
        EXPECT_LE (nearest, RenderFixture::distance (background, expected) / 3);
    }

    TEST (SpectrumAnalyzerRendering, ContentBelowTwentyHertzGlowsAtThePlotsLeftEdge)
    {
        ScopedPalette palette;
        RenderFixture quiet, rumble;
        quiet.feed (1000.0, 0.5f, 5 * quiet.view.getFftSize(), 2048);
        rumble.feed (12.0, 0.5f, 5 * rumble.view.getFftSize(), 2048);
        // The analysed levels are checked first, so that a failing pixel below points to the
        // drawing and not to the input.
        ASSERT_GT (Access::subsonicLevel (rumble.view), 0.5f);
        ASSERT_LT (Access::subsonicLevel (quiet.view), 0.001f);

        const auto a = quiet.paint();
        const auto b = rumble.paint();
        const auto plot = Access::plotArea (rumble.view);
        const auto x = (int) plot.getX() + 2;
        const auto y = (int) plot.getY() + 40; // above every curve
        EXPECT_GT (b.getPixelAt (x, y).getRed(), a.getPixelAt (x, y).getRed() + 40);
        // The glow has to end 18 % into the plot. For a plot at x 40 and 738 px wide that is 40 +
        // 132.8, cut to 172, plus 3 px to spare: column 175.
        const auto beyond = (int) (plot.getX() + plot.getWidth() * 0.18f) + 3;
        EXPECT_EQ (b.getPixelAt (beyond, y), a.getPixelAt (beyond, y));
    }

    //==============================================================================
    // A display of scale 2, simulated by a component transform.
    TEST (SpectrumAnalyzerRendering, HighDpiOffDrawsTheCurvesAtTheComponentsOwnSize)
    {
        ScopedPalette palette;
        RenderFixture f (400, 300);
        f.view.setTransform (juce::AffineTransform::scale (2.0f));
        f.feedTone();

        // Painted for its side effect, as the cached images are built during painting; the
        // returned picture is not needed.
        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getWidth(), 800);
        EXPECT_EQ (Access::curveImage (f.view).getHeight(), 600);
        EXPECT_TRUE (Access::isCurveImageFullResolution (f.view));
        EXPECT_EQ (Access::backgroundImage (f.view).getWidth(), 800);

        // The curve image alone drops to the component's own 400 by 300. The background has to
        // keep the 800 by 600 of the display.
        f.view.setHighDpiRendering (false);
        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getWidth(), 400);
        EXPECT_EQ (Access::curveImage (f.view).getHeight(), 300);
        EXPECT_FALSE (Access::isCurveImageFullResolution (f.view));
        EXPECT_EQ (Access::backgroundImage (f.view).getWidth(), 800);
        EXPECT_EQ (Access::backgroundImage (f.view).getHeight(), 600);
    }

    TEST (SpectrumAnalyzerRendering, CurveImageIsRedrawnOnlyWhenDirty)
    {
        ScopedPalette palette;
        RenderFixture f;
        f.feedTone();
        f.paint();
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));
        // Kept for its identity alone: the same pointer later means the image was not allocated
        // anew.
        const auto* pixels = Access::curveImage (f.view).getPixelData();

        f.paint();
        EXPECT_EQ (Access::curveImage (f.view).getPixelData(), pixels);
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));

        f.view.setFillMode (2);
        // The setter just marks the image; the redraw waits for the next paint, which clears the
        // mark again.
        EXPECT_TRUE (Access::isCurveImageDirty (f.view));
        f.paint();
        EXPECT_FALSE (Access::isCurveImageDirty (f.view));
        EXPECT_EQ (Access::curveImage (f.view).getPixelData(), pixels); // same size: cleared and reused
    }

    //==============================================================================
    struct SizeCase
    {
        int width, height;
    };

    class BadSizeTest : public ::testing::TestWithParam<SizeCase> {};

    TEST_P (BadSizeTest, PaintsWithoutCrashingOrOverrunningTheImageBudget)
    {
        ScopedPalette palette;
        RenderFixture f (GetParam().width, GetParam().height);
        f.view.setFillMode (1);
        f.view.setInfinitePeakHold (true);
        f.view.setGhostVisible (true);
        f.feed (1000.0, 0.5f, 2 * f.view.getFftSize(), 4096);

        // A small canvas: the view still builds its caches for its whole size.
        juce::Image canvas (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (canvas);
        // Called directly on the small canvas, because a full ARGB picture of the 10000 by 10000
        // case would take 400 MB by itself.
        f.view.paint (g);

        const auto& curves = Access::curveImage (f.view);
        // A view without area has no curve image at all, so the size checks below do not apply to
        // it.
        if (GetParam().width < 1 || GetParam().height < 1)
        {
            EXPECT_TRUE (curves.isNull());
            return;
        }
        ASSERT_TRUE (curves.isValid());
        // The budget is 7680 * 4320 = 33,177,600 pixels, with 1 % on top for rounding. At 10000 by
        // 10000 the view covers 100 million and has to use a smaller image, while 10000 by 600
        // fits with its 6 million.
        EXPECT_LE ((double) curves.getWidth() * curves.getHeight(), 7680.0 * 4320.0 * 1.01);
        EXPECT_LE ((double) Access::backgroundImage (f.view).getWidth() * Access::backgroundImage (f.view).getHeight(), 7680.0 * 4320.0 * 1.01);
    }

    // In an 800 px wide view the plot takes 738, which leaves 62 px of margin. Widths of 10 and 61
    // are smaller than that, so the plot's size could come out at zero or below.
    INSTANTIATE_TEST_SUITE_P (Sizes, BadSizeTest,
                              ::testing::Values (SizeCase { 0, 0 }, SizeCase { 0, 500 }, SizeCase { 10, 10 }, SizeCase { 61, 49 },
                                                 SizeCase { 10000, 600 }, SizeCase { 600, 10000 }, SizeCase { 10000, 10000 }));

    TEST (SpectrumAnalyzerRendering, NanSamplesDrawNothingOutsideTheComponent)
    {
        ScopedPalette palette;
        RenderFixture f (300, 200);
        f.view.setFillMode (1);
        f.view.setInfinitePeakHold (true);
        f.feedTone();
        // The tone came first, so there are real curves and held peaks for these samples to spoil.
        // NaN then fills three transform lengths and infinity one more.
        f.feedConstant (std::numeric_limits<float>::quiet_NaN(), 3 * f.view.getFftSize());
        f.feedConstant (std::numeric_limits<float>::infinity(), f.view.getFftSize());

        // The view painted in the middle of a larger canvas, with no clip of its own bounds.
        const juce::Colour sentinel (0xff123456);
        juce::Image canvas (juce::Image::ARGB, 500, 400, true);
        canvas.clear (canvas.getBounds(), sentinel);
        {
            // The Graphics object has a block of its own, so it is gone before the pixels are
            // read.
            juce::Graphics g (canvas);
            g.setOrigin (100, 100);
            f.view.paint (g);
        }

        for (int y = 0; y < 400; ++y)
        {
            for (int x = 0; x < 500; ++x)
            {
                // The view is 300 by 200 at (100, 100), which leaves 100 px on each side where a
                // stray coordinate would show.
                if (! juce::Rectangle<int> (100, 100, 300, 200).contains (x, y))
                {
                    // ASSERT ends the test at the first changed pixel, where EXPECT could report
                    // thousands.
                    ASSERT_EQ (canvas.getPixelAt (x, y), sentinel) << x << "," << y;
                }
            }
        }
    }
}
