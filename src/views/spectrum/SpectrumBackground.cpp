/*
 * Paints the still part of the spectrum display, from band strip and grids to piano strip and
 * outline, into an image that the analyser caches. renderBackgroundImage creates the image, sets a
 * transform to physical pixels and calls the drawing functions, which therefore work in component
 * units. Those functions take their lines from separate functions that do no drawing and only
 * select the levels or frequencies within the axis range. Everything needed from the analyser
 * arrives in BackgroundStyle, so a change there shows only after the image is rendered again. The
 * drawing order matters: faint lines first, labelled lines over them, the outline last.
 */
#include "views/spectrum/SpectrumBackground.h"

#include "core/SharedStrings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/spectrum/FrequencyBands.h"
#include "views/spectrum/PianoKeys.h"
#include "views/shared/ViewHelpers.h"

#include <cmath>

namespace
{
    // Paired by index with SharedStrings::levelAxisLabels, so an entry added, removed or moved
    // here needs the same change there.
    constexpr float majorLevels[] = { -130.0f, -120.0f, -110.0f, -100.0f, -90.0f, -80.0f, -70.0f, -60.0f, -50.0f, -40.0f,
                                      -30.0f,  -20.0f,  -10.0f,  -6.0f,   -3.0f,  0.0f,   3.0f,   6.0f,   10.0f };
    // This table and the linear one below are paired by index with their own label lists in
    // SharedStrings.
    constexpr float logFrequencies[] = { 2.0f,    5.0f,    10.0f,   20.0f,   40.0f,    80.0f,    120.0f,   200.0f,
                                         500.0f,  1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f, 30000.0f, 40000.0f };
    constexpr float linearFrequencies[] = { 2000.0f,  4000.0f,  6000.0f,  8000.0f,  10000.0f, 12000.0f,
                                            14000.0f, 16000.0f, 18000.0f, 20000.0f, 24000.0f, 28000.0f,
                                            32000.0f, 36000.0f, 40000.0f, 44000.0f, 48000.0f };

    // Bounds the 1 kHz run in minorFrequencyGridLines to 380 lines and keeps its conversion to int
    // in range.
    constexpr float maxGridFrequency = 400000.0f;

    bool inFrequencyRange (const FrequencyAxis& axis, float f) noexcept
    {
        return f >= axis.minFrequency && f <= axis.maxFrequency;
    }

    float levelY (const FrequencyAxis& axis, float level, float paneTop, float paneHeight) noexcept
    {
        // An empty level range would divide by zero, so every level lands on the pane's top. For
        // -90 to 10 dB, a top of 20 and a height of 400, level -40 gives 20 + 0.5 * 400 = 220.
        if (axis.maxDb == axis.minDb)
            return paneTop;

        return paneTop + (1.0f - (level - axis.minDb) / (axis.maxDb - axis.minDb)) * paneHeight;
    }

    juce::Colour withAlphaScaled (juce::Colour c, float factor)
    {
        // The cap at 255 stops a factor above 1 from wrapping round in the 8-bit alpha. Alpha 128
        // with factor 0.45 becomes 58.
        return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * factor)));
    }

    void horizontalLine (juce::Graphics& g, juce::Rectangle<float> plot, float y)
    {
        // The position is cut to a whole component unit, so y 60.7 draws at 60; verticalLine
        // treats x the same way.
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) y, plot.getWidth(), 1.0f));
    }

    void verticalLine (juce::Graphics& g, juce::Rectangle<float> plot, float x)
    {
        g.fillRect (juce::Rectangle<float> ((float) (int) x, plot.getY(), 1.0f, plot.getHeight()));
    }
}

std::vector<GridLine> levelGridLines (const FrequencyAxis& axis, float paneTop, float paneHeight, bool major)
{
    std::vector<GridLine> lines;
    auto add = [&] (float level, const juce::String& label)
    {
        if (level >= axis.minDb && level <= axis.maxDb)
            lines.push_back ({ levelY (axis, level, paneTop, paneHeight), label });
    };

    if (major)
    {
        // The range test sits inside add, after level and label are paired, so levels that are
        // left out do not shift the labels of the rest.
        for (size_t i = 0; i < std::size (majorLevels); ++i)
            add (majorLevels[i], SharedStrings::levelAxisLabels[(int) i]);
    }
    else
    {
        // Runs through -125, -115 and so on to 5, halfway between the labelled tens.
        for (int level = -125; level <= 5; level += 10)
            add ((float) level, {});
    }

    return lines;
}

std::vector<GridLine> frequencyGridLines (const FrequencyAxis& axis, juce::Rectangle<float> plot)
{
    const auto linear = axis.frequencyScale == FrequencyAxis::linear;
    const auto& labels = linear ? SharedStrings::linearFrequencyAxisLabels : SharedStrings::logFrequencyAxisLabels;
    const auto* table = linear ? linearFrequencies : logFrequencies;
    const auto count = linear ? std::size (linearFrequencies) : std::size (logFrequencies);

    std::vector<GridLine> lines;
    for (size_t i = 0; i < count; ++i)
        if (inFrequencyRange (axis, table[i]))
            lines.push_back ({ plot.getX() + axis.frequencyToPosition (table[i], plot.getWidth()), labels[(int) i] });

    return lines;
}

std::vector<float> minorFrequencyGridLines (const FrequencyAxis& axis)
{
    // Above 20 kHz one line per kHz up to the top; none when the top is unusable.
    const auto top = std::isfinite (axis.maxFrequency) && axis.maxFrequency >= 0.0f
                         ? std::min (axis.maxFrequency, maxGridFrequency)
                         : 0.0f;

    std::vector<float> lines;
    auto addRun = [&] (int from, int to, int step)
    {
        for (int f = from; f <= to; f += step)
            if (inFrequencyRange (axis, (float) f))
                lines.push_back ((float) f);
    };

    if (axis.frequencyScale == FrequencyAxis::linear)
    {
        addRun (250, 20000, 250);
    }
    else
    {
        // The runs follow one another upwards without overlapping, which keeps the result
        // ascending. They include labelled frequencies too; drawFrequencyGrid later draws over
        // those.
        addRun (1, 9, 1);
        addRun (10, 90, 10);
        addRun (100, 900, 100);
        addRun (1000, 20000, 500);
    }

    // A top of 24000 adds 21000 to 24000, four lines. An unusable top has become 0, so the loop
    // does not start.
    addRun (21000, (int) top, 1000);
    return lines;
}

float frequencyToClampedX (const FrequencyAxis& axis, juce::Rectangle<float> plot, float hz) noexcept
{
    return plot.getX() + axis.frequencyToPosition (juce::jlimit (axis.minFrequency, axis.maxFrequency, hz), plot.getWidth());
}

void drawLevelGrid (juce::Graphics& g, const BackgroundStyle& style, const juce::Font& font, float paneTop, float paneHeight)
{
    const auto& plot = style.plotArea;
    // A plot without width loses its lines but keeps its level labels, which stand in the margin
    // to its left.
    const auto drawLines = plot.getWidth() > 0.0f;

    if (drawLines)
    {
        g.setColour (withAlphaScaled (style.gridColour, 0.45f));
        for (const auto& line : levelGridLines (style.axis, paneTop, paneHeight, false))
            horizontalLine (g, plot, line.position);
    }

    g.setFont (font);
    for (const auto& line : levelGridLines (style.axis, paneTop, paneHeight, true))
    {
        if (drawLines)
        {
            g.setColour (style.gridColour);
            horizontalLine (g, plot, line.position);
        }

        g.setColour (ThemePalette::axisLabel);
        // With the default margin of 40 the box runs from x 6 to 32, leaving 8 units before the
        // margin ends. Its height of 14, started 7 above the line, centres the text on it.
        g.drawText (line.label, 6, (int) line.position - 7, style.labelMargin - 14, 14, juce::Justification::centredRight, true);
    }
}

void drawFrequencyGrid (juce::Graphics& g, const BackgroundStyle& style)
{
    const auto& plot = style.plotArea;
    // Below the piano strip when there is one. With a bottom margin of 26 the box is 16 high, and
    // together with the gap of 6 it leaves 4 units free underneath.
    const auto labelTop = (int) (plot.getY() + plot.getHeight()) + style.pianoHeight + 6;

    g.setFont (Typography::getLightMonoFont (12.0f));
    for (const auto& line : frequencyGridLines (style.axis, plot))
    {
        if (plot.getHeight() > 0.0f)
        {
            g.setColour (style.gridColour);
            verticalLine (g, plot, line.position);
        }

        g.setColour (ThemePalette::axisLabel);
        g.drawText (line.label, (int) line.position - 15, labelTop, 30, style.bottomMargin - 10,
                    juce::Justification::centredTop, true);
    }
}

void drawMinorFrequencyGrid (juce::Graphics& g, const BackgroundStyle& style)
{
    const auto& plot = style.plotArea;
    g.setColour (withAlphaScaled (style.gridColour, 0.72f));

    for (auto f : minorFrequencyGridLines (style.axis))
        verticalLine (g, plot, plot.getX() + style.axis.frequencyToPosition (f, plot.getWidth()));
}

void renderBackgroundImage (juce::Image& image, int width, int height, float physicalScale,
                            juce::Point<float> subPixelOffset, const BackgroundStyle& style)
{
    if (width <= 0 || height <= 0)
        return;

    // Rounded up with the offset included, so the shifted drawing is not cut off at the far edges:
    // 801 units at scale 1.25 with offset 0.5 make 1001.75, hence 1002 pixels. The image starts
    // out transparent.
    image = juce::Image (juce::Image::ARGB,
                         std::max (1, (int) std::ceil ((float) width * physicalScale + subPixelOffset.x)),
                         std::max (1, (int) std::ceil ((float) height * physicalScale + subPixelOffset.y)), true);

    juce::Graphics g (image);
    g.addTransform (physicalTransform (physicalScale, subPixelOffset));

    const auto& plot = style.plotArea;
    g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale).boldened());

    if (style.bandHintsVisible)
        drawBandStrip (g, style);

    drawMinorFrequencyGrid (g, style);
    drawFrequencyGrid (g, style);

    const auto levelFont = Typography::getLightMonoFont (12.0f);
    if (style.splitSpectrum)
    {
        // Each pane shows the full level range at half the height, so the same level appears once
        // in each.
        const auto half = plot.getHeight() / 2.0f;
        drawLevelGrid (g, style, levelFont, plot.getY(), half);
        drawLevelGrid (g, style, levelFont, plot.getY() + half, half);

        if (plot.getWidth() > 0.0f)
        {
            g.setColour (style.gridColour);
            horizontalLine (g, plot, plot.getY() + half);
        }
    }
    else
    {
        drawLevelGrid (g, style, levelFont, plot.getY(), plot.getHeight());
    }

    if (style.pianoHeight > 0)
        drawPianoKeyboard (g, { plot.getX(), plot.getBottom(), plot.getWidth(), (float) style.pianoHeight }, style.axis);

    g.setColour (ThemePalette::plotOutline);
    // Moved out by half a unit and enlarged by one, so the line of width 1 is centred on the
    // plot's edge: a left edge at 40 is covered from 39.5 to 40.5.
    g.drawRect (juce::Rectangle<float> (plot.getX() - 0.5f, plot.getY() - 0.5f, std::max (0.0f, plot.getWidth() + 1.0f),
                                        std::max (0.0f, plot.getHeight() + 1.0f)),
                1.0f);
}
