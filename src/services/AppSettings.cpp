#include "AppSettings.h"
#include "core/UntrustedXml.h"

namespace AppSettings
{
namespace
{
    // The file of the outermost access open on this thread, for the accesses nested inside it.
    thread_local std::weak_ptr<juce::PropertiesFile> openOnThisThread;

    juce::CriticalSection& settingsLock()
    {
        static juce::CriticalSection lock; // thread-safe initialisation, lives until exit
        return lock;
    }

    // Reads the file once. One that would make JUCE's own reader overrun or hang is moved aside
    // as the backup before the properties file reads it; true when what stays cannot be parsed.
    bool checkExistingFile (const juce::File& f, const juce::File& backup)
    {
        if (! f.existsAsFile())
            return false;

        juce::MemoryBlock content;
        if (! f.loadFileAsData (content))
            return true;

        if (! UntrustedXml::isSafeText (content.getData(), content.getSize()))
        {
            f.moveFileTo (backup);
            return false;
        }

        const auto xml = UntrustedXml::parse (content.getData(), content.getSize());
        return xml == nullptr || ! xml->hasTagName ("PROPERTIES");
    }
}

juce::PropertiesFile::Options makeOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Zandrel";
    o.folderName = "Ombrevasso/Zandrel";
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.processLock = nullptr;
    return o;
}

juce::File getSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (makeOptions().folderName);
}

juce::File getSettingsFile()
{
    const auto o = makeOptions();
    return getSettingsFolder().getChildFile (o.applicationName + o.filenameSuffix);
}

juce::File getBackupFile()
{
    return getSettingsFile().withFileExtension (".settings.bad");
}

Handle open()
{
    settingsLock().enter();

    if (auto outer = openOnThisThread.lock())
        return Handle (std::move (outer), false);

    auto options = makeOptions();
    // The file is saved when the handle is released; a delayed save would start a Timer,
    // which background threads must not do.
    options.millisecondsBeforeSaving = -1;

    const auto file = getSettingsFile();
    const bool unreadable = checkExistingFile (file, getBackupFile());
    auto loaded = std::make_shared<juce::PropertiesFile> (file, options);
    openOnThisThread = loaded;
    return Handle (std::move (loaded), unreadable);
}

Handle::Handle (std::shared_ptr<juce::PropertiesFile> f, bool existingFileUnreadable)
    : file (std::move (f)), unreadableOnDisk (existingFileUnreadable), ownsLock (true)
{
}

Handle::Handle (Handle&& other) noexcept
    : file (std::move (other.file)), unreadableOnDisk (other.unreadableOnDisk), ownsLock (other.ownsLock)
{
    other.ownsLock = false;
}

Handle& Handle::operator= (Handle&& other) noexcept
{
    if (this != &other)
    {
        release();
        file = std::move (other.file);
        unreadableOnDisk = other.unreadableOnDisk;
        ownsLock = other.ownsLock;
        other.ownsLock = false;
    }
    return *this;
}

Handle::~Handle()
{
    release();
}

bool Handle::save()
{
    if (file == nullptr || ! file->needsToBeSaved())
        return true;

    // Keep a hand-edited file that failed to parse instead of silently replacing it.
    if (unreadableOnDisk)
    {
        const auto original = getSettingsFile();
        if (original.existsAsFile() && original.copyFileTo (getBackupFile()))
            unreadableOnDisk = false;
    }

    const bool ok = file->save();
    if (ok)
        unreadableOnDisk = false;
    else
        file->setNeedsToBeSaved (false); // a failed save is dropped, never retried
    return ok;
}

void Handle::release()
{
    if (file != nullptr)
    {
        save();
        file.reset();
    }

    if (ownsLock)
    {
        ownsLock = false;
        settingsLock().exit();
    }
}
}
