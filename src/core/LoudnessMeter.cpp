/*
 * Cuts the input into 100 ms blocks and turns each full block into loudness, peak and crest
 * readings. process feeds samples to measure, which filters them and adds up energy and peak;
 * finishBlock then moves the totals into 3 s rings and longer histories. Every tenth stored
 * window, the gated loudness and the range are worked out again from those histories. The
 * constructor leaves the histories empty, so prepare has to run before process measures anything.
 * Results leave through relaxed atomics, while the rings, histories and filter states have no
 * locking and belong to the feeding thread.
 */
#include "LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
    constexpr double silenceFloor = 1.0e-12;         // mean energy treated as no signal
    constexpr double absoluteGate = 1.1724653045822964e-7; // 10^-6.9309: mean energy of -70 LUFS

    // A mean energy of 1.0 gives -0.691 LUFS. The floor test keeps log10 away from zero, which
    // would give minus infinity.
    float energyToLufs (double meanEnergy) noexcept
    {
        return meanEnergy > silenceFloor ? static_cast<float> (10.0 * std::log10 (meanEnergy) - 0.691) : -100.0f;
    }

    // An amplitude of 0.5 gives about -6.02 dB. The inner max is needed because an amplitude just
    // above the floor would come out near -240 dB, far below the -100 that stands for no value.
    float amplitudeToDb (double amplitude) noexcept
    {
        return amplitude > silenceFloor ? static_cast<float> (std::max (20.0 * std::log10 (amplitude), -100.0)) : -100.0f;
    }

    // The test follows the narrowing because a finite double can be too large for a float. NaN,
    // infinity and negatives become 0, so one bad block counts as silence instead of spoiling
    // every sum over its ring.
    float finiteNonNegative (double value) noexcept
    {
        const auto f = static_cast<float> (value);
        return std::isfinite (f) && f > 0.0f ? f : 0.0f;
    }

    // Both states go together because each new state is computed from the output and the other
    // state, so one NaN would soon be in both. The coefficients stay.
    template <typename Biquad>
    void clearIfNotFinite (Biquad& filter) noexcept
    {
        if (! std::isfinite (filter.z1) || ! std::isfinite (filter.z2))
            filter.z1 = filter.z2 = 0.0;
    }

    // index is the next slot to write, which is also the oldest entry once the ring is full: with
    // size 30, index 29 wraps to 0. count stops at size, so until then slots 0 to count - 1 are
    // the filled ones.
    template <std::size_t size>
    void advanceRing (std::array<float, size>& ring, int& index, int& count, float value) noexcept
    {
        ring[static_cast<std::size_t> (index)] = value;
        index = (index + 1) % static_cast<int> (size);
        count = std::min (count + 1, static_cast<int> (size));
    }

    // count is 0 when nothing passed the gate, so test it before dividing.
    struct GatedSum
    {
        double sum = 0.0;
        int count = 0;
    };

    // Sum and count of the entries at or above the gate. Four independent lanes keep the
    // once-a-second pass over an hour of entries short on the audio thread.
    GatedSum sumAtOrAbove (const float* entries, int numEntries, double gate) noexcept
    {
        // With 10 entries the main loop covers 0 to 7 and the tail loop puts 8 and 9 in lane 0.
        // Order has no meaning here, so a wrapped history can be read from slot 0 without its
        // index.
        double sums[4] {};
        int counts[4] {};
        int i = 0;
        for (; i + 4 <= numEntries; i += 4)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                const double value = entries[i + lane];
                const bool passes = value >= gate;
                sums[lane] += passes ? value : 0.0;
                counts[lane] += passes ? 1 : 0;
            }
        }

        for (; i < numEntries; ++i)
        {
            const double value = entries[i];
            const bool passes = value >= gate;
            sums[0] += passes ? value : 0.0;
            counts[0] += passes ? 1 : 0;
        }

        return { (sums[0] + sums[1]) + (sums[2] + sums[3]), (counts[0] + counts[1]) + (counts[2] + counts[3]) };
    }

    // The history must not be empty, since its size is the divisor; process returns early until
    // prepare has sized it. A full history overwrites its oldest entry, so the gated values then
    // cover a sliding window.
    void appendToHistory (std::vector<float>& history, int& index, int& count, float value) noexcept
    {
        const auto size = static_cast<int> (history.size());
        history[static_cast<std::size_t> (index)] = value;
        index = (index + 1) % size;
        count = std::min (count + 1, size);
    }
}

// displayHistory has no initialiser in the class, unlike the other atomics, so its slots get their
// no-value marker here.
LoudnessMeter::LoudnessMeter()
{
    for (auto& value : displayHistory)
        value.store (-100.0f, std::memory_order_relaxed);
}

void LoudnessMeter::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    // 44100 Hz gives 4410 samples. The fallback to 1 matters because with a block size of 0 the
    // loop in process would never advance.
    blockSize = static_cast<int> (std::lround (newSampleRate / 10.0));
    if (blockSize < 2)
        blockSize = 1;

    // A partly filled block is dropped, as its samples were counted at the old rate.
    blockFill = 0;
    blockEnergy = 0.0;
    blockRawEnergy = 0.0;
    blockPeak = 0.0f;

    prepareFilters (newSampleRate);

    blockRing.fill (0.0f);
    peakRing.fill (0.0f);
    powerRing.fill (0.0f);
    blockRingIndex = blockRingCount = 0;
    peakRingIndex = peakRingCount = 0;
    powerRingIndex = powerRingCount = 0;

    // assign keeps the storage when the size is unchanged, so only the first prepare allocates.
    momentaryHistory.assign (momentaryHistorySize, 0.0f);
    shortTermHistory.assign (shortTermHistorySize, 0.0f);
    rangeScratch.assign (shortTermHistorySize, 0.0f);
    momentaryHistoryIndex = momentaryHistoryCount = blocksSinceIntegrated = 0;
    shortTermHistoryIndex = shortTermHistoryCount = blocksSinceRange = 0;

    for (auto& value : displayHistory)
        value.store (-100.0f, std::memory_order_relaxed);
    displayCount.store (0, std::memory_order_relaxed);
    // A reset still pending has nothing left to clear after this, so it is dropped.
    resetRequested.store (false);

    clearReadings();
}

// Each k is the corner frequency prewarped for the bilinear transform, which lets the same
// analogue filter be rebuilt at any rate.
void LoudnessMeter::prepareFilters (double newSampleRate)
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Pre-filter: high shelf of about +4 dB above 1.5 kHz.
    {
        const double k = std::tan (pi * 1681.974450955533 / newSampleRate);
        const double vh = std::pow (10.0, 3.999843853973 / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;

        preFilterL = {};
        // At 48 kHz b0 comes to about 1.535. The coefficients give a gain of 1 at DC and vh, about
        // 1.585 or +4 dB, at Nyquist, a quick check after any edit.
        preFilterL.b0 = (vh + vb * k / q + k * k) / a0;
        preFilterL.b1 = 2.0 * (k * k - vh) / a0;
        preFilterL.b2 = (vh - vb * k / q + k * k) / a0;
        preFilterL.a1 = 2.0 * (k * k - 1.0) / a0;
        preFilterL.a2 = (1.0 - k / q + k * k) / a0;
    }

    // High-pass near 38 Hz. The numerator stays 1, -2, 1: dividing it by a0 reads 0.043 LU low.
    {
        const double k = std::tan (pi * 38.13547087602444 / newSampleRate);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;

        highPassL = {};
        // The numerator sums to zero, so a constant offset adds nothing to the weighted energy
        // once the filter has settled.
        highPassL.b0 = 1.0;
        highPassL.b1 = -2.0;
        highPassL.b2 = 1.0;
        highPassL.a1 = 2.0 * (k * k - 1.0) / a0;
        highPassL.a2 = (1.0 - k / q + k * k) / a0;
    }

    // Copying after the set-up gives both channels equal coefficients and zeroed states.
    preFilterR = preFilterL;
    highPassR = highPassL;
}

void LoudnessMeter::process (const float* left, const float* right, int numSamples)
{
    // The exchange takes the request and clears it in one step, so a request arriving later waits
    // for the next call. It stands before the early return, so a call without samples still serves
    // it.
    if (resetRequested.exchange (false))
        resetReadings();

    // Nothing to measure into before the first prepare has sized the histories.
    if (left == nullptr || numSamples <= 0 || momentaryHistory.empty())
        return;

    // Filter states decaying through silence would otherwise go denormal and slow the loop.
    const juce::ScopedNoDenormals noDenormals;

    // Mono counts as the same signal in both channels: the summed weighted energy doubles, about 3
    // LU above one channel alone, while the averaged raw energy is unchanged.
    if (right == nullptr)
        right = left;

    int done = 0;
    while (done < numSamples)
    {
        // A non-finite sample poisons the recursion until cleared; clearing per block keeps
        // one bad sample from silencing the rest of a long call.
        clearIfNotFinite (preFilterL);
        clearIfNotFinite (preFilterR);
        clearIfNotFinite (highPassL);
        clearIfNotFinite (highPassR);
        // The sums need their own check, since clearing the filters does not repair a total that
        // is already NaN. A bad total that reaches finishBlock first is turned into 0 there.
        if (! std::isfinite (blockEnergy))
            blockEnergy = 0.0;
        if (! std::isfinite (blockRawEnergy))
            blockRawEnergy = 0.0;

        // With blockSize 4800, blockFill 4600 and 512 samples, the first pass takes 200 and
        // finishes the block, and the second puts 312 into the next. finishBlock zeroes blockFill,
        // so count is at least 1.
        const int count = std::min (numSamples - done, blockSize - blockFill);
        measure (left + done, right + done, count);
        done += count;
        blockFill += count;

        if (blockFill >= blockSize)
            finishBlock();
    }
}

void LoudnessMeter::measure (const float* left, const float* right, int numSamples) noexcept
{
    // Local copies keep the recursion in registers: the compiler cannot prove the float inputs
    // leave the members alone.
    Biquad preL = preFilterL, preR = preFilterR, highL = highPassL, highR = highPassR;
    double energy = blockEnergy, rawEnergy = blockRawEnergy;
    float peak = blockPeak;

    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i];
        const double r = right[i];

        // Recursions in double, stage outputs in float.
        const double kl = static_cast<float> (highL.run (static_cast<float> (preL.run (l))));
        const double kr = static_cast<float> (highR.run (static_cast<float> (preR.run (r))));

        // Weighted energy is the sum of the channels, as the loudness formula expects. Raw energy
        // is their mean, so the crest factor does not depend on whether one or two equal channels
        // play.
        energy += kl * kl + kr * kr;
        rawEnergy += (l * l + r * r) * 0.5;

        // An infinite sample must not become a peak reading that never leaves the maximum.
        const float al = std::abs (left[i]);
        const float ar = std::abs (right[i]);
        // A NaN fails both comparisons as well, so the old peak stays.
        peak = (al > peak && al <= FLT_MAX) ? al : peak;
        peak = (ar > peak && ar <= FLT_MAX) ? ar : peak;
    }

    preFilterL = preL;
    preFilterR = preR;
    highPassL = highL;
    highPassR = highR;
    blockEnergy = energy;
    blockRawEnergy = rawEnergy;
    blockPeak = peak;
}

// Runs once per full block and ends by zeroing the accumulators. Each ring takes the new block
// before its window is summed, so the counts used as divisors are at least 1.
void LoudnessMeter::finishBlock()
{
    const double size = static_cast<double> (blockSize);

    // Loudness windows. The sums are taken afresh from the ring: a running sum would keep a
    // rounding residue of one huge block long after it left the window.
    advanceRing (blockRing, blockRingIndex, blockRingCount, finiteNonNegative (blockEnergy / size));

    double momentarySum = 0.0, shortTermSum = 0.0;
    for (int j = 0; j < blockRingCount; ++j)
    {
        // j counts back from the newest block. Adding ringSize keeps the value from going
        // negative: with blockRingIndex 0, j = 0 reads slot 29 and j = 29 reads slot 0.
        const double value = blockRing[static_cast<std::size_t> ((blockRingIndex - 1 - j + ringSize) % ringSize)];
        shortTermSum += value;
        if (j < 4)
            momentarySum += value;
    }

    // Dividing by the blocks present gives readings from the first block on: after two blocks both
    // windows average those two.
    const double m = momentarySum / std::min (blockRingCount, 4);
    const double s = shortTermSum / blockRingCount;
    const float momentary = energyToLufs (m);
    const float shortTerm = energyToLufs (s);
    momentaryLufs.store (momentary, std::memory_order_relaxed);
    shortTermLufs.store (shortTerm, std::memory_order_relaxed);

    if (momentary > -100.0f && momentary > maxMomentaryLufs.load (std::memory_order_relaxed))
        maxMomentaryLufs.store (momentary, std::memory_order_relaxed);

    // Windows at or below -100 are not stored for display, so neighbouring entries need not be
    // neighbours in time.
    if (shortTerm > -100.0f)
    {
        if (shortTerm > maxShortTermLufs.load (std::memory_order_relaxed))
            maxShortTermLufs.store (shortTerm, std::memory_order_relaxed);

        // A count of 5999 steps to 3000 instead of 6000. Both lead to slot 0 next, and a count of
        // 3000 or more still tells the reader that the ring is full.
        const int written = displayCount.load (std::memory_order_relaxed);
        displayHistory[static_cast<std::size_t> (written % displayHistorySize)].store (shortTerm, std::memory_order_relaxed);
        // Stepping back by whole rings keeps the slot arithmetic and never overflows.
        const int next = written + 1 >= 2 * displayHistorySize ? written + 1 - displayHistorySize : written + 1;
        displayCount.store (next, std::memory_order_relaxed);
    }

    // Peaks over the last 3 s.
    advanceRing (peakRing, peakRingIndex, peakRingCount, blockPeak);
    float windowPeak = 0.0f;
    for (int j = 0; j < peakRingCount; ++j)
        windowPeak = std::max (windowPeak, peakRing[static_cast<std::size_t> (j)]);

    const float peak = amplitudeToDb (windowPeak);
    peakDb.store (peak, std::memory_order_relaxed);

    // The maximum takes this block's peak and not the window's. peakRing survives resetReadings,
    // so the window could bring a peak from before the reset back into the cleared maximum.
    if (blockPeak > silenceFloor)
    {
        const float blockPeakDb = amplitudeToDb (blockPeak);
        if (blockPeakDb > maxPeakDb.load (std::memory_order_relaxed))
            maxPeakDb.store (blockPeakDb, std::memory_order_relaxed);
    }

    peakToShortTermRatio.store (peak > -100.0f && shortTerm > -100.0f ? peak - shortTerm : 0.0f,
                                std::memory_order_relaxed);

    // Crest factor: unweighted RMS over the same 3 s as the peak.
    advanceRing (powerRing, powerRingIndex, powerRingCount, finiteNonNegative (blockRawEnergy / size));
    double powerSum = 0.0;
    for (int j = 0; j < powerRingCount; ++j)
        powerSum += powerRing[static_cast<std::size_t> (j)];

    // A full-scale sine has a mean power of 0.5, or -3.01 dB, against a peak of 0 dB, which gives
    // a crest factor of about 3 dB.
    const double meanPower = powerSum / powerRingCount;
    const float rmsDb = meanPower > silenceFloor ? static_cast<float> (10.0 * std::log10 (meanPower)) : -100.0f;
    crestFactorDb.store (peak > -100.0f && rmsDb > -100.0f ? peak - rmsDb : 0.0f, std::memory_order_relaxed);

    // Gated measurements, refreshed once a second.
    if (blockRingCount >= 4)
    {
        // The four-block condition keeps the shorter start-up windows out of the gated history.
        // Successive entries share three of their four blocks.
        appendToHistory (momentaryHistory, momentaryHistoryIndex, momentaryHistoryCount, static_cast<float> (m));
        if (++blocksSinceIntegrated >= 10)
        {
            blocksSinceIntegrated = 0;
            // The order matters: the ratio reads the integrated value that this call has just
            // stored.
            updateIntegrated();
            updatePeakToLoudnessRatio();
        }
    }

    // Short-term windows enter the range history once all 30 blocks are present, so the first
    // arrives after 3 s.
    if (blockRingCount >= ringSize)
    {
        appendToHistory (shortTermHistory, shortTermHistoryIndex, shortTermHistoryCount, static_cast<float> (s));
        if (++blocksSinceRange >= 10)
        {
            blocksSinceRange = 0;
            updateLoudnessRange();
        }
    }

    blockFill = 0;
    blockEnergy = 0.0;
    blockRawEnergy = 0.0;
    blockPeak = 0.0f;
}

// Two passes over the stored energies: the first finds the mean above the absolute gate, and the
// second averages what also passes a gate derived from that mean.
void LoudnessMeter::updateIntegrated() noexcept
{
    const float* entries = momentaryHistory.data();
    const int count = momentaryHistoryCount;

    const auto loud = sumAtOrAbove (entries, count, absoluteGate);
    if (loud.count == 0)
    {
        integratedLufs.store (-100.0f, std::memory_order_relaxed);
        return;
    }

    // Relative gate 10 LU below the absolutely gated loudness.
    const double ungated = 10.0 * std::log10 (loud.sum / loud.count) - 0.691;
    // A first pass of -23 LUFS gives a gate at -33 LUFS, an energy of about 5.9e-4. At -65 LUFS
    // the relative gate would be -75, so the max holds it at -70.
    const double gate = std::max (std::pow (10.0, (ungated - 10.0 + 0.691) / 10.0), absoluteGate);

    const auto gated = sumAtOrAbove (entries, count, gate);
    const double integrated = gated.count > 0 ? 10.0 * std::log10 (gated.sum / gated.count) - 0.691 : ungated;
    integratedLufs.store (static_cast<float> (integrated), std::memory_order_relaxed);
}

// A maximum peak of -1 dB with -14 LUFS integrated gives 13. Either value missing gives 0.
void LoudnessMeter::updatePeakToLoudnessRatio() noexcept
{
    const float peak = maxPeakDb.load (std::memory_order_relaxed);
    const float integrated = integratedLufs.load (std::memory_order_relaxed);
    peakToLoudnessRatio.store (peak > -100.0f && integrated > -100.0f ? peak - integrated : 0.0f,
                               std::memory_order_relaxed);
}

// The range is the distance between a low and a high percentile of the gated short-term energies.
// Fewer than 30 entries give no value.
void LoudnessMeter::updateLoudnessRange()
{
    const float* entries = shortTermHistory.data();
    const int count = shortTermHistoryCount;

    if (count < ringSize)
    {
        loudnessRange.store (-100.0f, std::memory_order_relaxed);
        return;
    }

    const auto loud = sumAtOrAbove (entries, count, absoluteGate);
    if (loud.count == 0)
    {
        loudnessRange.store (-100.0f, std::memory_order_relaxed);
        return;
    }

    // Relative gate 20 LU below the absolutely gated mean.
    const double gate = std::max (loud.sum / loud.count * 0.01, absoluteGate);
    // nth_element reorders its input, and the history must keep its order for overwriting. The
    // scratch buffer has the history's full size, so kept cannot run past it.
    float* scratch = rangeScratch.data();
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (entries[i] >= gate)
            scratch[kept++] = entries[i];

    if (kept < 2)
    {
        loudnessRange.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const int last = kept - 1;
    // With 11 values kept, last is 10 and the ranks are 1 and 9. With 2 kept, both ranks are 0 and
    // the range comes out as 0.
    const int lowIndex = std::clamp (static_cast<int> (std::floor (last * 0.1)), 0, last);
    const int highIndex = std::clamp (static_cast<int> (std::floor (last * 0.95)), 0, last);

    // Two partial selections put the needed ranks in place without sorting the whole buffer on the
    // audio thread.
    std::nth_element (scratch, scratch + lowIndex, scratch + kept);
    const double low = scratch[lowIndex];
    // Everything above the low rank now lies to its right.
    if (highIndex > lowIndex)
        std::nth_element (scratch + lowIndex + 1, scratch + highIndex, scratch + kept);
    const double high = scratch[highIndex];

    // A high energy four times the low one gives about 6.02 LU.
    const double range = (low > 0.0 && low < high) ? std::max (10.0 * std::log10 (high / low), 0.0) : 0.0;
    loudnessRange.store (static_cast<float> (range), std::memory_order_relaxed);
}

// Picks up the windows stored since the last refresh, which can be up to nine. The refresh
// counters are untouched, so feeding can go on afterwards.
void LoudnessMeter::finishIntegration()
{
    if (momentaryHistory.empty())
        return;

    updateIntegrated();
    updatePeakToLoudnessRatio();
    updateLoudnessRange();
}

// Zeroing index and count is enough to empty a history, since reads stop at count. The block
// rings, filter states and current partial block stay, so the next full block can already use
// complete windows.
void LoudnessMeter::resetReadings()
{
    momentaryHistoryIndex = momentaryHistoryCount = blocksSinceIntegrated = 0;
    integratedLufs.store (-100.0f, std::memory_order_relaxed);
    shortTermHistoryIndex = shortTermHistoryCount = blocksSinceRange = 0;
    loudnessRange.store (-100.0f, std::memory_order_relaxed);

    displayCount.store (0, std::memory_order_relaxed);
    for (auto& value : displayHistory)
        value.store (-100.0f, std::memory_order_relaxed);

    maxMomentaryLufs.store (-100.0f, std::memory_order_relaxed);
    maxShortTermLufs.store (-100.0f, std::memory_order_relaxed);
    maxPeakDb.store (-100.0f, std::memory_order_relaxed);
    peakToLoudnessRatio.store (0.0f, std::memory_order_relaxed);
}

// Resets the published values and nothing else; prepare empties the rings and histories behind
// them.
void LoudnessMeter::clearReadings() noexcept
{
    momentaryLufs.store (-100.0f, std::memory_order_relaxed);
    shortTermLufs.store (-100.0f, std::memory_order_relaxed);
    integratedLufs.store (-100.0f, std::memory_order_relaxed);
    peakDb.store (-100.0f, std::memory_order_relaxed);
    loudnessRange.store (-100.0f, std::memory_order_relaxed);
    maxMomentaryLufs.store (-100.0f, std::memory_order_relaxed);
    maxShortTermLufs.store (-100.0f, std::memory_order_relaxed);
    maxPeakDb.store (-100.0f, std::memory_order_relaxed);
    peakToShortTermRatio.store (0.0f, std::memory_order_relaxed);
    crestFactorDb.store (0.0f, std::memory_order_relaxed);
    peakToLoudnessRatio.store (0.0f, std::memory_order_relaxed);
}

int LoudnessMeter::getShortTermHistory (float* destination, int maxCount) const
{
    if (destination == nullptr || maxCount <= 0)
        return 0;

    // The count is read once, so the length and the slots below come from the same value even if
    // the feeder moves on meanwhile.
    const int written = displayCount.load (std::memory_order_relaxed);
    const int count = std::min ({ maxCount, written, displayHistorySize });
    if (count <= 0)
        return 0;

    for (int j = 0; j < count; ++j)
    {
        // With written at 3005 and 3000 values wanted, the copy starts at slot 5, the oldest, and
        // ends at slot 4. A smaller maxCount gives the newest values.
        const int slot = ((written - count + j) % displayHistorySize + displayHistorySize) % displayHistorySize;
        destination[j] = displayHistory[static_cast<std::size_t> (slot)].load (std::memory_order_relaxed);
    }

    return count;
}
