// The oscilloscope and the waterfall repaint their plot on a frame, not their labels around it:
// painted the way a window paints them, only where they asked for it, they must show what a paint
// of the whole view shows, after every frame.
#include "support/PeerScreen.h"
#include "support/ScopedPalette.h"
#include "support/ViewFixture.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/waterfall/WaterfallView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    struct FrameCase
    {
        const char* name;
        float scale, offset;
        bool split;
    };

    void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

    /** The view in a window-like parent at a scale and offset; frames of a tone that steps up. */
    template <typename View>
    void framesMatchAFullPaint (const FrameCase& c)
    {
        ScopedPalette palette;
        ViewFixture<View> f (800, 500, 48000.0);
        juce::Component window;
        window.setSize ((int) std::ceil (800.0f * c.scale + c.offset), (int) std::ceil (500.0f * c.scale + c.offset));
        window.addAndMakeVisible (f.view);
        f.view.setTransform (juce::AffineTransform::scale (c.scale).translated (c.offset, c.offset));
        f.view.setSplitView (c.split);
        PeerScreen screen (window);

        double largest = 0.0;
        for (int frame = 0; frame < 40; ++frame)
        {
            f.feed (200.0 * std::pow (1.1, frame), 0.4f, 800, 800);
            f.feed (3000.0, 0.2f, 800, 800, true);
            screen.repaintRequested();
            ASSERT_EQ (screen.pixelsOffFullPaint(), 0) << "frame " << frame;
            if (frame >= 10)
                largest = std::max (largest, screen.lastRepaintedShare);
        }

        // The plot, not the labels in the margins around it.
        const auto plotShare = (800.0 - 62.0) * (500.0 - 50.0) / (800.0 * 500.0);
        EXPECT_GT (largest, 0.5 * plotShare);
        EXPECT_LT (largest, 1.05 * plotShare);
    }

    const auto frameCases = ::testing::Values (FrameCase { "Scale1", 1.0f, 0.0f, false },
                                               FrameCase { "Split", 1.0f, 0.0f, true },
                                               FrameCase { "Scale2", 2.0f, 0.0f, false },
                                               FrameCase { "Scale1_5AtHalfPixelSplit", 1.5f, 0.5f, true });
    const auto caseName = [] (const auto& caseInfo) { return std::string (caseInfo.param.name); };
}

class OscilloscopeFrames : public ::testing::TestWithParam<FrameCase> {};
class WaterfallFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P (OscilloscopeFrames, RepaintedPlotGivesTheFullPicture) { framesMatchAFullPaint<OscilloscopeView> (GetParam()); }
TEST_P (WaterfallFrames, RepaintedPlotGivesTheFullPicture) { framesMatchAFullPaint<WaterfallView> (GetParam()); }

INSTANTIATE_TEST_SUITE_P (Cases, OscilloscopeFrames, frameCases, caseName);
INSTANTIATE_TEST_SUITE_P (Cases, WaterfallFrames, frameCases, caseName);
