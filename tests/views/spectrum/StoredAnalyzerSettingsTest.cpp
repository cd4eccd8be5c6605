/*
 * Checks how the spectrum analyser's settings are written to the application's settings store and
 * read back from it. A RecordingSpectrumSettings takes the analyser's place: saving reads its
 * fields, and loading calls its setters, which it records as texts such as "setSlope 1 -3", so a
 * test can compare values and call order at once. The small helpers open the store anew for each
 * step, and all tests go through that same store. Tables that load one row after another therefore
 * clear it before each row. Colour keys end in a theme number, so the tests that involve them
 * choose the theme first.
 */
#include "services/AppSettings.h"
#include "support/RecordingSpectrumSettings.h"
#include "support/ScopedPalette.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/ReferenceLine.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
    using Calls = std::vector<juce::String>;
    using KeyValues = std::vector<std::pair<juce::String, juce::String>>;

    // Adds the pairs to whatever the store already holds and clears nothing. A failed ASSERT_TRUE
    // leaves this helper but not the test that called it, so the test goes on with the store
    // unchanged.
    void writeKeys (const KeyValues& keys)
    {
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        for (const auto& [key, value] : keys)
            handle->setValue (key, value);
    }

    // Gives an empty list when the store cannot be opened, so a check for a missing key should be
    // paired with one for a key that is there.
    juce::StringArray storedKeys()
    {
        auto handle = AppSettings::open();
        return handle ? handle->getAllProperties().getAllKeys() : juce::StringArray();
    }

    // The two marker texts keep a missing key apart from a store that did not open; a test that
    // expects "<absent>" fails on the second.
    juce::String storedValue (const juce::String& key)
    {
        auto handle = AppSettings::open();
        return handle ? handle->getValue (key, "<absent>") : juce::String ("<no file>");
    }

    void clearSettings()
    {
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        handle->clear();
    }

    // Writes the keys on top of what is stored, then loads into a new fake, so the returned calls
    // belong to this one load. Callers that need a store holding nothing else must call
    // clearSettings first.
    Calls load (const KeyValues& keys)
    {
        writeKeys (keys);
        RecordingSpectrumSettings fake;
        AppSettings::loadAnalyzerSettings (fake);
        return fake.calls;
    }

    // Calls that every load makes whatever the file holds: the Nyquist rule and the slopes of
    // lines 0 to 3 when neither their slopes nor a line count are stored.
    const Calls alwaysApplied { "setFollowNyquist 1", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5",
                                "setSlope 3 -6" };

    // Turns a call list into one text, so a single comparison covers the content, number and order
    // of the calls, and a failure shows both sequences in full.
    juce::String joined (const Calls& calls)
    {
        juce::StringArray a;
        for (const auto& c : calls)
            a.add (c);
        return a.joinIntoString (" | ");
    }
}

TEST (AnalyzerSettings, SaveWritesTheBlockInItsOrder)
{
    ScopedPalette palette;
    ThemePalette::setTheme (1);

    RecordingSpectrumSettings fake;
    fake.numLines = 2;
    fake.side = juce::Colour (0x80123456); // differs from theme 1's default; the other three equal theme 0's
    AppSettings::saveAnalyzerSettings (fake);

    // All four colour keys are expected because none of the fake's colours equals its default in
    // theme 1; a colour equal to its default would have no key here.
    const juce::StringArray expected {
        "minDb", "maxDb", "minFreq", "maxFreq", "followNyquist",
        "midColour_1", "sideColour_1", "refMidColour_1", "refSideColour_1",
        "smoothingMode", "fftOrder", "overlapFactor", "curveDecay", "slopeDb", "fillMode", "showTooltip",
        "interpolation", "curveSimplify", "frequencyScale", "refLineCount",
        "refLine0Enabled", "refLine0Slope", "refLine0AnchorDb", "refLine0Colour", "refLine0Label",
        "refLine1Enabled", "refLine1Slope", "refLine1AnchorDb", "refLine1Colour", "refLine1Label"
    };
    // Comparing the joined lists checks the order and also that no other key is in the store, so a
    // new setting must be added here at the place where Save writes it.
    EXPECT_EQ (storedKeys().joinIntoString (","), expected.joinIntoString (","));
    // Colours are stored as signed decimal 32-bit numbers: 0x80123456 has its top bit set and
    // becomes -2146290602.
    EXPECT_EQ (storedValue ("sideColour_1"), juce::String ((int) 0x80123456));
    EXPECT_EQ (storedValue ("refLineCount"), "2");
    EXPECT_EQ (storedValue ("refLine0Colour"), juce::String ((int) 0xff112233));
}

// Saving fewer lines than before must delete the surplus keys, or a later load could find settings
// of lines that are gone.
TEST (AnalyzerSettings, SaveRemovesTheKeysOfLinesNoLongerInUse)
{
    KeyValues six;
    for (int i = 0; i < 6; ++i)
        for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
            six.emplace_back (AppSettings::AnalyzerKeys::refLine (i, field), "1");
    writeKeys (six);

    RecordingSpectrumSettings fake;
    fake.numLines = 3;
    fake.lines[2].label = "Mine";
    AppSettings::saveAnalyzerSettings (fake);

    const auto keys = storedKeys();
    for (int i = 0; i < 6; ++i)
        for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
            EXPECT_EQ (keys.contains (AppSettings::AnalyzerKeys::refLine (i, field)), i < 3) << i << field;
    EXPECT_EQ (storedValue ("refLine2Label"), "Mine");
}

// A colour is stored when it differs from the current theme's default, alpha included, and its key
// is removed when it equals it.
TEST (AnalyzerSettings, ThemeColourKeysExistOnlyForColoursThatDifferFromTheThemeDefault)
{
    struct Row
    {
        int theme;
        juce::uint32 mid;
        bool midStored;
    };
    const Row rows[] = {
        { 0, 0xff3dcc6e, false }, // equal to the default: removed
        { 0, 0xfe3dcc6e, true },  // differs only in alpha
        { 1, 0xff165b33, false },
        { 1, 0xff3dcc6e, true },  // theme 0's default is not theme 1's
        { 2, 0xff45b97c, false },
        { 7, 0xff3dcc6e, false }, // unknown themes compare with theme 0's row
    };

    for (const auto& row : rows)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (row.theme);
        // Assigned directly as well, so that the row's number is the current one even for 7, which
        // is no known theme.
        ThemePalette::currentTheme = row.theme;
        const auto key = AppSettings::themeColourKey ("midColour", row.theme);
        // The other theme is 1 when the row uses theme 0, and 0 in every other case, so the two
        // keys differ in each row.
        const auto other = AppSettings::themeColourKey ("midColour", row.theme == 0 ? 1 : 0);
        // Both keys exist before the save. An absent key afterwards must therefore have been
        // removed, and the other theme's "6" shows whether the save touched it.
        writeKeys ({ { key, "5" }, { other, "6" } });

        RecordingSpectrumSettings fake;
        // The three remaining colours take the row theme's defaults, so the mid colour is the one
        // value that can lead to a stored key.
        const auto d = AppSettings::defaultTraceColours (row.theme);
        fake.mid = juce::Colour (row.mid);
        fake.side = d[1];
        fake.refMid = d[2];
        fake.refSide = d[3];
        AppSettings::saveAnalyzerSettings (fake);

        // In the row that differs in alpha, 0xfe3dcc6e is stored as the signed number -29504402;
        // where the colour equals the default, the earlier "5" must be gone.
        EXPECT_EQ (storedValue (key), row.midStored ? juce::String ((int) row.mid) : juce::String ("<absent>")) << row.theme;
        EXPECT_EQ (storedValue (other), "6") << "another theme's key is left alone";
        EXPECT_FALSE (storedKeys().contains (AppSettings::themeColourKey ("sideColour", row.theme)));
    }
}

// Each row stores a few keys and lists the complete call sequence they lead to, so a setter called
// without its key fails the test as much as a missing call does.
TEST (AnalyzerSettings, LoadFollowsThePresenceRules)
{
    struct Row
    {
        const char* name;
        KeyValues file;
        Calls expected;
    };

    // Puts the calls every load makes between two lists. Range calls belong in front, because they
    // come before the Nyquist rule.
    auto with = [] (Calls front, Calls back = {})
    {
        Calls all;
        all.insert (all.end(), front.begin(), front.end());
        all.insert (all.end(), alwaysApplied.begin(), alwaysApplied.end());
        all.insert (all.end(), back.begin(), back.end());
        return all;
    };

    // The lower end decides about a range: minDb alone takes 3 as its upper end and minFreq alone
    // takes 20000, while maxDb or maxFreq alone causes no call. A stored refLineCount switches off
    // the slopes 0, -3, -4.5 and -6 that lines otherwise get, and it is limited to 0 to 6.
    const Row rows[] = {
        { "empty file", {}, alwaysApplied },
        { "maxDb alone", { { "maxDb", "-6" } }, alwaysApplied },
        { "minDb alone", { { "minDb", "-60" } }, with ({ "setDbRange -60 3" }) },
        { "both levels", { { "minDb", "-70" }, { "maxDb", "-10" } }, with ({ "setDbRange -70 -10" }) },
        { "maxFreq alone", { { "maxFreq", "5000" } }, alwaysApplied },
        { "minFreq alone", { { "minFreq", "30" } }, with ({ "setFrequencyRange 30 20000" }) },
        { "followNyquist off", { { "followNyquist", "0" } },
          { "setFollowNyquist 0", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "solidFill on without fillMode", { { "solidFill", "1" } },
          { "setFollowNyquist 1", "setFillMode 2", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "solidFill off without fillMode", { { "solidFill", "0" } },
          { "setFollowNyquist 1", "setFillMode 0", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "fillMode wins over solidFill", { { "solidFill", "1" }, { "fillMode", "1" } },
          { "setFollowNyquist 1", "setFillMode 1", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "frequencyScale 2 means logarithmic", { { "frequencyScale", "2" } },
          { "setFollowNyquist 1", "setFrequencyScale 0", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "frequencyScale 1", { { "frequencyScale", "1" } },
          { "setFollowNyquist 1", "setFrequencyScale 1", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -4.5", "setSlope 3 -6" } },
        { "first line without a count gives four lines", { { "refLine0Enabled", "1" }, { "refLine2AnchorDb", "-12" } },
          { "setFollowNyquist 1", "setNumLines 4", "setSlope 0 0", "setEnabled 0 1", "setSlope 1 -3",
            "setSlope 2 -4.5", "setAnchorDb 2 -12", "setSlope 3 -6" } },
        { "a stored slope replaces the fixed one", { { "refLine2Slope", "-1.5" } },
          { "setFollowNyquist 1", "setSlope 0 0", "setSlope 1 -3", "setSlope 2 -1.5", "setSlope 3 -6" } },
        { "a stored count takes no fixed slopes", { { "refLineCount", "2" }, { "refLine1Label", "Hi" } },
          { "setFollowNyquist 1", "setNumLines 2", "setLabel 1 'Hi'" } },
        { "a negative count gives none", { { "refLineCount", "-2" }, { "refLine0Enabled", "1" } },
          { "setFollowNyquist 1", "setNumLines 0" } },
        { "a count above six gives six", { { "refLineCount", "9" }, { "refLine5Slope", "2" } },
          { "setFollowNyquist 1", "setNumLines 6", "setSlope 5 2" } },
        { "lines beyond four are not read without a count", { { "refLine4Enabled", "1" } }, alwaysApplied },
        { "per-theme colours of the current theme only", { { "midColour_0", "-16777216" }, { "sideColour_1", "5" }, { "refSideColour_0", "16711935" } },
          { "setFollowNyquist 1", "setMidColour ff000000", "setRefSideColour 00ff00ff", "setSlope 0 0", "setSlope 1 -3",
            "setSlope 2 -4.5", "setSlope 3 -6" } },
    };

    for (const auto& row : rows)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (0);
        // Loading adds to the store, so without this a refLineCount from one row would suppress
        // the slopes expected in the next.
        clearSettings();
        EXPECT_EQ (joined (load (row.file)), joined (row.expected)) << row.name;
    }
}

// The keys are written in exactly the reverse of the order in which they should take effect, so
// the call order must come from the loader and not from the store.
TEST (AnalyzerSettings, LoadAppliesEveryKeyInItsOrder)
{
    ScopedPalette palette;
    ThemePalette::setTheme (2);
    const Calls calls = load ({
        { "refLine0Label", "Flat" }, { "refLine0Colour", "-1" }, { "refLine0AnchorDb", "-20" }, { "refLine0Enabled", "1" },
        { "refLine0Slope", "-3" }, { "refLineCount", "1" }, { "frequencyScale", "1" }, { "curveSimplify", "1" },
        { "interpolation", "1" }, { "showTooltip", "0" }, { "fillMode", "2" }, { "slopeDb", "4.5" }, { "curveDecay", "0.5" },
        { "overlapFactor", "8" }, { "fftOrder", "12" }, { "smoothingMode", "2" }, { "refMidColour_2", "255" },
        { "followNyquist", "0" }, { "maxFreq", "18000" }, { "minFreq", "25" }, { "maxDb", "0" }, { "minDb", "-80" },
    });

    const Calls expected {
        "setDbRange -80 0", "setFrequencyRange 25 18000", "setFollowNyquist 0", "setRefMidColour 000000ff",
        "setSmoothingMode 2", "setFftOrder 12", "setOverlapFactor 8", "setCurveDecay 0.5", "setSlopeDb 4.5",
        "setFillMode 2", "setShowTooltip 0", "setInterpolation 1", "setCurveSimplify 1", "setFrequencyScale 1",
        "setNumLines 1", "setSlope 0 -3", "setEnabled 0 1", "setAnchorDb 0 -20", "setColour 0 ffffffff",
        "setLabel 0 'Flat'",
    };
    EXPECT_EQ (joined (calls), joined (expected));
}

// Saves one fake and loads into another, which ties the two directions together: a key that one
// side names or formats differently loses its call or changes its value.
TEST (AnalyzerSettings, SavedBlockLoadsBackTheSameValues)
{
    ScopedPalette palette;
    ThemePalette::setTheme (0);

    RecordingSpectrumSettings saved;
    // Values such as -72.5, 31.5 and 0.25 are exact in binary, so the trip through text can be
    // compared without a tolerance.
    saved.minDb = -72.5f; saved.maxDb = -1.5f; saved.minFrequency = 31.5f; saved.maxFrequency = 16000.0f;
    saved.followNyquist = false; saved.mid = juce::Colour (0x7f010203);
    saved.smoothingMode = 3; saved.fftOrder = 15; saved.overlapFactor = 16; saved.curveDecay = 0.25f; saved.slopeDb = -4.5f;
    saved.fillMode = 1; saved.showTooltip = false; saved.interpolation = true; saved.curveSimplify = true;
    saved.frequencyScale = 1; saved.numLines = 1;
    saved.lines[0] = { true, -6.0f, -24.0f, juce::Colour (0x12345678), "Red, loud" };
    AppSettings::saveAnalyzerSettings (saved);

    RecordingSpectrumSettings loaded;
    AppSettings::loadAnalyzerSettings (loaded);
    // The mid colour is the one theme colour listed. The other three still equal theme 0's
    // defaults, so Save wrote no key for them and Load leaves them alone.
    const Calls expected {
        "setDbRange -72.5 -1.5", "setFrequencyRange 31.5 16000", "setFollowNyquist 0", "setMidColour 7f010203",
        "setSmoothingMode 3", "setFftOrder 15", "setOverlapFactor 16", "setCurveDecay 0.25", "setSlopeDb -4.5",
        "setFillMode 1", "setShowTooltip 0", "setInterpolation 1", "setCurveSimplify 1", "setFrequencyScale 1",
        "setNumLines 1", "setSlope 0 -6", "setEnabled 0 1", "setAnchorDb 0 -24", "setColour 0 12345678",
        "setLabel 0 'Red, loud'",
    };
    EXPECT_EQ (joined (loaded.calls), joined (expected));
}

// Loading replaces numbers that are not finite but does not limit finite ones: a curveDecay of 7
// or an fftOrder of 99 arrives at the setter unchanged.
TEST (AnalyzerSettings, BadStoredValuesReachTheSettersAsFiniteNumbers)
{
    struct Row
    {
        const char* key;
        const char* text;
        const char* expectedCall; // the call the key makes; the analyser's own limits apply after it
    };
    const Row rows[] = {
        { "minDb", "nan", "setDbRange -90 3" },
        { "minDb", "abc", "setDbRange 0 3" },
        { "minDb", "1e300", "setDbRange -90 3" }, // infinite once narrowed to float
        { "minFreq", "-inf", "setFrequencyRange 20 20000" },
        { "minFreq", "-5", "setFrequencyRange -5 20000" },
        { "curveDecay", "inf", "setCurveDecay 0.95" },
        { "curveDecay", "7", "setCurveDecay 7" },
        { "slopeDb", "nan", "setSlopeDb 0" },
        { "slopeDb", "x1", "setSlopeDb 0" },
        { "fftOrder", "99", "setFftOrder 99" },
        { "fftOrder", "twelve", "setFftOrder 0" },
        { "overlapFactor", "-3", "setOverlapFactor -3" },
        { "smoothingMode", "9", "setSmoothingMode 9" },
        { "fillMode", "1.7", "setFillMode 1" },
        { "showTooltip", "yes", "setShowTooltip 0" },
        { "refLineCount", "abc", "setNumLines 0" },
        { "refLine0AnchorDb", "nan", "setAnchorDb 0 0" },
        { "refLine1Slope", "1e39", "setSlope 1 0" },
    };

    for (const auto& row : rows)
    {
        ScopedPalette palette;
        ThemePalette::setTheme (0);
        clearSettings();
        const auto calls = load ({ { row.key, row.text } });
        // Looks for the one expected call among all of them, since each load also makes calls that
        // have nothing to do with the row's key.
        EXPECT_NE (std::find (calls.begin(), calls.end(), juce::String (row.expectedCall)), calls.end())
            << row.key << "=" << row.text << ": " << joined (calls);
    }
}

// A colour must be a whole decimal number that fits in 32 bits, signed or unsigned: -2147483648 to
// 4294967295. Spaces around it are allowed; other text leads to no setter call.
TEST (AnalyzerSettings, StoredTextThatIsNoColourLeavesTheColourAlone)
{
    struct Row
    {
        const char* text;
        const char* expectedColour; // nullptr: the key is passed over
    };
    const Row rows[] = {
        { "blue", nullptr },
        { "", nullptr },
        { "#ff00ff", nullptr },
        { "0xff00ff00", nullptr },
        { "12abc", nullptr },
        { "-", nullptr },
        { "1.5", nullptr },
        { "99999999999999999999", nullptr },
        { "4294967296", nullptr },  // one above 32 bits
        { "-2147483649", nullptr }, // one below
        { "-16777216", "ff000000" }, // as Save writes an opaque colour
        { "4294967295", "ffffffff" },
        { "-2147483648", "80000000" },
        { " 255 ", "000000ff" },
    };

    for (const auto& row : rows)
    {
        // The same texts are tried on a theme colour and on a line's colour, as both must follow
        // the same rule.
        for (const char* key : { "midColour_0", "refLine0Colour" })
        {
            ScopedPalette palette;
            ThemePalette::setTheme (0);
            clearSettings();
            const auto calls = joined (load ({ { key, row.text }, { "refLineCount", "1" } }));
            // Just the start of the call, so the absence check below catches the setter whatever
            // colour it was given.
            const juce::String call = juce::String (key).startsWith ("mid") ? "setMidColour " : "setColour 0 ";
            if (row.expectedColour == nullptr)
                EXPECT_FALSE (calls.contains (call)) << key << "=" << row.text << ": " << calls;
            else
                EXPECT_TRUE (calls.contains (call + row.expectedColour)) << key << "=" << row.text << ": " << calls;
        }
    }
}

// The limit has to hold for text already in the store as well as for text typed in the editor, so
// a label of 8000 characters is cut while loading.
TEST (AnalyzerSettings, AStoredLabelIsCutToTheLengthTheEditorTakes)
{
    const auto longLabel = juce::String::repeatedString ("abcdefgh", 1000);
    clearSettings();
    const auto calls = joined (load ({ { "refLineCount", "1" }, { "refLine0Label", longLabel } }));
    // The closing quote right after the cut text shows that the label ends there. The failure
    // message is limited to 200 characters, because an uncut label would flood it.
    EXPECT_TRUE (calls.contains ("setLabel 0 '" + longLabel.substring (0, maxReferenceLineLabelLength) + "'")) << calls.substring (0, 200);
    EXPECT_FALSE (calls.contains (longLabel.substring (0, maxReferenceLineLabelLength + 1)));
}
