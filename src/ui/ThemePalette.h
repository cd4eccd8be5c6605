#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours and text scale every painting component reads at paint time.

    Process-wide values, written and read on the message thread only. They start as the
    Balanced theme at scale 1.0, so anything painted before the settings are read is Balanced.
*/
namespace ThemePalette
{
    enum Theme
    {
        dark = 0,
        light = 1,
        balanced = 2
    };

    extern int currentTheme;   // the value last passed to setTheme, as given
    extern float textScale;    // font-size factor, within [1.0, 1.3] once set

    extern juce::Colour background;
    extern juce::Colour controlBackground;
    extern juce::Colour panelBackground;
    extern juce::Colour grid;
    extern juce::Colour plotOutline;
    extern juce::Colour border;
    extern juce::Colour textDim;
    extern juce::Colour controlNeutral;
    extern juce::Colour text;
    extern juce::Colour textBright;
    extern juce::Colour textBrightDim;
    extern juce::Colour textTranslucent;
    extern juce::Colour accentGreen;
    extern juce::Colour accentYellow;
    extern juce::Colour accentBlue;
    extern juce::Colour accentBlueDeep;
    extern juce::Colour accentPink;
    extern juce::Colour axisLabel;

    /** Stores the theme and rewrites every colour from its column; unknown values get Dark.
        Notifies nobody and repaints nothing. Message thread. */
    void setTheme (int theme);

    /** Clamps to [1.0, 1.3]; a non-finite scale gives 1.0. Message thread. */
    void setTextScale (float scale);
}
