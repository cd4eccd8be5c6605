#include "support/PumpUntil.h"
#include "views/shared/AudioVisualizerBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace
{
    // Counts repaints: a component's repaint() invalidates its cached image.
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (int& countToUse) : count (countToUse) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        int& count;
    };

    class ProbeView : public AudioVisualizerBase
    {
    public:
        ProbeView() : AudioVisualizerBase (1024, 256)
        {
            stopTimer(); // ticks are driven by the test
            setVisible (true);
            setCachedComponentImage (new RepaintCounter (repaints));
            repaints = 0;
        }

        ~ProbeView() override { setCachedComponentImage (nullptr); }

        void tick() { timerCallback(); }

        std::vector<int> newSampleCounts;
        int rateChanges = 0;
        int renders = 0;
        int repaints = 0;
        juce::Colour fill { juce::Colours::white };

    protected:
        void render (juce::Graphics& g) override
        {
            ++renders;
            g.fillAll (fill);
        }
        void processNewData (int n) override { newSampleCounts.push_back (n); }
        void sampleRateChanged() override { ++rateChanges; }
    };

    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinite = std::numeric_limits<double>::infinity();
}

struct RateGateCase
{
    std::vector<double> rates; // handed in between two ticks
    double expectedRate;
    int expectedChanges;
    int expectedRepaints;
};

class SampleRateGate : public ::testing::TestWithParam<RateGateCase> {};

TEST_P (SampleRateGate, AcceptsOnlyFiniteRatesInRange)
{
    const auto c = GetParam();
    ProbeView view;
    for (auto r : c.rates)
        view.setSampleRate (r);

    view.tick();

    EXPECT_EQ (view.getSampleRate(), c.expectedRate);
    EXPECT_EQ (view.rateChanges, c.expectedChanges);
    EXPECT_EQ (view.repaints, c.expectedRepaints);

    // The pending value is taken: the next tick changes nothing.
    view.tick();
    EXPECT_EQ (view.rateChanges, c.expectedChanges);
}

INSTANTIATE_TEST_SUITE_P (AudioVisualizerBase, SampleRateGate,
                          ::testing::Values (RateGateCase { { 500.0 }, 44100.0, 0, 1 },
                                             RateGateCase { { notANumber }, 44100.0, 0, 0 },
                                             RateGateCase { { infinite }, 44100.0, 0, 1 },
                                             RateGateCase { { -48000.0 }, 44100.0, 0, 0 },
                                             RateGateCase { { 1000.0 }, 1000.0, 1, 1 },
                                             RateGateCase { { 768000.0 }, 768000.0, 1, 1 },
                                             RateGateCase { { 768000.5 }, 44100.0, 0, 1 },
                                             RateGateCase { { 999.9 }, 44100.0, 0, 1 },
                                             RateGateCase { { 48000.0, 96000.0 }, 96000.0, 1, 1 },
                                             RateGateCase { { 48000.0, 500.0 }, 44100.0, 0, 1 }));

TEST (AudioVisualizerBase, EveryTickProcessesAlsoWithoutNewSamples)
{
    ProbeView view;
    view.tick();

    juce::AudioBuffer<float> block (2, 100);
    block.clear();
    view.pushSamples (block);
    view.tick();
    view.tick();

    EXPECT_EQ (view.newSampleCounts, (std::vector<int> { 0, 100, 0 }));
    EXPECT_EQ (view.repaints, 1); // only the tick that brought audio
}

TEST (AudioVisualizerBase, RetroEffectFadesOverTwentyTicksAndRepaintsMeanwhile)
{
    ProbeView view;
    view.setSize (40, 30);
    view.repaints = 0;
    view.setRetroEffectEnabled (true);

    for (int i = 1; i <= 20; ++i)
    {
        view.tick();
        EXPECT_NEAR (view.getRetroAmount(), (float) i * 0.05f, 1.0e-5f);
    }
    EXPECT_EQ (view.getRetroAmount(), 1.0f);
    EXPECT_EQ (view.repaints, 20);

    view.tick(); // on: repaints on every tick even without audio
    EXPECT_EQ (view.repaints, 21);

    view.setRetroEffectEnabled (false);
    int ticksToFade = 0;
    while (view.getRetroAmount() > 0.0f && ticksToFade < 100)
    {
        view.tick();
        ++ticksToFade;
    }
    EXPECT_EQ (ticksToFade, 20);
    EXPECT_EQ (view.repaints, 41);

    view.tick(); // off and faded: no more repaints without a reason
    EXPECT_EQ (view.repaints, 41);
}

TEST (AudioVisualizerBase, PaintsThroughTheGreenPhosphorPassWhileTheEffectIsVisible)
{
    ProbeView view;
    view.setSize (40, 30);
    view.setRetroEffectEnabled (true);
    for (int i = 0; i < 20; ++i)
        view.tick();

    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }

    const auto centre = image.getPixelAt (20, 14);
    EXPECT_EQ (centre.getGreen(), 255);
    EXPECT_LT (centre.getRed(), centre.getBlue());
    EXPECT_LT (centre.getBlue(), centre.getGreen());
    // Vignette: corners are darker than the centre.
    EXPECT_LT (image.getPixelAt (0, 0).getGreen(), centre.getGreen());
    // Scanlines: odd rows are dimmer than even ones (away from saturation at the edge).
    EXPECT_LT (image.getPixelAt (1, 1).getGreen(), image.getPixelAt (1, 2).getGreen());
}

TEST (AudioVisualizerBase, RetroPassFollowsItsTintVignetteScanlineAndBlendLaws)
{
    // Mid grey: the contrast table does not saturate (lum 128 gives about 167 before flicker),
    // so every law shows in the bytes. The flicker is random per paint, so only ratios are checked.
    ProbeView view;
    view.setSize (40, 30);
    view.fill = juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128);
    view.setRetroEffectEnabled (true);
    for (int i = 0; i < 20; ++i)
        view.tick();

    const auto paintView = [&view]
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (image);
        view.paint (g);
        return image;
    };

    const auto full = paintView();
    const auto centre = full.getPixelAt (20, 14); // even row through the centre column
    const auto green = (float) centre.getGreen();
    ASSERT_GT (green, 120.0f);
    ASSERT_LT (green, 170.0f);
    EXPECT_NEAR ((float) centre.getRed(), 0.3f * green, 1.0f);
    EXPECT_NEAR ((float) centre.getBlue(), 0.45f * green, 1.0f);
    EXPECT_EQ (centre.getAlpha(), 255);
    // Vignette 1 - 0.55 d^2: the corner keeps 45 %.
    EXPECT_NEAR ((float) full.getPixelAt (0, 0).getGreen() / green, 0.45f, 0.01f);
    // Odd rows at 90 % (row 15 is the centre row, row 14 is 0.1 % darker by the vignette).
    EXPECT_NEAR ((float) full.getPixelAt (20, 15).getGreen() / green, 0.9f / 0.99912f, 0.01f);

    // Fading out, half way: each channel moves half the way from the original towards the target.
    view.setRetroEffectEnabled (false);
    for (int i = 0; i < 10; ++i)
        view.tick();
    ASSERT_NEAR (view.getRetroAmount(), 0.5f, 1.0e-5f);

    const auto half = paintView().getPixelAt (20, 14);
    const auto target = 2.0f * (float) half.getGreen() - 128.0f; // green = 128 + (E - 128) / 2
    EXPECT_NEAR ((float) half.getRed(), 128.0f + (0.3f * target - 128.0f) * 0.5f, 1.5f);
    EXPECT_NEAR ((float) half.getBlue(), 128.0f + (0.45f * target - 128.0f) * 0.5f, 1.5f);

    // Faded out: painted directly again, the original colour untouched.
    for (int i = 0; i < 10; ++i)
        view.tick();
    EXPECT_EQ (paintView().getPixelAt (20, 14), view.fill);
}

TEST (AudioVisualizerBase, PaintsDirectlyWhenOffOrZeroSized)
{
    ProbeView view;
    view.setSize (10, 10);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (juce::Colours::white));

    // Zero-sized view with the effect on: render is still called, directly.
    view.setSize (0, 0);
    view.setRetroEffectEnabled (true);
    view.tick();
    const auto rendersBefore = view.renders;
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    EXPECT_EQ (view.renders, rendersBefore + 1);
}

TEST (AudioVisualizerBase, HugeViewPaintsDirectlyWithTheEffectOn)
{
    // 10^10 pixels: an offscreen image of that size cannot be allocated.
    ProbeView view;
    view.setSize (100000, 100000);
    view.setRetroEffectEnabled (true);
    for (int i = 0; i < 20; ++i)
        view.tick();

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (juce::Colours::white));
}

namespace
{
    // Knows what new samples change: counts the calls instead of repainting.
    class FrameAwareView : public ProbeView
    {
    public:
        int newFrames = 0;

    protected:
        void repaintNewFrame() override { ++newFrames; }
    };
}

struct FrameRepaintCase
{
    bool samples, rate, retro;
    int expectedNewFrames, expectedRepaints;
};

class FrameRepaint : public ::testing::TestWithParam<FrameRepaintCase> {};

TEST_P (FrameRepaint, SamplesAloneLeaveTheRepaintToTheView)
{
    const auto c = GetParam();
    FrameAwareView view;
    view.setSize (40, 30);
    view.repaints = 0;
    if (c.retro)
        view.setRetroEffectEnabled (true);
    if (c.rate)
        view.setSampleRate (48000.0);
    if (c.samples)
    {
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        view.pushSamples (block);
    }

    view.tick();
    EXPECT_EQ (view.newFrames, c.expectedNewFrames);
    EXPECT_EQ (view.repaints, c.expectedRepaints);
}

INSTANTIATE_TEST_SUITE_P (AudioVisualizerBase, FrameRepaint,
                          ::testing::Values (FrameRepaintCase { true, false, false, 1, 0 },
                                             FrameRepaintCase { false, false, false, 0, 0 },
                                             FrameRepaintCase { true, true, false, 0, 1 },
                                             FrameRepaintCase { false, true, false, 0, 1 },
                                             FrameRepaintCase { true, false, true, 0, 1 }));

namespace
{
    // Notes each tick with the round of JUCE's timer callbacks it came in: a round ends when the
    // message loop gets to a message posted during it.
    struct TickLog
    {
        int round = 0;
        bool roundMarked = false;
        std::vector<std::pair<int, int>> ticks; // view, round

        void note (int view)
        {
            if (! roundMarked)
            {
                roundMarked = true;
                juce::MessageManager::callAsync ([this] { ++round; roundMarked = false; });
            }
            ticks.emplace_back (view, round);
        }

        int count (int view) const
        {
            return (int) std::count_if (ticks.begin(), ticks.end(), [view] (const auto& t) { return t.first == view; });
        }
    };

    class TimedView : public AudioVisualizerBase
    {
    public:
        TimedView (int idToUse, TickLog& logToUse) : AudioVisualizerBase (64, 64), id (idToUse), log (logToUse) {}

    protected:
        void render (juce::Graphics&) override {}
        void processNewData (int) override { log.note (id); }

    private:
        int id;
        TickLog& log;
    };
}

TEST (AudioVisualizerBase, ViewsMadeAtDifferentMomentsTickInOneRoundOfTimers)
{
    // The second view is made about 5 ms after the first one's tick, out of step with it; from
    // the next tick on both come in the same round, so JUCE's timer thread wakes once for both.
    TickLog log;
    auto first = std::make_unique<TimedView> (0, log);
    std::unique_ptr<TimedView> second;
    ASSERT_TRUE (pumpUntil ([&] { return log.count (0) >= 1; }));
    juce::Timer::callAfterDelay (5, [&] { second = std::make_unique<TimedView> (1, log); });
    ASSERT_TRUE (pumpUntil ([&] { return log.count (1) >= 8; }));

    // After the round of the second view's first tick, each round holds both views' ticks.
    const auto firstOfSecond = std::find_if (log.ticks.begin(), log.ticks.end(), [] (const auto& t) { return t.first == 1; });
    std::map<int, std::set<int>> viewsOfRound;
    for (const auto& [view, round] : log.ticks)
        if (round > firstOfSecond->second)
            viewsOfRound[round].insert (view);
    viewsOfRound.erase (log.round); // the round still running may be cut short
    ASSERT_GE (viewsOfRound.size(), 5u);
    for (const auto& [round, views] : viewsOfRound)
        EXPECT_EQ (views.size(), 2u) << "round " << round;

    first.reset();
    second.reset();
}
