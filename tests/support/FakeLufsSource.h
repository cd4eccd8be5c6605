/*
 * Answers the loudness getters from plain public fields, so a test writes a field and the next
 * getter call returns it, with no calculation or consistency check between readings. The fields
 * have no locking, so set and read them on one thread.
 */
#pragma once

#include "core/ILufsSource.h"

/** An ILufsSource with settable readings, as the processor reports them before any signal. */
class FakeLufsSource : public ILufsSource
{
public:
    float getMomentaryLufs() const override { return momentary; }
    float getShortTermLufs() const override { return shortTerm; }
    float getIntegratedLufs() const override { return integrated; }
    float getPeakDb() const override { return peak; }
    float getPeakToShortTermRatio() const override { return peakToShortTerm; }
    float getCrestFactorDb() const override { return crest; }
    float getHeadroomDb() const override { return 0.0f; }
    float getLoudnessRange() const override { return range; }
    float getMaxMomentaryLufs() const override { return maxMomentary; }
    float getMaxShortTermLufs() const override { return maxShortTerm; }
    float getMaxPeakDb() const override { return maxPeak; }
    float getPeakToLoudnessRatio() const override { return peakToLoudness; }
    float getDcLevelDb() const override { return dc; }
    /* Reports zero history entries and leaves the caller's buffer untouched. */
    int getShortTermHistory (float*, int) const override { return 0; }
    /* Only counts the call; the readings keep their values, so a test that expects cleared ones
       must set them. */
    void requestReset() override { ++resetRequests; }

    float momentary = -100.0f, shortTerm = -100.0f, integrated = -100.0f, peak = -100.0f;
    float peakToShortTerm = 0.0f, crest = 0.0f, range = -100.0f, maxMomentary = -100.0f;
    float maxShortTerm = -100.0f, maxPeak = -100.0f, peakToLoudness = 0.0f, dc = -100.0f;
    int resetRequests = 0;
};
