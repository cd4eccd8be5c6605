#pragma once

/** Displayed level and frequency range of the spectrum analyser. Message thread; never saves. */
struct IRangeSettings
{
    virtual ~IRangeSettings() = default;

    /** The top is raised to at least minDb + 1. */
    virtual void setDbRange (float minDb, float maxDb) = 0;
    /** The lowest frequency is at least 1 Hz; the highest is kept as given. */
    virtual void setFrequencyRange (float minHz, float maxHz) = 0;
    virtual float getMinDb() const = 0;
    virtual float getMaxDb() const = 0;
    virtual float getMinFrequency() const = 0;
    /** The highest frequency as last set, not the one displayed. */
    virtual float getMaxFrequency() const = 0;
    /** While on, the top of the axis is half the sample rate. */
    virtual void setFollowNyquist (bool follow) = 0;
    virtual bool isFollowNyquist() const = 0;
    virtual float getDisplayedMaxFrequency() const = 0;
};
