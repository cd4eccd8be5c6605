#pragma once

/** Analysis settings of the spectrum analyser. Message thread; never saves. */
struct IFftSettings
{
    virtual ~IFftSettings() = default;

    /** Re-prepares the whole analysis; the order is limited to 8..16. */
    virtual void setFftOrder (int order) = 0;
    virtual int getFftOrder() const = 0;
    /** Windows per FFT length, limited to 2..64. */
    virtual void setOverlapFactor (int factor) = 0;
    virtual int getOverlapFactor() const = 0;
    /** 0 none, 1 1/3, 2 1/6, 3 1/12 octave; other values are kept but change nothing. */
    virtual void setSmoothingMode (int mode) = 0;
    virtual int getSmoothingMode() const = 0;
    /** 0..1; towards 1 the curves fall more slowly. */
    virtual void setCurveDecay (float decay) = 0;
    virtual float getCurveDecay() const = 0;
    /** Tilt in dB per octave about 1 kHz, limited to -9..9. */
    virtual void setSlopeDb (float dbPerOctave) = 0;
    virtual float getSlopeDb() const = 0;
};
