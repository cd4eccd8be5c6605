#include "StoredEditorSettings.h"

namespace
{
    // A stored number, or the fallback when the text is empty or not a number at all (JUCE would
    // read such text as 0, which is a valid theme).
    int storedInt (const juce::PropertiesFile& file, const char* key, int fallback)
    {
        if (! file.containsKey (key))
            return fallback;
        const auto text = file.getValue (key).trim();
        if (text.isEmpty() || ! text.containsOnly ("+-0123456789"))
            return fallback;
        return text.getIntValue();
    }
}

StoredEditorSettings StoredEditorSettings::read()
{
    StoredEditorSettings s;

    // The one access: the getters below open theirs inside it and read the file it loaded.
    auto settings = AppSettings::open();
    auto* file = settings.get();
    if (file == nullptr)
        return s;

    namespace K = AppSettings::Keys;
    const int theme = storedInt (*file, K::uiTheme, s.theme);
    s.theme = (theme == 0 || theme == 1) ? theme : ThemePalette::balanced;
    s.textScale = AppSettings::getTextScale (s.textScale);

    auto& column = s.sideColumn;
    AppSettings::getLufsScaleRange (column.lufsScaleMin, column.lufsScaleMax);
    AppSettings::getLufsTarget (column.lufsTarget);
    column.lufsRelative = file->getBoolValue (K::lufsRelative, column.lufsRelative);
    column.goniometerMode = AppSettings::getGoniometerMode();
    s.lufsResetOnPlay = AppSettings::getLufsResetOnPlay();

    s.displayBrightness = AppSettings::getDisplayBrightness (s.displayBrightness);
    s.bandHints = AppSettings::getBandHints();
    s.pianoKeyboard = AppSettings::getPianoKeyboard();
    s.highDpiSpectrum = AppSettings::getHighDpiSpectrum();
    s.splitView = AppSettings::getSplitView();
    s.scopeDbCursor = AppSettings::getScopeDbCursor();
    s.splitSpectrum = file->getBoolValue (K::splitSpectrum, s.splitSpectrum);

    AppSettings::getMeteringPanelState (column.width, column.stereoVisible, column.width);
    column.lufsVisible = AppSettings::getLufsVisible();
    s.uiScale = AppSettings::getUiScale (s.uiScale);
    s.editorSize = AppSettings::getEditorSize();

    s.stored = *file;
    return s;
}
