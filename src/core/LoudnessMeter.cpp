#include "LoudnessMeter.h"

void LoudnessMeter::process (const float*, const float*, int)
{
    if (resetRequested.exchange (false))
        resetReadings();
}

int LoudnessMeter::getShortTermHistory (float*, int) const
{
    return 0;
}
