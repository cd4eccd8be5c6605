#pragma once

#include <juce_graphics/juce_graphics.h>

/** The analyser's guideline slopes. Indices outside the lines in use are ignored by the setters
    and give neutral values from the getters. Message thread; never saves. */
struct IReferenceLineSettings
{
    virtual ~IReferenceLineSettings() = default;

    virtual int getNumLines() const = 0;
    /** Limited to 0..6; added lines are generic lines, never earlier contents of their slot. */
    virtual void setNumLines (int count) = 0;
    /** Index of the new line, or -1 when all six are in use. */
    virtual int addLine() = 0;
    virtual void removeLine (int index) = 0;
    /** dB per octave, limited to -12..12. */
    virtual void setSlope (int index, float dbPerOctave) = 0;
    virtual float getSlope (int index) const = 0;
    virtual void setEnabled (int index, bool enabled) = 0;
    virtual bool isEnabled (int index) const = 0;
    /** Level at 1 kHz in dB, as given. */
    virtual void setAnchorDb (int index, float db) = 0;
    virtual float getAnchorDb (int index) const = 0;
    virtual void setColour (int index, juce::Colour colour) = 0;
    virtual juce::Colour getColour (int index) const = 0;
    virtual void setLabel (int index, const juce::String& label) = 0;
    virtual juce::String getLabel (int index) const = 0;
};
