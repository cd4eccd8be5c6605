#pragma once

#include "views/spectrum/IColorSettings.h"
#include "views/spectrum/IFftSettings.h"
#include "views/spectrum/IRangeSettings.h"
#include "views/spectrum/IReferenceLineSettings.h"

/** Every persistent setting of the spectrum analyser behind one reference: range (the primary
    base), colours, analysis and guidelines, plus the drawing options. Message thread; never saves. */
struct ISpectrumDisplaySettings : public IRangeSettings,
                                  public IColorSettings,
                                  public IFftSettings,
                                  public IReferenceLineSettings
{
    ~ISpectrumDisplaySettings() override = default;

    /** 0 line, 1 gradient fill, 2 solid fill; other values draw no fill. */
    virtual void setFillMode (int mode) = 0;
    virtual int getFillMode() const = 0;
    /** Curves at the display's physical resolution. */
    virtual void setHighDpiRendering (bool enabled) = 0;
    /** The cursor readout box. */
    virtual void setShowTooltip (bool show) = 0;
    virtual bool isShowTooltip() const = 0;
    /** Ease the displayed curves towards each new spectrum. */
    virtual void setInterpolation (bool enabled) = 0;
    virtual bool isInterpolation() const = 0;
    virtual void setCurveSimplify (bool enabled) = 0;
    virtual bool isCurveSimplify() const = 0;
    /** Limited to 0..2. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
    /** 1 linear, any other value logarithmic. */
    virtual void setFrequencyScale (int scale) = 0;
    virtual int getFrequencyScale() const = 0;
    /** Primary in the upper half of the plot, secondary in the lower half. */
    virtual void setSplitSpectrum (bool split) = 0;
    virtual bool isSplitSpectrum() const = 0;
};
