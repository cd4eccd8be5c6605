#pragma once

#include "views/analysis/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What the analyser's cached background is painted from; filled from the analyser's members. */
struct BackgroundStyle
{
    juce::Rectangle<float> plotArea;
    FrequencyAxis axis;
    juce::Colour gridColour;
    juce::Colour labelColour;
    int activeBand = -1;
    bool bandHintsVisible = true;
    int labelMargin = 40;  // left of the plot, holds the level labels
    int bottomMargin = 26; // below the plot (or the piano strip), holds the frequency labels
    int pianoHeight = 0;   // 16 while the piano strip is shown
    bool splitSpectrum = false;
};

/** One grid line: y (level grid) or x (frequency grid) in component units, and its label. */
struct GridLine
{
    float position;
    juce::String label;
};

/** Labelled (major) or unlabelled (minor) level lines within the axis' level range, in one pane. */
std::vector<GridLine> levelGridLines (const FrequencyAxis& axis, float paneTop, float paneHeight, bool major);

/** Labelled frequency lines of the axis' scale within its range. */
std::vector<GridLine> frequencyGridLines (const FrequencyAxis& axis, juce::Rectangle<float> plot);

/** Frequencies of the unlabelled lines of the axis' scale within its range, ascending. */
std::vector<float> minorFrequencyGridLines (const FrequencyAxis& axis);

/** Repaints image at physical resolution for a component of width x height: band strip, grids,
    piano strip and plot outline. Nothing when either size is 0 or less. Message thread. */
void renderBackgroundImage (juce::Image& image, int width, int height, float physicalScale,
                            juce::Point<float> subPixelOffset, const BackgroundStyle& style);

void drawLevelGrid (juce::Graphics& g, const BackgroundStyle& style, const juce::Font& font, float paneTop, float paneHeight);
void drawFrequencyGrid (juce::Graphics& g, const BackgroundStyle& style);
void drawMinorFrequencyGrid (juce::Graphics& g, const BackgroundStyle& style);

/** x of hz, clamped to the displayed range, in component units. */
float frequencyToClampedX (const FrequencyAxis& axis, juce::Rectangle<float> plot, float hz) noexcept;
