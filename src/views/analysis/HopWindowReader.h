#pragma once

#include "views/analysis/StereoSampleFifo.h"

#include <vector>

/**
    Runs the hop schedule over the samples that one tick appended to a history ring and hands each
    due window to the analyser in time order, oldest sample first.

    A window is read exactly as it stood when its hop fell due as long as the ring holds fftSize
    plus the tick's samples (size rings with historyLengthFor); otherwise the newest fftSize
    samples are read. At most maxTransformsPerTick windows run per call: after a stall the oldest
    due hops are skipped, the schedule itself is kept. Message thread only; run allocates nothing
    once prepared.
*/
class HopWindowReader
{
public:
    static constexpr int maxTransformsPerTick = 8;

    /** Ring length that keeps every window of a tick of up to largestTick samples readable. */
    static int historyLengthFor (int fftSize, int largestTick) noexcept { return fftSize + largestTick; }

    /** Sizes the two window copies. */
    void prepare (int fftSize);

    /** Counts newSamples (the newest of the ring) into hopCounter and calls
        analyse (left, right, 0) with each due window (fftSize long); true when one ran. */
    template <typename Analyse>
    bool run (const StereoSampleFifo& ring, int newSamples, int fftSize, int hopSize, int& hopCounter, Analyse&& analyse)
    {
        const auto schedule = plan (newSamples, hopSize, hopCounter);
        hopCounter = schedule.counterAfter;

        if (schedule.numDue == 0 || fftSize <= 0 || (int) windowLeft.size() != fftSize)
            return false;

        for (int i = schedule.numDue - schedule.numRun; i < schedule.numDue; ++i)
        {
            const auto samplesAfterHop = newSamples - 1 - (schedule.firstDue + i * hopSize);
            if (! copyWindow (ring, fftSize, samplesAfterHop))
                return false;

            analyse (windowLeft, windowRight, 0);
        }

        return true;
    }

    struct Schedule
    {
        int numDue = 0;       // hops that fell due among the new samples
        int numRun = 0;       // of those, the newest that are analysed
        int firstDue = 0;     // index of the new sample that completes the first hop
        int counterAfter = 0; // samples counted since the last hop
    };

    /** The hop schedule of one tick: one count per new sample, a hop at hopSize counts. */
    static Schedule plan (int newSamples, int hopSize, int hopCounter) noexcept;

private:
    bool copyWindow (const StereoSampleFifo& ring, int fftSize, int samplesAfterEnd) noexcept;

    std::vector<float> windowLeft, windowRight;
};
