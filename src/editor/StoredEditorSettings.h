#pragma once

#include "EditorSideColumn.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"

#include <juce_data_structures/juce_data_structures.h>

/**
    What the editor's constructor takes from the settings file, read in one access. Each member
    starts at its key's default, which also stands where the file has no usable value; the theme,
    the text and UI scales and the panel width are given as the getters give them (the constructor
    and the views clamp). Message thread.
*/
struct StoredEditorSettings
{
    int theme = ThemePalette::balanced; // 0 or 1 as stored; anything else this
    float textScale = 1.0f;
    EditorSideColumn::Stored sideColumn;
    bool lufsResetOnPlay = false;
    float displayBrightness = 1.0f;
    bool bandHints = true, pianoKeyboard = false, highDpiSpectrum = true;
    bool splitView = false, scopeDbCursor = true, splitSpectrum = false;
    float uiScale = 1.0f;
    AppSettings::EditorSize editorSize;

    /** The file as this access read it, for the blocks that their own loaders apply later: the
        analyser block and the key remaps. */
    juce::PropertySet stored;

    static StoredEditorSettings read();
};
