/*
 * Drives the oscilloscope view directly, without a processor: a fixture pushes synthetic blocks,
 * sets the transport by hand and runs the timer callback itself, so captures happen at known
 * moments. Checks then read the view's traces, positions and images through an access helper, or
 * compare painted pixels. Ramps are used where the place of a single sample matters, sines where
 * the drawing or colouring matters. The order within a step counts: transport state first, then
 * samples, then the tick that turns both into a trace. Parameterised suites cover ranges, channel
 * splits, jitter, loops and bad input, and the last two tests cover the calls made from the audio
 * thread.
 */
#include "views/oscilloscope/OscilloscopeView.h"
#include "support/OscilloscopeAccess.h"
#include "services/AppSettings.h"
#include "support/AllocationCounter.h"
#include "support/ScopedPalette.h"
#include "support/Signals.h"
#include "support/UiTestHelpers.h"
#include "support/ViewFixture.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
    // Ticks are driven by the test; the view is shown so that it captures.
    struct ScopeFixture
    {
        // The defaults matter to the expected numbers below: at 48 kHz, 120 BPM and the one-beat
        // division the window holds 24000 samples. Tests that want short windows pass 4000 or 8000
        // Hz, which gives 2000 or 4000 samples for the same beat.
        explicit ScopeFixture (double rate = 48000.0, int width = 1100, int height = 600)
        {
            prepareDrivenView (view, width, height, rate);
        }

        // Reads rate and tempo back from the view, so positions computed here follow a tempo the
        // view has clamped. At 48 kHz and 120 BPM the result is 60 * 48000 / 120 = 24000.
        double samplesPerBeat() const { return 60.0 * view.getSampleRate() / OscilloscopeAccess::tempoBpm (view); }

        // A block whose left channel counts samples (a unique value each) and whose right is its negative.
        void pushRamp (int n)
        {
            juce::AudioBuffer<float> block (2, n);
            for (int i = 0; i < n; ++i)
            {
                // The value repeats after 100000 samples, far more than the longest window checked
                // sample by sample, so a trace value identifies exactly one sample there.
                const auto v = (float) (counter++ % 100000) / 100000.0f;
                block.setSample (0, i, v);
                block.setSample (1, i, -v);
            }
            // The counter already points one past the block, hence the minus one. A test can then
            // ask for this value at the write position less one, which is where the newest sample
            // belongs.
            lastValue = (float) ((counter - 1) % 100000) / 100000.0f;
            view.pushSamples (block);
            view.timerCallback();
        }

        // Only the left channel carries the sine; the right stays silent. In mid/side mode both
        // components are therefore half the amplitude, and in left/right mode the secondary trace
        // is flat.
        void pushSine (double hz, float amplitude, int n, bool alsoReference = false)
        {
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            // The phase is handed from block to block so that consecutive calls join without a
            // step, which would otherwise show up as a transient or shift the spectral centroid.
            phase = Signals::fillSineChannel (block, 0, hz, view.getSampleRate(), amplitude, phase);
            view.pushSamples (block);
            // The reference has to arrive before the tick, because that tick captures the live
            // signal and the reference together.
            if (alsoReference)
                view.pushGhostSamples (block);
            view.timerCallback();
        }

        // Plays up to ppq, delivering the samples between the current position and ppq in small blocks.
        void playTo (double ppq, double loopLength = 0.0, double loopStart = 0.0)
        {
            // The target counts from the start of the song, not from the last call. A ppq at or
            // before what was already delivered therefore pushes nothing; stepping back needs
            // blockAt.
            const auto target = (long long) (ppq * samplesPerBeat());
            while (delivered < target)
            {
                // Blocks hold at most 1024 samples and the last one takes the rest: playing to 0.5
                // beats at 48 kHz is 12000 samples, so eleven full blocks and one of 736.
                const auto n = (int) std::min<long long> (1024, target - delivered);
                delivered += n;
                // The position given is that of the block's end, and it is set before the push
                // because pushRamp ends with the tick that reads it. Set afterwards, each tick
                // would place its samples at the previous block's position.
                view.setTransportState ((double) delivered / samplesPerBeat(), true, loopLength, loopStart);
                pushRamp (n);
            }
        }

        // One block at a given transport position, whatever the previous one was.
        void blockAt (double ppq, bool playing, int n = 256)
        {
            // Leaves the delivered count alone, so a later playTo would carry on from where playTo
            // last stopped and not from this position.
            view.setTransportState (ppq, playing, 0.0, 0.0);
            pushRamp (n);
        }

        juce::Image paint() { return UiTest::paint (view); }

        OscilloscopeView view;
        // Starts at 1 so that the first sample is 0.00001 and can be told from the zeros of a
        // cleared buffer.
        long long counter = 1;
        // Song position in samples as playTo sees it; the push methods do not advance it.
        long long delivered = 0;
        float lastValue = 0.0f;
        double phase = 0.0;
    };

    // GoogleTest accepts only letters, digits and underscores in parameter names, so other
    // characters become underscores: "offset -0.5" turns into "offset__0_5". Two rows must not end
    // up with the same result, as duplicate names are rejected.
    std::string testName (const char* text)
    {
        std::string name (text);
        // The cast to unsigned char at the test below is needed because isalnum is undefined for
        // negative values, which a plain char can hold.
        for (auto& c : name)
            if (! std::isalnum ((unsigned char) c))
                c = '_';
        return name;
    }

    // The trace image is transparent where nothing was drawn, so a single pixel with alpha is
    // enough to say that the column holds some trace, whatever its colour or height.
    bool columnHasTrace (const juce::Image& image, int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
        return false;
    }

    int maxAlpha (const juce::Image& image)
    {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    }

    // Sums the differences of the three colour channels and leaves alpha out. The threshold itself
    // still counts as equal: a difference of 30 in each channel sums to 90 and does not exceed a
    // threshold of 90.
    bool differsFrom (juce::Colour a, juce::Colour b, int threshold)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > threshold;
    }
}

//==============================================================================
TEST (OscilloscopeView, StartsWithTheTableDefaults)
{
    OscilloscopeView view;
    EXPECT_DOUBLE_EQ (OscilloscopeAccess::tempoBpm (view), 120.0);
    EXPECT_EQ (OscilloscopeAccess::timeDivision (view), 2);
    // Follows from the two values above: division 2 is one beat, and one beat at 120 BPM lasts 500
    // ms.
    EXPECT_FLOAT_EQ (view.getWindowLengthMs(), 500.0f);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::verticalScale (view), 0.75f);
    EXPECT_TRUE (view.isDbCursorEnabled());
    EXPECT_FALSE (view.isSplitView());
    EXPECT_FALSE (view.isSpectralColouring());
    EXPECT_FLOAT_EQ (view.getBrightness(), 1.0f);
    EXPECT_EQ (OscilloscopeAccess::traceOrder (view), (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE (view.isOpaque());
}

TEST (OscilloscopeView, ReadsTheStoredTraceOrderOnce)
{
    // Has to be stored before the view is constructed, since the expectation is checked with no
    // other call in between that could load it.
    AppSettings::open()->setValue (AppSettings::Keys::curveDrawOrder, "1,2,0,3,4");
    OscilloscopeView view;
    EXPECT_EQ (OscilloscopeAccess::traceOrder (view), (std::vector<int> { 1, 2, 0 }));

    // The curve-order editor's five kinds: only 0, 1 and 2 are kept, however many remain.
    view.setTraceOrder ({ 3, 2, 4, 0 });
    // The relative order of the kept kinds survives the filtering, and the missing kind 1 is not
    // added back.
    EXPECT_EQ (OscilloscopeAccess::traceOrder (view), (std::vector<int> { 2, 0 }));
}

// One setter call, or a short series of them, and the value a getter must then report. Getters
// widen to double so that float, int and double properties share a single table.
struct ClampCase
{
    const char* name;
    std::function<void (OscilloscopeView&)> set;
    std::function<double (const OscilloscopeView&)> get;
    double expected;
};

class OscilloscopeClamps : public ::testing::TestWithParam<ClampCase> {};

TEST_P (OscilloscopeClamps, KeepValuesInRange)
{
    OscilloscopeView view;
    GetParam().set (view);
    // The comparison is in double precision, so a limit held as a float must be written as a
    // widened float in the table: (double) 0.1f differs from 0.1 by far more than the tolerance.
    EXPECT_DOUBLE_EQ (GetParam().get (view), GetParam().expected) << GetParam().name;
}

// Each kind of value has its own rule. Scale and brightness clamp to a range, and NaN gives their
// defaults, 0.75 and 1. An unknown channel mode becomes 0. Tempo has a floor of 20 BPM, which NaN
// also gets, and at 20 BPM one beat lasts 3000 ms; a change below 0.01 BPM is ignored. The offset
// wraps at 32 beats instead of clamping, so -0.5 becomes 31.5 and 32 becomes 0. The offset rows
// for 32 and NaN first set another value, so that a result of 0 shows a real change.
INSTANTIATE_TEST_SUITE_P (OscilloscopeView, OscilloscopeClamps, ::testing::Values (
    ClampCase { "scale low", [] (auto& v) { v.setVerticalScale (0.01f); }, [] (auto& v) { return (double) OscilloscopeAccess::verticalScale (v); }, (double) 0.1f },
    ClampCase { "scale high", [] (auto& v) { v.setVerticalScale (9.0f); }, [] (auto& v) { return (double) OscilloscopeAccess::verticalScale (v); }, 5.0 },
    ClampCase { "scale NaN", [] (auto& v) { v.setVerticalScale (std::nanf ("")); }, [] (auto& v) { return (double) OscilloscopeAccess::verticalScale (v); }, 0.75 },
    ClampCase { "brightness low", [] (auto& v) { v.setBrightness (-1.0f); }, [] (auto& v) { return (double) v.getBrightness(); }, 0.0 },
    ClampCase { "brightness high", [] (auto& v) { v.setBrightness (3.0f); }, [] (auto& v) { return (double) v.getBrightness(); }, 2.0 },
    ClampCase { "brightness NaN", [] (auto& v) { v.setBrightness (std::nanf ("")); }, [] (auto& v) { return (double) v.getBrightness(); }, 1.0 },
    ClampCase { "division low", [] (auto& v) { v.setTimeDivision (-3); }, [] (auto& v) { return (double) v.getWindowLengthMs(); }, 125.0 },
    ClampCase { "division high", [] (auto& v) { v.setTimeDivision (12); }, [] (auto& v) { return (double) v.getWindowLengthMs(); }, 16000.0 },
    ClampCase { "channel mode 7", [] (auto& v) { v.setChannelMode (7); }, [] (auto& v) { return (double) OscilloscopeAccess::channelMode (v); }, 0.0 },
    ClampCase { "channel mode 3", [] (auto& v) { v.setChannelMode (3); }, [] (auto& v) { return (double) OscilloscopeAccess::channelMode (v); }, 3.0 },
    ClampCase { "tempo NaN", [] (auto& v) { v.setTempoBpm (std::nan ("")); }, [] (auto& v) { return OscilloscopeAccess::tempoBpm (v); }, 20.0 },
    ClampCase { "tempo 5", [] (auto& v) { v.setTempoBpm (5.0); }, [] (auto& v) { return OscilloscopeAccess::tempoBpm (v); }, 20.0 },
    ClampCase { "tempo 5 window", [] (auto& v) { v.setTempoBpm (5.0); }, [] (auto& v) { return (double) v.getWindowLengthMs(); }, 3000.0 },
    ClampCase { "tempo within 0.01", [] (auto& v) { v.setTempoBpm (120.005); }, [] (auto& v) { return OscilloscopeAccess::tempoBpm (v); }, 120.0 },
    ClampCase { "offset -0.5", [] (auto& v) { v.setTimeOffset (-0.5); }, [] (auto& v) { return v.getTimeOffset(); }, 31.5 },
    ClampCase { "offset 32", [] (auto& v) { v.setTimeOffset (5.0); v.setTimeOffset (32.0); }, [] (auto& v) { return v.getTimeOffset(); }, 0.0 },
    ClampCase { "offset NaN", [] (auto& v) { v.setTimeOffset (2.0); v.setTimeOffset (std::nan ("")); }, [] (auto& v) { return v.getTimeOffset(); }, 0.0 }),
    [] (const auto& row) { return testName (row.param.name); });

TEST (OscilloscopeView, DbCursorSwitchOffHidesTheCursor)
{
    ScopeFixture f;
    // The cursor is activated first; without that, the check after switching it off would pass
    // even if the switch did nothing.
    f.view.mouseMove (UiTest::mouseEvent (f.view, 300.0f, 200.0f));
    EXPECT_TRUE (OscilloscopeAccess::isCursorActive (f.view));

    f.view.setDbCursorEnabled (false);
    EXPECT_FALSE (OscilloscopeAccess::isCursorActive (f.view));
    // Hiding the cursor once is not enough: a later mouse move must not bring it back while the
    // switch is off.
    f.view.mouseMove (UiTest::mouseEvent (f.view, 310.0f, 210.0f));
    EXPECT_FALSE (OscilloscopeAccess::isCursorActive (f.view));
}

//==============================================================================
struct SplitCase
{
    int mode;
    float left, right, primary, secondary;
};

class ChannelSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P (ChannelSplit, GivesTheTwoComponents)
{
    // A fresh state for each row keeps the rows independent. Only the tonal/transient split,
    // tested separately below, is checked for what it carries over between samples.
    SplitEnvelope state;
    const auto [p, s] = OscilloscopeView::splitSample (GetParam().mode, GetParam().left, GetParam().right, state);
    EXPECT_FLOAT_EQ (p, GetParam().primary);
    EXPECT_FLOAT_EQ (s, GetParam().secondary);
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeView, ChannelSplit, ::testing::Values (
    SplitCase { 0, 0.5f, 0.1f, 0.3f, 0.2f },   // mid, side
    SplitCase { 1, 0.5f, 0.1f, 0.5f, 0.1f },   // left, right
    SplitCase { 3, 0.5f, 0.1f, 0.3f, 0.3f },   // mono twice
    SplitCase { 9, 0.5f, 0.1f, 0.3f, 0.2f },   // unknown: mid/side
    SplitCase { 1, std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.0f, 0.25f },
    SplitCase { 0, std::numeric_limits<float>::infinity(), 0.5f, 0.25f, -0.25f }));

TEST (OscilloscopeView, TonalTransientSplitFollowsTheEnvelopes)
{
    // Kept for the whole test, since the split of a sample depends on the levels that came before
    // it.
    SplitEnvelope state;
    // An onset is nearly all transient.
    auto [p, s] = OscilloscopeView::splitSample (2, 0.5f, 0.5f, state);
    EXPECT_GT (p, 0.45f);
    EXPECT_LT (s, 0.05f);
    // The split only shares the signal out: both parts together give back the mid value, here (0.5
    // + 0.5) / 2 = 0.5.
    EXPECT_NEAR (p + s, 0.5f, 1.0e-6f);

    // A long steady level becomes tonal.
    for (int i = 0; i < 100000; ++i)
        std::tie (p, s) = OscilloscopeView::splitSample (2, 0.5f, 0.5f, state);
    EXPECT_LT (p, 0.01f);
    EXPECT_GT (s, 0.49f);

    // NaN input leaves the followers usable.
    OscilloscopeView::splitSample (2, std::numeric_limits<float>::quiet_NaN(), 0.0f, state);
    // The envelopes feed back into themselves, so one NaN stored in them would spoil each later
    // sample. That is why the state is checked and not only the returned pair.
    EXPECT_TRUE (std::isfinite (state.fastEnvelope) && std::isfinite (state.slowEnvelope));
}

//==============================================================================
TEST (OscilloscopeView, FreeRunningBlockThatFillsTheWindowRedrawsEveryColumn)
{
    ScopeFixture f;
    f.view.setTimeDivision (0); // 125 ms: 6000 samples at 48 kHz
    f.pushSine (100.0, 0.5f, 100);
    // The window length is applied by the tick inside pushSine, so it is checked after the first
    // push and not straight after the division was set.
    EXPECT_EQ (OscilloscopeAccess::displayLength (f.view), 6000);
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 100);
    // The trace image is created by painting; until then there is nothing for a tick to draw into.
    f.paint();

    const auto& image = OscilloscopeAccess::traceImage (f.view);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (columnHasTrace (image, 5));
    // Only 100 of 6000 samples have arrived, so the trace covers the first sixtieth of the width
    // and the right edge is still empty.
    EXPECT_FALSE (columnHasTrace (image, image.getWidth() - 1));

    // A block of exactly one window ends where it began: (100 + 6000) % 6000 = 100. Start and end
    // being equal must not be taken for an empty range. No paint follows, so the tick alone has to
    // redraw the columns.
    f.pushSine (100.0, 0.5f, 6000);
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 100); // came back to where it started
    EXPECT_EQ (OscilloscopeAccess::validExtent (f.view), 6000);
    for (int x = 0; x < image.getWidth(); ++x)
        ASSERT_TRUE (columnHasTrace (image, x)) << x;
}

TEST (OscilloscopeView, FreeRunningWrapsRoundTheWindow)
{
    ScopeFixture f (4000.0); // 1/4 at 120 BPM: 2000 samples
    f.view.setChannelMode (1);
    f.pushRamp (1500);
    f.pushRamp (1000);
    // 1500 + 1000 = 2500 samples in a window of 2000 leave the write position at 500, while the
    // valid extent stays at the full window because the samples beyond 500 are still those of the
    // first round.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 500);
    EXPECT_EQ (OscilloscopeAccess::validExtent (f.view), 2000);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[499], f.lastValue);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::secondaryTrace (f.view)[499], -f.lastValue);
    // Stays false because this test never reports a transport position; that is what keeps the
    // view free-running.
    EXPECT_FALSE (OscilloscopeAccess::hasSeenTransportPlaying (f.view));
}

TEST (OscilloscopeView, SynchronisedCapturePutsTheNewestSampleAtThePosition)
{
    ScopeFixture f;
    f.view.setChannelMode (1);
    f.playTo (0.5);
    EXPECT_TRUE (OscilloscopeAccess::hasSeenTransportPlaying (f.view));
    EXPECT_EQ (OscilloscopeAccess::displayLength (f.view), 24000);
    // Half a beat is 12000 samples. The write position is the index after the newest sample, so
    // index 11999 holds the last value pushed and index 12000 is still untouched.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 12000);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[11999], f.lastValue);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[0], 0.00001f); // the first sample of the song
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[12000], 0.0f);
}

// Two song positions in beats, at a given sample rate, and whether the step from the first to the
// second counts as jitter of the same pass.
struct JitterCase
{
    double rate, before, after;
    bool jitter;
};

class SyncJitter : public ::testing::TestWithParam<JitterCase> {};

TEST_P (SyncJitter, SmallStepBackKeepsThePassLargerOneRestarts)
{
    const auto p = GetParam();
    ScopeFixture f (p.rate);
    f.view.setChannelMode (1);
    f.playTo (p.before);
    // Position and trace are copied here, before the step, because the view goes on writing into
    // its own buffers.
    const auto oldPosition = OscilloscopeAccess::writePosition (f.view);
    const auto oldTrace = OscilloscopeAccess::primaryTrace (f.view);

    f.blockAt (p.after, true);

    if (p.jitter)
    {
        // The block that came with the late position is dropped from the trace: neither the
        // position nor a single value changes.
        EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), oldPosition);
        EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view), oldTrace);
    }
    else
    {
        // In a new pass the write position comes from the song position alone. From 0.9 back to
        // 0.1 beats at 48 kHz it is 2400, although the block that brings it there has only 256
        // samples.
        const auto end = OscilloscopeMath::beatsToSamples (p.after, p.rate, 120.0);
        EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), end);
        EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[(size_t) end - 1], f.lastValue);
        // Beyond the new position the previous pass stays until it is overwritten.
        EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[(size_t) oldPosition - 1], oldTrace[(size_t) oldPosition - 1]);
    }
}

// The jitter limit is max(64 samples, 10 ms): 480 samples at 48 kHz, 64 at 4 kHz.
INSTANTIATE_TEST_SUITE_P (OscilloscopeView, SyncJitter, ::testing::Values (
    JitterCase { 48000.0, 0.5, 0.5, true },
    JitterCase { 48000.0, 0.5, 0.5 - 1.0 / 64.0, true },   // 375 samples back
    JitterCase { 48000.0, 0.5, 0.5 - 1.0 / 32.0, false },  // 750 samples back
    JitterCase { 4000.0, 0.5, 0.46875, true },              // 63 samples back
    JitterCase { 4000.0, 0.5, 0.4375, false },              // 125 samples back
    JitterCase { 48000.0, 0.9, 0.1, false }));              // a restart

TEST (OscilloscopeView, TonalTransientRestartClearsTheTraceImage)
{
    ScopeFixture f (4000.0);
    f.view.setChannelMode (2);
    f.playTo (0.2);
    // Creates the trace image, so that the following ticks draw into it and the restart has
    // something to clear.
    f.paint();
    f.playTo (0.9);
    // 1800 of 2000 samples have been played, so the trace reaches nine tenths of the width, past
    // column 900. This guards the last check, which would otherwise pass on a column that was
    // never drawn.
    ASSERT_TRUE (columnHasTrace (OscilloscopeAccess::traceImage (f.view), 900));

    f.blockAt (0.05, true); // a new pass
    // In this mode a new pass does not keep the previous one beyond the write position, unlike the
    // left/right mode in the jitter test. 0.05 beats are 100 samples, and only the part of the
    // 256-sample block that fits after the start of the window counts.
    EXPECT_EQ (OscilloscopeAccess::validExtent (f.view), 100);
    EXPECT_FALSE (columnHasTrace (OscilloscopeAccess::traceImage (f.view), 900));
}

TEST (OscilloscopeView, StoppedTransportHoldsThePicture)
{
    ScopeFixture f;
    f.view.setChannelMode (1);
    f.playTo (0.5);
    const auto trace = OscilloscopeAccess::primaryTrace (f.view);
    const auto position = OscilloscopeAccess::writePosition (f.view);

    // Samples keep arriving while the host is stopped, about two seconds of them, so the view has
    // to discard them and not just wait for input.
    for (int i = 0; i < 200; ++i)
        f.blockAt (0.5, false, 512);

    EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view), trace);
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), position);

    f.blockAt (0.75, true);
    // The write position follows the song to 0.75 * 24000 = 18000 although only 256 samples came
    // with the jump.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 18000);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[17999], f.lastValue);
}

TEST (OscilloscopeView, FrozenOrHiddenViewCapturesNothingAndDropsTheReference)
{
    ScopeFixture f (4000.0);
    f.view.setGhostVisible (true);
    f.view.setGhostSourceAvailable (true);
    // Gives both signals a trace to hold on to, so that an unchanged result later differs from an
    // empty one.
    f.pushSine (50.0, 0.5f, 400, true);
    const auto trace = OscilloscopeAccess::primaryTrace (f.view);
    const auto ghost = OscilloscopeAccess::ghostPrimaryTrace (f.view);

    f.view.setFrozen (true);
    EXPECT_TRUE (f.view.isFrozen());
    f.pushSine (50.0, 0.5f, 400, true);
    // The view is hidden before the next tick, so no tick runs in which it is neither frozen nor
    // hidden and could capture.
    f.view.setFrozen (false);
    f.view.setVisible (false);
    f.pushSine (50.0, 0.5f, 400, true);
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view), trace);
    EXPECT_EQ (OscilloscopeAccess::ghostPrimaryTrace (f.view), ghost);
    // 1200 samples were pushed in all, but only the 400 from before the freeze count.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 400);
}

TEST (OscilloscopeView, ReferenceIsAlignedWithTheLiveSignal)
{
    ScopeFixture f (4000.0);
    f.view.setGhostVisible (true);
    f.view.setGhostSourceAvailable (true);
    f.pushSine (50.0, 0.5f, 1500, true);
    f.pushSine (50.0, 0.5f, 1000, true); // wraps

    // Live signal and reference received the same blocks, so any shift between them, in particular
    // across the wrap at 2000 samples, breaks the equality.
    EXPECT_EQ (OscilloscopeAccess::ghostPrimaryTrace (f.view), OscilloscopeAccess::primaryTrace (f.view));
    EXPECT_EQ (OscilloscopeAccess::ghostSecondaryTrace (f.view), OscilloscopeAccess::secondaryTrace (f.view));

    // Synchronised as well.
    ScopeFixture s (4000.0);
    s.view.setGhostVisible (true);
    s.view.setGhostSourceAvailable (true);
    // The positions advance by 0.25 beats, which is 500 samples at 4 kHz and matches the blocks,
    // so that the two passes join without a gap.
    s.view.setTransportState (0.25, true, 0.0, 0.0);
    s.pushSine (50.0, 0.5f, 500, true);
    s.view.setTransportState (0.5, true, 0.0, 0.0);
    s.pushSine (50.0, 0.5f, 500, true);
    EXPECT_EQ (OscilloscopeAccess::writePosition (s.view), 1000);
    EXPECT_EQ (OscilloscopeAccess::ghostPrimaryTrace (s.view), OscilloscopeAccess::primaryTrace (s.view));
}

//==============================================================================
struct LoopCase
{
    const char* name;
    double loopLength, loopStart;
    std::vector<double> kept, cleared; // window fractions
};

class LoopMask : public ::testing::TestWithParam<LoopCase> {};

TEST_P (LoopMask, KeepsTheTraceOnlyInsideTheHostLoop)
{
    const auto p = GetParam();
    ScopeFixture f (4000.0);
    f.view.setTimeDivision (3); // 2 beats: 4000 samples
    // Starts a synchronised pass without a loop and paints it once, so that the trace image exists
    // before the loop is reported and the ticks in playTo apply the mask while drawing.
    f.view.setTransportState (0.0, true, 0.0, 0.0);
    f.pushRamp (64);
    f.paint();
    f.delivered = 0;
    // Stops just short of two beats, about 3998 of 4000 samples, so the pass fills nearly the
    // whole window without running into the next one.
    f.playTo (1.999, p.loopLength, p.loopStart);

    const auto& image = OscilloscopeAccess::traceImage (f.view);
    for (const auto fraction : p.kept)
        EXPECT_TRUE (columnHasTrace (image, (int) (fraction * image.getWidth()))) << p.name << " " << fraction;
    for (const auto fraction : p.cleared)
        EXPECT_FALSE (columnHasTrace (image, (int) (fraction * image.getWidth()))) << p.name << " " << fraction;

    // A full redraw applies the same mask.
    f.view.setBrightness (1.0f);
    f.paint();
    for (const auto fraction : p.cleared)
        EXPECT_FALSE (columnHasTrace (image, (int) (fraction * image.getWidth()))) << p.name << " redrawn " << fraction;
}

// A loop may run over the window's end. One beat from 1.5 covers beats 1.5 to 2.5, which shows as
// fractions 0.75 to 1 and 0 to 0.25, so 0.1 and 0.8 stay while 0.3 and 0.6 are cleared. A negative
// length means no loop, and one longer than the window masks nothing.
INSTANTIATE_TEST_SUITE_P (OscilloscopeView, LoopMask, ::testing::Values (
    LoopCase { "one beat in two", 1.0, 0.0, { 0.1, 0.45 }, { 0.55, 0.9 } },
    LoopCase { "wrapping loop", 1.0, 1.5, { 0.1, 0.8 }, { 0.3, 0.6 } },
    LoopCase { "end before start", -1.0, 1.5, { 0.1, 0.3, 0.6, 0.9 }, {} },
    LoopCase { "loop longer than the window", 4.0, 0.0, { 0.1, 0.9 }, {} }),
    [] (const auto& row) { return testName (row.param.name); });

//==============================================================================
TEST (OscilloscopeView, TimeOffsetRotatesTheDisplayAtOnce)
{
    ScopeFixture f (4000.0); // 1/4: 2000 samples
    f.view.setChannelMode (1);
    // Fills the window exactly, so the write position is back at 0 and each index holds a
    // different value; a rotation by a wrong amount cannot go unnoticed.
    f.pushRamp (2000);
    const auto before = OscilloscopeAccess::primaryTrace (f.view);
    ASSERT_EQ (OscilloscopeAccess::writePosition (f.view), 0);

    f.view.setTimeOffset (0.25); // 500 samples
    const auto& after = OscilloscopeAccess::primaryTrace (f.view);
    // The rotation goes to the left: index 0 now shows what was at 500, and index 1500 what was at
    // 0. The step of 97 only thins out the checks.
    for (size_t i = 0; i < after.size(); i += 97)
        ASSERT_FLOAT_EQ (after[i], before[(i + 500) % 2000]) << i;
    // The write position turns with the data: 0 - 500 wraps to 1500 in a window of 2000. Otherwise
    // the next samples would land in the middle of older ones.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 1500);
    EXPECT_EQ (OscilloscopeAccess::validExtent (f.view), 2000);

    const auto rotated = OscilloscopeAccess::primaryTrace (f.view);
    f.view.setTimeOffset (0.25); // the same value: untouched
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view), rotated);
    // The offset acts modulo the window, here one beat, so 1.25 and 0.25 show the same picture.
    // The getter still reports the full value.
    f.view.setTimeOffset (1.25); // exactly one division more: nothing rotates
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view), rotated);
    EXPECT_DOUBLE_EQ (f.view.getTimeOffset(), 1.25);
}

TEST (OscilloscopeView, DisplayBuffersAreReallocatedOnlyWhenTheLengthChanges)
{
    ScopeFixture f;
    f.pushSine (100.0, 0.5f, 1000);
    // The addresses are kept because equal sizes alone would not reveal a buffer that was freed
    // and allocated again.
    const auto* data = OscilloscopeAccess::primaryTrace (f.view).data();
    const auto* hues = OscilloscopeAccess::primaryHue (f.view).data();
    ASSERT_EQ (OscilloscopeAccess::primaryTrace (f.view).size(), 24000u);

    // Below the 0.01 BPM threshold, so the tempo stays at 120 and the length at 24000.
    f.view.setTempoBpm (120.005);
    f.view.setTimeDivision (2); // the same length: cleared in place
    for (int i = 0; i < 20; ++i)
        f.pushSine (100.0, 0.5f, 1000);
    EXPECT_EQ (OscilloscopeAccess::primaryTrace (f.view).data(), data);
    EXPECT_EQ (OscilloscopeAccess::primaryHue (f.view).data(), hues);

    f.view.setTimeDivision (3);
    // The new length takes effect with the tick in this push, so the sizes are checked only after
    // it. The hue buffer has to grow with the traces because it is indexed by the same sample
    // positions.
    f.pushSine (100.0, 0.5f, 1000);
    EXPECT_EQ (OscilloscopeAccess::displayLength (f.view), 48000);
    for (const auto* buffer : { &OscilloscopeAccess::primaryTrace (f.view), &OscilloscopeAccess::secondaryTrace (f.view), &OscilloscopeAccess::ghostPrimaryTrace (f.view),
                                &OscilloscopeAccess::ghostSecondaryTrace (f.view), &OscilloscopeAccess::primaryHue (f.view) })
        EXPECT_EQ (buffer->size(), 48000u);

    // The tempo changes the window but does not clear it.
    f.view.setTempoBpm (60.0);
    EXPECT_FLOAT_EQ (f.view.getWindowLengthMs(), 2000.0f);
    // Checked before another tick runs: the position left by the 1000 samples above is still
    // there, whereas a division change sets it to 0 at once.
    EXPECT_NE (OscilloscopeAccess::writePosition (f.view), 0);
}

TEST (OscilloscopeView, DivisionChangeShowsOnlyWhatArrivedSince)
{
    ScopeFixture f;
    f.view.setChannelMode (1);
    f.playTo (0.5);
    // Sets the division that is already in use. It clears the window all the same, so this is not
    // a call without effect.
    f.view.setTimeDivision (2);
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 0);
    EXPECT_FLOAT_EQ (OscilloscopeAccess::primaryTrace (f.view)[100], 0.0f);

    f.playTo (0.6); // 2400 samples since the change
    // Counted from the clearing and not from the song: playing from 0.5 to 0.6 beats adds 2400
    // samples, while the song position would be 14400.
    EXPECT_EQ (OscilloscopeAccess::writePosition (f.view), 2400);
}

TEST (OscilloscopeView, SpectralHuesFollowTheCentroid)
{
    // Uses a new fixture per frequency, so the hue of one tone cannot leak into the next
    // measurement.
    const auto hueOf = [] (double hz)
    {
        ScopeFixture f;
        f.view.setSpectralColouring (true);
        for (int i = 0; i < 4; ++i)
            f.pushSine (hz, 0.5f, 2048);
        // Sample 3000 lies in the second of the four blocks, so a full block of the tone has
        // already gone before it.
        return OscilloscopeAccess::primaryHue (f.view)[3000];
    };

    const auto low = hueOf (100.0), high = hueOf (5000.0);
    EXPECT_GT (low, 0.05f);
    EXPECT_GT (high, low + 0.3f);
    EXPECT_LE (high, 0.83f);
}

//==============================================================================
TEST (OscilloscopeView, SineTraceCrossesTheExpectedPixels)
{
    ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    ScopeFixture f (8000.0, 400, 300); // plot (40, 24, 338, 250)
    f.view.refreshThemeColours();
    f.view.setTimeDivision (0);         // 125 ms: 1000 samples
    f.view.setChannelMode (1);
    // The right channel is silent and would otherwise add a flat line through the centre, which is
    // not part of the expected curve.
    f.view.setSecondaryVisible (false);
    f.view.setVerticalScale (1.0f);
    f.pushSine (16.0, 1.0f, 1000);      // two cycles across the window

    const auto image = f.paint();
    const auto plot = OscilloscopeAccess::plotBounds (f.view);
    const auto trace = ThemePalette::accentGreen;

    for (int x = 4; x < (int) plot.getWidth() - 4; x += 9)
    {
        // Takes the middle of the pixel column. Column 40 is sample 40.5 * 1000 / 338, about 120,
        // close to the first crest at 125, so the expected y is about 24, the top of the plot.
        const auto sample = (x + 0.5) * 1000.0 / plot.getWidth();
        const auto expectedY = plot.getCentreY() - (float) std::sin (juce::MathConstants<double>::twoPi * 16.0 * sample / 8000.0) * plot.getHeight() * 0.5f;

        // Two bands are judged: some trace colour must lie within 4 pixels of the curve, and none
        // further than 16 away. The rows between are left open for line thickness and slope; the
        // sine climbs by up to about 5 pixels per column.
        bool near = false, far = false;
        for (int y = (int) plot.getY(); y < (int) plot.getBottom(); ++y)
        {
            const auto isTrace = ! differsFrom (image.getPixelAt ((int) plot.getX() + x, y), trace, 90);
            if (std::abs ((float) y - expectedY) <= 4.0f)
                near = near || isTrace;
            else if (std::abs ((float) y - expectedY) > 16.0f)
                far = far || isTrace;
        }
        EXPECT_TRUE (near) << "column " << x << " expected y " << expectedY;
        EXPECT_FALSE (far) << "column " << x << " expected y " << expectedY;
    }
}

// Which optional parts of the drawing are active; the loop flag has an effect only together with
// synchronised.
struct IncrementalCase
{
    bool spectral, synchronised, loop;
};

class OscilloscopeIncrementalPaint : public ::testing::TestWithParam<IncrementalCase> {};

TEST_P (OscilloscopeIncrementalPaint, MatchesTheSameTracesBlendedAfresh)
{
    const auto p = GetParam();
    ScopeFixture f (8000.0, 400, 300);
    f.view.setSpectralColouring (p.spectral);
    f.view.setChannelMode (2);
    // Painting after each tick makes the view update its picture in small steps. Free-running, 30
    // blocks of 160 are 4800 samples in a window of 4000, so the steps also cross the wrap. The
    // rising frequency changes the spectral colours from block to block.
    for (int i = 0; i < 30; ++i)
    {
        // Each step moves the song by 0.02 beats, or 80 samples, while 160 are pushed. Successive
        // captures therefore overlap, and columns drawn before are drawn again.
        if (p.synchronised)
            f.view.setTransportState (0.02 * (i + 1), true, p.loop ? 0.5 : 0.0, 0.25);
        f.pushSine (40.0 + 10.0 * i, 0.6f, 160);
        f.paint();
    }
    const auto incremental = f.paint();

    // A new grid makes the plot be blended in full from the unchanged trace image.
    f.view.setSampleRate (8000.0);
    f.view.timerCallback();
    const auto afresh = f.paint();

    // Compared exactly: a column blended twice, or one missed by an update, would differ by a
    // little, and a tolerance would hide that.
    for (int y = 0; y < afresh.getHeight(); ++y)
        for (int x = 0; x < afresh.getWidth(); ++x)
            ASSERT_EQ (incremental.getPixelAt (x, y), afresh.getPixelAt (x, y)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P (OscilloscopeView, OscilloscopeIncrementalPaint, ::testing::Values (
    IncrementalCase { false, false, false }, IncrementalCase { true, false, false },
    IncrementalCase { false, true, true }, IncrementalCase { true, true, false }));

TEST (OscilloscopeView, SilenceDrawsAThinCentreLineAndBrightnessZeroNothing)
{
    ScopeFixture f (8000.0, 400, 300);
    // 500 of the window's 4000 samples reach about column 42, so column 20 is inside the trace.
    f.pushSine (16.0, 0.0f, 500);
    f.paint();
    const auto& image = OscilloscopeAccess::traceImage (f.view);
    const auto centre = image.getHeight() / 2;
    // Silence still has to be visible as a line, fully opaque at the centre and gone three rows
    // away on either side.
    EXPECT_EQ (image.getPixelAt (20, centre).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (20, centre - 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, centre + 3).getAlpha(), 0);

    f.view.setBrightness (0.0f);
    f.paint();
    EXPECT_EQ (maxAlpha (OscilloscopeAccess::traceImage (f.view)), 0);

    f.view.setBrightness (2.0f);
    f.paint();
    // Brightness above 1 saturates at full opacity instead of overflowing the alpha value.
    EXPECT_EQ (maxAlpha (OscilloscopeAccess::traceImage (f.view)), 255);
}

TEST (OscilloscopeView, GridShowsFullScaleLinesOnlyBelowScaleOne)
{
    ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    ScopeFixture f (48000.0, 400, 300);
    f.view.refreshThemeColours();
    const auto plot = OscilloscopeAccess::plotBounds (f.view);
    const auto x = (int) plot.getCentreX() + 3; // clear of the time lines
    // Row of a level in a plot drawn at the given scale; a negative scale gives the mirrored line
    // below the centre. With the 250-pixel plot centred at 149, 0.6 gives row 74 and -0.6 gives
    // row 224. No samples are pushed in this test, so no trace can cover these rows.
    const auto fullScaleY = [&] (float scale) { return (int) (plot.getCentreY() - plot.getHeight() * 0.5f * scale); };

    // At 0.75 the line falls on the grid line of level 0.75 and is drawn over it.
    const auto over = f.paint().getPixelAt (x, fullScaleY (0.75f));
    f.view.setVerticalScale (1.0f);
    EXPECT_TRUE (differsFrom (over, f.paint().getPixelAt (x, fullScaleY (0.75f)), 40));

    // Between grid lines: drawn at 0.6, nothing there at 1.
    f.view.setVerticalScale (0.6f);
    EXPECT_TRUE (differsFrom (f.paint().getPixelAt (x, fullScaleY (0.6f)), ThemePalette::background, 40));
    EXPECT_TRUE (differsFrom (f.paint().getPixelAt (x, fullScaleY (-0.6f)), ThemePalette::background, 40));
    f.view.setVerticalScale (1.0f);
    EXPECT_TRUE (UiTest::closeTo (f.paint().getPixelAt (x, fullScaleY (0.6f)), ThemePalette::background, 2));
}

TEST (OscilloscopeView, ZeroSizedPlotDrawsNothingUntilItHasASize)
{
    // The margins around the plot alone are wider than 30 pixels, which leaves no plot area,
    // though the view itself has a size.
    ScopeFixture f (8000.0, 30, 20);
    f.pushSine (16.0, 0.5f, 500);
    juce::Image target (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (target);
        f.view.paintEntireComponent (g, false);
    }
    // The trace must stay marked as dirty when it could not be drawn; if the flag were cleared
    // here, the first paint at a usable size would have no reason to draw it.
    EXPECT_TRUE (OscilloscopeAccess::isTraceDirty (f.view));
    EXPECT_TRUE (OscilloscopeAccess::traceImage (f.view).isNull());

    f.view.setSize (400, 300);
    f.pushSine (16.0, 0.5f, 500);
    f.paint();
    EXPECT_FALSE (OscilloscopeAccess::isTraceDirty (f.view));
    EXPECT_TRUE (columnHasTrace (OscilloscopeAccess::traceImage (f.view), 20));
}

TEST (OscilloscopeView, TraceImageIsAtPhysicalResolution)
{
    ScopeFixture f (8000.0, 400, 300);
    // The view and the drawing context are both scaled, so a view of 400 by 300 fills a target of
    // 800 by 600 pixels.
    f.view.setTransform (juce::AffineTransform::scale (2.0f));
    f.pushSine (16.0, 0.5f, 500);
    juce::Image target (juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        f.view.paintEntireComponent (g, false);
    }
    EXPECT_FLOAT_EQ (OscilloscopeAccess::physicalScale (f.view), 2.0f);
    // The plot (40, 24, 338, 250) with each number doubled. The trace image covers just this area,
    // whereas the grid image covers the whole view.
    EXPECT_EQ (OscilloscopeAccess::traceBounds (f.view), juce::Rectangle<int> (80, 48, 676, 500));
    EXPECT_EQ (OscilloscopeAccess::traceImage (f.view).getWidth(), 676);
    EXPECT_EQ (OscilloscopeAccess::gridImage (f.view).getWidth(), 800);
}

TEST (OscilloscopeView, SpectralColouringLeavesTheReferenceGrey)
{
    ScopeFixture f (8000.0, 400, 300);
    f.view.setTimeDivision (0); // 1000 samples
    f.view.setVerticalScale (1.0f);
    f.view.setChannelMode (3);
    f.view.setGhostVisible (true);
    f.view.setGhostSourceAvailable (true);
    f.view.setSpectralColouring (true);

    // Different amplitudes keep the two curves apart: at the crest the reference reaches the top
    // of the plot, while the live trace stays at three tenths of the way up.
    juce::AudioBuffer<float> live (2, 1000), reference (2, 1000);
    Signals::fillSine (live, 16.0, 8000.0, 0.3f);
    Signals::fillSine (reference, 16.0, 8000.0, 1.0f);
    f.view.pushSamples (live);
    f.view.pushGhostSamples (reference);
    f.view.timerCallback();
    f.paint();

    const auto& image = OscilloscopeAccess::traceImage (f.view);
    // A cycle of 16 Hz at 8 kHz is 500 samples, so the crest is at sample 125; with an image 338
    // pixels wide that is column 42.
    const auto peakColumn = (int) (125.0f / 1000.0f * (float) image.getWidth()); // the reference's first crest
    const auto top = image.getPixelAt (peakColumn, 1);
    EXPECT_GT (top.getAlpha(), 60);
    EXPECT_LT (top.getSaturation(), 0.2f);

    // The live crest (amplitude 0.3) is spectrally coloured.
    const auto crestY = image.getHeight() / 2 - (int) (0.3f * (float) image.getHeight() * 0.5f);
    const auto crest = UiTest::mostOpaquePixel (image, { peakColumn, crestY - 3, 1, 6 });
    EXPECT_GT (crest.getAlpha(), 200);
    EXPECT_GT (crest.getSaturation(), 0.6f);
}

TEST (OscilloscopeView, OffsetLabelAndLevelCursorAreDrawn)
{
    ScopeFixture f (8000.0, 400, 300);
    f.pushSine (16.0, 0.5f, 500);
    const auto plain = f.paint();

    const auto differs = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (differsFrom (a.getPixelAt (x, y), b.getPixelAt (x, y), 30))
                    return true;
        return false;
    };

    // Near the top of the plot, well away from the trace, which stays within about 24 pixels of
    // the centre. A difference in this box is therefore due to the label and not to the trace
    // turned by the offset.
    const juce::Rectangle<int> labelBox { 46, 28, 120, 14 };
    f.view.setTimeOffset (0.5);
    const auto withOffset = f.paint();
    EXPECT_TRUE (differs (plain, withOffset, labelBox));
    // Also turns the trace back to where it was in the plain picture, which the comparisons below
    // rely on.
    f.view.setTimeOffset (1.0); // a whole division: no label
    EXPECT_FALSE (differs (plain, f.paint(), labelBox));

    f.view.mouseMove (UiTest::mouseEvent (f.view, 200.0f, 200.0f));
    const auto withCursor = f.paint();
    EXPECT_TRUE (differs (plain, withCursor, { 300, 200, 20, 1 }));   // the line across the plot
    EXPECT_TRUE (differs (plain, withCursor, { 212, 140, 60, 50 }));  // the readout box, above right
    EXPECT_FALSE (differs (plain, withCursor, { 100, 230, 60, 30 })); // nothing below the line

    f.view.setDbCursorEnabled (false);
    EXPECT_FALSE (differs (plain, f.paint(), { 300, 200, 20, 1 }));
}

//==============================================================================
struct BadInputCase
{
    const char* name;
    std::function<void (ScopeFixture&)> spoil;
};

class OscilloscopeBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P (OscilloscopeBadInput, NeitherCrashesNorLeavesTheTraceStuck)
{
    ScopeFixture f (8000.0, 400, 300);
    f.view.setChannelMode (2);
    f.view.setSpectralColouring (true);
    f.pushSine (50.0, 0.5f, 300);
    f.paint();

    // Comes after one good push and paint, so the bad input meets a view that already has buffers
    // and images.
    GetParam().spoil (f);
    for (int i = 0; i < 3; ++i)
    {
        f.pushSine (50.0, 0.5f, 300);
        // The target has a fixed size because the view itself is 0 by 0 in one of the cases, where
        // an image of the view's size could not be made.
        juce::Image target (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (target);
        f.view.paintEntireComponent (g, false);
    }

    // Back to sane conditions: the trace moves again.
    f.view.setTempoBpm (120.0);
    f.view.setSize (400, 300);
    // Reports a stop before playing on, which replaces the bad position and loop values before the
    // next tick reads the transport.
    f.view.setTransportState (0.0, false, 0.0, 0.0);
    f.view.setTransportState (0.4, true, 0.0, 0.0);
    f.pushSine (50.0, 0.5f, 800);
    f.paint();

    const auto& trace = OscilloscopeAccess::primaryTrace (f.view);
    ASSERT_FALSE (trace.empty());
    EXPECT_GT (OscilloscopeAccess::validExtent (f.view), 0);
    float peak = 0.0f;
    for (const auto v : trace)
    {
        // NaN compares false with everything, so the maximum below could pass over it; each sample
        // is tested for being finite first.
        ASSERT_TRUE (std::isfinite (v));
        peak = std::max (peak, std::abs (v));
    }
    EXPECT_GT (peak, 0.01f);
    EXPECT_TRUE (columnHasTrace (OscilloscopeAccess::traceImage (f.view), 10));
}

// The rows pair values that slip through simple range checks: NaN fails each comparison, and an
// offset of 1e300 is finite but far too large to be reduced by repeated subtraction. Some rows
// apply two or three bad values in turn, so the second meets the state left by the first.
INSTANTIATE_TEST_SUITE_P (OscilloscopeView, OscilloscopeBadInput, ::testing::Values (
    BadInputCase { "tempo 0", [] (ScopeFixture& f) { f.view.setTempoBpm (0.0); } },
    BadInputCase { "tempo NaN", [] (ScopeFixture& f) { f.view.setTempoBpm (std::nan ("")); } },
    BadInputCase { "tempo 1e9", [] (ScopeFixture& f) { f.view.setTempoBpm (1.0e9); } },
    BadInputCase { "tempo infinite", [] (ScopeFixture& f) { f.view.setTempoBpm (std::numeric_limits<double>::infinity()); } },
    BadInputCase { "ppq backwards", [] (ScopeFixture& f) {
        f.blockAt (0.9, true);
        f.blockAt (-7.3, true);
        f.blockAt (std::nan (""), true); } },
    BadInputCase { "loop end before start", [] (ScopeFixture& f) {
        f.view.setTransportState (0.3, true, -0.5, 0.75);
        f.pushRamp (100);
        f.view.setTransportState (0.35, true, 0.25, std::nan (""));
        f.pushRamp (100); } },
    BadInputCase { "NaN samples", [] (ScopeFixture& f) {
        juce::AudioBuffer<float> block (2, 500);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 500; ++i)
                block.setSample (ch, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                   : std::numeric_limits<float>::infinity());
        f.view.pushSamples (block);
        f.view.timerCallback(); } },
    BadInputCase { "zero-sized bounds", [] (ScopeFixture& f) { f.view.setSize (0, 0); } },
    BadInputCase { "offset NaN", [] (ScopeFixture& f) { f.view.setTimeOffset (std::nan ("")); f.view.setTimeOffset (1.0e300); } }),
    [] (const auto& row) { return testName (row.param.name); });

//==============================================================================
TEST (OscilloscopeView, AudioThreadCallsAllocateNothing)
{
    ScopeFixture f;
    // The blocks are made before the counting scope opens, because creating an AudioBuffer
    // allocates.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::AudioBuffer<float> mono (1, 512);
    mono.clear();

    AllocationCounter::Scope scope;
    for (int i = 0; i < 64; ++i)
    {
        f.view.pushSamples (block);
        // Alternates stereo and mono, so that a reference with a single channel is also handled
        // without a temporary buffer. No tick runs in the loop, so nothing takes the samples out
        // between the pushes.
        f.view.pushGhostSamples (i % 2 == 0 ? block : mono);
        f.view.setTransportState (i * 0.01, true, 1.0, 0.0);
        f.view.setSampleRate (48000.0);
    }
    EXPECT_EQ (scope.allocations(), 0u);
}

// Runs the audio-side calls on a second thread while this one ticks, paints and changes settings.
// There is no fixed expected picture; only rules that must hold for any interleaving are checked
// at the end.
TEST (OscilloscopeStress, AudioThreadPushesWhileTheMessageThreadCapturesAndChangesSettings)
{
    ScopeFixture f (8000.0, 400, 300);
    f.view.setGhostVisible (true);
    f.view.setGhostSourceAvailable (true);
    f.view.setSpectralColouring (true);

    std::atomic<bool> stop { false };
    std::atomic<int> pushed { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 128);
        Signals::fillSineChannel (block, 0, 382.0, 8000.0, 0.5f);
        Signals::fillSineChannel (block, 1, 140.0, 8000.0, 0.25f, juce::MathConstants<double>::halfPi);
        double ppq = 0.0;
        while (! stop.load())
        {
            const auto n = pushed.fetch_add (1);
            // At 8 kHz a step of 0.0064 beats is about 26 samples. Halving the position goes back
            // by far more than the jitter limit once the song is well under way, so new passes
            // begin in the middle of the run.
            ppq = n % 97 == 0 ? ppq * 0.5 : ppq + 0.0064;       // now and then a jump back
            // Plays for 800 blocks, then stops for 400, and so on. The loop appears in one call
            // out of five, so the mask is switched on and off between ticks.
            f.view.setTransportState (ppq, (n / 400) % 3 != 2, n % 5 == 0 ? 0.5 : 0.0, 0.25);
            f.view.pushSamples (block);
            f.view.pushGhostSamples (block);
            if (n % 64 == 0)
                f.view.setSampleRate (n % 128 == 0 ? 8000.0 : 16000.0);
            std::this_thread::yield();
        }
    });

    // The different periods make the settings change in shifting combinations. Divisions run from
    // 0 to 7, offsets go beyond 32 and wrap, and the last channel mode, 4, is an unknown one.
    for (int i = 0; i < 200; ++i)
    {
        f.view.timerCallback();
        if (i % 10 == 0)
            f.paint();
        if (i % 25 == 0)
            f.view.setTimeDivision (i / 25);
        if (i % 15 == 0)
            f.view.setTimeOffset (i * 0.37);
        if (i % 40 == 0)
            f.view.setChannelMode (i / 40);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    stop.store (true);
    // Joined before the first check: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the process. The thread also uses the fixture by
    // reference.
    audio.join();
    EXPECT_GT (pushed.load(), 0);

    for (const auto* v : { &OscilloscopeAccess::primaryTrace (f.view), &OscilloscopeAccess::secondaryTrace (f.view), &OscilloscopeAccess::ghostPrimaryTrace (f.view), &OscilloscopeAccess::primaryHue (f.view) })
    {
        // Compared with the view's own length, because the rate, and so the number of samples in
        // the window, depends on how far the audio thread got.
        ASSERT_EQ ((int) v->size(), OscilloscopeAccess::displayLength (f.view));
        for (auto x : *v)
            ASSERT_TRUE (std::isfinite (x));
    }
    EXPECT_LE (OscilloscopeAccess::writePosition (f.view), OscilloscopeAccess::displayLength (f.view));
    EXPECT_LE (OscilloscopeAccess::validExtent (f.view), OscilloscopeAccess::displayLength (f.view));
}
