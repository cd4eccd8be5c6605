/*
 * Pins how stored text becomes a setting and how a setting becomes stored text. Tests put raw text
 * in the settings file or call a setter, then compare an accessor's result or the XML on disk, so
 * a mistake in one direction cannot hide behind the same mistake in the other. Reader objects
 * reduce accessors of different signatures to one double, which lets tables pair a key and its
 * text with the accessor under test. The file and the cached shortcut switch are state shared
 * between calls, so the order of writes and reads within a test matters.
 */
#include "services/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
    // Writes a key's text as a hand-edited or older file would hold it.
    void writeRaw (const juce::String& key, const juce::String& text)
    {
        auto settings = AppSettings::open();
        // On a null handle this records a fatal failure and returns from the helper alone; the
        // calling test carries on and will probably fail at its own checks.
        ASSERT_TRUE (settings);
        settings->setValue (key, text);
    }

    // Parses the file directly instead of asking AppSettings, so a test sees the exact text on
    // disk and not something an accessor has converted or cached. The two marker strings keep a
    // missing file, a missing key and a key with empty text apart.
    juce::String storedText (const juce::String& key)
    {
        const auto xml = juce::parseXML (AppSettings::getSettingsFile());
        if (xml == nullptr)
            return "<no file>";
        for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
            if (v->getStringAttribute ("name") == key)
                return v->getStringAttribute ("val");
        return "<absent>";
    }

    // Counts the root's direct children whatever their tag, so an unexpected extra entry changes
    // the result. A file that is missing or does not parse counts as 0.
    int countValues()
    {
        const auto xml = juce::parseXML (AppSettings::getSettingsFile());
        return xml == nullptr ? 0 : xml->getNumChildElements();
    }

    // The test main gives every test a fresh HOME and a fresh shortcut cache.
    class AppSettingsKeys : public ::testing::Test
    {
    };

    float readUiScale() { return AppSettings::getUiScale (0.75f); }
    float readLufsTarget()
    {
        // The accessor writes through its argument, so this is also the fallback: -7 coming back
        // means the caller's value was left alone, whereas text that parses to nothing gives 0.
        float t = -7.0f;
        AppSettings::getLufsTarget (t);
        return t;
    }
    int readMeteringWidth()
    {
        // Neither -1 nor true is the answer expected without a file (180 and false), so the
        // defaults test fails if the accessor leaves its arguments untouched.
        int w = -1;
        bool visible = true;
        AppSettings::getMeteringPanelState (w, visible, 180);
        return w;
    }
    bool readMeteringVisible()
    {
        int w = -1;
        bool visible = true;
        AppSettings::getMeteringPanelState (w, visible, 180);
        return visible;
    }

    // Bools are mapped to 1 or 0, and ints and floats widen to double without loss, so every row
    // can be compared exactly.
    struct Reader
    {
        const char* name;
        std::function<double()> read;
    };

    // The fallback 0.75 lies strictly between the limits 0.5 and 2.0, which tells a rejected value
    // (0.75) from a clamped one (0.5 or 2.0). The case tables below keep pointers to these
    // readers, so they must stay at namespace scope.
    const Reader uiScaleReader { "getUiScale(0.75)", [] { return (double) readUiScale(); } };
    const Reader textScaleReader { "getTextScale(0.75)", [] { return (double) AppSettings::getTextScale (0.75f); } };
    const Reader brightnessReader { "getDisplayBrightness(0.75)", [] { return (double) AppSettings::getDisplayBrightness (0.75f); } };
    const Reader goniometerReader { "getGoniometerMode", [] { return (double) AppSettings::getGoniometerMode(); } };
    const Reader lufsTargetReader { "getLufsTarget(-7)", [] { return (double) readLufsTarget(); } };
    const Reader scopeCursorReader { "getScopeDbCursor", [] { return AppSettings::getScopeDbCursor() ? 1.0 : 0.0; } };
    const Reader bandHintsReader { "getBandHints", [] { return AppSettings::getBandHints() ? 1.0 : 0.0; } };
    const Reader editorWidthReader { "getEditorSize().width", [] { return (double) AppSettings::getEditorSize().width; } };
    const Reader editorHeightReader { "getEditorSize().height", [] { return (double) AppSettings::getEditorSize().height; } };
    const Reader lufsVisibleReader { "getLufsVisible", [] { return AppSettings::getLufsVisible() ? 1.0 : 0.0; } };
    const Reader lufsResetReader { "getLufsResetOnPlay", [] { return AppSettings::getLufsResetOnPlay() ? 1.0 : 0.0; } };
}

//==============================================================================
TEST_F (AppSettingsKeys, EveryGetterReturnsItsDefaultWithoutAFileAndCreatesNone)
{
    // Rows are matched with the expected numbers by position: the fifth row, uiScaleReader, goes
    // with the fifth number, 0.75. A row inserted here needs its number inserted at the same
    // place.
    const Reader rows[] = {
        { "getAnalyticsConsent", [] { return AppSettings::getAnalyticsConsent() ? 1.0 : 0.0; } },
        { "getAnalyticsClientId empty", [] { return AppSettings::getAnalyticsClientId().isEmpty() ? 1.0 : 0.0; } },
        { "getLastUpdateCheckDate empty", [] { return AppSettings::getLastUpdateCheckDate().isEmpty() ? 1.0 : 0.0; } },
        { "getLatestKnownVersion empty", [] { return AppSettings::getLatestKnownVersion().isEmpty() ? 1.0 : 0.0; } },
        uiScaleReader,
        { "getSplitView", [] { return AppSettings::getSplitView() ? 1.0 : 0.0; } },
        scopeCursorReader,
        bandHintsReader,
        { "getPianoKeyboard", [] { return AppSettings::getPianoKeyboard() ? 1.0 : 0.0; } },
        { "getHighDpiSpectrum", [] { return AppSettings::getHighDpiSpectrum() ? 1.0 : 0.0; } },
        { "getSoftwareRenderer", [] { return AppSettings::getSoftwareRenderer() ? 1.0 : 0.0; } },
        { "getKeyboardShortcutsEnabled", [] { return AppSettings::getKeyboardShortcutsEnabled() ? 1.0 : 0.0; } },
        editorWidthReader,
        { "getEditorSize().height", [] { return (double) AppSettings::getEditorSize().height; } },
        { "metering width", [] { return (double) readMeteringWidth(); } },
        { "metering visible", [] { return readMeteringVisible() ? 1.0 : 0.0; } },
        { "getLufsVisible", [] { return AppSettings::getLufsVisible() ? 1.0 : 0.0; } },
        lufsTargetReader,
        { "getLufsResetOnPlay", [] { return AppSettings::getLufsResetOnPlay() ? 1.0 : 0.0; } },
        goniometerReader,
        { "getRecentReferenceFiles size", [] { return (double) AppSettings::getRecentReferenceFiles().size(); } },
        { "getCurveDrawOrder empty", [] { return AppSettings::getCurveDrawOrder().isEmpty() ? 1.0 : 0.0; } },
    };
    const double expected[] = { 0, 1, 1, 1, 0.75, 0, 1, 1, 0, 1, 0, 1, 1100, 600, 180, 0, 0, -7, 0, 0, 0, 1 };
    // Stops the build when one list is longer than the other, but cannot notice two numbers that
    // have changed places.
    static_assert (std::size (rows) == std::size (expected));

    for (size_t i = 0; i < std::size (rows); ++i)
        EXPECT_EQ (rows[i].read(), expected[i]) << rows[i].name;

    // Reading must not create the file. The same check ends the test because the scale range and
    // the key remaps are read in between.
    EXPECT_FALSE (AppSettings::getSettingsFile().exists());

    float lo = -15.0f, hi = 2.0f;
    AppSettings::getLufsScaleRange (lo, hi);
    EXPECT_EQ (lo, -15.0f);
    EXPECT_EQ (hi, 2.0f);

    int codes[AppSettings::numKeyCommands];
    // A different number in each slot also shows a code that lands on the wrong command, which one
    // shared filler value would hide.
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        codes[n] = 1000 + n;
    AppSettings::loadKeyRemaps (codes);
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        EXPECT_EQ (codes[n], 1000 + n);

    EXPECT_FALSE (AppSettings::getSettingsFile().exists());
}

//==============================================================================
// Clamps and validation of present values, including text that is not a number.
struct StoredValueCase
{
    const char* key;
    const char* text;
    // Points to a reader with static storage, so the copies of a case that the test framework
    // makes remain valid.
    const Reader* reader;
    // Compared without tolerance. A fraction that float cannot hold has to be written as the
    // widened float, as in (double) 1.3f, since plain 1.3 is a different double.
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; otherwise a failing case would be printed as raw bytes.
void PrintTo (const StoredValueCase& c, std::ostream* os) { *os << c.key << " = \"" << c.text << '"'; }

class AppSettingsStoredValue : public ::testing::TestWithParam<StoredValueCase>
{
};

TEST_P (AppSettingsStoredValue, ReadsAsTheRuleSays)
{
    const auto& c = GetParam();
    writeRaw (c.key, c.text);
    EXPECT_EQ (c.reader->read(), c.expected) << c.key << " = \"" << c.text << "\" via " << c.reader->name;
}

// A positive uiScale is limited to 0.5 to 2.0, so 3 gives 2.0 and 0.2 gives 0.5. Zero and
// negatives are not raised to 0.5 but give the caller's 0.75. An out-of-range goniometerMode is
// not clamped either: 2 reads as 0, not as 1.
INSTANTIATE_TEST_SUITE_P (Clamps, AppSettingsStoredValue, ::testing::Values (
    StoredValueCase { "uiScale", "3", &uiScaleReader, 2.0 },
    StoredValueCase { "uiScale", "2.0", &uiScaleReader, 2.0 },
    StoredValueCase { "uiScale", "1.25", &uiScaleReader, 1.25 },
    StoredValueCase { "uiScale", "0.2", &uiScaleReader, 0.5 },
    StoredValueCase { "uiScale", "0.5", &uiScaleReader, 0.5 },
    StoredValueCase { "uiScale", "-1", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "0", &uiScaleReader, 0.75 },
    StoredValueCase { "goniometerMode", "1", &goniometerReader, 1 },
    StoredValueCase { "goniometerMode", "2", &goniometerReader, 0 },
    StoredValueCase { "goniometerMode", "-1", &goniometerReader, 0 },
    StoredValueCase { "lufsTarget", "-23", &lufsTargetReader, -23 },
    // The editor clamps these; the accessor hands over what is stored.
    StoredValueCase { "editorWidth", "3000", &editorWidthReader, 3000 }));

// Keys that only a writer outside this file stores: the accessor reads the key of that name.
INSTANTIATE_TEST_SUITE_P (WrittenElsewhere, AppSettingsStoredValue, ::testing::Values (
    StoredValueCase { "editorHeight", "900", &editorHeightReader, 900 },
    StoredValueCase { "lufsVisible", "1", &lufsVisibleReader, 1 },
    StoredValueCase { "lufsResetOnPlay", "1", &lufsResetReader, 1 }));

// Read by the editor at start and again when a Reset is cancelled: a NaN would reach every colour.
INSTANTIATE_TEST_SUITE_P (TextScaleAndBrightness, AppSettingsStoredValue, ::testing::Values (
    StoredValueCase { "textScale", "1.3", &textScaleReader, (double) 1.3f },
    StoredValueCase { "textScale", "0", &textScaleReader, 0.75 },
    StoredValueCase { "textScale", "-1", &textScaleReader, 0.75 },
    StoredValueCase { "textScale", "nan", &textScaleReader, 0.75 },
    StoredValueCase { "textScale", "1e39", &textScaleReader, 0.75 },
    StoredValueCase { "displayBrightness", "1.5", &brightnessReader, 1.5 },
    StoredValueCase { "displayBrightness", "0", &brightnessReader, 0 },
    StoredValueCase { "displayBrightness", "nan", &brightnessReader, 0.75 },
    StoredValueCase { "displayBrightness", "-inf", &brightnessReader, 0.75 },
    StoredValueCase { "displayBrightness", "1e39", &brightnessReader, 0.75 }));

// What unparsable text leads to depends on the key. For uiScale the result is the same 0.75 as for
// a stored 0, while lufsTarget accepts 0 as a level and returns it. The caller's -7 survives just
// for values that are not finite as a float.
INSTANTIATE_TEST_SUITE_P (NonNumericAndNonFinite, AppSettingsStoredValue, ::testing::Values (
    StoredValueCase { "uiScale", "abc", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "nan", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "inf", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "-inf", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "1e400", &uiScaleReader, 0.75 },
    StoredValueCase { "uiScale", "", &uiScaleReader, 0.75 },
    // Text that does not parse reads as 0, not as the key's default.
    StoredValueCase { "scopeDbCursor", "true", &scopeCursorReader, 0 },
    StoredValueCase { "bandHints", "abc", &bandHintsReader, 0 },
    StoredValueCase { "bandHints", "2", &bandHintsReader, 1 },
    StoredValueCase { "goniometerMode", "abc", &goniometerReader, 0 },
    StoredValueCase { "lufsTarget", "abc", &lufsTargetReader, 0 },
    StoredValueCase { "lufsTarget", "nan", &lufsTargetReader, -7 },
    StoredValueCase { "lufsTarget", "-inf", &lufsTargetReader, -7 },
    StoredValueCase { "lufsTarget", "1e39", &lufsTargetReader, -7 }, // finite double, infinite float
    StoredValueCase { "editorWidth", "abc", &editorWidthReader, 0 }));

//==============================================================================
struct ScaleRangeCase
{
    // Also becomes part of the test's name, so it must stay unique after the character filtering
    // done where the cases are instantiated.
    const char* name;
    const char* minText; // null: key absent
    const char* maxText;
    float expectedMin;
    float expectedMax;
};

void PrintTo (const ScaleRangeCase& c, std::ostream* os) { *os << c.name; }

class AppSettingsLufsScaleRange : public ::testing::TestWithParam<ScaleRangeCase>
{
};

// The limits are taken together or not at all. With only a minimum of -30 stored, the range stays
// -15 to 2 and does not become -30 to 2, although that would be in order too.
TEST_P (AppSettingsLufsScaleRange, AppliesOnlyAValidPair)
{
    const auto& c = GetParam();
    if (c.minText != nullptr)
        writeRaw ("lufsScaleMin", c.minText);
    if (c.maxText != nullptr)
        writeRaw ("lufsScaleMax", c.maxText);

    // These are the fallbacks as well as the output variables, so a rejected pair must leave both
    // exactly as set here.
    float lo = -15.0f, hi = 2.0f;
    AppSettings::getLufsScaleRange (lo, hi);
    EXPECT_EQ (lo, c.expectedMin) << c.name;
    EXPECT_EQ (hi, c.expectedMax) << c.name;
}

// The minimum has to be strictly below the maximum, hence the rejected equal pair. The last case
// passes because "abc" reads as 0 and 0 is below 6.
INSTANTIATE_TEST_SUITE_P (Pairs, AppSettingsLufsScaleRange, ::testing::Values (
    ScaleRangeCase { "both valid", "-30", "6", -30.0f, 6.0f },
    ScaleRangeCase { "min only", "-30", nullptr, -15.0f, 2.0f },
    ScaleRangeCase { "max only", nullptr, "6", -15.0f, 2.0f },
    ScaleRangeCase { "inverted", "0", "-5", -15.0f, 2.0f },
    ScaleRangeCase { "equal", "-5", "-5", -15.0f, 2.0f },
    ScaleRangeCase { "min nan", "nan", "6", -15.0f, 2.0f },
    ScaleRangeCase { "max inf", "-30", "inf", -15.0f, 2.0f },
    ScaleRangeCase { "max beyond float", "-30", "1e39", -15.0f, 2.0f },
    ScaleRangeCase { "non-numeric min reads 0", "abc", "6", 0.0f, 6.0f }),
    [] (const auto& row)
    {
        // Test names may hold only letters, digits and underscores, and must not repeat within the
        // suite. Digits and capitals are dropped here as well: "non-numeric min reads 0" becomes
        // "nonnumeric_min_reads_", so two names that differ only in a digit would collide.
        return juce::String (row.param.name).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyz_").toStdString();
    });

//==============================================================================
TEST_F (AppSettingsKeys, KeyRemapsUpperCaseLettersAndKeepBuiltInsForAbsentKeys)
{
    struct Row
    {
        int command;
        const char* stored; // null: absent
        int expected;
    };
    // Codes 97 to 122 are lowered by 32 on loading, so 97 becomes 65 and 122 becomes 90. The rows
    // for 96 and 123 hold both ends of that range in place.
    const Row rows[] = {
        { 0, "97", 65 },   // 'a' -> 'A'
        { 3, "103", 71 },  // 'g' -> 'G'
        { 4, "122", 90 },  // 'z' -> 'Z'
        { 5, "96", 96 },   // just below 'a'
        { 6, "123", 123 }, // just above 'z'
        { 7, "9", 9 },
        { 8, "82", 82 },   // already upper-case
        { 12, nullptr, 1012 },
        { 18, "abc", 0 },  // present but not a number
    };

    for (const auto& r : rows)
        if (r.stored != nullptr)
            writeRaw (AppSettings::Keys::keyRemap (r.command), r.stored);

    int codes[AppSettings::numKeyCommands];
    // These stand in for the built-in codes: command 12 has no stored key, so its expected 1012 is
    // simply 1000 + 12.
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        codes[n] = 1000 + n;

    AppSettings::loadKeyRemaps (codes);

    for (const auto& r : rows)
        EXPECT_EQ (codes[r.command], r.expected) << "command " << r.command;
    // Command 1 has no row, so nothing was stored for it and its filler must survive although its
    // neighbour 0 was remapped.
    EXPECT_EQ (codes[1], 1001);
}

TEST_F (AppSettingsKeys, SaveKeyRemapsIsOneAccessStress)
{
    // Another thread never sees a file holding some of one save's codes and some of another's.
    std::atomic<bool> done { false };
    std::thread writer ([&done]
    {
        // Each save puts one number in every slot, so two different numbers in one file prove a
        // mixture. Rounds start at 1, which leaves 0 to mean that a key is absent.
        for (int round = 1; round <= 150; ++round)
        {
            int codes[AppSettings::numKeyCommands];
            std::fill (std::begin (codes), std::end (codes), round);
            AppSettings::saveKeyRemaps (codes);
        }
        done.store (true);
    });

    // Touched by this thread alone, so it needs no atomic; the flag is the one variable the two
    // threads share.
    int mixedReads = 0;
    while (! done.load())
    {
        // All keys of a pass are read through one handle. Opening again for each key could
        // straddle two saves and count a mixture that no file ever held.
        auto settings = AppSettings::open();
        // The default 0 is the same for every key, so a pass that runs before the first save
        // compares equal and is not counted.
        const auto first = settings->getIntValue (AppSettings::Keys::keyRemap (0), 0);
        for (int n = 1; n < AppSettings::numKeyCommands; ++n)
            if (settings->getIntValue (AppSettings::Keys::keyRemap (n), 0) != first)
                ++mixedReads;
    }
    // The writer must have finished before the last check, which expects the number of the final
    // round, 150, in the file.
    writer.join();

    EXPECT_EQ (mixedReads, 0);
    EXPECT_EQ (storedText ("keyRemap_18"), "150");
}

TEST_F (AppSettingsKeys, SaveKeyRemapsWritesAllNineteenAndLoadsThemBack)
{
    int saved[AppSettings::numKeyCommands];
    // Codes from 65 upwards stay below 97 here, so loading does not change their case and the
    // round trip can be compared number for number.
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        saved[n] = 65 + n;
    saved[2] = 0x10000000 + 37; // a non-character key keeps its full code

    AppSettings::saveKeyRemaps (saved);

    // The file starts out empty, so an equal count means that the save wrote the remaps and
    // nothing else.
    EXPECT_EQ (countValues(), AppSettings::numKeyCommands);
    // Text is compared, not numbers, so the large code in slot 2 must appear in full as 268435493.
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        EXPECT_EQ (storedText ("keyRemap_" + juce::String (n)), juce::String (saved[n]));

    // Zero is not among the saved codes, so a slot that was not loaded shows up as a mismatch.
    int loaded[AppSettings::numKeyCommands] = {};
    AppSettings::loadKeyRemaps (loaded);
    for (int n = 0; n < AppSettings::numKeyCommands; ++n)
        EXPECT_EQ (loaded[n], saved[n]) << n;
}

//==============================================================================
TEST_F (AppSettingsKeys, RecentReferenceFilesDropBlankEntries)
{
    struct Row
    {
        const char* stored; // null: absent
        juce::StringArray expected;
    };
    // Entries are separated by newlines, and one made up of spaces or tabs counts as blank. Spaces
    // inside a path are kept.
    const Row rows[] = {
        { nullptr, {} },
        { "", {} },
        { "/music/a.wav\n\n/music/b.flac\n", { "/music/a.wav", "/music/b.flac" } },
        { " \n/music/a.wav\n\t \n", { "/music/a.wav" } },
        { "/music/with space.wav", { "/music/with space.wav" } },
        { "\"/quoted\"\n/b", { "\"/quoted\"", "/b" } }, // quotes are not special
    };

    for (const auto& r : rows)
    {
        {
            // The inner block ends this handle's life before the accessor reads, so the check does
            // not depend on two handles being open at once.
            auto settings = AppSettings::open();
            // All rows use the same file, so an absent row has to remove the key; merely skipping
            // the write would keep whatever an earlier row had stored.
            if (r.stored == nullptr)
                settings->removeValue ("refRecentFiles");
            else
                settings->setValue ("refRecentFiles", r.stored);
        }
        EXPECT_EQ (AppSettings::getRecentReferenceFiles(), r.expected) << (r.stored != nullptr ? r.stored : "<absent>");
    }
}

//==============================================================================
TEST_F (AppSettingsKeys, ShortcutSwitchAbsentIsReadAgainEachTime)
{
    // Finds no key and answers with the default true. That answer must not be cached, or the 0
    // written next would go unseen.
    EXPECT_TRUE (AppSettings::getKeyboardShortcutsEnabled());
    writeRaw ("keyboardShortcutsEnabled", "0");
    EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());
}

TEST_F (AppSettingsKeys, ShortcutSwitchOnceFoundIsNotReadAgain)
{
    writeRaw ("keyboardShortcutsEnabled", "0");
    EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());

    writeRaw ("keyboardShortcutsEnabled", "1"); // as another process would
    EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());
    // With the file gone a fresh read would give the default true, so false can only come from the
    // cache.
    AppSettings::getSettingsFile().deleteFile();
    EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());

    // After this the getter has to go back to the file, which no longer exists, so the answer
    // turns from the cached false to the default true.
    AppSettings::forgetKeyboardShortcutsCache();
    EXPECT_TRUE (AppSettings::getKeyboardShortcutsEnabled());
}

TEST_F (AppSettingsKeys, ShortcutSwitchSetStoresAndFillsTheCache)
{
    AppSettings::setKeyboardShortcutsEnabled (false);
    EXPECT_EQ (storedText ("keyboardShortcutsEnabled"), "0");

    // Sets file and cache at odds. No getter has run yet in this test, so the false that follows
    // shows that the setter itself filled the cache.
    writeRaw ("keyboardShortcutsEnabled", "1");
    EXPECT_FALSE (AppSettings::getKeyboardShortcutsEnabled());

    AppSettings::setKeyboardShortcutsEnabled (true);
    EXPECT_TRUE (AppSettings::getKeyboardShortcutsEnabled());
    EXPECT_EQ (storedText ("keyboardShortcutsEnabled"), "1");
}

//==============================================================================
TEST_F (AppSettingsKeys, FloatsAreStoredWidenedAndReadBackExactly)
{
    AppSettings::setTextScale (1.15f);
    AppSettings::setUiScale (1.3f);
    AppSettings::setDisplayBrightness (0.95f);
    AppSettings::setLufsTarget (-23.3f);

    // None of these values is exact in binary, which is what makes the stored form visible: 1.15f
    // widens to about 1.149999976, roughly 2.4e-8 away from 1.15. The tolerance of 1e-12 accepts
    // the first and refuses the second.
    struct Row
    {
        const char* key;
        float value;
    };
    const Row rows[] = { { "textScale", 1.15f }, { "uiScale", 1.3f }, { "displayBrightness", 0.95f }, { "lufsTarget", -23.3f } };

    for (const auto& r : rows)
    {
        const auto text = storedText (r.key);
        // The widened double, not the float's short decimal (which differs by about 1e-8).
        EXPECT_NEAR (text.getDoubleValue(), static_cast<double> (r.value), 1.0e-12) << r.key << " stored as " << text;
        EXPECT_EQ (static_cast<float> (text.getDoubleValue()), r.value) << r.key;
    }
    // 0.95f widens to about 0.949999988, so the text "0.95" would mean that a shortened decimal
    // had been stored.
    EXPECT_NE (storedText ("displayBrightness"), "0.95");

    EXPECT_EQ (AppSettings::getUiScale (1.0f), 1.3f);
    float target = 0.0f;
    AppSettings::getLufsTarget (target);
    EXPECT_EQ (target, -23.3f);
}

TEST_F (AppSettingsKeys, BoolsAreStoredAsOneAndZero)
{
    struct Row
    {
        const char* key;
        std::function<void (bool)> set;
        std::function<bool()> get;
    };
    const Row rows[] = {
        { "analyticsConsent", AppSettings::setAnalyticsConsent, AppSettings::getAnalyticsConsent },
        { "splitView", AppSettings::setSplitView, AppSettings::getSplitView },
        { "scopeDbCursor", AppSettings::setScopeDbCursor, AppSettings::getScopeDbCursor },
        { "bandHints", AppSettings::setBandHints, AppSettings::getBandHints },
        { "pianoKeyboard", AppSettings::setPianoKeyboard, AppSettings::getPianoKeyboard },
        { "highDpiSpectrum", AppSettings::setHighDpiSpectrum, AppSettings::getHighDpiSpectrum },
        { "softwareRenderer", AppSettings::setSoftwareRenderer, AppSettings::getSoftwareRenderer },
    };

    for (const auto& r : rows)
    {
        // Some of these settings default to true and others to false. Going through both values
        // means that a getter which ignores the file and returns its default fails at one step or
        // another.
        for (const bool value : { true, false, true })
        {
            r.set (value);
            EXPECT_EQ (storedText (r.key), value ? "1" : "0") << r.key;
            EXPECT_EQ (r.get(), value) << r.key;
        }
    }

    // Checked by its stored text alone, so it does not fit the table, whose rows need a getter.
    AppSettings::setSplitSpectrum (true);
    EXPECT_EQ (storedText ("splitSpectrum"), "1");
}

TEST_F (AppSettingsKeys, ColoursAreStoredAsSignedArgbDecimal)
{
    struct Row
    {
        juce::uint32 argb;
        const char* text;
    };
    // The 32 bits are read as a signed number, so alpha 0x80 and above gives a negative one:
    // 0xff112233 is 4279312947, and less 4294967296 that is -15654349. The last two rows sit on
    // either side of the sign change.
    const Row rows[] = {
        { 0xff112233u, "-15654349" }, // opaque: negative
        { 0x00000000u, "0" },
        { 0x7fffffffu, "2147483647" },
        { 0x80000000u, "-2147483648" },
    };

    for (const auto& r : rows)
    {
        {
            auto settings = AppSettings::open();
            settings->setValue ("midColour_0", AppSettings::toStoredColour (juce::Colour (r.argb)));
        }
        EXPECT_EQ (storedText ("midColour_0"), r.text);

        auto settings = AppSettings::open();
        // The default 0 equals the argb of the second row, so for that row the text check above is
        // what proves the key was stored.
        EXPECT_EQ (AppSettings::fromStoredColour (settings->getIntValue ("midColour_0", 0)).getARGB(), r.argb);
    }
}

TEST_F (AppSettingsKeys, ServiceKeysRoundTrip)
{
    AppSettings::setAnalyticsClientId ("0123456789abcdef0123456789abcdef");
    EXPECT_EQ (AppSettings::getAnalyticsClientId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (storedText ("analyticsClientId"), "0123456789abcdef0123456789abcdef");

    // One call stores both the date and the version, so both keys are checked after it.
    AppSettings::setUpdateCheckResult ("2026-12-21", "1.4.0");
    EXPECT_EQ (AppSettings::getLastUpdateCheckDate(), "2026-12-21");
    EXPECT_EQ (AppSettings::getLatestKnownVersion(), "1.4.0");
    EXPECT_EQ (storedText ("lastUpdateCheckDate"), "2026-12-21");
    EXPECT_EQ (storedText ("latestKnownVersion"), "1.4.0");

    AppSettings::setUiTheme (1);
    EXPECT_EQ (storedText ("uiTheme"), "1");

    writeRaw ("curveDrawOrder", "1,2,0,3");
    EXPECT_EQ (AppSettings::getCurveDrawOrder(), "1,2,0,3");

    writeRaw ("meteringPanelW", "500"); // the editor clamps to its range
    writeRaw ("meteringVisible", "1");
    // Both start values differ from the stored ones, and 500 differs from the default 180, so a
    // correct result can only have come from the file.
    int width = 0;
    bool visible = false;
    AppSettings::getMeteringPanelState (width, visible, 180);
    EXPECT_EQ (width, 500);
    EXPECT_TRUE (visible);
}
