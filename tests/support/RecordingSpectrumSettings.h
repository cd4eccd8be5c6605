/*
 * Lets a test check what a settings control sends without a real analyser behind it. Getters read
 * the public fields, which the test fills in beforehand, while setters pass their name and
 * arguments to record, which turns them into text and appends a line to calls. The two sides never
 * meet: a getter still returns the old value after its setter was called, until the test changes
 * the field. Getters that take a line index check it against numLines first.
 */
#pragma once

#include "views/spectrum/ISpectrumDisplaySettings.h"

#include <array>
#include <vector>

/** A fake of the analyser's settings interfaces: getters return the fields, every setter call is
    recorded as one line of text ("setDbRange -60 3") and does nothing else. */
class RecordingSpectrumSettings : public ISpectrumDisplaySettings
{
public:
    struct Line
    {
        bool enabled = false;
        float slope = 0.0f;
        float anchorDb = -30.0f;
        juce::Colour colour { 0xff112233 };
        juce::String label;
    };

    /* Oldest first, and it grows until the test clears it, so clear it before the step under check
       if the setup made calls too. */
    std::vector<juce::String> calls;

    float minDb = -90.0f, maxDb = 3.0f, minFrequency = 20.0f, maxFrequency = 20000.0f, displayedMax = 20000.0f;
    bool followNyquist = true;
    juce::Colour mid { 0xff3dcc6e }, side { 0xffffff00 }, refMid { 0xff4499ff }, refSide { 0xffff66aa };
    int fftOrder = 13, overlapFactor = 4, smoothingMode = 0, fillMode = 0, frequencyScale = 0;
    float curveDecay = 0.95f, slopeDb = 0.0f, brightness = 1.0f;
    bool showTooltip = true, interpolation = false, curveSimplify = false, splitSpectrum = false;
    /* Limit for the indexed getters; keep it between 0 and 6, the size of lines, as inRange checks
       against this number alone. */
    int numLines = 4;
    std::array<Line, 6> lines {};

    void setDbRange (float lo, float hi) override { record ("setDbRange", lo, hi); }
    void setFrequencyRange (float lo, float hi) override { record ("setFrequencyRange", lo, hi); }
    float getMinDb() const override { return minDb; }
    float getMaxDb() const override { return maxDb; }
    float getMinFrequency() const override { return minFrequency; }
    float getMaxFrequency() const override { return maxFrequency; }
    void setFollowNyquist (bool v) override { record ("setFollowNyquist", v); }
    bool isFollowNyquist() const override { return followNyquist; }
    /* Independent of maxFrequency and followNyquist, so a test that changes those sets
       displayedMax itself if it should follow. */
    float getDisplayedMaxFrequency() const override { return displayedMax; }

    void setMidColour (juce::Colour c) override { record ("setMidColour", c); }
    void setSideColour (juce::Colour c) override { record ("setSideColour", c); }
    void setRefMidColour (juce::Colour c) override { record ("setRefMidColour", c); }
    void setRefSideColour (juce::Colour c) override { record ("setRefSideColour", c); }
    juce::Colour getMidColour() const override { return mid; }
    juce::Colour getSideColour() const override { return side; }
    juce::Colour getRefMidColour() const override { return refMid; }
    juce::Colour getRefSideColour() const override { return refSide; }

    void setFftOrder (int v) override { record ("setFftOrder", v); }
    int getFftOrder() const override { return fftOrder; }
    void setOverlapFactor (int v) override { record ("setOverlapFactor", v); }
    int getOverlapFactor() const override { return overlapFactor; }
    void setSmoothingMode (int v) override { record ("setSmoothingMode", v); }
    int getSmoothingMode() const override { return smoothingMode; }
    void setCurveDecay (float v) override { record ("setCurveDecay", v); }
    float getCurveDecay() const override { return curveDecay; }
    void setSlopeDb (float v) override { record ("setSlopeDb", v); }
    float getSlopeDb() const override { return slopeDb; }

    int getNumLines() const override { return numLines; }
    void setNumLines (int v) override { record ("setNumLines", v); }
    /* Returns -1 and leaves numLines as it was, so a caller sees no new line. */
    int addLine() override { record ("addLine"); return -1; }
    void removeLine (int i) override { record ("removeLine", i); }
    void setSlope (int i, float v) override { record ("setSlope", i, v); }
    /* With the default numLines of 4, index 3 reads lines[3], while 4 and -1 give 0.0 even though
       lines has a fifth entry. */
    float getSlope (int i) const override { return inRange (i) ? lines[(size_t) i].slope : 0.0f; }
    void setEnabled (int i, bool v) override { record ("setEnabled", i, v); }
    bool isEnabled (int i) const override { return inRange (i) && lines[(size_t) i].enabled; }
    void setAnchorDb (int i, float v) override { record ("setAnchorDb", i, v); }
    float getAnchorDb (int i) const override { return inRange (i) ? lines[(size_t) i].anchorDb : 0.0f; }
    void setColour (int i, juce::Colour c) override { record ("setColour", i, c); }
    /* An index out of range gives opaque mid grey, which differs from the default line colour. */
    juce::Colour getColour (int i) const override { return inRange (i) ? lines[(size_t) i].colour : juce::Colour (0xff808080); }
    void setLabel (int i, const juce::String& s) override { record ("setLabel", i, s); }
    juce::String getLabel (int i) const override { return inRange (i) ? lines[(size_t) i].label : juce::String(); }

    void setFillMode (int v) override { record ("setFillMode", v); }
    int getFillMode() const override { return fillMode; }
    /* No getter here goes with this one, so the recorded line is its only effect. */
    void setHighDpiRendering (bool v) override { record ("setHighDpiRendering", v); }
    void setShowTooltip (bool v) override { record ("setShowTooltip", v); }
    bool isShowTooltip() const override { return showTooltip; }
    void setInterpolation (bool v) override { record ("setInterpolation", v); }
    bool isInterpolation() const override { return interpolation; }
    void setCurveSimplify (bool v) override { record ("setCurveSimplify", v); }
    bool isCurveSimplify() const override { return curveSimplify; }
    void setBrightness (float v) override { record ("setBrightness", v); }
    float getBrightness() const override { return brightness; }
    void setFrequencyScale (int v) override { record ("setFrequencyScale", v); }
    int getFrequencyScale() const override { return frequencyScale; }
    void setSplitSpectrum (bool v) override { record ("setSplitSpectrum", v); }
    bool isSplitSpectrum() const override { return splitSpectrum; }

private:
    bool inRange (int i) const { return i >= 0 && i < numLines; }

    static juce::String text (float v) { return juce::String (v); }
    static juce::String text (int v) { return juce::String (v); }
    /* A call of setEnabled (2, true) is therefore recorded as setEnabled 2 1. */
    static juce::String text (bool v) { return v ? "1" : "0"; }
    /* Eight hex digits with alpha first, in lower case: the default mid colour becomes ff3dcc6e. */
    static juce::String text (juce::Colour c) { return c.toDisplayString (true).toLowerCase(); }
    /* The quotes keep an empty label visible: setLabel (1, {}) gives setLabel 1 ''. */
    static juce::String text (const juce::String& s) { return "'" + s + "'"; }

    /* The fold appends a space and the text of each argument from left to right; with no arguments
       the line is just the name. Overload choice follows the argument's type, so a new type needs
       its own text function: a double would be ambiguous between float, int and bool. */
    template <typename... Args>
    void record (const char* name, const Args&... args)
    {
        juce::String line (name);
        ((line << " " << text (args)), ...);
        calls.push_back (line);
    }
};
