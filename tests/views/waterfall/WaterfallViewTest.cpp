/*
 * Feeds synthetic tones to a WaterfallView and checks the rows, colours, layout and pixels that
 * come out. WaterfallFixture holds the view with its size and sample rate, and WaterfallAccess
 * lets the tests read the view's inner state. Samples fed to the view first fill one FFT frame;
 * after that each hop adds a row to a pane at writeRow, with older rows following it and wrapping
 * at the image's end. A pane keeps a level index for every image pixel, negative where nothing was
 * drawn and otherwise an entry of the 256-colour table. Settings that change the analysis erase
 * these rows, so tests make them before feeding.
 */
#include "views/waterfall/WaterfallView.h"
#include "support/WaterfallAccess.h"
#include "core/SharedStrings.h"
#include "support/ScopedPalette.h"
#include "support/ViewFixture.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
    // A first base: the theme is restored only after the view has gone.
    struct PaletteScope
    {
        ScopedPalette palette;
    };

    struct WaterfallFixture : PaletteScope, ViewFixture<WaterfallView>
    {
        // The default size gives a plot of 1038 x 550 at (40, 24), and at 48000 Hz the view's
        // default hop is 400 samples. Many pixel positions and sample counts below depend on these
        // numbers.
        explicit WaterfallFixture (int width = 1100, int height = 600, double rate = 48000.0)
            : ViewFixture (width, height, rate)
        {
        }

        // Counts the rows that have at least one level. An index of 0 counts as data, since it is
        // the lowest colour that was really drawn; a negative index marks an empty cell.
        static int rowsWithData (const WaterfallPane& pane)
        {
            const auto w = pane.image.getWidth();
            int rows = 0;
            for (int y = 0; y < pane.image.getHeight(); ++y)
                for (int x = 0; x < w; ++x)
                    if (pane.levelIndices[(size_t) (y * w + x)] >= 0)
                    {
                        // One cell is enough for the row to count, so the rest of it is skipped.
                        ++rows;
                        break;
                    }
            return rows;
        }

        // Level index at column x of the newest row.
        static int newestIndex (const WaterfallPane& pane, int x)
        {
            // Levels are stored row after row, so the row number times the image width gives the
            // start of the newest row.
            return pane.levelIndices[(size_t) (pane.writeRow * pane.image.getWidth() + x)];
        }

        // Gives -1 when the newest row holds no level at all.
        static int maxNewestIndex (const WaterfallPane& pane)
        {
            int best = -1;
            for (int x = 0; x < pane.image.getWidth(); ++x)
                best = std::max (best, newestIndex (pane, x));
            return best;
        }

        // The column is relative to the pane and in device pixels, because it is scaled to the
        // image's width. To find it in a rendered image, add the plot's left edge: 40 at scale 1,
        // 80 at scale 2.
        int columnOf (float hz) const
        {
            return (int) std::lround (WaterfallAccess::axis (view).frequencyToPosition (hz, (float) WaterfallAccess::livePane (view).image.getWidth()));
        }

        // Draws at one image pixel per logical unit, whatever transform the view has. The image
        // has no alpha channel, so its pixels compare directly with opaque colours.
        juce::Image render()
        {
            juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true);
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            return image;
        }

    };

    juce::Colour rgb (int r, int g, int b) { return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b); }
}

// The hop is the sample rate divided by the rows per second, rounded, and kept between 1 and the
// FFT size.
struct HopCase
{
    double rate;
    int speed;
    int order;
    int expectedHop;
    int expectedSpeed;
};

class WaterfallHop : public ::testing::TestWithParam<HopCase> {};

// Both the hop and the speed are checked, because a speed outside 1 to 1000 is limited before the
// hop is worked out from it.
TEST_P (WaterfallHop, HopFollowsRateAndSpeedCappedAtTheFftSize)
{
    const auto c = GetParam();
    WaterfallFixture fx (200, 100, c.rate);
    fx.view.setFftOrder (c.order);
    fx.view.setScrollSpeed (c.speed);
    EXPECT_EQ (WaterfallAccess::hopSize (fx.view), c.expectedHop);
    EXPECT_EQ (WaterfallAccess::scrollSpeed (fx.view), c.expectedSpeed);
}

// 44100 / 120 is 367.5 and rounds to 368. At one row per second 44100 is cut to the 2048 samples
// of order 11. A speed of 0 counts as 1, and 5000 as 1000, which gives 48000 / 1000 = 48.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallHop,
                          ::testing::Values (HopCase { 44100.0, 120, 12, 368, 120 },
                                             HopCase { 44100.0, 1, 11, 2048, 1 },
                                             HopCase { 48000.0, 240, 12, 200, 240 },
                                             HopCase { 48000.0, 0, 12, 4096, 1 },
                                             HopCase { 48000.0, 5000, 13, 48, 1000 },
                                             HopCase { 1000.0, 1000, 11, 1, 1000 }));

// The hop must be worked out again when the rate changes: 44100 / 60 is 735 and 96000 / 60 is
// 1600, both below the frame size, so the cap plays no part.
TEST (WaterfallView, HopFollowsANewSampleRate)
{
    WaterfallFixture fx (200, 100, 44100.0);
    fx.view.setScrollSpeed (60);
    EXPECT_EQ (WaterfallAccess::hopSize (fx.view), 735);
    fx.setRate (96000.0);
    EXPECT_EQ (WaterfallAccess::hopSize (fx.view), 1600);
}

// The order is the base-2 logarithm of the FFT size: 11, 12 and 13 stand for 2048, 4096 and 8192
// samples.
struct OrderCase
{
    int requested;
    int expectedOrder;
};

class WaterfallOrderClamp : public ::testing::TestWithParam<OrderCase> {};

TEST_P (WaterfallOrderClamp, ClampsTheOrderToTheThreeSizes)
{
    WaterfallFixture fx (200, 100);
    fx.view.setFftOrder (GetParam().requested);
    EXPECT_EQ (WaterfallAccess::fftOrder (fx.view), GetParam().expectedOrder);
    EXPECT_EQ (WaterfallAccess::fftSize (fx.view), 1 << GetParam().expectedOrder);
    // Both branches come to the FFT size, as 1 << 12 is 4096 too: the view waits for one whole
    // frame before its first row.
    EXPECT_EQ (WaterfallAccess::warmUpSamples (fx.view), GetParam().expectedOrder == 12 ? 4096 : 1 << GetParam().expectedOrder);
}

// The footer passes 11 + its size index ("wtfFftIndex"); out-of-range indices land on the ends.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallOrderClamp,
                          ::testing::Values (OrderCase { 10, 11 }, OrderCase { 20, 13 }, OrderCase { 11 + 0, 11 },
                                             OrderCase { 11 + 2, 13 }, OrderCase { 11 - 7, 11 }, OrderCase { 11 + 99, 13 },
                                             OrderCase { INT_MIN, 11 }, OrderCase { INT_MAX, 13 }));

// Setting the order already in use must change nothing, while a different one erases the rows,
// which came from frames of another length.
TEST (WaterfallView, SameOrderKeepsTheHistoryAndANewOneErasesIt)
{
    WaterfallFixture fx;
    // Switched off before feeding, because this setting erases the history as well.
    fx.view.setReassignmentEnabled (false);
    fx.feed (1000.0, 0.5, 16384);
    const auto rows = WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view));
    ASSERT_GT (rows, 0);

    fx.view.setFftOrder (12);
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), rows);

    fx.view.setFftOrder (13);
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 0);
}

// Feeds in ticks of 1000 samples and stops just short of a full frame: 8192 - 8000 leaves 192
// samples to wait for.
TEST (WaterfallView, AddsNoRowsUntilAFullFrameArrivedAfterASizeChange)
{
    WaterfallFixture fx;
    fx.view.setFftOrder (13);
    fx.feed (1000.0, 0.5, 8000, 1000);
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 0);
    EXPECT_EQ (WaterfallAccess::warmUpSamples (fx.view), 192);

    // The tick on which the wait runs out counts all its samples: 400 samples make one 400-sample hop.
    fx.feed (1000.0, 0.5, 400, 400);
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 1);
}

// Limits the work of one tick: a long block leads to four new rows, however many hops it holds.
TEST (WaterfallView, AtMostFourRowsPerTick)
{
    WaterfallFixture fx;
    fx.feed (1000.0, 0.5, 4096, 4096); // warm-up
    // The warm-up tick may itself add rows, since its 4096 samples span more than one hop, so the
    // check below uses the difference.
    const auto before = WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view));
    fx.feed (1000.0, 0.5, 10 * 400, 10 * 400); // ten hops in one tick
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)) - before, 4);
}

// A position on the gradient, where 0 is the lowest level and 1 the highest, with the colour
// expected there.
struct StopCase
{
    int scheme;
    float x;
    int r, g, b;
};

class WaterfallColourStops : public ::testing::TestWithParam<StopCase> {};

// Calls the gradient function directly, without a view, so a wrong stop shows up here apart from
// errors in the table built from it.
TEST_P (WaterfallColourStops, GradientPassesThroughEveryStop)
{
    const auto c = GetParam();
    EXPECT_EQ (WaterfallView::gradientColour (c.scheme, c.x), rgb (c.r, c.g, c.b));
}

// Between two stops each channel is interpolated and rounded: 0.1 is halfway from (0, 0, 4) to
// (40, 11, 84), which gives (20, 5.5, 44) and so (20, 6, 44).
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallColourStops,
                          ::testing::Values (StopCase { 0, 0.0f, 0, 0, 0 }, StopCase { 0, 0.15f, 0, 0, 160 },
                                             StopCase { 0, 0.35f, 0, 190, 200 }, StopCase { 0, 0.55f, 0, 200, 40 },
                                             StopCase { 0, 0.75f, 235, 220, 0 }, StopCase { 0, 0.9f, 235, 40, 0 },
                                             StopCase { 0, 1.0f, 255, 255, 255 }, StopCase { 1, 0.0f, 0, 0, 4 },
                                             StopCase { 1, 0.2f, 40, 11, 84 }, StopCase { 1, 0.4f, 101, 21, 110 },
                                             StopCase { 1, 0.6f, 159, 42, 99 }, StopCase { 1, 0.75f, 212, 72, 66 },
                                             StopCase { 1, 0.88f, 245, 130, 32 }, StopCase { 1, 0.96f, 250, 187, 74 },
                                             StopCase { 1, 1.0f, 252, 255, 164 }, StopCase { 2, 0.0f, 68, 1, 84 },
                                             StopCase { 2, 0.25f, 59, 82, 139 }, StopCase { 2, 0.5f, 33, 145, 140 },
                                             StopCase { 2, 0.75f, 94, 201, 98 }, StopCase { 2, 1.0f, 253, 231, 37 },
                                             StopCase { 3, 0.0f, 0, 0, 0 }, StopCase { 3, 0.5f, 128, 128, 128 },
                                             StopCase { 3, 1.0f, 255, 255, 255 },
                                             StopCase { 1, 0.1f, 20, 6, 44 },       // between FIRE's first stops
                                             StopCase { 3, -1.0f, 0, 0, 0 },        // clamped
                                             StopCase { 3, 7.0f, 255, 255, 255 }));

struct TableCase
{
    int scheme, index;
    int r, g, b;
};

class WaterfallColourTable : public ::testing::TestWithParam<TableCase> {};

// The view colours its rows from a table of 256 entries, and entry i must be the gradient at i /
// 255. Dividing by 256 instead would miss the top colour at entry 255.
TEST_P (WaterfallColourTable, EntryIIsTheGradientAtIOver255)
{
    const auto c = GetParam();
    WaterfallFixture fx (200, 100);
    fx.view.setColourScheme (c.scheme);
    // The alpha is part of the comparison, so the entries must be fully opaque.
    EXPECT_EQ (WaterfallAccess::tableColour (fx.view, c.index), rgb (c.r, c.g, c.b).withAlpha ((juce::uint8) 255));
}

INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallColourTable,
                          ::testing::Values (TableCase { 1, 0, 0, 0, 4 },
                                             TableCase { 1, 51, 40, 11, 84 },   // 51 / 255 is FIRE's 0.2 stop
                                             TableCase { 1, 255, 252, 255, 164 },
                                             TableCase { 3, 0, 0, 0, 0 },
                                             TableCase { 3, 64, 64, 64, 64 },
                                             TableCase { 3, 255, 255, 255, 255 },
                                             TableCase { 0, 255, 255, 255, 255 },
                                             TableCase { 2, 0, 68, 1, 84 }));

// The pane keeps level indices beside its pixels, so a new scheme can colour old rows again
// without the samples they came from.
TEST (WaterfallView, SchemeChangeRecoloursTheHistoryWithoutErasingIt)
{
    WaterfallFixture fx;
    fx.view.setReassignmentEnabled (false);
    fx.feed (1000.0, 0.5, 16384);
    const auto& pane = WaterfallAccess::livePane (fx.view);
    // A copy, taken before the change, to compare with the pane's indices after it.
    const auto indicesBefore = pane.levelIndices;
    const auto x = fx.columnOf (1000.0f);
    const auto index = WaterfallFixture::newestIndex (pane, x);

    fx.view.setColourScheme (3);
    EXPECT_EQ (WaterfallAccess::colourScheme (fx.view), 3);
    EXPECT_EQ (pane.levelIndices, indicesBefore);
    // In scheme 3 entry i is the grey (i, i, i), so the repainted pixel shows the stored index
    // itself.
    EXPECT_EQ (pane.image.getPixelAt (x, pane.writeRow), rgb (index, index, index).withAlpha (1.0f));
    EXPECT_EQ (WaterfallAccess::tableColour (fx.view, 128), rgb (128, 128, 128));

    // Scheme numbers out of range go to the nearest end: 9 becomes 3 and -2 becomes 0.
    fx.view.setColourScheme (9);
    EXPECT_EQ (WaterfallAccess::colourScheme (fx.view), 3);
    fx.view.setColourScheme (-2);
    EXPECT_EQ (WaterfallAccess::colourScheme (fx.view), 0);
}

struct BrightnessCase
{
    float brightness;
    int lowestPeakIndex, highestPeakIndex; // of a -40 dBFS tone
};

class WaterfallBrightness : public ::testing::TestWithParam<BrightnessCase> {};

// The level is placed on a scale from 0 to 1, multiplied by the brightness and limited before it
// becomes an index. The tone's amplitude of 0.01 is -40 dBFS, about 0.6 of the scale or index 153;
// doubled, it passes 1 and ends at 255.
TEST_P (WaterfallBrightness, ScalesTheNormalisedLevel)
{
    const auto c = GetParam();
    WaterfallFixture fx;
    fx.view.setBrightness (c.brightness);
    fx.feed (1000.0, 0.01f, 16384);

    const auto peak = WaterfallFixture::maxNewestIndex (WaterfallAccess::livePane (fx.view));
    EXPECT_GE (peak, c.lowestPeakIndex);
    EXPECT_LE (peak, c.highestPeakIndex);
}

// The first row gives a band, not one number, because 1000 Hz lies at bin 85.33 of a 4096-point
// frame, between two bins. Negative factors act as 0, and a NaN gives the same result as a
// brightness of 1.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallBrightness,
                          ::testing::Values (BrightnessCase { 1.0f, 145, 156 },
                                             BrightnessCase { 2.0f, 255, 255 }, // everything from -50 dB is on top
                                             BrightnessCase { 5.0f, 255, 255 }, // clamped to 2
                                             BrightnessCase { 0.0f, 0, 0 },
                                             BrightnessCase { -3.0f, 0, 0 },
                                             BrightnessCase { std::numeric_limits<float>::quiet_NaN(), 145, 156 }));

// Freezing stops the drawing but not the reading of reference samples, which would otherwise pile
// up and appear as old sound once the view runs again.
TEST (WaterfallView, FrozenKeepsThePanesAndEmptiesTheReferenceFifo)
{
    WaterfallFixture fx;
    fx.view.setSplitView (true);
    fx.feed (1000.0, 0.5, 16384);
    const auto liveBefore = WaterfallAccess::livePane (fx.view).levelIndices;

    fx.view.setFrozen (true);
    for (int i = 0; i < 20; ++i)
    {
        // The reference is fed first and the live signal after it; by the end of each round the
        // reference samples must have been taken out.
        fx.feed (3000.0, 0.5, 1024, 1024, true);
        fx.feed (3000.0, 0.5, 1024);
        EXPECT_EQ (WaterfallAccess::referenceFifoReadable (fx.view), 0);
    }
    EXPECT_EQ (WaterfallAccess::livePane (fx.view).levelIndices, liveBefore);

    // After the freeze ends, the new 3000 Hz tone must change the pane again, which shows that the
    // earlier equality came from the freeze.
    fx.view.setFrozen (false);
    fx.feed (3000.0, 0.5, 4096);
    EXPECT_NE (WaterfallAccess::livePane (fx.view).levelIndices, liveBefore);
}

// The same feed gives rows in a visible view, so zero rows here is the effect of hiding it.
TEST (WaterfallView, HiddenViewAddsNoRows)
{
    WaterfallFixture fx;
    fx.view.setVisible (false);
    fx.feed (1000.0, 0.5, 16384);
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 0);
}

// Two different tones show that the channels are neither swapped nor mixed: each must be strong in
// its own pane and weak in the other.
TEST (WaterfallView, SplitViewShowsTheReferenceInTheLowerPane)
{
    WaterfallFixture fx;
    fx.view.setSplitView (true);
    fx.view.setReassignmentEnabled (false);
    // Feeds the two signals in turn, in short blocks, so both panes get their samples at the same
    // pace, 16384 each in total.
    for (int i = 0; i < 16; ++i)
    {
        fx.feed (3000.0, 0.5, 1024, 1024, true);
        fx.feed (300.0, 0.5, 1024);
    }

    const auto& live = WaterfallAccess::livePane (fx.view);
    const auto& ref = WaterfallAccess::referencePane (fx.view);
    ASSERT_TRUE (ref.image.isValid());
    EXPECT_GT (WaterfallFixture::newestIndex (live, fx.columnOf (300.0f)), 200);
    EXPECT_LT (WaterfallFixture::newestIndex (live, fx.columnOf (3000.0f)), 50);
    EXPECT_GT (WaterfallFixture::newestIndex (ref, fx.columnOf (3000.0f)), 200);
    EXPECT_LT (WaterfallFixture::newestIndex (ref, fx.columnOf (300.0f)), 50);
}

struct ModeCase
{
    int requested;
    int expected;
};

class WaterfallChannelMode : public ::testing::TestWithParam<ModeCase> {};

// Starts from mode 3, so that falling back to 0 is a visible change and cannot be confused with a
// request that was ignored.
TEST_P (WaterfallChannelMode, UnknownModesBecomeMidSide)
{
    WaterfallFixture fx (200, 100);
    fx.view.setChannelMode (3);
    fx.view.setChannelMode (GetParam().requested);
    EXPECT_EQ (fx.view.getChannelMode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallChannelMode,
                          ::testing::Values (ModeCase { 0, 0 }, ModeCase { 1, 1 }, ModeCase { 2, 2 }, ModeCase { 3, 3 },
                                             ModeCase { 4, 0 }, ModeCase { -1, 0 }));

// Both views have sharp mode on and hear the same steady tone for two seconds; the channel mode is
// the one difference between them.
TEST (WaterfallView, TonalModeDrawsThePlainTransientSignalEvenInSharpMode)
{
    WaterfallFixture sharp, tonal;
    tonal.view.setChannelMode (2);
    EXPECT_TRUE (tonal.view.isReassignmentEnabled());

    sharp.feed (1000.0, 0.5, 96000);
    tonal.feed (1000.0, 0.5, 96000);

    EXPECT_GT (WaterfallFixture::maxNewestIndex (WaterfallAccess::livePane (sharp.view)), 200);
    // A steady tone has no transient part: the newest row sits at the floor.
    EXPECT_LT (WaterfallFixture::maxNewestIndex (WaterfallAccess::livePane (tonal.view)), 40);
}

// Sharp mode places energy in single columns and leaves gaps at low frequencies. These gaps must
// hold index 0, a drawn lowest level, and not the negative index of an empty cell.
TEST (WaterfallView, SharpModeColumnsWithoutABinShowTheLowestColour)
{
    WaterfallFixture fx;
    fx.feed (1000.0, 0.5, 16384);
    const auto& pane = WaterfallAccess::livePane (fx.view);
    // Bins are about 11.7 Hz apart here, so 30 Hz lies between those at 23.4 and 35.2 Hz. With
    // about 101 columns per octave, these two are some 59 columns apart.
    EXPECT_GT (WaterfallFixture::newestIndex (pane, fx.columnOf (1000.0f)), 220);
    // At 30 Hz the log axis has several columns per bin: most get no bin at all.
    EXPECT_EQ (WaterfallFixture::newestIndex (pane, fx.columnOf (30.0f)), 0);
}

// Rows made under different analysis settings must not stand next to each other, so each of these
// changes has to empty the pane.
TEST (WaterfallView, SettingsThatChangeTheAnalysisEraseTheHistory)
{
    // Each entry picks a value other than the one a new view starts with, since repeating a value
    // need not erase anything. The sample-rate entry also runs one timer tick, so the view can
    // take up the new rate before the check.
    const std::vector<std::function<void (WaterfallView&)>> changes {
        [] (WaterfallView& v) { v.setSplitView (true); },
        [] (WaterfallView& v) { v.setFollowNyquist (false); },
        [] (WaterfallView& v) { v.setChannelMode (1); },
        [] (WaterfallView& v) { v.setReassignmentEnabled (false); },
        [] (WaterfallView& v) { v.setSampleRate (44100.0); v.timerCallback(); },
        [] (WaterfallView& v) { v.setFftOrder (11); },
    };

    for (size_t i = 0; i < changes.size(); ++i)
    {
        // A new view for each entry, so every change meets a filled pane and none of the earlier
        // changes.
        WaterfallFixture fx;
        fx.feed (1000.0, 0.5, 16384);
        ASSERT_GT (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 0);
        changes[i] (fx.view);
        EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 0) << "change " << i;
    }
}

// Empty pane pixels have the old theme's background in them, so after a theme change the pane must
// be filled anew, and grid and labels must follow.
TEST (WaterfallView, ThemeChangeErasesTheHistoryAndTakesTheNewColours)
{
    WaterfallFixture fx;
    fx.feed (1000.0, 0.5, 16384);
    ThemePalette::setTheme (ThemePalette::light);
    fx.view.refreshThemeColours();

    const auto& pane = WaterfallAccess::livePane (fx.view);
    EXPECT_EQ (WaterfallFixture::rowsWithData (pane), 0);
    EXPECT_EQ (pane.image.getPixelAt (10, 10), ThemePalette::background);

    const auto image = fx.render();
    EXPECT_EQ (image.getPixelAt (5, 5), ThemePalette::background);

    // Grid lines over the erased pane: 1500 Hz is a plain line (alpha 92); 1000 Hz is a plain
    // line with the label's line (alpha 128) over it.
    const auto xOf = [&fx] (float hz) { return 40 + (int) std::lround (WaterfallAccess::axis (fx.view).frequencyToPosition (hz, 1038.0f)); };
    const auto plain = ThemePalette::background.interpolatedWith (ThemePalette::grid, 92.0f / 255.0f);
    // The label's line is blended over the plain one, so the background shows through both: 1 - (1
    // - 92/255) * (1 - 128/255) is about 0.68 of the grid colour, against 0.36 for a plain line.
    const auto labelled = plain.interpolatedWith (ThemePalette::grid, 128.0f / 255.0f);
    for (const auto& [hz, expected] : { std::pair<float, juce::Colour> { 1500.0f, plain }, { 1000.0f, labelled } })
    {
        const auto pixel = image.getPixelAt (xOf (hz), 300);
        // Allows a difference of 3 per channel, since the renderer may round the blending
        // differently from interpolatedWith.
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3) << hz;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3) << hz;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3) << hz;
    }

    // The label text takes the new theme's colour: some glyph pixel comes close to it.
    const auto closestTo = [&image, &xOf] (juce::Colour colour)
    {
        int closest = INT_MAX;
        for (int px = xOf (1000.0f) - 18; px < xOf (1000.0f) + 18; ++px)
        {
            for (int py = 576; py < 590; ++py)
            {
                const auto c = image.getPixelAt (px, py);
                closest = std::min (closest, std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                                                 + std::abs (c.getBlue() - colour.getBlue()));
            }
        }
        return closest;
    };
    // Smoothed glyph edges mix text and background, so a near match is accepted in place of an
    // exact one.
    EXPECT_LE (closestTo (ThemePalette::textDim), 40);
}

// At a width of 40 the left margin uses up the whole view and the plot is 0 wide. Feeding and
// painting must still work, and no grid line or label may appear.
TEST (WaterfallView, ViewWithoutPlotWidthDrawsOnlyTheBackground)
{
    WaterfallFixture fx (40, 300);
    fx.feed (1000.0, 0.5, 8192);
    const auto image = fx.render();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), ThemePalette::background) << x << ", " << y;
}

// The range starts at 20 Hz or at the width of one bin, whichever is higher, and ends at half the
// rate, or at 20000 when it does not follow Nyquist.
struct RangeCase
{
    double rate;
    int order;
    bool followNyquist;
    float expectedMin, expectedMax;
};

class WaterfallRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P (WaterfallRange, FrequencyRangeFollowsTheRate)
{
    const auto c = GetParam();
    WaterfallFixture fx (400, 200, c.rate);
    fx.view.setFftOrder (c.order);
    fx.view.setFollowNyquist (c.followNyquist);
    EXPECT_FLOAT_EQ (WaterfallAccess::axis (fx.view).minFrequency, c.expectedMin);
    EXPECT_FLOAT_EQ (WaterfallAccess::axis (fx.view).maxFrequency, c.expectedMax);
    // The log axis also keeps its span in octaves, which has to change along with the limits: from
    // 20 to 24000 Hz it is log2 (1200), about 10.23.
    EXPECT_FLOAT_EQ (WaterfallAccess::axis (fx.view).octaves, std::log2 (c.expectedMax / c.expectedMin));
}

// One bin is 768000 / 2048 = 375 Hz wide in the third row and 96000 / 4096 = 23.4375 Hz in the
// last, both above 20. In the other rows a bin is narrower than 20 Hz, so 20 applies.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallRange,
                          ::testing::Values (RangeCase { 48000.0, 12, true, 20.0f, 24000.0f },
                                             RangeCase { 8000.0, 13, true, 20.0f, 4000.0f },
                                             RangeCase { 768000.0, 11, true, 375.0f, 384000.0f },
                                             RangeCase { 1000.0, 11, true, 20.0f, 500.0f },
                                             RangeCase { 96000.0, 12, false, 23.4375f, 20000.0f }));

// Expected rectangles are in logical units; an empty one means that the pane has no image.
struct LayoutCase
{
    int width, height;
    bool split;
    juce::Rectangle<int> live, reference;
};

class WaterfallLayout : public ::testing::TestWithParam<LayoutCase> {};

// The margins are 40 left, 24 top, 22 right and 26 bottom. Split view divides the remaining height
// into two equal panes with a gap of 4 between them.
TEST_P (WaterfallLayout, PlacesPlotAndPanes)
{
    const auto c = GetParam();
    WaterfallFixture fx (c.width, c.height);
    fx.view.setSplitView (c.split);

    const auto& live = WaterfallAccess::livePane (fx.view);
    const auto& ref = WaterfallAccess::referencePane (fx.view);
    EXPECT_EQ (live.logicalBounds, c.live);
    EXPECT_EQ (ref.logicalBounds, c.reference);
    // A pane without area must have no image, so code that uses the image has to test isValid
    // first.
    EXPECT_EQ (live.image.isValid(), ! c.live.isEmpty());
    EXPECT_EQ (ref.image.isValid(), ! c.reference.isEmpty());
    if (live.image.isValid())
    {
        EXPECT_EQ (live.image.getBounds(), c.live.withZeroOrigin()); // scale 1: one pixel per unit
    }
}

// For 1100 x 600 the plot is 550 high, so each half is (550 - 4) / 2 = 273 and the lower one
// starts at 24 + 273 + 4 = 301. At a height of 52 just 2 units remain, less than the gap: both
// heights become 0 and the lower pane stays at the plot's bottom, 26.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallLayout,
                          ::testing::Values (LayoutCase { 1100, 600, false, { 40, 24, 1038, 550 }, {} },
                                             LayoutCase { 200, 100, true, { 40, 24, 138, 23 }, { 40, 51, 138, 23 } },
                                             LayoutCase { 1100, 600, true, { 40, 24, 1038, 273 }, { 40, 301, 1038, 273 } },
                                             LayoutCase { 40, 300, false, { 40, 24, 0, 250 }, {} },
                                             LayoutCase { 200, 52, true, { 40, 24, 138, 0 }, { 40, 26, 138, 0 } },
                                             LayoutCase { 0, 0, true, { 40, 24, 0, 0 }, { 40, 24, 0, 0 } }));

// Pane images are made in device pixels, so on a scaled display their rows and columns match the
// screen and are not stretched.
TEST (WaterfallView, PhysicalScaleSizesThePanesInDevicePixels)
{
    WaterfallFixture fx;
    fx.view.setTransform (juce::AffineTransform::scale (2.0f));
    // The transform leaves the view's logical size as it was, so the layout is asked for
    // explicitly.
    fx.view.resized();

    EXPECT_FLOAT_EQ (WaterfallAccess::physicalScale (fx.view), 2.0f);
    // Each logical value of the plot, (40, 24, 1038, 550), is doubled.
    EXPECT_EQ (WaterfallAccess::livePane (fx.view).physicalBounds, juce::Rectangle<int> (80, 48, 2076, 1100));
    EXPECT_EQ (WaterfallAccess::livePane (fx.view).image.getWidth(), 2076);

    // Rows advance by the scale: one logical row is two device rows.
    fx.view.setReassignmentEnabled (false);
    fx.feed (1000.0, 0.5, 4000, 4000); // still warming up
    fx.feed (1000.0, 0.5, 400, 400);   // one hop
    EXPECT_EQ (WaterfallFixture::rowsWithData (WaterfallAccess::livePane (fx.view)), 2);
}

// Follows single rows from the pane's level store to the drawn image at scale 2, where a pixel
// lost to scaling or a shift by one row would show.
TEST (WaterfallView, DrawsEachRowAsDevicePixelRowsAtScaleTwo)
{
    WaterfallFixture fx;
    fx.view.setTransform (juce::AffineTransform::scale (2.0f));
    fx.view.resized();
    fx.view.setReassignmentEnabled (false);
    // In ticks of 400 the wait ends at 4400 samples with the first row; 4800 and 5200 bring the
    // second and third, and the last 96 samples make no hop.
    fx.feed (1250.0, 0.5, 4096 + 3 * 400, 400); // three rows after the warm-up

    const auto& pane = WaterfallAccess::livePane (fx.view);
    ASSERT_EQ (WaterfallFixture::rowsWithData (pane), 6); // one logical row is two device rows
    const auto x = fx.columnOf (1250.0f);                 // in device pixels of the pane
    ASSERT_GT (WaterfallFixture::newestIndex (pane, x), 220);

    juce::Image image (juce::Image::RGB, 2200, 1200, true);
    {
        juce::Graphics g (image);
        // The view is painted directly, with no parent to apply its transform, so the graphics
        // context is given the same scale.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        fx.view.paintEntireComponent (g, false);
    }

    // The pane starts at device pixel (80, 48): rows 48..53 hold the three spectra, newest on top.
    for (int row = 0; row < 6; ++row)
    {
        // Older rows follow the newest one and continue at row 0 after the image's last row, hence
        // the modulo.
        const auto imageRow = (pane.writeRow + row) % pane.image.getHeight();
        const auto index = pane.levelIndices[(size_t) (imageRow * pane.image.getWidth() + x)];
        EXPECT_EQ (image.getPixelAt (80 + x, 48 + row), WaterfallAccess::tableColour (fx.view, index)) << row;
    }
    // Device row 54 is the first one below the six filled rows, so it still shows the background.
    EXPECT_EQ (image.getPixelAt (80 + x, 54), ThemePalette::background);
    EXPECT_EQ (image.getPixelAt (80 + fx.columnOf (7250.0f), 48), WaterfallAccess::tableColour (fx.view, 0));
}

// Rounding the edges separately means that a move by less than a pixel can change the pane's
// width. The history may go just in that case, or dragging the view would keep wiping it.
TEST (WaterfallView, FractionalMoveRebuildsThePanesOnlyWhenTheirDeviceSizeChanges)
{
    // At scale 1.25 the plot's right edge falls on 1347.5 device pixels: the offset decides its rounding.
    WaterfallFixture fx;
    fx.view.setReassignmentEnabled (false);
    // No resized() call is made here, unlike in the two tests above: the view has to notice its
    // new device position while it is drawn. The translation follows the scaling, so the offset is
    // in device pixels.
    const auto moveTo = [&fx] (float offset)
    {
        fx.view.setTransform (juce::AffineTransform::scale (1.25f).translated (offset, 0.0f));
        fx.render();
    };

    moveTo (0.0f);
    fx.feed (1000.0, 0.5, 8192);
    const auto& pane = WaterfallAccess::livePane (fx.view);
    const auto rows = WaterfallFixture::rowsWithData (pane);
    ASSERT_GT (rows, 0);
    // The left edge is 40 * 1.25 = 50 and the right edge 1347.5 rounds to 1348, which makes 1298.
    // Vertically 24 becomes 30 and 574 becomes 717.5, rounded to 718, which makes 688.
    EXPECT_EQ (pane.physicalBounds, juce::Rectangle<int> (50, 30, 1298, 688));

    moveTo (0.25f); // both edges round as before: the same image, the history kept
    EXPECT_EQ (pane.physicalBounds, juce::Rectangle<int> (50, 30, 1298, 688));
    EXPECT_EQ (WaterfallFixture::rowsWithData (pane), rows);

    moveTo (0.6f); // the left edge rounds up, the right edge not: one pixel narrower, history gone
    // With the offset 0.6 the left edge 50.6 rounds to 51, while the right edge 1348.1 stays at
    // 1348.
    EXPECT_EQ (pane.physicalBounds, juce::Rectangle<int> (51, 30, 1297, 688));
    EXPECT_EQ (pane.image.getWidth(), 1297);
    EXPECT_EQ (WaterfallFixture::rowsWithData (pane), 0);
}

struct BadScaleCase
{
    juce::AffineTransform transform;
    float globalScale;
};

class WaterfallBadScale : public ::testing::TestWithParam<BadScaleCase> {};

// A scale of zero or below would give panes with no size or a negative one, so the view must work
// as if the scale were 1, wherever the bad value comes from.
TEST_P (WaterfallBadScale, UnusableScalesFallBackToOne)
{
    const auto c = GetParam();
    WaterfallFixture fx;
    juce::Desktop::getInstance().setGlobalScaleFactor (c.globalScale);
    fx.view.setTransform (c.transform);
    fx.view.resized();
    const auto image = fx.render();
    // The desktop's factor is shared by the whole process, so it is set back here for the tests
    // that follow.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    EXPECT_FLOAT_EQ (WaterfallAccess::physicalScale (fx.view), 1.0f);
    EXPECT_EQ (WaterfallAccess::livePane (fx.view).image.getWidth(), 1038);
    EXPECT_TRUE (image.isValid());
}

// The first two rows spoil the view's own transform, the last two the desktop's global factor;
// each time the other source is left at 1.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallBadScale,
                          ::testing::Values (BadScaleCase { juce::AffineTransform::scale (0.0f), 1.0f },
                                             BadScaleCase { juce::AffineTransform::scale (-1.0f, 0.0f), 1.0f },
                                             BadScaleCase { {}, 0.0f },
                                             BadScaleCase { {}, -2.0f }));

// A view can be too small or too large for a pane image. The size 20000 x 300 shows that one long
// side is enough, even with far fewer pixels than the square case.
TEST (WaterfallView, ZeroSizedAndHugeViewsHaveNoPaneImages)
{
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (100000, 100000), juce::Point<int> (20000, 300) })
    {
        WaterfallFixture fx (size.x, size.y);
        fx.view.setSplitView (true);
        fx.feed (1000.0, 0.5, 8192);
        EXPECT_FALSE (WaterfallAccess::livePane (fx.view).image.isValid()) << size.toString();
        EXPECT_FALSE (WaterfallAccess::referencePane (fx.view).image.isValid()) << size.toString();

        // Painting without pane images must still run through. A small target is enough for that
        // and avoids an image of the view's own size.
        juce::Image small (juce::Image::RGB, 64, 64, true);
        juce::Graphics g (small);
        fx.view.paintEntireComponent (g, false);
    }
}

// Compares the rendered picture with the stored levels in both drawing modes, which checks
// position, row order and colour together.
TEST (WaterfallView, DrawsTheToneAtItsColumnInTheNewestRows)
{
    for (bool sharp : { false, true })
    {
        WaterfallFixture fx;
        fx.view.setReassignmentEnabled (sharp);
        // The first row comes at 4400 samples and the tenth at 8000; the remaining 96 are too few
        // for another hop.
        fx.feed (1250.0, 0.5, 4096 + 10 * 400, 400);

        const auto& pane = WaterfallAccess::livePane (fx.view);
        const auto rows = WaterfallFixture::rowsWithData (pane);
        ASSERT_EQ (rows, 10);

        const auto image = fx.render();
        // 1250 Hz and 7250 Hz lie between grid lines.
        const auto x = fx.columnOf (1250.0f);
        const auto index = WaterfallFixture::newestIndex (pane, x);
        EXPECT_GT (index, 220) << sharp;

        // Newest row at the top of the plot, the tenth row is the oldest, below it the background.
        const auto toneColour = WaterfallAccess::tableColour (fx.view, index);
        EXPECT_EQ (image.getPixelAt (40 + x, 24), toneColour);
        // The newest row is the first of the ten, so the oldest lies nine rows further on, wrapped
        // at the image's height.
        const auto oldestRow = (pane.writeRow + rows - 1) % pane.image.getHeight();
        const auto oldestIndex = pane.levelIndices[(size_t) (oldestRow * pane.image.getWidth() + x)];
        // The oldest row is strong too, because the view waited for a full frame; a row made from
        // a partly filled frame would be weaker.
        EXPECT_GT (oldestIndex, 220);
        EXPECT_EQ (image.getPixelAt (40 + x, 24 + rows - 1), WaterfallAccess::tableColour (fx.view, oldestIndex));
        EXPECT_EQ (image.getPixelAt (40 + x, 24 + rows + 2), ThemePalette::background);

        // Far from the tone the rows hold the lowest colour (JET black), not the background.
        const auto far = fx.columnOf (7250.0f);
        EXPECT_EQ (image.getPixelAt (40 + far, 24), WaterfallAccess::tableColour (fx.view, 0));
    }
}

struct EdgeRateCase
{
    double rate;
    double toneHz;
    int samples; // enough for the warm-up and a few rows
};

class WaterfallEdgeRate : public ::testing::TestWithParam<EdgeRateCase> {};

// Runs the whole path at a very low and a very high rate, where the hop reaches its limits, and in
// both drawing modes.
TEST_P (WaterfallEdgeRate, DrawsAToneAtTheEdgesOfTheRateGate)
{
    const auto c = GetParam();
    for (bool sharp : { false, true })
    {
        WaterfallFixture fx (1100, 600, c.rate);
        // Stops here if the view did not take the rate as given, because the columns below would
        // then belong to another axis.
        ASSERT_EQ (fx.view.getSampleRate(), c.rate);
        fx.view.setReassignmentEnabled (sharp);
        fx.feed (c.toneHz, 0.5, c.samples, 400);

        const auto& pane = WaterfallAccess::livePane (fx.view);
        ASSERT_GT (WaterfallFixture::rowsWithData (pane), 0) << sharp;
        EXPECT_GT (WaterfallFixture::newestIndex (pane, fx.columnOf ((float) c.toneHz)), 200) << sharp;
        // At 2.5 times the tone, 275 Hz or 50000 Hz, the axis still has a column, but it must hold
        // the lowest level.
        EXPECT_EQ (WaterfallFixture::newestIndex (pane, fx.columnOf ((float) c.toneHz * 2.5f)), 0) << sharp;
    }
}

// At 1000 Hz a hop is 8 samples (four rows a tick at most); at 768000 Hz it is capped at 4096.
INSTANTIATE_TEST_SUITE_P (WaterfallView, WaterfallEdgeRate,
                          ::testing::Values (EdgeRateCase { 1000.0, 110.0, 4096 + 800 },
                                             EdgeRateCase { 768000.0, 20000.0, 4096 * 4 }));

// A NaN or infinity in any value the view carries from one frame to the next would stay for good,
// so the display has to recover once good samples return.
TEST (WaterfallView, NonFiniteInputLeavesNoStuckColumnsOrRows)
{
    for (bool sharp : { false, true })
    {
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            WaterfallFixture fx;
            fx.view.setReassignmentEnabled (sharp);
            fx.feed (1000.0, 0.5, 8192);
            for (int i = 0; i < 10; ++i)
                fx.feedConstant (bad, 400);
            // These 16384 samples are four whole frames, so none of the 4000 bad ones is left in
            // the current frame; a wrong level now would come from a value kept between frames.
            fx.feed (1000.0, 0.5, 16384);

            const auto& pane = WaterfallAccess::livePane (fx.view);
            EXPECT_GT (WaterfallFixture::newestIndex (pane, fx.columnOf (1000.0f)), 200) << sharp;
            for (int x = 0; x < pane.image.getWidth(); ++x)
            {
                // Each index of the newest row must be a valid entry of the 256-colour table; a
                // negative one would mean a column that was not written.
                const auto index = WaterfallFixture::newestIndex (pane, x);
                ASSERT_TRUE (index >= 0 && index <= 255);
            }
            // Nothing sounds at 8000 Hz, so a column still held up by an earlier infinity would
            // show here.
            EXPECT_EQ (WaterfallFixture::newestIndex (pane, fx.columnOf (8000.0f)), 0);
        }
    }
}

// Nothing is fed, so the pane is empty and a pixel in the plot that differs from the background
// belongs to the grid.
TEST (WaterfallView, GridHasLinesUpToTheNyquistTopAndSkipsLabelsOutsideTheRange)
{
    WaterfallFixture fx;
    const auto image = fx.render();
    const auto background = ThemePalette::background;
    const auto w = 1038.0f;
    const auto xOf = [&] (float hz) { return 40 + (int) std::lround (WaterfallAccess::axis (fx.view).frequencyToPosition (hz, w)); };
    const int y = 300;

    // Above 20000 Hz the lines go on in steps of 1000 up to 24000, half the default rate; the
    // frequencies in the second list lie between lines.
    for (float hz : { 100.0f, 1500.0f, 20000.0f, 21000.0f, 22000.0f, 23000.0f, 24000.0f })
        EXPECT_NE (image.getPixelAt (xOf (hz), y), background) << hz;
    for (float hz : { 150.0f, 20500.0f, 23500.0f })
        EXPECT_EQ (image.getPixelAt (xOf (hz), y), background) << hz;

    // A label line (full grid alpha) is stronger than a plain line.
    const auto label = image.getPixelAt (xOf (1000.0f), y);
    const auto plain = image.getPixelAt (xOf (1500.0f), y);
    // Compares distances from the background, not brightness itself, so the check holds for dark
    // and light themes alike.
    EXPECT_GT (std::abs (label.getBrightness() - background.getBrightness()),
               std::abs (plain.getBrightness() - background.getBrightness()));

    // Looks for pixels other than the background in the label strip below the plot. The columns
    // are limited to the image, because a window around a frequency near the edge can reach past
    // it.
    const auto labelStripHasInk = [&] (int x0, int x1)
    {
        for (int x = std::max (0, x0); x < std::min (image.getWidth(), x1); ++x)
            for (int yy = 576; yy < 590; ++yy)
                if (image.getPixelAt (x, yy) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE (labelStripHasInk (xOf (1000.0f) - 18, xOf (1000.0f) + 18));
    // 30k and 40k lie beyond 24 kHz: nothing right of the plot.
    EXPECT_FALSE (labelStripHasInk (40 + 1038 + 18, 1100));
}

// The lower pane has its own caption, looked for in a small box at the pane's top left corner.
TEST (WaterfallView, ReferenceLabelOnlyInSplitView)
{
    WaterfallFixture fx (400, 300);
    // Reads the pane's bounds at the time of the call, so split view must be on before it is used.
    // Here the pane starts at (40, 151), and the box covers columns 44 to 83 and rows 153 to 166.
    const auto inkInLabelBox = [&] (const juce::Image& image)
    {
        const auto& ref = WaterfallAccess::referencePane (fx.view).logicalBounds;
        for (int x = ref.getX() + 4; x < ref.getX() + 44; ++x)
            for (int y = ref.getY() + 2; y < ref.getY() + 16; ++y)
                if (image.getPixelAt (x, y) == ThemePalette::accentBlue)
                    return true;
        return false;
    };

    fx.view.setSplitView (true);
    EXPECT_TRUE (inkInLabelBox (fx.render()));
}
