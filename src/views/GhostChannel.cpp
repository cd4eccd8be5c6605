/*
 * Holds a second pair of spectra with their own sample history, and the eased copies of them meant
 * for display. A reset sizes the buffers for an FFT size and fills them with the floor level;
 * after that, the first computed spectrum is shown at once and later ones are approached step by
 * step.
 */
#include "GhostChannel.h"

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
    // Without the snap, the curves would climb from the floor after a reset. The flag stays set
    // until a spectrum has been computed.
    if (spectrumComputed && snapDisplay)
    {
        seedDisplay();
        snapDisplay = false;
        return true;
    }

    const auto n = std::min ({ primaryDisplay.size(), secondaryDisplay.size(), primarySpectrum.size(),
                               secondarySpectrum.size() });
    float largest = 0.0f;

    for (size_t i = 0; i < n; ++i)
    {
        // A spectrum at -40 dB, a display at -60 dB and e = 0.25 give a step of 5 dB, to -55 dB.
        // The largest step decides the return value.
        const auto d1 = (primarySpectrum[i] - primaryDisplay[i]) * e;
        primaryDisplay[i] += d1;
        const auto d2 = (secondarySpectrum[i] - secondaryDisplay[i]) * e;
        secondaryDisplay[i] += d2;
        largest = std::max ({ largest, std::abs (d1), std::abs (d2) });
    }

    return largest >= threshold;
}

void GhostChannel::clearPaths()
{
    primaryPath.clear();
    secondaryPath.clear();
}
