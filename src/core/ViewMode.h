#pragma once

/** The main view. The numbers are the stored ones ("viewMode" in states and presets). */
enum class ViewMode : int
{
    Spectrum = 0,
    Oscilloscope = 1,
    Waterfall = 2
};

/** Stored numbers other than 1 and 2 read as the spectrum. */
constexpr ViewMode viewModeFromInt (int mode) noexcept
{
    return (mode == 1 || mode == 2) ? static_cast<ViewMode> (mode) : ViewMode::Spectrum;
}
