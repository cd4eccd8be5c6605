#pragma once

#include "views/shared/IVisualizerControls.h"

/** The spectrum analyser's controls beyond the shared ones. Message thread. */
struct ISpectrumControls : public IVisualizerControls
{
    ~ISpectrumControls() override = default;

    /** Switching either way clears every curve and the held peaks. */
    virtual void setInfinitePeakHold (bool enabled) = 0;
    virtual bool isInfinitePeakHold() const = 0;
    /** Forwards a band-solo request to the owner's band filter; the view keeps no state. */
    virtual void setBandFilter (bool active, float centreHz, float q, bool notch) = 0;
};
