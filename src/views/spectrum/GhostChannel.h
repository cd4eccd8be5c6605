#pragma once

#include "views/analysis/HopWindowReader.h"
#include "views/analysis/StereoSampleFifo.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    The reference ("ghost") signal of the spectrum analyser: its sample FIFO and history rings,
    hop counter, newest spectra, eased display curves and curve paths.

    push() is the audio thread's only entry (single producer of fifo); everything else runs on the
    message thread.
*/
class GhostChannel
{
public:
    /** Samples the FIFO can ever hold; also the largest tick the rings keep exact windows for. */
    static constexpr int fifoSize = 131072;

    GhostChannel();

    // audio thread
    /** Copies the block into the FIFO; what does not fit is dropped. */
    void push (const juce::AudioBuffer<float>& block) noexcept { fifo.write (block); }

    // message thread
    void discardPending() noexcept { fifo.discardPending(); }
    /** Empties the FIFO and sets its capacity (at most fifoSize). */
    void resetFifo (int capacity) noexcept { fifo.reset (capacity); }

    /** Zeroed history, counter 0, the four curves fftSize / 2 + 1 copies of floorDb, snap on. */
    void reset (int fftSize, float floorDb);

    /** Drains the FIFO and runs analyse (left, right, start, primarySpectrum, secondarySpectrum)
        for each due hop, on the window in time order. True when a spectrum was computed. */
    template <typename Analyse>
    bool analyseNewSamples (int fftSize, int hopSize, Analyse&& analyse)
    {
        const auto m = fifo.drainToHistory();
        if (m <= 0)
            return false;

        return windows.run (fifo, m, fftSize, hopSize, hopCounter,
                            [&] (const std::vector<float>& left, const std::vector<float>& right, int start)
                            { analyse (left, right, start, primarySpectrum, secondarySpectrum); });
    }

    /** The display curves take the newest spectra. */
    void seedDisplay();

    /** Snaps to a newly computed spectrum once, else eases by e; true when the display changed,
        or a step reached threshold dB. */
    bool easeDisplay (float e, bool spectrumComputed, float threshold) noexcept;

    /** build (path, displayCurve, width, height, yOffset) for both curves; the secondary one is
        moved down by splitOffset. */
    template <typename PathBuilder>
    void buildPaths (PathBuilder&& build, float width, float height, float splitOffset)
    {
        build (primaryPath, primaryDisplay, width, height, 0.0f);
        build (secondaryPath, secondaryDisplay, width, height, splitOffset);
    }

    void clearPaths();

    StereoSampleFifo fifo { fifoSize, 1 };
    int hopCounter = 0;
    std::vector<float> primarySpectrum, secondarySpectrum; // dB, newest computed
    std::vector<float> primaryDisplay, secondaryDisplay;   // dB, eased
    bool snapDisplay = true;
    juce::Path primaryPath, secondaryPath;

private:
    HopWindowReader windows;

    JUCE_DECLARE_NON_COPYABLE (GhostChannel)
};
