#pragma once

#include <juce_data_structures/juce_data_structures.h>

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
        Handle (std::unique_ptr<juce::PropertiesFile>, bool existingFileUnreadable);
        void release();

        std::unique_ptr<juce::PropertiesFile> file;
        bool unreadableOnDisk = false; // the file existed but was not properties XML
        bool ownsLock = false;

        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    /** Enters the settings lock (blocking) and loads the file. */
    Handle open();

    /** The file's options: application "Zandrel", folder "Ombrevasso/Zandrel", suffix ".settings", XML. */
    juce::PropertiesFile::Options makeOptions();

    /** ~/.config/Ombrevasso/Zandrel (the per-user application-data folder). */
    juce::File getSettingsFolder();

    /** The settings file inside the settings folder. */
    juce::File getSettingsFile();

    /** Where an unreadable settings file is kept before it is rewritten. */
    juce::File getBackupFile();
}
