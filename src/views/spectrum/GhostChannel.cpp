/*
 * Resets the reference signal's buffers and curves and moves the displayed curves towards the
 * newest spectra. After reset both sets of curves lie at the floor until a spectrum is computed.
 */
#include "views/spectrum/GhostChannel.h"

#include "views/analysis/CurveEasing.h"

#include <algorithm>
#include <cmath>

GhostChannel::GhostChannel() = default;

void GhostChannel::reset (int fftSize, float floorDb)
{
    fftSize = std::max (1, fftSize);

    // Room for a whole FIFO beyond the window, so every hop of a tick reads its own window.
    fifo.resizeHistory (HopWindowReader::historyLengthFor (fftSize, fifoSize));
    windows.prepare (fftSize);
    hopCounter = 0;

    // Bins run from 0 Hz up to and including half the sample rate: an fftSize of 2048 gives 1025.
    const auto bins = (size_t) (fftSize / 2 + 1);
    primarySpectrum.assign (bins, floorDb);
    secondarySpectrum.assign (bins, floorDb);
    primaryDisplay.assign (bins, floorDb);
    secondaryDisplay.assign (bins, floorDb);
    snapDisplay = true;
}

void GhostChannel::seedDisplay()
{
    primaryDisplay = primarySpectrum;
    secondaryDisplay = secondarySpectrum;
}

bool GhostChannel::easeDisplay (float e, bool spectrumComputed, float threshold) noexcept
{
    // The first spectrum after a reset is shown at once instead of rising slowly from the floor.
    if (spectrumComputed && snapDisplay)
    {
        seedDisplay();
        snapDisplay = false;
        return true;
    }

    const auto largest = easeCurvePair (primarySpectrum, primaryDisplay, secondarySpectrum, secondaryDisplay, e);
    return largest >= threshold;
}

void GhostChannel::clearPaths()
{
    primaryPath.clear();
    secondaryPath.clear();
}
