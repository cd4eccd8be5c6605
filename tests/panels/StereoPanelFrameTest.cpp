#include "panels/StereoMeteringPanel.h"
#include "support/ImageDifference.h"
#include "support/PanelTestAccess.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The stereo panel keeps its picture in a frame image and redraws only what changed: these tests
// hold its paint to a full draw and to a panel that never painted, and its repaints to the pixels
// that changed.
namespace
{
    using Access = TestAccess<StereoMeteringPanel>;

    /** One tick with a block of a sine whose right channel is the left one times rightGain. */
    void feedTone (StereoMeteringPanel& panel, long long& phase, float rightGain, int samples = 768)
    {
        juce::AudioBuffer<float> block (2, samples);
        for (int i = 0; i < samples; ++i, ++phase)
        {
            const auto v = (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) phase / 44100.0));
            block.setSample (0, i, v);
            block.setSample (1, i, rightGain * v);
        }
        panel.pushSamples (block);
        panel.timerCallback();
    }

    void feedSilence (StereoMeteringPanel& panel)
    {
        juce::AudioBuffer<float> block (2, 768);
        block.clear();
        panel.pushSamples (block);
        panel.timerCallback();
    }

    juce::Image blankAtScale (const juce::Component& c, float scale)
    {
        return { juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                 juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType() };
    }

    /** The picture as a paint at the given scale (the panel's own) gives it. */
    juce::Image paintAtScale (juce::Component& c, float scale)
    {
        auto image = blankAtScale (c, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
        return image;
    }

    /** The same picture drawn straight, without the frame image. */
    juce::Image drawnWhole (StereoMeteringPanel& panel, float scale)
    {
        auto image = blankAtScale (panel, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        Access::drawWhole (panel, g);
        return image;
    }

    /** Sees the repaints that reach a parent and keeps their areas. */
    struct RepaintRecorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { whole = true; return true; }
        bool invalidate (const juce::Rectangle<int>& r) override { areas.add (r); return true; }
        void releaseResources() override {}

        void reset() { areas.clear(); whole = false; }
        bool any() const { return whole || ! areas.isEmpty(); }

        juce::RectangleList<int> areas;
        bool whole = false;
    };

    /** Empty when every pixel that differs between the two pictures (at the given scale) lies in
        an area the panel's repaints asked for. */
    std::string uncovered (const juce::Image& before, const juce::Image& after, const RepaintRecorder& requests,
                           const juce::Component& panel, float scale)
    {
        if (requests.whole)
            return {};

        juce::RectangleList<int> local;
        for (const auto& r : requests.areas)
            local.add (panel.getLocalArea (panel.getParentComponent(), r));
        if (before.getBounds() != after.getBounds())
            return local.containsRectangle (panel.getLocalBounds()) ? std::string() : "resized without a whole repaint";

        const juce::Image::BitmapData da (before, juce::Image::BitmapData::readOnly), db (after, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y)
                    && ! local.containsPoint ((int) std::floor ((float) x / scale), (int) std::floor ((float) y / scale)))
                    return "pixel " + std::to_string (x) + "," + std::to_string (y) + " changed unrequested";
        return {};
    }

    using Step = std::function<void (StereoMeteringPanel&, long long&)>;

    /** A panel that paints after every step, inside a parent that records its repaints, and one
        that only receives the same calls. */
    struct PanelPair
    {
        PanelPair()
        {
            host.setBounds (0, 0, 1000, 1500); // room for the panel at twice its size
            host.setVisible (true);
            host.addAndMakeVisible (painted);
            host.setCachedComponentImage (requests = new RepaintRecorder());
            unpainted.setVisible (true);
            for (auto* p : { &painted, &unpainted })
            {
                p->stopTimer();
                p->setBounds (0, 0, 180, 600);
                p->setSampleRate (44100.0);
                p->setHintManager (&hints);
            }
        }

        ~PanelPair() { host.setCachedComponentImage (nullptr); }

        void both (const Step& step)
        {
            step (painted, paintedPhase);
            step (unpainted, unpaintedPhase);
        }

        ScopedPalette palette;
        HintManager hints;
        juce::Component host;
        RepaintRecorder* requests = nullptr;
        StereoMeteringPanel painted, unpainted;
        long long paintedPhase = 0, unpaintedPhase = 0;
    };

    Step tones (int ticks, float rightGain)
    {
        return [=] (StereoMeteringPanel& p, long long& phase) {
            for (int i = 0; i < ticks; ++i)
                feedTone (p, phase, rightGain);
        };
    }

    Step uiScale (float scale)
    {
        return [=] (StereoMeteringPanel& p, long long&) { p.setTransform (juce::AffineTransform::scale (scale)); };
    }

    Step mode (GoniometerMode m)
    {
        return [=] (StereoMeteringPanel& p, long long&) { p.setGoniometerMode (m); };
    }

    Step then (Step first, Step second)
    {
        return [=] (StereoMeteringPanel& p, long long& phase) {
            first (p, phase);
            second (p, phase);
        };
    }

    struct StaleCase
    {
        const char* name;
        Step change;
        float scale = 1.0f; // the paint's scale after the change, as the panel's transform makes it
        // The palette tells nobody (who changes it repaints), and a resize off the desktop asks
        // for no repaint: the change itself is not held to its repaints.
        bool asksForItsRepaint = true;
    };

    // Every input of the cached picture is changed after a history painted at each tick. Then the
    // painted panel's picture equals a full draw of a panel that received the same calls but never
    // painted and, a tick later, also that panel's first paint; and every pixel that changed was
    // asked to be repainted.
    TEST (StereoPanelFrame, AfterEachChangeThePictureIsThatOfAPanelThatNeverPainted)
    {
        const StaleCase cases[] = {
            { "a tick without samples", [] (auto& p, auto&) { p.timerCallback(); } },
            { "a tick with samples", tones (1, 0.7f) },
            { "anti-phase: the correlation and the bands turn", tones (12, -1.0f) },
            { "one channel: the values fall toward zero", tones (6, 0.0f) },
            { "silence", [] (auto& p, auto&) { feedSilence (p); } },
            { "wider and lower", [] (auto& p, auto&) { p.setSize (240, 420); }, 1.0f, false },
            { "lower than its sections", [] (auto& p, auto&) { p.setSize (180, 200); }, 1.0f, false },
            { "narrow", [] (auto& p, auto&) { p.setSize (40, 300); }, 1.0f, false },
            { "flat: the correlation value stands out of its 2-px bar", [] (auto& p, auto&) { p.setSize (180, 106); }, 1.0f, false },
            { "resized, then a tick", then ([] (auto& p, auto&) { p.setSize (200, 640); }, tones (1, 0.5f)), 1.0f, false },
            { "UI scale 2", uiScale (2.0f), 2.0f },
            { "UI scale 2, then ticks", then (uiScale (2.0f), tones (2, 0.5f)), 2.0f },
            { "UI scale 1.5", uiScale (1.5f), 1.5f },
            { "UI scale 1.25: the trace off whole pixels", then (uiScale (1.25f), tones (1, 0.5f)), 1.25f },
            { "text scale 1.3", [] (auto&, auto&) { ThemePalette::setTextScale (1.3f); }, 1.0f, false },
            { "text scale 1.15", [] (auto&, auto&) { ThemePalette::setTextScale (1.15f); }, 1.0f, false },
            { "light theme", [] (auto&, auto&) { ThemePalette::setTheme (ThemePalette::light); }, 1.0f, false },
            { "dark theme, then a tick clears the trace",
              then ([] (auto&, auto&) { ThemePalette::setTheme (ThemePalette::dark); }, tones (1, 1.0f)) },
            { "polar", mode (GoniometerMode::Polar) },
            { "polar, then ticks", then (mode (GoniometerMode::Polar), tones (2, 0.3f)) },
            { "polar and back", then (then (mode (GoniometerMode::Polar), tones (1, 0.3f)), mode (GoniometerMode::Lissajous)) },
            { "the same mode", mode (GoniometerMode::Lissajous) },
            { "hover", [] (auto& p, auto&) { p.mouseEnter (UiTest::mouseEvent (p, 20.0f, 20.0f)); } },
            { "hover ends", [] (auto& p, auto&) {
                  p.mouseEnter (UiTest::mouseEvent (p, 20.0f, 20.0f));
                  p.mouseExit (UiTest::mouseEvent (p, 20.0f, 20.0f));
              } },
            { "hidden through ticks, shown again", [] (auto& p, auto& phase) {
                  p.setVisible (false);
                  feedTone (p, phase, -1.0f);
                  p.setVisible (true);
              } },
            { "a new sample rate", then ([] (auto& p, auto&) { p.setSampleRate (96000.0); }, tones (1, 1.0f)) },
        };

        for (const auto& c : cases)
        {
            PanelPair pair;
            for (int i = 0; i < 8; ++i)
            {
                pair.both (tones (1, 0.7f));
                paintAtScale (pair.painted, 1.0f);
            }

            const auto before = paintAtScale (pair.painted, 1.0f);
            pair.requests->reset();
            pair.both (c.change);
            const auto changed = paintAtScale (pair.painted, c.scale);
            EXPECT_EQ (UiTest::imageDifference (changed, drawnWhole (pair.unpainted, c.scale)), "") << c.name;
            if (c.asksForItsRepaint)
            {
                EXPECT_EQ (uncovered (before, changed, *pair.requests, pair.painted, c.scale), "") << c.name;
            }

            pair.requests->reset();
            pair.both (tones (1, 0.9f));
            const auto picture = paintAtScale (pair.painted, c.scale);
            EXPECT_EQ (UiTest::imageDifference (picture, drawnWhole (pair.unpainted, c.scale)), "") << c.name << ", a tick later";
            EXPECT_EQ (UiTest::imageDifference (picture, paintAtScale (pair.unpainted, c.scale)), "") << c.name << ", a tick later, first paint";
            EXPECT_EQ (uncovered (changed, picture, *pair.requests, pair.painted, c.scale), "") << c.name << ", a tick later";
        }
    }

    // A trace image whose size at the scale is not the plot's (an odd plot side at 1.5: 241.5
    // pixels shown by 242) is drawn stretched, as a full draw does, not copied.
    TEST (StereoPanelFrame, AStretchedTraceIsDrawnAsAFullDrawDoes)
    {
        PanelPair pair;
        pair.both ([] (auto& p, auto&) {
            p.setTransform (juce::AffineTransform::scale (1.5f));
            p.setSize (181, 339);
        });
        pair.both (tones (3, 0.6f));
        ASSERT_EQ (Access::plot (pair.painted), juce::Rectangle<int> (10, 20, 161, 161));
        ASSERT_EQ (Access::image (pair.painted).getWidth(), 242);

        // The plot lies inside; the picture's last column and row are cut by its half-pixel edge.
        const juce::Rectangle<int> plot (15, 30, 242, 242);
        EXPECT_EQ (UiTest::imageDifference (paintAtScale (pair.painted, 1.5f).getClippedImage (plot),
                               drawnWhole (pair.unpainted, 1.5f).getClippedImage (plot)), "");
    }

    /** A panel under a parent scaled by 1.5, so that its position can fall between device pixels. */
    struct ScaledPlacement
    {
        ScaledPlacement (StereoMeteringPanel& p, int x) : panel (p)
        {
            scaler.setBounds (0, 0, 200, 660);
            scaler.setTransform (juce::AffineTransform::scale (1.5f));
            scaler.addAndMakeVisible (p);
            p.setTopLeftPosition (x, 1);
        }

        /** The panel painted as its parent paints it, into device pixels. */
        juce::Image picture (bool past = false)
        {
            juce::Image image (juce::Image::ARGB, 300, 1000, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (1.5f).translated ((float) panel.getX() * 1.5f, (float) panel.getY() * 1.5f));
            if (past)
                Access::drawWhole (panel, g);
            else
                panel.paintEntireComponent (g, false);
            return image;
        }

        StereoMeteringPanel& panel;
        juce::Component scaler;
    };

    // At a position that falls between device pixels the frame is drawn at that offset: it shows
    // the full draw at that offset, and moving the panel by half a pixel redraws it.
    TEST (StereoPanelFrame, AtAFractionOfAPixelTheFrameIsDrawnThere)
    {
        PanelPair pair;
        pair.both ([] (auto& p, auto&) { p.setSize (181, 600); }); // 271.5 pixels: the frame keeps its size at both offsets
        ScaledPlacement painted (pair.painted, 1), unpainted (pair.unpainted, 1);
        for (int x : { 1, 2, 1 })
        {
            pair.both ([x] (auto& p, auto&) { p.setTopLeftPosition (x, 1); });
            for (int i = 0; i < 3; ++i)
            {
                pair.both (tones (1, 0.6f));
                painted.picture();
                unpainted.picture (true); // the trace follows the scale at a paint: in step, past the frame
            }

            // Device pixels from the one that holds the panel's corner, as far as the frame reaches.
            const juce::Rectangle<int> frame ((int) (1.5f * (float) x), 1, 272, 900);
            EXPECT_EQ (UiTest::imageDifference (painted.picture().getClippedImage (frame),
                                                unpainted.picture (true).getClippedImage (frame)), "") << x;
        }
    }

    // A steady tone moves only the trace: the tick asks for no repaint of the correlation section.
    TEST (StereoPanelFrame, ASteadyToneRepaintsTheTraceAndNotTheCorrelation)
    {
        PanelPair pair;
        pair.both (tones (200, 1.0f));
        const auto before = paintAtScale (pair.painted, 1.0f);
        const auto correlation = pair.painted.getCorrelation();

        pair.requests->reset();
        pair.both (tones (1, 1.0f));
        ASSERT_EQ (pair.painted.getCorrelation(), correlation);
        const auto after = paintAtScale (pair.painted, 1.0f);
        EXPECT_FALSE (pair.requests->whole);
        EXPECT_TRUE (pair.requests->areas.intersectsRectangle (Access::plot (pair.painted)));
        EXPECT_FALSE (pair.requests->areas.intersectsRectangle (Access::correlationArea (pair.painted)));
        EXPECT_EQ (uncovered (before, after, *pair.requests, pair.painted, 1.0f), "");
        EXPECT_EQ (UiTest::imageDifference (after, drawnWhole (pair.unpainted, 1.0f)), "");

        pair.requests->reset();
        pair.painted.timerCallback();
        EXPECT_FALSE (pair.requests->any()) << "a tick without samples";
    }

    // Once silence has brought the trace and the polar shape to rest and the readings show zero
    // (the values still falling, but too small to change a pixel), ticks with silent samples ask
    // for no repaint.
    TEST (StereoPanelFrame, SilenceAtRestRepaintsNothing)
    {
        for (auto m : { GoniometerMode::Lissajous, GoniometerMode::Polar })
        {
            PanelPair pair;
            pair.painted.setGoniometerMode (m);
            long long phase = 0;
            for (int i = 0; i < 20; ++i)
                feedTone (pair.painted, phase, 0.5f);

            int ticks = 0;
            for (; ticks < 3000; ++ticks)
            {
                pair.requests->reset();
                feedSilence (pair.painted);
                if (! pair.requests->any())
                    break;
            }
            EXPECT_LT (ticks, 3000) << (int) m;
            EXPECT_EQ (StereoMeteringPanel::formatCorrelation (pair.painted.getCorrelation()), "0.00") << (int) m;

            const auto before = paintAtScale (pair.painted, 1.0f);
            feedSilence (pair.painted);
            EXPECT_FALSE (pair.requests->any()) << (int) m;
            EXPECT_EQ (UiTest::imageDifference (before, paintAtScale (pair.painted, 1.0f)), "") << (int) m;
        }
    }

    // Readings that still fall but change nothing drawn (the correlation reads 0.00 without its
    // bar, every band bar is under half a pixel) ask for no repaint. Through the whole decay, past
    // the gates of the bars, each frame equals a full draw.
    TEST (StereoPanelFrame, ReadingsThatChangeBelowWhatShowsAskForNoRepaint)
    {
        PanelPair pair;
        pair.both (tones (20, -0.5f));

        for (int ticks = 0; ticks < 3000; ++ticks)
        {
            const auto before = paintAtScale (pair.painted, 1.0f);
            const auto correlation = pair.painted.getCorrelation();
            const auto bands = pair.painted.getOctaveCorrelation();
            pair.requests->reset();
            pair.both ([] (auto& p, auto&) { feedSilence (p); });
            const auto after = paintAtScale (pair.painted, 1.0f);
            ASSERT_EQ (UiTest::imageDifference (after, drawnWhole (pair.unpainted, 1.0f)), "") << ticks;

            if (! pair.requests->any())
            {
                EXPECT_NE (pair.painted.getCorrelation(), correlation);
                EXPECT_NE (pair.painted.getOctaveCorrelation(), bands);
                EXPECT_EQ (UiTest::imageDifference (before, after), "");
                return;
            }
        }
        FAIL() << "every tick asked for a repaint";
    }

    // Requests from outside a tick are the caller's: they pass for the whole panel.
    TEST (StereoPanelFrame, RequestsOutsideATickPassWhole)
    {
        PanelPair pair;
        pair.both (tones (2, 0.5f));
        pair.requests->reset();
        pair.painted.setGoniometerMode (GoniometerMode::Polar);
        EXPECT_TRUE (pair.requests->areas.containsRectangle (pair.painted.getLocalBounds()));

        pair.requests->reset();
        pair.painted.repaint();
        EXPECT_TRUE (pair.requests->areas.containsRectangle (pair.painted.getLocalBounds()));
    }
}
