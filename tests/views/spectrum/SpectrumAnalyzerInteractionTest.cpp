/*
 * Sends synthetic mouse events straight to a spectrum view and checks what it reports back. The
 * fixture puts the view into an 800 by 500 parent, records band and audition callbacks in order
 * and counts settings changes; a test acts, then compares these records and the inner state read
 * through Access. The positions carry meaning: y 10 lies in the band strip, (300, 200) in the plot
 * and x 20 left of the plot. Wheel zoom, band presses and audition Q run from tables of cases, the
 * rest as single scenarios whose events build on each other.
 */
#include "support/SpectrumAnalyzerFixture.h"
#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"
#include "ui/Typography.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/SpectrumReadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    using Mods = juce::ModifierKeys;

    const Mods left { Mods::leftButtonModifier };
    const Mods right { Mods::rightButtonModifier };
    const Mods ctrl { Mods::ctrlModifier };

    // One onBandFilter call as the view made it. The fixture and the case tables fill the fields
    // by position, so their order matters.
    struct BandCall
    {
        bool active;
        float centre, q;
        // False after a left press, which solos the band, and true after a right press, which
        // rejects it.
        bool notch;
    };

    // One onAuditionFilter call. The call that ends an audition is recorded too, with active
    // false, so a complete press and release leaves two entries.
    struct AuditionCall
    {
        bool active;
        float frequency, q;
    };

    // JUCE's default Component::mouseWheelMove hands the event on to the parent. The count here
    // therefore shows whether the view kept a wheel event or let it through.
    struct WheelSpy : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    // Adds a parent and recorders to the base fixture, which supplies the view. The callbacks
    // capture this, so the object must stay where it was built. Each test makes its own and so
    // starts with empty records.
    struct GestureFixture : SpectrumAnalyzerFixture
    {
        GestureFixture()
        {
            parent.setSize (800, 500);
            parent.addAndMakeVisible (view);
            view.onBandFilter = [this] (bool a, float c, float q, bool n) { bandCalls.push_back ({ a, c, q, n }); };
            view.onAuditionFilter = [this] (bool a, float f, float q) { auditionCalls.push_back ({ a, f, q }); };
            view.onSettingsChanged = [this] { ++settingsChanges; };
        }

        juce::Rectangle<float> plot() const { return Access::plotArea (view); }

        // Asks the view's own axis at the time of the call, so a position taken before the
        // frequency range changes no longer fits afterwards.
        float xOf (float hz) const { return plot().getX() + Access::axis (view).frequencyToPosition (hz, plot().getWidth()); }

        // The geometric mean is the middle of a band on a logarithmic axis. For edges of 300 and
        // 600 Hz it gives about 424 Hz, not the arithmetic 450 Hz.
        float bandX (int band) const
        {
            const auto& b = frequencyBands[band];
            return xOf (std::sqrt (b.lowHz * b.highHz));
        }

        juce::MouseEvent at (float x, float y, Mods mods = {}) { return UiTest::mouseEvent (view, x, y, mods); }

        // These call the handlers directly, so a test has to keep a believable order itself: the
        // press first, then drags and the release, each with the button it is meant to carry.
        void press (float x, float y, Mods mods) { view.mouseDown (at (x, y, mods)); }
        void release (float x, float y, Mods mods) { view.mouseUp (at (x, y, mods)); }
        void drag (float x, float y, Mods mods) { view.mouseDrag (at (x, y, mods)); }
        void move (float x, float y) { view.mouseMove (at (x, y)); }

        // Ctrl is the default because it turns the wheel into a zoom. The remaining fields of
        // details, the horizontal delta among them, stay zero.
        void wheel (float deltaY, Mods mods = ctrl, bool reversed = false, juce::Point<float> where = { 300, 200 })
        {
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            details.isReversed = reversed;
            view.mouseWheelMove (at (where.x, where.y, mods), details);
        }

        WheelSpy parent;
        std::vector<BandCall> bandCalls;
        std::vector<AuditionCall> auditionCalls;
        int settingsChanges = 0;
    };

    //==============================================================================
    struct ZoomCase
    {
        float minDb, maxDb, delta;
        Mods mods;
        bool inPlot;
        float newMin, newMax;
        // Expected counts after the one event. A zoom refused at a limit leaves both at 0: no
        // settings change is reported, and the parent does not scroll either.
        int changes, parentWheels;
    };

    class WheelGestureTest : public ::testing::TestWithParam<ZoomCase> {};

    // setDbRange must not report a settings change itself, or the rows that expect 0 changes would
    // fail. The point (20, 200) is level with the plot but left of it.
    TEST_P (WheelGestureTest, CtrlWheelOverThePlotZoomsTheLevelRange)
    {
        const auto& c = GetParam();
        GestureFixture f;
        f.view.setDbRange (c.minDb, c.maxDb);
        f.wheel (c.delta, c.mods, false, c.inPlot ? juce::Point<float> { 300, 200 } : juce::Point<float> { 20, 200 });

        EXPECT_NEAR (f.view.getMinDb(), c.newMin, 1.0e-4f);
        EXPECT_NEAR (f.view.getMaxDb(), c.newMax, 1.0e-4f);
        EXPECT_EQ (f.settingsChanges, c.changes);
        EXPECT_EQ (f.parent.wheels, c.parentWheels);
    }

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // One unit multiplies both ends by 0.92: -90 becomes -82.8 and 3 becomes 2.76. A range 12 dB
    // wide is not narrowed further, wherever it lies. At 20 the top becomes 0.3, a factor of 0.1,
    // while the bottom, which would be -9, is held at -12. At -50 the range stops at -120 to 12.
    // Negative infinity ends at those same limits, but NaN, which has no direction, changes
    // nothing.
    INSTANTIATE_TEST_SUITE_P (Cases, WheelGestureTest,
                              ::testing::Values (ZoomCase { -90, 3, 1, ctrl, true, -82.8f, 2.76f, 1, 0 },
                                                 ZoomCase { -12, 0, 1, ctrl, true, -12, 0, 0, 0 },
                                                 ZoomCase { -20, -8, 1, ctrl, true, -20, -8, 0, 0 },
                                                 ZoomCase { -90, 3, 20, ctrl, true, -12, 0.3f, 1, 0 },
                                                 ZoomCase { -90, 3, -50, ctrl, true, -120, 12, 1, 0 },
                                                 ZoomCase { -90, 3, 1.0e30f, ctrl, true, -12, 0.3f, 1, 0 },
                                                 ZoomCase { -90, 3, -inf, ctrl, true, -120, 12, 1, 0 },
                                                 ZoomCase { -90, 3, nan, ctrl, true, -90, 3, 0, 0 },
                                                 // Without Ctrl, or outside the plot, the parent scrolls.
                                                 ZoomCase { -90, 3, 1, {}, true, -90, 3, 0, 1 },
                                                 ZoomCase { -90, 3, 1, ctrl, false, -90, 3, 0, 1 }));

    // Starts from the default range of -90 to 3 dB. With isReversed set, -1 has to give what +1
    // gives without it.
    TEST (SpectrumAnalyzerGestures, ReversedWheelZoomsTheOtherWay)
    {
        GestureFixture f;
        f.wheel (-1.0f, ctrl, true);
        EXPECT_NEAR (f.view.getMinDb(), -82.8f, 1.0e-4f);
        EXPECT_NEAR (f.view.getMaxDb(), 2.76f, 1.0e-4f);
    }

    //==============================================================================
    struct BandPressCase
    {
        int band;
        Mods button;
        // The call expected on the press. Its active field is not compared, because the test
        // requires true in any case.
        BandCall expected;
    };

    class BandPressTest : public ::testing::TestWithParam<BandPressCase> {};

    // The press alone has to switch the filter on. The release reports it off with the fixed
    // values 1000 Hz and Q 1 instead of the band's own, and activeBand goes back to -1, which
    // stands for no band.
    TEST_P (BandPressTest, PressingABandSolosOrRejectsItUntilRelease)
    {
        const auto& c = GetParam();
        GestureFixture f;
        const auto x = f.bandX (c.band);
        f.press (x, 10, c.button);

        ASSERT_EQ (f.bandCalls.size(), 1u);
        EXPECT_TRUE (f.bandCalls[0].active);
        EXPECT_FLOAT_EQ (f.bandCalls[0].centre, c.expected.centre);
        EXPECT_NEAR (f.bandCalls[0].q, c.expected.q, 1.0e-4f);
        EXPECT_EQ (f.bandCalls[0].notch, c.expected.notch);
        EXPECT_EQ (Access::activeBand (f.view), c.band);

        f.release (x, 10, c.button);
        ASSERT_EQ (f.bandCalls.size(), 2u);
        EXPECT_FALSE (f.bandCalls[1].active);
        EXPECT_FLOAT_EQ (f.bandCalls[1].centre, 1000.0f);
        EXPECT_FLOAT_EQ (f.bandCalls[1].q, 1.0f);
        EXPECT_FALSE (f.bandCalls[1].notch);
        EXPECT_EQ (Access::activeBand (f.view), -1);
    }

    // The expected Q is the centre divided by a bandwidth: 50 / 60 for band 0 and 1300 / 1400 for
    // band 3. Band 6 appears with both buttons to show that the notch flag alone differs between
    // them.
    INSTANTIATE_TEST_SUITE_P (Bands, BandPressTest,
                              ::testing::Values (BandPressCase { 6, left, { true, 16000, 2, false } },
                                                 BandPressCase { 6, right, { true, 16000, 2, true } },
                                                 BandPressCase { 0, left, { true, 50, 50.0f / 60.0f, false } },
                                                 BandPressCase { 3, right, { true, 1300, 1300.0f / 1400.0f, true } }));

    // A latch outlives its button: the release after a Ctrl press adds no call and the band stays
    // active. It takes the later plain click to send the call that switches the filter off.
    TEST (SpectrumAnalyzerGestures, CtrlPressLatchesTheBandUntilAPlainClickInThePlot)
    {
        GestureFixture f;
        f.view.setInfinitePeakHold (true);
        f.feed (1000.0, 0.5f, 5 * f.view.getFftSize(), 2048);
        // Bin 170 lies just below the tone: with bins of 5.86 Hz, 1000 / 5.86 is about 170.7. A
        // peak has to exist before the click, or the check for cleared curves would pass on curves
        // that were empty all along.
        ASSERT_GT (Access::peakHold (f.view).livePrimary[170], -20.0f);

        const auto x = f.bandX (1);
        f.press (x, 10, left.withFlags (Mods::ctrlModifier));
        f.release (x, 10, left.withFlags (Mods::ctrlModifier));
        EXPECT_EQ (f.bandCalls.size(), 1u);
        EXPECT_EQ (Access::activeBand (f.view), 1);
        EXPECT_TRUE (Access::isBandLatched (f.view));

        f.press (300, 200, left);
        f.release (300, 200, left);
        ASSERT_EQ (f.bandCalls.size(), 2u);
        EXPECT_FALSE (f.bandCalls[1].active);
        EXPECT_EQ (Access::activeBand (f.view), -1);

        // The same click cleared the curves and the held peaks.
        const auto floor = f.view.getMinDb();
        // Cleared means filled with the lower limit of the level range, so the maximum equals it
        // exactly and needs no tolerance.
        for (const auto* curve : { &Access::primarySpectrum (f.view), &Access::primaryDisplay (f.view), &Access::peakHold (f.view).livePrimary })
            EXPECT_EQ (*std::max_element (curve->begin(), curve->end()), floor);
        EXPECT_TRUE (Access::primaryPath (f.view).isEmpty());
    }

    TEST (SpectrumAnalyzerGestures, PlainClickInThePlotClearsTheCurves)
    {
        GestureFixture f;
        f.view.setGhostVisible (true);
        for (int i = 0; i < 20; ++i)
        {
            // Reference and live blocks both arrive before the tick. Each has its own running
            // phase, so both sines continue from block to block without a jump.
            f.push (f.makeSine (1000.0, 0.5f, 2048, f.referencePhase), true);
            f.push (f.makeSine (1000.0, 0.5f, 2048, f.livePhase), false);
            f.tick();
        }
        ASSERT_GT (*std::max_element (Access::ghost (f.view).primarySpectrum.begin(), Access::ghost (f.view).primarySpectrum.end()), -20.0f);

        // The press itself clears the curves; no release is sent.
        f.press (300, 200, left);
        const auto floor = f.view.getMinDb();
        EXPECT_EQ (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), floor);
        EXPECT_EQ (*std::max_element (Access::ghost (f.view).primarySpectrum.begin(), Access::ghost (f.view).primarySpectrum.end()), floor);
        EXPECT_TRUE (f.bandCalls.empty()); // no band was held

        // A press left of the plot or below it clears nothing.
        f.feed (1000.0, 0.5f, 3 * f.view.getFftSize(), 2048);
        // The curves were fed again just before, so there is something to lose if one of these
        // presses did clear them.
        f.press (20, 200, left);
        f.press (300, f.plot().getBottom() + 5, left);
        EXPECT_GT (*std::max_element (Access::primarySpectrum (f.view).begin(), Access::primarySpectrum (f.view).end()), -20.0f);
    }

    TEST (SpectrumAnalyzerGestures, DraggingAHeldBandAlongTheStripMovesItAtTheBorder)
    {
        GestureFixture f;
        f.press (f.bandX (1), 10, right);
        const auto border = f.xOf (300.0f);
        // Steps of 3 px cross the border once, and the view has to report the crossing, not each
        // drag event. That makes two calls in all: the press and the change to band 2.
        for (auto x = f.bandX (1); x < f.bandX (2); x += 3.0f)
            f.drag (x, 10, right);

        ASSERT_EQ (f.bandCalls.size(), 2u);
        EXPECT_FLOAT_EQ (f.bandCalls[1].centre, 450.0f);
        // The button of the first press stays in force, so the band dragged onto is rejected as
        // well.
        EXPECT_TRUE (f.bandCalls[1].notch);
        EXPECT_EQ (Access::activeBand (f.view), 2);

        // Outside the strip the band stays; back in the strip it follows again.
        f.drag (f.bandX (5), 200, right);
        EXPECT_EQ (Access::activeBand (f.view), 2);
        // Two pixels left of 300 Hz already counts as band 1, so the way back has no wider dead
        // zone at the border. This is the third call; the drag outside the strip added none.
        f.drag (border - 2.0f, 10, right);
        EXPECT_EQ (Access::activeBand (f.view), 1);
        EXPECT_EQ (f.bandCalls.size(), 3u);
    }

    TEST (SpectrumAnalyzerGestures, PressesOutsideTheBandsDoNothing)
    {
        GestureFixture f;
        // The range has to start below 15 Hz. Otherwise that frequency would have no place within
        // the plot's width, and the first press would repeat the one left of the plot.
        f.view.setFrequencyRange (10.0f, 20000.0f);
        f.view.setFollowNyquist (false);
        f.press (f.xOf (15.0f), 10, left); // below the lowest band
        f.press (f.plot().getX() - 5, 10, left);
        f.press (300, 21, left); // between the strip and the plot
        EXPECT_TRUE (f.bandCalls.empty());
        EXPECT_EQ (Access::activeBand (f.view), -1);

        // With the hints hidden the strip takes no presses, even where a band would be.
        f.view.setBandHintsVisible (false);
        f.press (f.bandX (3), 10, left);
        EXPECT_TRUE (f.bandCalls.empty());
    }

    //==============================================================================
    struct QCase
    {
        float fraction; // of the plot height from its top
        float q;
    };

    class AuditionTest : public ::testing::TestWithParam<QCase> {};

    TEST_P (AuditionTest, RightPressPlaysTheFilterAtTheMouse)
    {
        GestureFixture f;
        const auto y = f.plot().getY() + GetParam().fraction * f.plot().getHeight();
        const auto x = f.xOf (1260.0f);
        // The move switches the cursor readout on first, which lets the test see that the press
        // turns it off in favour of the audition.
        f.move (x, y);
        ASSERT_TRUE (Access::isCursorActive (f.view));

        f.press (x, y, right);
        ASSERT_EQ (f.auditionCalls.size(), 1u);
        EXPECT_TRUE (f.auditionCalls[0].active);
        EXPECT_NEAR (f.auditionCalls[0].frequency, 1260.0f, 1.0f);
        EXPECT_NEAR (f.auditionCalls[0].q, GetParam().q, 0.001f);
        EXPECT_TRUE (Access::isAuditionActive (f.view));
        EXPECT_FALSE (Access::isCursorActive (f.view));
        // 1260 Hz is 1.26 kHz, rounded to one decimal. The label's box is 8 px wider than its
        // text.
        EXPECT_EQ (Access::auditionLabel (f.view), "1.3 kHz");
        EXPECT_EQ (Access::auditionLabelWidth (f.view), measureTextWidth (Typography::getBoldMonoFont (12.0f), "1.3 kHz") + 8);
        EXPECT_FALSE (Access::auditionPath (f.view).isEmpty());

        f.release (x, y, right);
        ASSERT_EQ (f.auditionCalls.size(), 2u);
        EXPECT_FALSE (f.auditionCalls[1].active);
        // Switching off reports the fixed values 1000 Hz and Q 0.5, not the ones last played.
        EXPECT_FLOAT_EQ (f.auditionCalls[1].frequency, 1000.0f);
        EXPECT_FLOAT_EQ (f.auditionCalls[1].q, 0.5f);
        EXPECT_FALSE (Access::isAuditionActive (f.view));
        EXPECT_TRUE (Access::auditionPath (f.view).isEmpty());
    }

    // Q falls linearly from 10 at the top to 0.5 at the bottom, as 10 - 9.5 * fraction: halfway
    // down that is 5.25. The last fraction stops just short of 1, so the press still lies inside
    // the plot.
    INSTANTIATE_TEST_SUITE_P (Heights, AuditionTest,
                              ::testing::Values (QCase { 0.0f, 10.0f }, QCase { 0.5f, 5.25f }, QCase { 0.99999f, 0.5f }));

    TEST (SpectrumAnalyzerGestures, AuditionFollowsTheDragWithinTheDisplayedRange)
    {
        GestureFixture f;
        f.press (f.xOf (1000.0f), 200, right);
        // Once begun, the audition follows a mouse that leaves the plot, with frequency and Q held
        // at their limits: 50 px above the top still gives Q 10.
        f.drag (f.xOf (5000.0f), f.plot().getY() - 50, right);
        ASSERT_EQ (f.auditionCalls.size(), 2u);
        EXPECT_NEAR (f.auditionCalls[1].frequency, 5000.0f, 5.0f);
        EXPECT_FLOAT_EQ (f.auditionCalls[1].q, 10.0f);

        // Each drag adds one call, so this one is found at index 2 and the next at index 3.
        f.drag (5000, 5000, right);
        EXPECT_FLOAT_EQ (f.auditionCalls[2].frequency, Access::axis (f.view).maxFrequency);
        EXPECT_FLOAT_EQ (f.auditionCalls[2].q, 0.5f);
        f.drag (-5000, 200, right);
        EXPECT_FLOAT_EQ (f.auditionCalls[3].frequency, Access::axis (f.view).minFrequency);

        // A left release does not end the audition; the right one does.
        f.release (100, 200, left);
        EXPECT_TRUE (Access::isAuditionActive (f.view));
        f.release (100, 200, right);
        EXPECT_FALSE (Access::isAuditionActive (f.view));
    }

    TEST (SpectrumAnalyzerGestures, RightPressOutsideThePlotDoesNothing)
    {
        GestureFixture f;
        f.press (20, 200, right);
        f.press (300, 490, right);
        // Dragging into the plot is not enough to start an audition; the press has to happen
        // inside it.
        f.drag (300, 200, right);
        EXPECT_FALSE (Access::isAuditionActive (f.view));
        EXPECT_TRUE (f.auditionCalls.empty());
    }

    TEST (SpectrumAnalyzerGestures, AuditionOverlayIsDrawnWhileActive)
    {
        GestureFixture f;
        const auto before = UiTest::paint (f.view);
        f.press (f.xOf (1000.0f), 200, right);
        const auto during = UiTest::paint (f.view);

        // The response peaks at its centre at 0 dB, with the label box above it.
        const auto x = juce::roundToInt (f.xOf (1000.0f));
        const auto range = f.view.getMaxDb() - f.view.getMinDb();
        // The pixel row of 0 dB. With the default range of -90 to 3 dB it lies 3 / 93, about 3 %,
        // of the plot height below the top.
        const auto y0 = juce::roundToInt (f.plot().getY() + (1.0f - (0.0f - f.view.getMinDb()) / range) * f.plot().getHeight());
        EXPECT_NE (before.getPixelAt (x, y0 + 20), during.getPixelAt (x, y0 + 20));
        EXPECT_NE (before.getPixelAt (x, y0 - 14), during.getPixelAt (x, y0 - 14));
        // Far from the centre the response lies below the range: nothing but the bottom edge.
        EXPECT_EQ (before.getPixelAt ((int) f.xOf (40.0f), y0 + 100), during.getPixelAt ((int) f.xOf (40.0f), y0 + 100));

        f.release (f.xOf (1000.0f), 200, right);
        const auto after = UiTest::paint (f.view);
        EXPECT_EQ (before.getPixelAt (x, y0 + 20), after.getPixelAt (x, y0 + 20));
    }

    //==============================================================================
    TEST (SpectrumAnalyzerGestures, HintsAndCursorFollowTheZone)
    {
        GestureFixture f;
        HintManager hints;
        std::vector<juce::String> shown;
        hints.setOnChange ([&] (const HintManager::HintContent& c) { shown.push_back (c.action); });
        // Drops whatever registration may have delivered, so the count below starts with the first
        // move.
        shown.clear();
        f.view.hintManager = &hints;

        f.move (300, 200);
        // A second move within the same zone must not send the hint again.
        f.move (310, 210);
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown.back(), "R CLICK | DRAG");
        EXPECT_TRUE (f.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

        f.move (f.bandX (3), 10);
        EXPECT_EQ (shown.back(), "CLICK | DRAG");
        EXPECT_TRUE (f.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        EXPECT_EQ (Access::hoveredBand (f.view), 3);
        EXPECT_FALSE (Access::isCursorActive (f.view));

        f.move (f.bandX (4), 10);
        EXPECT_EQ (Access::hoveredBand (f.view), 4);
        EXPECT_EQ (shown.back(), "CLICK | DRAG");

        f.view.mouseExit (f.at (-1, -1));
        EXPECT_EQ (shown.back(), "");
        EXPECT_EQ (Access::hoveredBand (f.view), -1);
        EXPECT_TRUE (f.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }

    struct CursorCase
    {
        bool split;
        float fraction; // of the plot height
        float db;
    };

    TEST (SpectrumAnalyzerGestures, CursorLevelIsReadInThePaneUnderTheMouse)
    {
        // Unsplit, the level runs from 3 dB at the top to -90 at the bottom, with -43.5 in the
        // middle. Split, each half carries that whole scale, so 0.25 and 0.75 both read -43.5. The
        // dividing line at 0.5 belongs to the lower pane, whose top reads 3.
        for (const auto& c : { CursorCase { false, 0.0f, 3.0f }, CursorCase { false, 1.0f, -90.0f }, CursorCase { false, 0.5f, -43.5f },
                               CursorCase { true, 0.25f, -43.5f }, CursorCase { true, 0.75f, -43.5f }, CursorCase { true, 0.5f, 3.0f } })
        {
            GestureFixture f;
            f.view.setSplitSpectrum (c.split);
            const auto y = f.plot().getY() + c.fraction * f.plot().getHeight();
            // Set directly instead of by a mouse move, so the level at the plot's bottom edge can
            // be read too.
            Access::setCursor (f.view, f.xOf (440.0f), y);
            EXPECT_NEAR (Access::cursorDb (f.view), c.db, 0.01f) << c.split << " " << c.fraction;
            EXPECT_NEAR (Access::cursorFrequency (f.view), 440.0f, 0.1f);
        }
    }

    TEST (SpectrumAnalyzerGestures, CursorRepaintAreaCoversThePianoStripAndTheMarkers)
    {
        // The plot and the piano strip, and 3 px around them for a marker on a level at their edge.
        GestureFixture f;
        // These numbers agree with the strip below: x is 40 - 3, the width 738 + 6, and the bottom
        // 458 + 16 + 3 = 477 = 21 + 456. Showing the keyboard leaves the area as it is.
        EXPECT_EQ (Access::cursorRepaintArea (f.view), juce::Rectangle<int> (37, 21, 744, 456));
        f.view.setPianoKeyboardVisible (true);
        EXPECT_EQ (Access::cursorRepaintArea (f.view), juce::Rectangle<int> (37, 21, 744, 456));
        EXPECT_EQ (Access::pianoStripArea (f.view), juce::Rectangle<float> (40, 458, 738, 16));
    }

    TEST (SpectrumAnalyzerGestures, ReadoutIsDrawnOnlyWhileTheMouseIsOverThePlot)
    {
        GestureFixture f;
        f.view.setPianoKeyboardVisible (true);
        const auto before = UiTest::paint (f.view);
        f.move (300, 200);
        const auto during = UiTest::paint (f.view);
        EXPECT_NE (before.getPixelAt (300, 300), during.getPixelAt (300, 300)); // the crosshair
        // On the horizontal line through the mouse, 200 px to its right.
        EXPECT_NE (before.getPixelAt (500, 200), during.getPixelAt (500, 200));
        EXPECT_NE (before.getPixelAt (300, 466), during.getPixelAt (300, 466)); // the key under the cursor

        // The piano strip ends at y 474, so 480 is below both plot and strip.
        f.move (300, 480);
        EXPECT_FALSE (Access::isCursorActive (f.view));
        const auto after = UiTest::paint (f.view);
        EXPECT_EQ (before.getPixelAt (500, 200), after.getPixelAt (500, 200));
    }
}
