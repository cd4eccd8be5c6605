#pragma once

/** Read-only loudness values of the processor; -100 means no value, ratios use 0. */
class ILufsSource
{
public:
    virtual ~ILufsSource() = default;

    virtual float getMomentaryLufs() const = 0;
    virtual float getShortTermLufs() const = 0;
    virtual float getIntegratedLufs() const = 0;
    virtual float getPeakDb() const = 0;
    virtual float getPeakToShortTermRatio() const = 0;
    virtual float getCrestFactorDb() const = 0;
    /** 0 when there is no peak, else minus the peak. */
    virtual float getHeadroomDb() const = 0;
    virtual float getLoudnessRange() const = 0;
    virtual float getMaxMomentaryLufs() const = 0;
    virtual float getMaxShortTermLufs() const = 0;
    virtual float getMaxPeakDb() const = 0;
    virtual float getPeakToLoudnessRatio() const = 0;
    /** The engine's DC level, not a meter value. */
    virtual float getDcLevelDb() const = 0;
    /** Copies up to maxCount short-term values (oldest first); returns how many. */
    virtual int getShortTermHistory (float* destination, int maxCount) const = 0;
    /** Safe from any thread; served by the next processed block. */
    virtual void requestReset() = 0;
};
