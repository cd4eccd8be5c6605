/*
 * Manages the analyser's guidelines and draws them with their legend. The slot functions work on
 * the caller's fixed array and count: slots below count are in use, and every slot that is added
 * or freed is rewritten as a generic line, so old contents never come back. For drawing,
 * referenceLineLevelDb gives the level at a frequency and levelToY turns it into a height within a
 * pane; the curves and the legend order both go through these two.
 */
#include "views/spectrum/ReferenceLine.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/shared/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

const juce::uint32 referenceLineColours[maxReferenceLines] = { 0xff4488aa, 0xffaa8844, 0xff88aa44,
                                                                0xffaa4488, 0xff44aaaa, 0xff8888aa };

const ReferenceLine (&getReferenceLinePresets())[4]
{
    static const ReferenceLine presets[4] = {
        { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
        { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
        { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
        { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false },
    };
    return presets;
}

ReferenceLine makeGenericReferenceLine (int index)
{
    const auto colourIndex = index < 0 ? 0 : index % maxReferenceLines;
    return { 0.0f, -30.0f, juce::Colour (referenceLineColours[colourIndex]), "Line " + juce::String (index + 1), true };
}

namespace ReferenceLineSlots
{
    void setDefaults (Slots& lines, int& count)
    {
        const auto& presets = getReferenceLinePresets();
        for (int i = 0; i < 4; ++i)
            lines[i] = presets[i];

        for (int i = 4; i < maxReferenceLines; ++i)
            lines[i] = makeGenericReferenceLine (i);

        count = 4;
    }

    bool setCount (Slots& lines, int& count, int newCount)
    {
        if (newCount == count)
            return false;

        newCount = juce::jlimit (0, maxReferenceLines, newCount);

        // At most one of the two loops runs, and count always ends at the limited newCount.
        while (count < newCount)
        {
            lines[count] = makeGenericReferenceLine (count);
            ++count;
        }

        while (count > newCount)
        {
            // Counting down first makes count the index of the freed slot: going from 4 to 2
            // rewrites slot 3, then slot 2.
            --count;
            lines[count] = makeGenericReferenceLine (count);
        }

        return true;
    }

    int add (Slots& lines, int& count)
    {
        if (count >= maxReferenceLines)
            return -1;

        // A negative count would otherwise index in front of the array.
        count = std::max (count, 0);
        lines[count] = makeGenericReferenceLine (count);
        // Returns the count before the increment, which is the index of the slot just filled.
        return count++;
    }

    bool remove (Slots& lines, int& count, int index)
    {
        if (! inRange (index, count))
            return false;

        // Removing index 1 of 4 copies slots 2 and 3 to 1 and 2; slot 3 is then the duplicate that
        // gets reset.
        for (int i = index; i < count - 1; ++i)
            lines[i] = lines[i + 1];

        --count;
        lines[count] = makeGenericReferenceLine (count);
        return true;
    }

    float clampSlope (float dBPerOctave) noexcept
    {
        return juce::jlimit (-12.0f, 12.0f, dBPerOctave);
    }
}

float referenceLineLevelDb (const ReferenceLine& line, float hz, float slopeDb) noexcept
{
    // The logarithm counts octaves from 1 kHz. With slope -3, anchor -30 and no tilt, 4000 Hz
    // gives -30 - 3 * 2 = -36 dB; a tilt of 3 cancels the slope and leaves -30 everywhere. hz must
    // be above 0.
    return line.anchorDb + (line.slope + slopeDb) * std::log2 (hz / 1000.0f);
}

namespace
{
    float levelToY (float level, const FrequencyAxis& axis, float paneTop, float paneHeight) noexcept
    {
        // An empty level range would divide by zero below.
        if (axis.maxDb == axis.minDb)
            return paneTop;

        // Screen y grows downwards, hence the 1 minus: on a range of -90..0 dB, a level of -30
        // lies one third of the pane height below its top.
        return paneTop + (1.0f - (level - axis.minDb) / (axis.maxDb - axis.minDb)) * paneHeight;
    }

    // y serves only to sort the entries; the rows themselves are evenly spaced.
    struct LegendEntry
    {
        float y;
        juce::String label;
        juce::Colour colour;
    };
}

bool anyReferenceLineShown (const ReferenceLine* lines, int count) noexcept
{
    // The limit keeps a count that is too large or negative from running outside an array of
    // maxReferenceLines; a shorter array needs a matching count.
    count = juce::jlimit (0, maxReferenceLines, count);
    return std::any_of (lines, lines + count, [] (const ReferenceLine& line) { return line.enabled; });
}

void drawReferenceLines (const ReferenceLine* lines, int count, juce::Graphics& g, juce::Rectangle<float> plot,
                         const FrequencyAxis& axis, float slopeDb, bool splitSpectrum)
{
    count = juce::jlimit (0, maxReferenceLines, count);

    // Each half of a split plot shows the full level range, so every line is drawn twice at half
    // the height.
    const auto paneHeight = splitSpectrum ? plot.getHeight() * 0.5f : plot.getHeight();
    const int numPanes = splitSpectrum ? 2 : 1;
    // 257 points make 256 equal steps including both ends. Sampling is needed because a constant
    // slope per octave is straight on a logarithmic axis but bends on a linear one.
    constexpr int numPoints = 257;

    juce::Path path;
    for (int pane = 0; pane < numPanes; ++pane)
    {
        const auto paneTop = plot.getY() + (float) pane * paneHeight;

        for (int k = 0; k < count; ++k)
        {
            const auto& line = lines[k];
            if (! line.enabled)
                continue;

            path.clear();
            bool previousInside = false;
            bool anyPoint = false;

            for (int j = 0; j < numPoints; ++j)
            {
                const auto t = (float) j / (float) (numPoints - 1);
                const auto f = axis.positionToFrequency (t * plot.getWidth(), plot.getWidth());
                const auto x = plot.getX() + axis.frequencyToPosition (f, plot.getWidth());
                const auto y = levelToY (referenceLineLevelDb (line, f, slopeDb), axis, paneTop, paneHeight);

                // Points more than 1 px outside the pane are left out and never bridged.
                const auto inside = y >= paneTop - 1.0f && y <= paneTop + paneHeight + 1.0f;
                if (inside)
                {
                    if (previousInside)
                        path.lineTo (x, y);
                    else
                        path.startNewSubPath (x, y);

                    anyPoint = true;
                }

                // Updated for points outside as well, so a line that comes back into the pane
                // starts a new sub-path.
                previousInside = inside;
            }

            // withAlpha replaces the alpha of the line's own colour. The cast selects the 0..255
            // overload; the float one expects 0..1.
            if (anyPoint)
                drawHairlineStroke (g, path, line.colour.withAlpha ((juce::uint8) 217), {}, 1.0f);
        }
    }

    // Legend: one column top left, ordered by where the lines are near the left edge.
    std::vector<LegendEntry> entries;
    // Levels are compared at 3 % of the width, so the legend runs from top to bottom as the lines
    // do there.
    const auto f3 = axis.positionToFrequency (0.03f * plot.getWidth(), plot.getWidth());
    for (int k = 0; k < count; ++k)
        if (lines[k].enabled && lines[k].label.isNotEmpty())
            entries.push_back ({ levelToY (referenceLineLevelDb (lines[k], f3, slopeDb), axis, plot.getY(), paneHeight),
                                 lines[k].label, lines[k].colour });

    // Lines at the same height keep their slot order, so equal entries don't swap places between
    // repaints.
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.y < b.y; });

    g.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale));
    for (size_t k = 0; k < entries.size(); ++k)
    {
        g.setColour (entries[k].colour.withAlpha ((juce::uint8) 230));
        // Rows are 16 px high and 17 px apart: the third starts 4 + 34 = 38 px below the top of
        // the plot.
        g.drawText (entries[k].label,
                    juce::Rectangle<float> (plot.getX() + 4.0f, plot.getY() + 4.0f + 17.0f * (float) k, 44.0f, 16.0f),
                    juce::Justification::centredLeft, false);
    }
}
