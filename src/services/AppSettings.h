#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    Access to the program's settings file. Every access is short: it takes the process-wide
    (re-entrant) settings lock, loads the file afresh, reads or changes keys, saves on release.
    Never used on the audio thread.
*/
namespace AppSettings
{
    /** One locked access to a freshly loaded settings file; saves any change on release. Move-only. */
    class Handle
    {
    public:
        Handle (Handle&&) noexcept;
        Handle& operator= (Handle&&) noexcept;
        ~Handle();

        /** The file of this access, or null when none could be opened; accessors test it first. */
        juce::PropertiesFile* get() const noexcept { return file.get(); }
        juce::PropertiesFile* operator->() const noexcept { return file.get(); }
        explicit operator bool() const noexcept { return file != nullptr; }

        /** Writes the file now when something changed. Returns false when the write failed. */
        bool save();

    private:
        friend Handle open();
        Handle (std::shared_ptr<juce::PropertiesFile>, bool existingFileUnreadable);
        void release();

        // Shared with the accesses nested inside this one on the same thread, so that an inner
        // write is neither lost nor overwritten when the outer access saves.
        std::shared_ptr<juce::PropertiesFile> file;
        bool unreadableOnDisk = false; // the file existed but was not properties XML
        bool ownsLock = false;

        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    /** Enters the settings lock (blocking) and loads the file. An access opened while this thread
        already holds one works on that access's loaded file (and saves it on release). */
    Handle open();

    /** The file's options: application "Zandrel", folder "Ombrevasso/Zandrel", suffix ".settings", XML. */
    juce::PropertiesFile::Options makeOptions();

    /** ~/.config/Ombrevasso/Zandrel (the per-user application-data folder). */
    juce::File getSettingsFolder();

    /** The settings file inside the settings folder. */
    juce::File getSettingsFile();

    /** Where an unreadable settings file is kept before it is rewritten. */
    juce::File getBackupFile();

    //==============================================================================
    /** Key names, for the components that open a handle themselves. Case-sensitive. */
    namespace Keys
    {
        inline constexpr const char* analyticsConsent = "analyticsConsent";
        inline constexpr const char* analyticsClientId = "analyticsClientId";
        inline constexpr const char* lastUpdateCheckDate = "lastUpdateCheckDate";
        inline constexpr const char* latestKnownVersion = "latestKnownVersion";
        inline constexpr const char* uiTheme = "uiTheme";
        inline constexpr const char* textScale = "textScale";
        inline constexpr const char* uiScale = "uiScale";
        inline constexpr const char* displayBrightness = "displayBrightness";
        inline constexpr const char* lufsRelative = "lufsRelative";
        inline constexpr const char* splitSpectrum = "splitSpectrum";
        inline constexpr const char* splitView = "splitView";
        inline constexpr const char* scopeDbCursor = "scopeDbCursor";
        inline constexpr const char* bandHints = "bandHints";
        inline constexpr const char* pianoKeyboard = "pianoKeyboard";
        inline constexpr const char* highDpiSpectrum = "highDpiSpectrum";
        inline constexpr const char* softwareRenderer = "softwareRenderer";
        inline constexpr const char* keyboardShortcutsEnabled = "keyboardShortcutsEnabled";
        inline constexpr const char* keyRemapPrefix = "keyRemap_"; // followed by the command index
        inline constexpr const char* editorWidth = "editorWidth";
        inline constexpr const char* editorHeight = "editorHeight";
        inline constexpr const char* meteringPanelW = "meteringPanelW";
        inline constexpr const char* meteringVisible = "meteringVisible";
        inline constexpr const char* lufsVisible = "lufsVisible";
        inline constexpr const char* lufsScaleMin = "lufsScaleMin";
        inline constexpr const char* lufsScaleMax = "lufsScaleMax";
        inline constexpr const char* lufsTarget = "lufsTarget";
        inline constexpr const char* lufsResetOnPlay = "lufsResetOnPlay";
        inline constexpr const char* goniometerMode = "goniometerMode";
        inline constexpr const char* refRecentFiles = "refRecentFiles";
        inline constexpr const char* refBrowseDir = "refBrowseDir";
        inline constexpr const char* curveDrawOrder = "curveDrawOrder";

        /** "keyRemap_" followed by the decimal command index. */
        juce::String keyRemap (int commandIndex);
    }

    /** Number of remappable keyboard commands. */
    inline constexpr int numKeyCommands = 19;

    /** Colours are stored as the signed 32-bit decimal of their ARGB value. */
    inline int toStoredColour (juce::Colour c) noexcept { return static_cast<int> (c.getARGB()); }
    inline juce::Colour fromStoredColour (int stored) noexcept { return juce::Colour (static_cast<juce::uint32> (stored)); }

    //==============================================================================
    // Typed accessors: one access each (open, read or store, save when changed, release).
    // Without a file, getters return the key's default, in-place getters leave their
    // arguments unchanged and setters do nothing.

    // Any thread (the analytics and update threads use these).
    bool getAnalyticsConsent();
    void setAnalyticsConsent (bool consent);
    juce::String getAnalyticsClientId();  // empty when none was made yet
    void setAnalyticsClientId (const juce::String& clientId);
    juce::String getLastUpdateCheckDate(); // "%Y-%m-%d", empty when never checked
    juce::String getLatestKnownVersion();
    /** Stores the date and the version of a successful update check in one access. */
    void setUpdateCheckResult (const juce::String& date, const juce::String& version);

    // Message thread from here on.
    void setUiTheme (int theme);
    /** "textScale"; the fallback when absent, not finite or not above 0. */
    float getTextScale (float fallback);
    void setTextScale (float scale);

    /** "uiScale" clamped to [0.5, 2]; the fallback when absent, not finite or not above 0. */
    float getUiScale (float fallback);
    void setUiScale (float scale);

    /** "displayBrightness"; the fallback when absent or not finite. */
    float getDisplayBrightness (float fallback);
    void setDisplayBrightness (float brightness);

    bool getSplitView();
    void setSplitView (bool on);
    void setSplitSpectrum (bool on);
    bool getScopeDbCursor();
    void setScopeDbCursor (bool on);
    bool getBandHints();
    void setBandHints (bool on);
    bool getPianoKeyboard();
    void setPianoKeyboard (bool on);
    bool getHighDpiSpectrum();
    void setHighDpiSpectrum (bool on);
    bool getSoftwareRenderer();
    void setSoftwareRenderer (bool on);

    /** Cached once the key is found (or written): consulted on every key event. */
    bool getKeyboardShortcutsEnabled();
    void setKeyboardShortcutsEnabled (bool enabled);

    /** The one form in which key codes are stored and compared: X11 reports the typed character, so
        lower-case letters become upper-case; every other code is kept. */
    constexpr int normaliseKeyCode (int code) noexcept { return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code; }

    /** Applies each stored remap over the caller's built-in codes, through normaliseKeyCode. */
    void loadKeyRemaps (int (&codes)[numKeyCommands]);
    /** The same from keys read before: a file whose access the caller holds, or a copy of one. */
    void loadKeyRemaps (const juce::PropertySet& stored, int (&codes)[numKeyCommands]);
    /** Writes all 19 codes in one access. */
    void saveKeyRemaps (const int (&codes)[numKeyCommands]);

    struct EditorSize
    {
        int width = 1100;
        int height = 600;
    };

    /** The stored size in unscaled pixels; the editor clamps it. */
    EditorSize getEditorSize();

    /** The stored metering-panel width (the editor clamps it) and visibility. */
    void getMeteringPanelState (int& width, bool& visible, int defaultWidth);
    bool getLufsVisible();

    /** The loudness scale and target before any is stored: where the editor, the Meters page (and
        its Reset) and the loudness panel start. */
    inline constexpr float defaultLufsScaleMin = -15.0f;
    inline constexpr float defaultLufsScaleMax = 2.0f;
    inline constexpr float defaultLufsTarget = -7.0f;

    /** Changes both only when both keys are present, finite as floats and min is below max. */
    void getLufsScaleRange (float& minLufs, float& maxLufs);
    /** Changes the target only when the key is present and finite as a float. */
    void getLufsTarget (float& target);
    void setLufsTarget (float target);

    bool getLufsResetOnPlay();
    /** 0 (Lissajous) or 1 (polar); anything else stored reads as 0. */
    int getGoniometerMode();

    /** Newest first; blank entries dropped. */
    juce::StringArray getRecentReferenceFiles();
    juce::String getCurveDrawOrder();

    /** Forgets the cached keyboard-shortcut switch, as at process start: for whoever rewrites the
        file's keys directly, and for tests. */
    void forgetKeyboardShortcutsCache();
}
