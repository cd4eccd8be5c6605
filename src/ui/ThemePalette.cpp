/*
 * Holds one table of ARGB values per theme and the process-wide colours that painting code reads.
 * setTheme picks a table through columnFor and overwrites the colours in place, so code that reads
 * them by name gets the new values at its next paint. Components with cached renderings, and those
 * that copied a colour such as an accent, stay unchanged until their owner restyles or repaints
 * them. The text scale is independent of the theme.
 */
#include "ThemePalette.h"

#include <cmath>

namespace
{
    // The tables below fill these fields by position, so adding, removing or moving one means
    // changing all three tables at the same place; a value left out at the end would silently
    // become 0, which is fully transparent.
    struct ColourColumn
    {
        juce::uint32 background, controlBackground, panelBackground, grid, plotOutline, border,
            textDim, controlNeutral, text, textBright, textBrightDim, textTranslucent,
            accentGreen, accentYellow, accentBlue, accentBlueDeep, accentPink, axisLabel;
    };

    // Alpha is the top byte: 0xcc is 204 of 255, or 80 %, and 0xb3 about 70 %. textBrightDim
    // repeats textBright at the first of these, here and in the other two tables, so the pair
    // should be edited together.
    constexpr ColourColumn darkColumn {
        0xff0d0f0d, 0xff0d0f0d, 0xff111411, 0xff1a1f1a, 0xff1e221e, 0xff2a2d2b,
        0xff556055, 0xff666666, 0xffe0e0e0, 0xffffffff, 0xccffffff, 0xb3ffffff,
        0xff3dcc6e, 0xffffff00, 0xff4499ff, 0xff1e6ecc, 0xffff66aa, 0xff807820
    };

    // The three background entries are the same white, so a panel is told apart by its border and
    // not by its fill. The accents are darker than in the other tables to stay readable on it.
    constexpr ColourColumn lightColumn {
        0xffffffff, 0xffffffff, 0xffffffff, 0xffb6b3ac, 0xffaaa69e, 0xff9c988f,
        0xff5c626d, 0xff888e99, 0xff2c313a, 0xff15181d, 0xcc15181d, 0xb32c313a,
        0xff165b33, 0xff885810, 0xff236f9e, 0xff1e5a8e, 0xffa53c80, 0xff6e747f
    };

    constexpr ColourColumn balancedColumn {
        0xff1a1c24, 0xff1a1c24, 0xff2c3038, 0xff363c46, 0xff3c4450, 0xff474e58,
        0xff8893a0, 0xff93a0af, 0xffd2dae4, 0xfff4f7fa, 0xccf4f7fa, 0xb3f4f7fa,
        0xff45b97c, 0xffcf9a3d, 0xff5ea9f2, 0xff4c8bd8, 0xffe075ac, 0xff807820
    };

    // The tables have static storage, so the returned reference stays valid. Dark is reached
    // through the default case, together with unknown values such as 7.
    const ColourColumn& columnFor (int theme) noexcept
    {
        switch (theme)
        {
            case ThemePalette::light:    return lightColumn;
            case ThemePalette::balanced: return balancedColumn;
            default:                     return darkColumn;
        }
    }
}

namespace ThemePalette
{
    // The starting theme number and the initialisers below have to name the same theme, or
    // currentTheme would disagree with the colours until the first setTheme.
    int currentTheme = balanced;
    float textScale = 1.0f;

    juce::Colour background        { balancedColumn.background };
    juce::Colour controlBackground { balancedColumn.controlBackground };
    juce::Colour panelBackground   { balancedColumn.panelBackground };
    juce::Colour grid              { balancedColumn.grid };
    juce::Colour plotOutline       { balancedColumn.plotOutline };
    juce::Colour border            { balancedColumn.border };
    juce::Colour textDim           { balancedColumn.textDim };
    juce::Colour controlNeutral    { balancedColumn.controlNeutral };
    juce::Colour text              { balancedColumn.text };
    juce::Colour textBright        { balancedColumn.textBright };
    juce::Colour textBrightDim     { balancedColumn.textBrightDim };
    juce::Colour textTranslucent   { balancedColumn.textTranslucent };
    juce::Colour accentGreen       { balancedColumn.accentGreen };
    juce::Colour accentYellow      { balancedColumn.accentYellow };
    juce::Colour accentBlue        { balancedColumn.accentBlue };
    juce::Colour accentBlueDeep    { balancedColumn.accentBlueDeep };
    juce::Colour accentPink        { balancedColumn.accentPink };
    juce::Colour axisLabel         { balancedColumn.axisLabel };

    void setTheme (int theme)
    {
        currentTheme = theme;
        const auto& c = columnFor (theme);

        // A colour added to the palette needs a line here as well as an initialiser above; without
        // it, it would keep its Balanced value in the other themes.
        background        = juce::Colour (c.background);
        controlBackground = juce::Colour (c.controlBackground);
        panelBackground   = juce::Colour (c.panelBackground);
        grid              = juce::Colour (c.grid);
        plotOutline       = juce::Colour (c.plotOutline);
        border            = juce::Colour (c.border);
        textDim           = juce::Colour (c.textDim);
        controlNeutral    = juce::Colour (c.controlNeutral);
        text              = juce::Colour (c.text);
        textBright        = juce::Colour (c.textBright);
        textBrightDim     = juce::Colour (c.textBrightDim);
        textTranslucent   = juce::Colour (c.textTranslucent);
        accentGreen       = juce::Colour (c.accentGreen);
        accentYellow      = juce::Colour (c.accentYellow);
        accentBlue        = juce::Colour (c.accentBlue);
        accentBlueDeep    = juce::Colour (c.accentBlueDeep);
        accentPink        = juce::Colour (c.accentPink);
        axisLabel         = juce::Colour (c.axisLabel);
    }

    void setTextScale (float scale)
    {
        // The finite test is needed because a NaN fails both comparisons in jlimit and would pass
        // through. 1.5 becomes 1.3 and 0.8 becomes 1.0, while infinity gives 1.0 and not the upper
        // limit.
        textScale = std::isfinite (scale) ? juce::jlimit (1.0f, 1.3f, scale) : 1.0f;
    }
}
