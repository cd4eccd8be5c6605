#pragma once

/** The controls every analysis view answers, so that bars and key commands can address whichever
    view is active through one pointer. Setters never save and never notify the owner. Message thread. */
struct IVisualizerControls
{
    virtual ~IVisualizerControls() = default;

    virtual void setPrimaryVisible (bool visible) = 0;
    virtual void setSecondaryVisible (bool visible) = 0;
    virtual void setGhostVisible (bool visible) = 0;
    /** While frozen the view takes no new data; no repaint. */
    virtual void setFrozen (bool frozen) = 0;
    virtual bool isFrozen() const = 0;
    /** 0 mid/side, 1 left/right, 2 tonal/transient, 3 mono sum; any other value means 0. */
    virtual void setChannelMode (int mode) = 0;
    /** Whether a reference source is currently delivering. */
    virtual void setGhostSourceAvailable (bool available) = 0;
};
