/*
 * Checks what AppSettings writes to disk and what a later access reads back, working through the
 * handles that open() returns. The usual path is to open a handle in an inner block, set a value
 * and let the block end, because the file is expected to be up to date once the handle is gone; a
 * second open() then reads the result. Later tests nest handles on one thread, race two threads,
 * damage the file or folder, and move a handle. They work on the real per-user path, and several
 * hold only when the home directory starts without settings.
 */
#include "services/AppSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace
{
    juce::File settingsFile() { return AppSettings::getSettingsFile(); }
}

TEST (AppSettings, LivesInTheApplicationDataFolder)
{
    const auto home = juce::File ("~").getFullPathName();
    EXPECT_EQ (settingsFile().getFullPathName(), home + "/.config/Ombrevasso/Zandrel/Zandrel.settings");

    const auto o = AppSettings::makeOptions();
    EXPECT_EQ (o.applicationName, "Zandrel");
    EXPECT_EQ (o.folderName, "Ombrevasso/Zandrel");
    EXPECT_EQ (o.filenameSuffix, ".settings");
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
}

TEST (AppSettings, MissingFileGivesDefaultsAndCreatesNothing)
{
    {
        // The block closes the access before the disk checks, so a save on release would show up
        // there even though nothing was changed.
        auto s = AppSettings::open();
        ASSERT_TRUE (s);
        EXPECT_EQ (s->getValue ("lastUpdateCheckDate", "none"), "none");
        EXPECT_EQ (s->getIntValue ("uiTheme", 7), 7);
    }
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (AppSettings::getSettingsFolder().exists());
}

TEST (AppSettings, FirstChangeCreatesTheFolderAndOneValue)
{
    {
        auto s = AppSettings::open();
        s->setValue ("uiTheme", 2);
    }
    ASSERT_TRUE (settingsFile().existsAsFile());
    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // One element means that no defaults are written beside the changed key.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "uiTheme");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("val"), "2");

    auto s = AppSettings::open();
    EXPECT_EQ (s->getIntValue ("uiTheme", 0), 2);
}

TEST (AppSettings, UnchangedValueDoesNotRewriteTheFile)
{
    { auto s = AppSettings::open(); s->setValue ("textScale", 1.2); }
    const auto before = settingsFile().getLastModificationTime();
    // Ten seconds back, a rewrite would show as a clear jump to the present even where file times
    // are coarse.
    settingsFile().setLastModificationTime (before - juce::RelativeTime::seconds (10));
    // Read back rather than computed, since the file system may round the time it was given.
    const auto backdated = settingsFile().getLastModificationTime();

    { auto s = AppSettings::open(); s->setValue ("textScale", 1.2); }
    EXPECT_EQ (settingsFile().getLastModificationTime(), backdated);
}

TEST (AppSettings, ValuesReadAsTheFrameworkParsesThem)
{
    { auto s = AppSettings::open(); s->setValue ("flag", "true"); s->setValue ("num", "abc"); s->setValue ("Key", 1); }
    auto s = AppSettings::open();
    // The fallback is true, so the false must come from the stored text, which is parsed as a
    // number.
    EXPECT_FALSE (s->getBoolValue ("flag", true)) << "a boolean stored as \"true\" reads false";
    EXPECT_EQ (s->getIntValue ("num", 5), 0) << "text that does not parse reads 0, not the default";
    EXPECT_FALSE (s->containsKey ("key")) << "keys are case-sensitive";
}

TEST (AppSettings, NestedHandlesOnOneThreadDoNotDeadlock)
{
    // On a thread of its own, so that a lock that is not re-entrant fails the test at the bound
    // instead of hanging it. The bound is for liveness only: the accesses take milliseconds.
    auto finished = std::make_shared<std::promise<bool>>();
    auto outcome = finished->get_future();
    // The promise is shared because the thread is detached: if the wait below times out, the test
    // returns while the thread may still run and use it.
    std::thread ([finished]
    {
        bool outerKeptItsFile = false;
        {
            auto outer = AppSettings::open();
            outer->setValue ("a", 1);
            {
                auto inner = AppSettings::open();
                inner->setValue ("b", 2);
            }
            outerKeptItsFile = static_cast<bool> (outer);
        }
        finished->set_value (outerKeptItsFile);
    }).detach();

    ASSERT_TRUE (outcome.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
        << "a nested access on the same thread deadlocked";
    EXPECT_TRUE (outcome.get()) << "the outer access lost its file";
    // Each temporary handle closes at the end of its own statement.
    EXPECT_EQ (AppSettings::open()->getIntValue ("a", 0), 1);
    EXPECT_EQ (AppSettings::open()->getIntValue ("b", 0), 2) << "the outer access overwrote the inner one's write";
}

TEST (AppSettings, NestedAccessSeesTheOuterOnesUnsavedChanges)
{
    {
        auto outer = AppSettings::open();
        outer->setValue ("x", 5);
        {
            auto inner = AppSettings::open();
            // The outer block has not ended, so the 5 cannot come from its save on release; both
            // handles must work on the same values.
            EXPECT_EQ (inner->getIntValue ("x", 0), 5);
            inner->setValue ("y", 6);
        }
        EXPECT_EQ (outer->getIntValue ("y", 0), 6);
    }
    auto after = AppSettings::open();
    EXPECT_EQ (after->getIntValue ("x", 0), 5);
    EXPECT_EQ (after->getIntValue ("y", 0), 6);
}

TEST (AppSettings, TwoThreadsWritingDifferentKeysBothKeepTheirValuesStress)
{
    auto writer = [] (const char* key)
    {
        // Opening a handle in each round makes the threads compete for whole load, change and save
        // steps; a stale copy saved by one would drop the other's key or set it back.
        for (int i = 0; i < 25; ++i)
        {
            auto s = AppSettings::open();
            s->setValue (key, i);
        }
    };
    std::thread a (writer, "first"), b (writer, "second");
    a.join();
    b.join();

    auto s = AppSettings::open();
    // 25 rounds count from 0 to 24; -1 would mean that the key was lost.
    EXPECT_EQ (s->getIntValue ("first", -1), 24);
    EXPECT_EQ (s->getIntValue ("second", -1), 24);
}

TEST (AppSettings, UnwritableFolderFailsSilently)
{
    // A regular file where the folder should be: nothing can be created below it.
    const auto parent = AppSettings::getSettingsFolder().getParentDirectory();
    // The level above must exist so that the blocking file can be placed in it.
    parent.getParentDirectory().createDirectory();
    ASSERT_TRUE (parent.replaceWithText ("not a folder"));

    {
        auto s = AppSettings::open();
        s->setValue ("uiTheme", 1);
        EXPECT_FALSE (s.save());
    }
    auto s = AppSettings::open();
    // A fresh access does not see the 1 that could not be saved.
    EXPECT_EQ (s->getIntValue ("uiTheme", 0), 0);
}

TEST (AppSettings, UnreadableFileIsKeptAsBackupBeforeTheFirstChange)
{
    AppSettings::getSettingsFolder().createDirectory();
    const juce::String garbage = "<PROPERTIES><VALUE name=\"uiTheme\" val=\"1\"";
    ASSERT_TRUE (settingsFile().replaceWithText (garbage));

    {
        auto s = AppSettings::open();
        // The text breaks off inside the VALUE tag, and 9 shows that its uiTheme of 1 is not
        // salvaged.
        EXPECT_EQ (s->getIntValue ("uiTheme", 9), 9) << "an unreadable file reads like a missing one";
    }
    EXPECT_FALSE (AppSettings::getBackupFile().exists()) << "reading alone keeps the file as it is";
    EXPECT_EQ (settingsFile().loadFileAsString(), garbage);

    { auto s = AppSettings::open(); s->setValue ("textScale", 1.1); }

    ASSERT_TRUE (AppSettings::getBackupFile().existsAsFile());
    EXPECT_EQ (AppSettings::getBackupFile().getFileName(), "Zandrel.settings.bad");
    EXPECT_EQ (AppSettings::getBackupFile().loadFileAsString(), garbage);
    auto s = AppSettings::open();
    EXPECT_DOUBLE_EQ (s->getDoubleValue ("textScale", 0.0), 1.1);
    // The old uiTheme stays in the backup and is not carried over into the new file.
    EXPECT_FALSE (s->containsKey ("uiTheme"));
}

TEST (AppSettings, FileThatJuceWouldMisreadIsMovedToTheBackupUnread)
{
    // Cut-off UTF-8 makes JUCE's reader overrun; an instruction inside an element makes it hang;
    // an entity that names itself overflows its stack.
    const std::string hazards[] = { "<PROPERTIES><VALUE name=\"uiTheme\" val=\"\xe2\x82",
                                    "<PROPERTIES><?x?>z<VALUE name=\"uiTheme\" val=\"1\"/></PROPERTIES>",
                                    "<!DOCTYPE P [<!ENTITY e \"x&e;\">]><PROPERTIES><VALUE name=\"uiTheme\" val=\"&e;\"/></PROPERTIES>" };
    for (const auto& bytes : hazards)
    {
        AppSettings::getSettingsFolder().createDirectory();
        // Removes the previous round's backup, so that the one found below was made in this round.
        AppSettings::getBackupFile().deleteFile();
        // Written as raw bytes, since going through text could alter the cut-off sequence.
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));

        {
            auto s = AppSettings::open();
            EXPECT_EQ (s->getIntValue ("uiTheme", 9), 9);
        }
        juce::MemoryBlock kept;
        // Unlike the unparsable text in the test before, these bytes are moved by a read alone,
        // with no value set.
        ASSERT_TRUE (AppSettings::getBackupFile().loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (bytes.data(), bytes.size()));

        { auto s = AppSettings::open(); s->setValue ("textScale", 1.1); }
        auto s = AppSettings::open();
        EXPECT_DOUBLE_EQ (s->getDoubleValue ("textScale", 0.0), 1.1);
    }
}

TEST (AppSettings, MovedHandleReleasesTheLockOnceStress)
{
    auto a = AppSettings::open();
    auto b = std::move (a);
    EXPECT_FALSE (a);
    EXPECT_TRUE (b);
    // open() runs before the assignment lets go of the old access, so this thread briefly holds
    // two, which relies on nested accesses being allowed.
    b = AppSettings::open(); // releases the first access, takes a new one

    std::thread other ([] { auto s = AppSettings::open(); s->setValue ("x", 1); });
    b = AppSettings::Handle (AppSettings::open());
    { auto drop = std::move (b); }
    // A lock still held after the moves would keep the other thread waiting, and this join would
    // not return.
    other.join();
    auto s = AppSettings::open();
    EXPECT_EQ (s->getIntValue ("x", 0), 1);
}
