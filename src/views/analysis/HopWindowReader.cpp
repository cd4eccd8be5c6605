/*
 * Works out which hops fall due within one tick and copies their windows out of the history ring.
 * plan is pure arithmetic on counts, and run stores its counterAfter before any window is read, so
 * a failed copy does not disturb the schedule. copyWindow relies on run having checked that the
 * prepared window size equals fftSize.
 */
#include "views/analysis/HopWindowReader.h"

#include <algorithm>

void HopWindowReader::prepare (int fftSize)
{
    windowLeft.assign ((size_t) std::max (0, fftSize), 0.0f);
    windowRight.assign ((size_t) std::max (0, fftSize), 0.0f);
}

HopWindowReader::Schedule HopWindowReader::plan (int newSamples, int hopSize, int hopCounter) noexcept
{
    Schedule s;
    hopSize = std::max (1, hopSize);
    hopCounter = std::max (0, hopCounter);

    if (newSamples <= 0)
    {
        s.counterAfter = hopCounter;
        return s;
    }

    // After sample k (from 0) the counter reads hopCounter + k + 1.
    s.firstDue = std::max (0, hopSize - hopCounter - 1);
    if (s.firstDue >= newSamples)
    {
        s.counterAfter = hopCounter + newSamples;
        return s;
    }

    // Example: 1000 new samples, hop 256, counter 100 give firstDue 155, numDue 844 / 256 + 1 = 4
    // and counterAfter 999 - 923 = 76.
    s.numDue = (newSamples - 1 - s.firstDue) / hopSize + 1;
    s.numRun = std::min (s.numDue, maxTransformsPerTick);
    s.counterAfter = newSamples - 1 - (s.firstDue + (s.numDue - 1) * hopSize);
    return s;
}

bool HopWindowReader::copyWindow (const StereoSampleFifo& ring, int fftSize, int samplesAfterEnd) noexcept
{
    const auto length = ring.historyLength;
    if (length < fftSize || (int) ring.historyLeft.size() < length || (int) ring.historyRight.size() < length
        || ring.historyWritePos < 0 || ring.historyWritePos >= length)
        return false;

    // The exact window when the ring still holds it, else the newest one.
    if (samplesAfterEnd + fftSize > length)
        samplesAfterEnd = 0;

    // The remainder of a negative number is negative in C++, hence the second modulo. With length
    // 10, write position 3, 2 samples after the end and fftSize 4, start is 7: three samples come
    // from 7 to 9 and one from index 0.
    const auto start = ((ring.historyWritePos - samplesAfterEnd - fftSize) % length + length) % length;
    const auto first = std::min (fftSize, length - start);

    std::copy_n (ring.historyLeft.begin() + start, first, windowLeft.begin());
    std::copy_n (ring.historyRight.begin() + start, first, windowRight.begin());
    std::copy_n (ring.historyLeft.begin(), fftSize - first, windowLeft.begin() + first);
    std::copy_n (ring.historyRight.begin(), fftSize - first, windowRight.begin() + first);
    return true;
}
