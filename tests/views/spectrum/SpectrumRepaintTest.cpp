// The spectrum view repaints only what a frame changes: painted the way a window paints it, only
// the areas it asked for and over what was there before, it must show the same picture as a paint
// of the whole view with its curves drawn afresh, after every frame, gesture and setting.
#include "support/PeerScreen.h"
#include "support/SpectrumAnalyzerFixture.h"
#include "support/UiTestHelpers.h"
#include "views/spectrum/FrequencyBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    /** The view inside a window-like parent whose pixels are the device pixels: the view is drawn
        at a scale, possibly at a fractional position. The full paint it is compared with draws the
        curves afresh over a whole copy of the background. */
    struct ScreenFixture : SpectrumAnalyzerFixture
    {
        ScreenFixture (float scale, float offset)
        {
            window.setSize ((int) std::ceil (800.0f * scale + offset), (int) std::ceil (500.0f * scale + offset));
            window.addAndMakeVisible (view);
            view.setTransform (juce::AffineTransform::scale (scale).translated (offset, offset));
            screen = std::make_unique<PeerScreen> (window);
            screen->beforeFullPaint = [this] { Access::redrawCurvesAfresh (view); };
        }

        void repaintRequested() { screen->repaintRequested(); }
        int pixelsOffFullPaint() { return screen->pixelsOffFullPaint(); }
        double lastRepaintedShare() const { return screen->lastRepaintedShare; }

        /** One frame of audio (800 samples, as 16.7 ms at 48 kHz) from a generator, then a tick. */
        void frame (const std::function<float (int)>& live, bool reference)
        {
            constexpr int n = 800;
            juce::AudioBuffer<float> block (2, n);
            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, live (sample + i));
                block.setSample (1, i, live (sample + i));
            }
            push (block);
            if (reference)
                push (makeSine (3000.0, 0.2f, n, referencePhase), true);
            sample += n;
            tick();
        }

        juce::Component window;
        std::unique_ptr<PeerScreen> screen;
        int sample = 0;
    };

    float sine (int i, double hz, float amplitude) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0); }

    struct FrameCase
    {
        const char* name;
        float scale, offset;
        FillMode fill;
        bool reference, peakHold, split, piano, guideline, highDpi, subsonic;
    };

    void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

    // The script every case plays: a steady tone, a tone that steps up, a noise burst, silence
    // while the curve decays, two tones; with a 12 Hz tone under it, the glow on the plot's left.
    std::function<float (int)> scriptAt (int frame, bool subsonic)
    {
        auto r = std::make_shared<juce::Random> (frame + 1);
        const auto low = [subsonic] (int i) { return subsonic ? sine (i, 12.0, 0.4f) : 0.0f; };
        if (frame < 8)
            return [low] (int i) { return sine (i, 1250.0, 0.25f) + low (i); };
        if (frame < 16)
            return [low, frame] (int i) { return sine (i, 1250.0 * std::pow (1.2, frame - 7), 0.25f) + low (i); };
        if (frame < 20)
            return [r] (int) { return r->nextFloat() * 0.6f - 0.3f; };
        if (frame < 28)
            return [] (int) { return 0.0f; };
        return [low] (int i) { return sine (i, 200.0, 0.2f) + sine (i, 5000.0, 0.1f) + low (i); };
    }
}

class SpectrumRepaintFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P (SpectrumRepaintFrames, RepaintedAreasGiveTheFullPictureAfterEveryFrame)
{
    const auto& c = GetParam();
    ScreenFixture f (c.scale, c.offset);
    auto& view = f.view;
    view.setFillMode (static_cast<int> (c.fill));
    view.setGhostVisible (c.reference);
    view.setInfinitePeakHold (c.peakHold);
    view.setSplitSpectrum (c.split);
    view.setPianoKeyboardVisible (c.piano);
    view.setEnabled (0, c.guideline);
    view.setHighDpiRendering (c.highDpi);
    f.repaintRequested();
    ASSERT_EQ (f.pixelsOffFullPaint(), 0) << "after the settings";

    f.finishWarmUp();
    f.repaintRequested();
    ASSERT_EQ (f.pixelsOffFullPaint(), 0) << "after the warm-up";

    for (int frame = 0; frame < 32; ++frame)
    {
        f.frame (scriptAt (frame, c.subsonic), c.reference);
        f.repaintRequested();
        ASSERT_EQ (f.pixelsOffFullPaint(), 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, SpectrumRepaintFrames,
    ::testing::Values (FrameCase { "LineAtScale1", 1.0f, 0.0f, FillMode::Line, false, false, false, false, false, true, false },
                       FrameCase { "Gradient", 1.0f, 0.0f, FillMode::Gradient, false, false, false, false, false, true, false },
                       FrameCase { "SolidSplit", 1.0f, 0.0f, FillMode::Solid, false, false, true, false, false, true, false },
                       FrameCase { "ReferenceAndPeakHold", 1.0f, 0.0f, FillMode::Line, true, true, false, false, false, true, false },
                       FrameCase { "GuidelineAndPianoKeys", 1.0f, 0.0f, FillMode::Gradient, false, false, false, true, true, true, false },
                       FrameCase { "SubsonicGlow", 1.0f, 0.0f, FillMode::Line, false, false, false, false, false, true, true },
                       FrameCase { "Scale2", 2.0f, 0.0f, FillMode::Solid, true, true, false, false, false, true, false },
                       FrameCase { "Scale1_5AtHalfPixel", 1.5f, 0.5f, FillMode::Gradient, false, true, false, false, true, true, true },
                       FrameCase { "LowResolutionCurvesAtScale2", 2.0f, 0.0f, FillMode::Line, true, false, false, false, false, false, false }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (SpectrumRepaint, ASteadyToneRepaintsASmallPartOfTheView)
{
    // A tone's curve lies on the floor but for its peak: a frame repaints the peak and the floor
    // line under the curve, not the axes, the band strip or the empty plot.
    ScreenFixture f (1.0f, 0.0f);
    f.finishWarmUp();
    double largest = 0.0;
    for (int frame = 0; frame < 300; ++frame) // the skirt of the tone's onset decays over some 4 s
    {
        f.frame ([] (int i) { return sine (i, 1250.0, 0.25f); }, false);
        f.repaintRequested();
        if (frame >= 280)
            largest = std::max (largest, f.lastRepaintedShare());
    }
    EXPECT_GT (largest, 0.0); // each new spectrum redraws the curve
    EXPECT_LT (largest, 0.08);
    EXPECT_EQ (f.pixelsOffFullPaint(), 0);

    // Frozen, the curves stand still: frames repaint nothing.
    f.view.setFrozen (true);
    for (int frame = 0; frame < 4; ++frame)
    {
        f.frame ([] (int i) { return sine (i, 3000.0, 0.25f); }, false);
        f.repaintRequested();
        EXPECT_EQ (f.lastRepaintedShare(), 0.0);
    }
}

TEST (SpectrumRepaint, GesturesAndSettingsBetweenFramesRepaintWhatTheyChange)
{
    ScreenFixture f (1.0f, 0.0f);
    auto& view = f.view;
    f.finishWarmUp();
    const auto tone = [] (int i) { return sine (i, 1250.0, 0.25f); };
    const auto plot = Access::plotArea (view);
    const auto bandX = [&] (int band)
    {
        const auto& b = frequencyBands[band];
        return plot.getX() + Access::axis (view).frequencyToPosition (std::sqrt (b.lowHz * b.highHz), plot.getWidth());
    };
    const auto at = [&] (float x, float y, juce::ModifierKeys mods = {}) { return UiTest::mouseEvent (view, x, y, mods); };
    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    struct Step
    {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        { "a frame", [&] { f.frame (tone, false); } },
        { "hover over a band", [&] { view.mouseMove (at (bandX (2), 10.0f)); } },
        { "a frame while a band is hovered", [&] { f.frame (tone, false); } },
        { "hover over the next band", [&] { view.mouseMove (at (bandX (3), 10.0f)); } },
        { "into the plot: the read-out", [&] { view.mouseMove (at (bandX (3), 200.0f)); } },
        { "a frame under the read-out", [&] { f.frame (tone, false); } },
        { "a frame with new levels under the read-out", [&] { f.frame ([] (int i) { return sine (i, 2000.0, 0.4f); }, false); } },
        { "the read-out moves", [&] { view.mouseMove (at (bandX (4), 150.0f)); } },
        { "out of the view", [&] { view.mouseExit (at (900.0f, 150.0f)); } },
        { "a band held", [&] { view.mouseDown (at (bandX (1), 10.0f, leftButton)); } },
        { "a frame with a band held", [&] { f.frame (tone, false); } },
        { "the band let go", [&] { view.mouseUp (at (bandX (1), 10.0f)); } },
        { "a trace colour", [&] { view.setMidColour (juce::Colour (0xffff8800)); } },
        { "a frame in the new colour", [&] { f.frame (tone, false); } },
        { "the level range", [&] { view.setDbRange (-60.0f, 0.0f); } },
        { "a frame in the new range", [&] { f.frame (tone, false); } },
        { "gradient fill", [&] { view.setFillMode (static_cast<int> (FillMode::Gradient)); } },
        { "a frame with the fill", [&] { f.frame ([] (int i) { return sine (i, 400.0, 0.3f); }, false); } },
        { "the reference shown", [&] { view.setGhostVisible (true); } },
        { "a frame with the reference", [&] { f.frame (tone, true); } },
        { "listening to the reference", [&] { view.setReferenceListening (true); } },
        { "a frame while listening", [&] { f.frame (tone, true); } },
        { "listening ends", [&] { view.setReferenceListening (false); } },
        { "a frame after listening", [&] { f.frame (tone, true); } },
        { "frozen", [&] { view.setFrozen (true); } },
        { "a frame while frozen", [&] { f.frame ([] (int i) { return sine (i, 8000.0, 0.3f); }, false); } },
        { "resumed", [&] { view.setFrozen (false); } },
        { "a frame after resuming", [&] { f.frame ([] (int i) { return sine (i, 8000.0, 0.3f); }, false); } },
        { "resized", [&] { view.setSize (700, 420); f.window.repaint(); } }, // as a shown window repaints it
        { "a frame at the new size", [&] { f.frame (tone, false); } },
    };

    for (const auto& step : steps)
    {
        step.act();
        f.repaintRequested();
        ASSERT_EQ (f.pixelsOffFullPaint(), 0) << "after " << step.what;
    }
}

TEST (SpectrumRepaint, TheRetroEffectRepaintsTheWholeViewAndKeepsNoFrameAreas)
{
    // While the effect is on every tick repaints the whole view (its flicker differs from paint to
    // paint); the areas of its frames are not asked for and must not pile up.
    ScreenFixture f (1.0f, 0.0f);
    f.finishWarmUp();
    f.view.setRetroEffectEnabled (true);
    for (int frame = 0; frame < 200; ++frame)
    {
        f.frame ([frame] (int i) { return sine (i, 300.0 + 40.0 * frame, 0.3f); }, false);
        f.repaintRequested();
        ASSERT_GT (f.lastRepaintedShare(), 0.99) << "frame " << frame;
    }
    EXPECT_LE (Access::pendingFrameAreas (f.view), 40); // one tick's at most
}

