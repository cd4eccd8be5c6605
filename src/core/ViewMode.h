#pragma once

/** The main view. The numbers are the stored ones ("viewMode" in states and presets). */
enum class ViewMode : int
{
    Spectrum = 0,
    Oscilloscope = 1,
    Waterfall = 2
};
