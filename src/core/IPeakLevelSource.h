#pragma once

/** Primary and secondary peak levels of the last processed block, in dBFS (-100 means none). */
class IPeakLevelSource
{
public:
    virtual ~IPeakLevelSource() = default;

    virtual float getPrimaryPeakDb() const = 0;
    virtual float getSecondaryPeakDb() const = 0;
};
