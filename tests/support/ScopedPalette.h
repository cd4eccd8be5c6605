#pragma once

#include "ui/ThemePalette.h"

/** Restores the process-wide theme and text scale when a test ends, so tests can change them freely. */
class ScopedPalette
{
public:
    ScopedPalette() = default;

    ~ScopedPalette()
    {
        ThemePalette::setTheme (savedTheme);
        ThemePalette::textScale = savedScale;
    }

    ScopedPalette (const ScopedPalette&) = delete;
    ScopedPalette& operator= (const ScopedPalette&) = delete;

private:
    const int savedTheme = ThemePalette::currentTheme;
    const float savedScale = ThemePalette::textScale;
};
