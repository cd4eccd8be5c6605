/*
 * Feeds generated sines through a sample FIFO into SpectrumCurves and checks the spectra and paths
 * that come out. CurvesFixture plays the owning view: it sizes the history for the FFT, writes
 * audio, drains it to the history and calls analyse. Bin positions must be built before paths, and
 * a changed floor is passed on explicitly and followed by a reset.
 */
#include "support/Signals.h"
#include "views/spectrum/SpectrumCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{
    constexpr double rate = 48000.0;

    // The curves with the live history ring the view would own, fed by hand.
    struct CurvesFixture
    {
        // The FFT order is set before the history is sized, because historyLengthFor depends on
        // the resulting FFT size.
        CurvesFixture()
        {
            axis.minDb = -90.0f;
            axis.maxDb = 3.0f;
            curves.setSampleRate (rate);
            curves.setFftOrder (11);
            fifo.resizeHistory (HopWindowReader::historyLengthFor (curves.getFftSize(), curves.getFifoCapacity()));
            fifo.reset (curves.getFifoCapacity());
        }

        // Writes one stereo block, moves it into the history and analyses what arrived. phase
        // carries over between calls, so consecutive blocks form one unbroken sine with no click
        // to smear the spectrum.
        SpectrumCurves::Computed feedSine (double hz, int samples)
        {
            juce::AudioBuffer<float> block (2, samples);
            phase = Signals::fillSine (block, hz, rate, 0.5f, phase);
            fifo.write (block);
            return curves.analyse (fifo, fifo.drainToHistory());
        }

        // Declared before curves, whose constructor takes it.
        FrequencyAxis axis;
        SpectrumCurves curves { axis };
        StereoSampleFifo fifo { 16384, 1 };
        double phase = 0.0;
    };

    // Index of the loudest bin; the lowest index wins a tie, and an empty spectrum gives 0.
    int peakBin (const std::vector<float>& spectrum)
    {
        return (int) std::distance (spectrum.begin(), std::max_element (spectrum.begin(), spectrum.end()));
    }
}

TEST (SpectrumCurves, ComputesNothingUntilAWholeWindowArrivedThenTheLiveSpectrum)
{
    CurvesFixture f;
    const auto size = f.curves.getFftSize();

    // One sample short of a full window.
    const auto early = f.feedSine (3000.0, size - 1);
    EXPECT_FALSE (early.warm);
    EXPECT_FALSE (early.live);

    // Brings the total to one window plus one hop, enough for the first live spectrum.
    const auto due = f.feedSine (3000.0, f.curves.getHopSize() + 1);
    EXPECT_TRUE (due.warm);
    EXPECT_TRUE (due.live);
    EXPECT_FALSE (due.reference) << "no reference was pushed";

    const auto binHz = rate / (double) size;
    // With a 2048-point FFT a bin is 48000 / 2048 = 23.4375 Hz wide, so 3000 Hz falls exactly on
    // bin 128 and the peak is unambiguous.
    EXPECT_EQ (peakBin (f.curves.getPrimarySpectrum()), (int) std::lround (3000.0 / binHz));
}

TEST (SpectrumCurves, FollowTheFloorOfTheAxisTheyAreGiven)
{
    CurvesFixture f;
    f.feedSine (1000.0, 4 * f.curves.getFftSize());
    // Makes sure there is a loud spectrum for the reset to erase.
    ASSERT_GT (*std::max_element (f.curves.getPrimarySpectrum().begin(), f.curves.getPrimarySpectrum().end()), -20.0f);

    f.axis.minDb = -60.0f;
    f.curves.setFloorDb (f.axis.minDb);
    f.curves.reset();

    for (const auto* curve : { &f.curves.getPrimarySpectrum(), &f.curves.getSecondarySpectrum(),
                               &f.curves.getGhost().primarySpectrum, &f.curves.getGhost().secondaryDisplay })
    {
        ASSERT_EQ (curve->size(), (size_t) f.curves.getNumBins());
        for (const auto level : *curve)
            ASSERT_EQ (level, -60.0f);
    }
    EXPECT_TRUE (f.curves.getPrimaryPath().isEmpty());
}

TEST (SpectrumCurves, BuildPathsOnlyForAPlotWithAnArea)
{
    CurvesFixture f;
    f.curves.rebuildBinPositions (700.0f);
    f.feedSine (1000.0, 4 * f.curves.getFftSize());

    f.curves.rebuildPaths ({ 0.0f, 300.0f, false }, true);
    EXPECT_TRUE (f.curves.getPrimaryPath().isEmpty());

    // Splitting 300 pixels gives two panes of 150; the half pixel allows for rounding at the
    // shared edge.
    f.curves.rebuildPaths ({ 700.0f, 300.0f, true }, true);
    const auto primary = f.curves.getPrimaryPath().getBounds();
    const auto secondary = f.curves.getSecondaryPath().getBounds();
    EXPECT_LE (primary.getBottom(), 150.0f + 0.5f) << "split: the primary curve keeps to the upper pane";
    EXPECT_GE (secondary.getY(), 150.0f - 0.5f) << "split: the secondary curve keeps to the lower pane";
}
