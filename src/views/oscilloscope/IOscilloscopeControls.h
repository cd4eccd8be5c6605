#pragma once

#include "views/shared/IVisualizerControls.h"

/** The oscilloscope's controls beyond the shared ones. Setters clamp, never save and never notify
    the owner, who persists what it changed. Message thread. */
struct IOscilloscopeControls : IVisualizerControls
{
    /** Amplitude gain of the traces, clamped to [0.1, 5]. */
    virtual void setVerticalScale (float scale) = 0;
    /** Index into the division table (1/16 .. 8 bars), clamped to 0..7; clears the display. */
    virtual void setTimeDivision (int index) = 0;
    virtual float getWindowLengthMs() const = 0;
    /** Start of the window relative to the musical grid in beats, wrapped into [0, 32). */
    virtual void setTimeOffset (double beats) = 0;
    virtual double getTimeOffset() const = 0;
    /** Host tempo; below 20 BPM (or NaN) becomes 20. Keeps the display. */
    virtual void setTempoBpm (double bpm) = 0;
    virtual void setSpectralColouring (bool on) = 0;
    virtual bool isSpectralColouring() const = 0;
    virtual void setSplitView (bool on) = 0;
    virtual bool isSplitView() const = 0;
    virtual void setDbCursorEnabled (bool on) = 0;
    virtual bool isDbCursorEnabled() const = 0;
    /** Trace brightness, clamped to [0, 2]. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
};
