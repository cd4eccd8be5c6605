/*
 * Drives a ReferencePanel through direct calls, button clicks and mouse events, then checks its
 * captions, saved settings, callbacks and the values it hands to a ReferencePlayer. Opening a file
 * reports "not loaded" at once. The analysis arrives later through the panel's timer, which
 * reports "loaded" and then passes the cut loop to the player, so the tests pump messages between
 * opening a file and checking the result. Gain tests skip the files and set the two loudness
 * values by hand. The last test swaps the bare player for a real processor and listens to its
 * output.
 */
#include "panels/ReferencePanel.h"
#include "core/ZandrelAudioProcessor.h"
#include "services/AppSettings.h"
#include "support/AudioFiles.h"
#include "support/ProcessorFixture.h"
#include "support/PumpUntil.h"
#include "support/TestHome.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace
{
    using AudioFiles::Format;

    /** The mix's loudness as the test sets it. */
    class FakeLufsSource : public ILufsSource
    {
    public:
        // The one reading a test changes. -100 acts as "no reading": the match then keeps its
        // previous gain, as the NoMixReadingKeepsTheGain row shows.
        float integrated = -100.0f;

        float getMomentaryLufs() const override { return -100.0f; }
        float getShortTermLufs() const override { return -100.0f; }
        float getIntegratedLufs() const override { return integrated; }
        float getPeakDb() const override { return -100.0f; }
        float getPeakToShortTermRatio() const override { return 0.0f; }
        float getCrestFactorDb() const override { return 0.0f; }
        float getHeadroomDb() const override { return 0.0f; }
        float getLoudnessRange() const override { return -100.0f; }
        float getMaxMomentaryLufs() const override { return -100.0f; }
        float getMaxShortTermLufs() const override { return -100.0f; }
        float getMaxPeakDb() const override { return -100.0f; }
        float getPeakToLoudnessRatio() const override { return 0.0f; }
        float getDcLevelDb() const override { return -100.0f; }
        // Reports zero entries and leaves the caller's array unwritten.
        int getShortTermHistory (float*, int) const override { return 0; }
        // Does nothing, so a reset asked for by the code under test cannot wipe the loudness a
        // test has set.
        void requestReset() override {}
    };

    // Gives each test its own folder, player, mix and panel, plus a record of the callbacks.
    // GoogleTest builds a new fixture for each test and each table row, so no loop, gain or count
    // carries over.
    class ReferencePanelTest : public ::testing::Test
    {
    protected:
        ReferencePanelTest()
        {
            // The layout test computes its expected positions from this width of 1100, and the
            // trim drag starts at a y inside this height of 44.
            panel.setSize (1100, 44);
            // Keeping the calls in a vector lets tests check their order as well as their number:
            // a good load gives false then true, a file that exists but cannot be read gives false
            // twice.
            panel.onReferenceLoaded = [this] (bool loaded) { loadedCalls.push_back (loaded); };
            panel.onChange = [this] { ++changes; };
        }

        // Writes a stereo WAV with the same 997 Hz sine in both channels and returns its path. The
        // default amplitude gives a known loudness: 0.1 is -20 dB peak and -23 dB RMS, and two
        // equal channels add 3 dB, which makes about -20 LUFS. A failed write is reported here but
        // does not stop the test.
        juce::File tone (const juce::String& name, double seconds, double rate = 44100.0, float amplitude = 0.1f)
        {
            const auto f = home.getFolder().getChildFile (name);
            // Rounding the sample count instead of truncating it keeps a product such as 0.4 *
            // 8000 at 3200, even if floating point lands just below.
            EXPECT_TRUE (AudioFiles::write (f, Format::wav, rate, 2, (juce::int64) std::llround (seconds * rate),
                                            [=] (int, juce::int64 i)
                                            { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) i / rate); }));
            return f;
        }

        // True at once if a finished analysis is in place. Waiting for a second file therefore
        // relies on openReferenceFile dropping the first file's result straight away.
        bool waitLoaded() { return pumpUntil ([this] { return panel.analysis.ok; }, 20000); }
        // A separate wait, because the analysis can be ready before the loop has been cut and
        // handed over. Checks on the player's length or loudness need this one.
        bool waitForBuffer() { return pumpUntil ([this] { return player.hasBuffer.load(); }, 20000); }

        // Opens the settings anew for each read, so it sees what was stored and not a copy held by
        // the panel. An empty result can mean a missing key or settings that did not open.
        juce::String setting (const char* key)
        {
            auto s = AppSettings::open();
            return s ? s->getValue (key) : juce::String();
        }

        // Members are built in this order and destroyed in reverse. The player and the mix must
        // stay above the panel, which is constructed from them and has to go first.
        TestHome home;
        ReferencePlayer player;
        FakeLufsSource mix;
        ReferencePanel panel { player, mix };
        std::vector<bool> loadedCalls;
        int changes = 0;
    };

    //==============================================================================
    TEST_F (ReferencePanelTest, StartsEmpty)
    {
        EXPECT_EQ (panel.fileButton.getButtonText(), "No reference file");
        EXPECT_EQ (panel.waveform.message, "Drop an audio file here or click to browse");
        EXPECT_FALSE (panel.clearButton.isVisible());
        EXPECT_FALSE (panel.playButton.isEnabled());
        EXPECT_FALSE (panel.matchButton.isEnabled());
        // Loudness match is on by default even while its button is disabled, so the first file to
        // arrive is matched without a click.
        EXPECT_TRUE (panel.matchButton.getToggleState());
        EXPECT_FALSE (panel.playButton.getToggleState());
    }

    // A missing file is settled inside openReferenceFile without the loader: one false, one
    // change, and no trace in the recent list or the browse folder.
    TEST_F (ReferencePanelTest, MissingPathShowsFileNotFoundAndWritesNothing)
    {
        const auto path = home.getFolder().getChildFile ("gone/away.wav").getFullPathName();
        panel.openReferenceFile (path);

        EXPECT_EQ (panel.waveform.message, "File not found");
        EXPECT_TRUE (panel.loadFailed);
        // The path is kept after the failure, so the button can still name the file and the clear
        // button has something to clear.
        EXPECT_EQ (panel.filePath, path);
        EXPECT_EQ (panel.fileButton.getButtonText(), "away.wav");
        EXPECT_TRUE (panel.clearButton.isVisible());
        EXPECT_EQ (loadedCalls, std::vector<bool> ({ false }));
        EXPECT_EQ (changes, 1);
        EXPECT_TRUE (AppSettings::getRecentReferenceFiles().isEmpty());
        EXPECT_TRUE (setting (AppSettings::Keys::refBrowseDir).isEmpty());

        // Nothing arrives later either.
        ASSERT_TRUE (pumpPendingMessages());
        for (int i = 0; i < 5; ++i)
            panel.timerCallback();
        // Still the single false from opening: neither the pending messages nor five timer ticks
        // brought a second report.
        EXPECT_EQ (loadedCalls.size(), 1u);
    }

    // Existing on disk is not enough, the path must lead to a regular file. Both names end in
    // .wav, so the extension cannot be what turns them away.
    TEST_F (ReferencePanelTest, FolderAndFifoCountAsMissing)
    {
        const auto folder = home.getFolder().getChildFile ("folder.wav");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        panel.openReferenceFile (folder.getFullPathName());
        EXPECT_EQ (panel.waveform.message, "File not found");

        const auto fifo = home.getFolder().getChildFile ("pipe.wav");
        // Opening a pipe for reading normally blocks until a writer appears, so the panel has to
        // reject it before any attempt to read.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        panel.openReferenceFile (fifo.getFullPathName());
        EXPECT_EQ (panel.waveform.message, "File not found");
        EXPECT_TRUE (AppSettings::getRecentReferenceFiles().isEmpty());
    }

    // Follows one file the whole way: the caption while reading, the finished analysis, the saved
    // settings, the fitted loop and finally the player's buffer.
    TEST_F (ReferencePanelTest, RealFileLoadsAndReachesThePlayer)
    {
        const auto f = tone ("real-reference-file.wav", 3.0);
        panel.openReferenceFile (f.getFullPathName());
        // Checked before any messages are pumped, so this is the state openReferenceFile itself
        // leaves behind.
        EXPECT_EQ (panel.waveform.message, "Reading...");
        EXPECT_FALSE (panel.playButton.isEnabled());

        ASSERT_TRUE (waitLoaded());
        EXPECT_EQ (loadedCalls, std::vector<bool> ({ false, true }));
        EXPECT_TRUE (panel.playButton.isEnabled());
        EXPECT_TRUE (panel.matchButton.isEnabled());
        EXPECT_FALSE (panel.loadFailed);
        // The name has 23 characters, one more than fits, so it is cut to its first 19 plus three
        // dots.
        EXPECT_EQ (panel.fileButton.getButtonText(), "real-reference-file...");
        EXPECT_DOUBLE_EQ (panel.waveform.durationSeconds, 3.0);
        EXPECT_EQ (panel.waveform.overviewMax.size(), 2048u);
        EXPECT_EQ (AppSettings::getRecentReferenceFiles(), juce::StringArray (f.getFullPathName()));
        EXPECT_EQ (setting (AppSettings::Keys::refBrowseDir), home.getFolder().getFullPathName());

        // The default loop 0..20 fits into the file: the whole 3 s, at the file's rate without a host rate.
        EXPECT_DOUBLE_EQ (panel.waveform.loopStart, 0.0);
        EXPECT_DOUBLE_EQ (panel.waveform.loopEnd, 3.0);
        ASSERT_TRUE (waitForBuffer());
        EXPECT_EQ (player.lengthSamples.load(), 3 * 44100);
        // The tone's default amplitude of 0.1 in both channels measures about -20 LUFS.
        EXPECT_NEAR (player.loudnessLufs.load(), -20.0f, 0.1f);
    }

    // Here the file exists, so the failure comes from the loader and not from the path check. That
    // makes two reports, one on opening and one when the read fails.
    TEST_F (ReferencePanelTest, UnreadableFileShowsTheLoadersCaption)
    {
        const auto f = home.getFolder().getChildFile ("song.m4a");
        ASSERT_TRUE (f.replaceWithText ("not audio"));
        panel.openReferenceFile (f.getFullPathName());
        // Waits for the second report because analysis.ok stays false for this file and waitLoaded
        // would run to its limit.
        ASSERT_TRUE (pumpUntil ([this] { return loadedCalls.size() == 2; }));

        EXPECT_EQ (loadedCalls, std::vector<bool> ({ false, false }));
        EXPECT_EQ (panel.waveform.message, "Unsupported or unreadable file");
        EXPECT_TRUE (panel.loadFailed);
        EXPECT_FALSE (panel.analysis.ok);
        EXPECT_FALSE (panel.playButton.isEnabled());
        EXPECT_EQ (panel.filePath, f.getFullPathName());
    }

    TEST_F (ReferencePanelTest, ClearWhilePlayingStopsEverything)
    {
        panel.openReferenceFile (tone ("a.wav", 2.0).getFullPathName());
        ASSERT_TRUE (waitLoaded());
        // Without a buffer in the player, the later check that clearing removes it would pass for
        // no reason.
        ASSERT_TRUE (waitForBuffer());
        UiTest::click (panel.playButton, 14, 14);
        ASSERT_TRUE (panel.playButton.getToggleState());
        ASSERT_TRUE (player.playing.load());
        const auto changesBefore = changes;
        // Drops the false and true of the load, so what remains afterwards is the report made by
        // clearing.
        loadedCalls.clear();

        UiTest::click (panel.clearButton, 14, 14);
        EXPECT_FALSE (panel.playButton.getToggleState());
        EXPECT_FALSE (player.playing.load());
        EXPECT_FALSE (player.hasBuffer.load());
        EXPECT_EQ (panel.waveform.message, "Drop an audio file here or click to browse");
        EXPECT_LE (panel.waveform.durationSeconds, 0.0);
        EXPECT_EQ (panel.fileButton.getButtonText(), "No reference file");
        EXPECT_FALSE (panel.clearButton.isVisible());
        EXPECT_EQ (loadedCalls, std::vector<bool> ({ false }));
        EXPECT_EQ (changes, changesBefore + 1);
    }

    // The first file is four times as long as the second, so its read is likely still under way
    // when the second is opened. A late result for the first must not replace the second.
    TEST_F (ReferencePanelTest, SecondDropWhileReadingWins)
    {
        const auto a = tone ("first.wav", 8.0);
        const auto b = tone ("second.wav", 2.0);
        panel.openReferenceFile (a.getFullPathName());
        panel.openReferenceFile (b.getFullPathName());
        ASSERT_TRUE (waitLoaded());
        EXPECT_EQ (panel.analysis.path, b.getFullPathName());
        for (int i = 0; i < 10; ++i)
            panel.timerCallback();
        EXPECT_EQ (panel.analysis.path, b.getFullPathName());
        // One false for each of the two openings and a single true: the first file is not reported
        // as loaded.
        EXPECT_EQ (loadedCalls, std::vector<bool> ({ false, false, true }));
    }

    // Opening another file leaves the play state alone in both the button and the player. This is
    // checked right after the call, before the second file has arrived.
    TEST_F (ReferencePanelTest, PlaySurvivesALoad)
    {
        panel.openReferenceFile (tone ("one.wav", 2.0).getFullPathName());
        ASSERT_TRUE (waitLoaded());
        panel.setPlaying (true);
        panel.openReferenceFile (tone ("two.wav", 2.0).getFullPathName());
        EXPECT_TRUE (panel.playButton.getToggleState());
        EXPECT_TRUE (player.playing.load());
    }

    //==============================================================================
    struct MatchCase
    {
        const char* name;
        // The loudness readings are in LUFS and the trim in dB. 999 is turned into NaN by the test
        // body.
        float mix, reference, trim;
        // Without force the update acts like the periodic one and leaves the gain alone while the
        // reference is being heard. With force it matches regardless.
        bool matchOn, listening, force;
        float expectedMatch;   // with a prior match of -6 dB in force
        float expectedGain;
    };

    // Lets GoogleTest print a failing row by its name instead of dumping the bytes of the struct.
    // It must stay in the same namespace as the struct to be found.
    std::ostream& operator<< (std::ostream& os, const MatchCase& c) { return os << c.name; }

    class ReferencePanelMatch : public ReferencePanelTest, public ::testing::WithParamInterface<MatchCase> {};

    // Match is mix minus reference, limited to -24..24 dB, and the player gets trim plus match.
    // For example -14 - (-8) = -6, and a trim of 1.5 makes -4.5. With -50 and -10 the difference
    // of -40 stops at -24. A trim of 30 is first limited to 12, so 12 - 6 = 6.
    TEST_P (ReferencePanelMatch, GainIsTrimPlusMatch)
    {
        const auto& c = GetParam();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        auto value = [nan] (float v) { return v == 999.0f ? nan : v; };

        // A match in force from -14 LUFS mix and -8 LUFS reference.
        mix.integrated = -14.0f;
        player.loudnessLufs.store (-8.0f);
        panel.updateLoudnessMatch (true);
        // Starting from -6 instead of 0 lets the rows tell "gain kept" from "gain set to zero".
        // The test stops here if this starting point is not reached.
        ASSERT_FLOAT_EQ (panel.matchGainDb, -6.0f);

        bool listening = c.listening;
        panel.isListeningToReference = [&listening] { return listening; };
        panel.setTrimDb (value (c.trim));
        // Set without a click, because a click on this button runs a forced match of its own and
        // would hide what the call below does.
        panel.setToggleSilently (panel.matchButton, c.matchOn);
        mix.integrated = value (c.mix);
        player.loudnessLufs.store (value (c.reference));
        panel.updateLoudnessMatch (c.force);

        EXPECT_NEAR (panel.matchGainDb, c.expectedMatch, 1.0e-4f);
        // A NaN reading or trim must not reach the player. A missing or NaN loudness keeps the
        // previous match, while a NaN trim counts as 0.
        EXPECT_TRUE (std::isfinite (player.gainDb.load()));
        EXPECT_NEAR (player.gainDb.load(), c.expectedGain, 1.0e-4f);
    }

    // 999 stands for NaN.
    INSTANTIATE_TEST_SUITE_P (Table, ReferencePanelMatch, ::testing::Values (
        MatchCase { "MatchAndTrim", -14.0f, -8.0f, 1.5f, true, false, true, -6.0f, -4.5f },
        MatchCase { "ClampsAtMinus24", -50.0f, -10.0f, 0.0f, true, false, true, -24.0f, -24.0f },
        MatchCase { "ClampsAtPlus24", -10.0f, -50.0f, 0.0f, true, false, true, 24.0f, 24.0f },
        MatchCase { "NoMixReadingKeepsTheGain", -100.0f, -10.0f, 0.0f, true, false, true, -6.0f, -6.0f },
        MatchCase { "NoReferenceReadingKeepsTheGain", -20.0f, -100.0f, 1.0f, true, false, true, -6.0f, -5.0f },
        MatchCase { "MatchOffGivesZero", -20.0f, -10.0f, 2.0f, false, false, true, 0.0f, 2.0f },
        MatchCase { "ListeningSkipsThePeriodicMatch", -20.0f, -10.0f, 0.0f, true, true, false, -6.0f, -6.0f },
        MatchCase { "ListeningStillMatchesWhenForced", -20.0f, -10.0f, 0.0f, true, true, true, -10.0f, -10.0f },
        MatchCase { "NotListeningPeriodicMatches", -20.0f, -10.0f, 0.0f, true, false, false, -10.0f, -10.0f },
        MatchCase { "NanMixKeepsTheGain", 999.0f, -10.0f, 0.0f, true, false, true, -6.0f, -6.0f },
        MatchCase { "NanReferenceKeepsTheGain", -20.0f, 999.0f, 0.0f, true, false, true, -6.0f, -6.0f },
        MatchCase { "NanTrimBecomesZero", -14.0f, -8.0f, 999.0f, true, false, true, -6.0f, -6.0f },
        MatchCase { "TrimIsClamped", -14.0f, -8.0f, 30.0f, true, false, true, -6.0f, 6.0f }),
        [] (const ::testing::TestParamInfo<MatchCase>& row) { return std::string (row.param.name); });

    // The text shows trim plus match, here 1.5 - 6 = -4.5, with one decimal and no plus sign for
    // positive values.
    TEST_F (ReferencePanelTest, ReadOutShowsTheTotalGain)
    {
        mix.integrated = -14.0f;
        player.loudnessLufs.store (-8.0f);
        panel.setTrimDb (1.5f);
        panel.updateLoudnessMatch (true);
        EXPECT_EQ (ReferencePanel::formatGain (panel.trimDb + panel.matchGainDb), "-4.5 dB");
        EXPECT_EQ (ReferencePanel::formatGain (0.0f), "0.0 dB");
        EXPECT_EQ (ReferencePanel::formatGain (2.0f), "2.0 dB");

        // The read-out is drawn in the trim area, dim while no file is loaded.
        const auto image = UiTest::paint (panel);
        const auto text = UiTest::textPixel (image, panel.getTrimArea(), [] (int) { return ThemePalette::background; });
        // The loudness was put into the player by hand and no file was opened, so the dim colour
        // is expected although the gain is not zero.
        EXPECT_TRUE (UiTest::closeTo (text, ThemePalette::controlNeutral, 40)) << text.toDisplayString (true);
    }

    // Ten pixels up add 1 dB, so the full 200 pixels from y 30 to y -170 ask for 20 dB and stop at
    // the limit of 12. The player follows during the drag, but the change is reported once, on
    // release.
    TEST_F (ReferencePanelTest, TrimDragOf200PixelsUpStopsAtPlus12)
    {
        const auto trim = panel.getTrimArea();
        const auto x = (float) trim.getCentreX();
        panel.mouseDown (UiTest::mouseEvent (panel, x, 30.0f, juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (panel.trimDragging);
        panel.mouseDrag (UiTest::mouseEvent (panel, x, 20.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_NEAR (panel.trimDb, 1.0f, 1.0e-5f);
        EXPECT_EQ (changes, 0);
        // The y is above the panel: a drag goes on after the mouse has left the component.
        panel.mouseDrag (UiTest::mouseEvent (panel, x, -170.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FLOAT_EQ (panel.trimDb, 12.0f);
        // No match has been made yet, so the player's gain equals the trim alone.
        EXPECT_FLOAT_EQ (player.gainDb.load(), 12.0f);
        panel.mouseUp (UiTest::mouseEvent (panel, x, -170.0f));
        EXPECT_EQ (changes, 1);

        // Outside the trim area nothing drags.
        panel.mouseDown (UiTest::mouseEvent (panel, (float) trim.getRight(), 20.0f, juce::ModifierKeys::leftButtonModifier));
        // getRight() is one past the last column, so this press is the closest one that misses the
        // area on the right.
        EXPECT_FALSE (panel.trimDragging);
    }

    //==============================================================================
    struct LoopCase
    {
        const char* name;
        double firstSeconds;
        double loopStart, loopEnd; // set on the first file
        double secondSeconds;
        double expectedStart, expectedEnd;
    };

    std::ostream& operator<< (std::ostream& os, const LoopCase& c) { return os << c.name; }

    class ReferencePanelLoopOnArrival : public ReferencePanelTest, public ::testing::WithParamInterface<LoopCase> {};

    // A new file keeps the loop's length where it can and moves the start to make it fit. A loop
    // of 25..35 on a 30 s file keeps its 10 s and becomes 20..30, 0..40 on 12 s shrinks to 0..12,
    // and 5..15 on 30 s stays. A loop of 0.4 s is too short to keep and becomes 0..20.
    TEST_P (ReferencePanelLoopOnArrival, FitsTheNewFile)
    {
        const auto& c = GetParam();
        // The low rate of 8000 keeps even the 50 s files small, and the loop is held in seconds,
        // so the rate does not affect the result.
        panel.openReferenceFile (tone ("first.wav", c.firstSeconds, 8000.0).getFullPathName());
        ASSERT_TRUE (waitLoaded());
        // Set after the first file has arrived, because an arrival fits the loop itself and would
        // alter a range set earlier.
        panel.setLoopRange (c.loopStart, c.loopEnd);

        panel.openReferenceFile (tone ("second.wav", c.secondSeconds, 8000.0).getFullPathName());
        ASSERT_TRUE (waitLoaded());
        EXPECT_NEAR (panel.waveform.loopStart, c.expectedStart, 1.0e-9);
        EXPECT_NEAR (panel.waveform.loopEnd, c.expectedEnd, 1.0e-9);
    }

    INSTANTIATE_TEST_SUITE_P (Table, ReferencePanelLoopOnArrival, ::testing::Values (
        LoopCase { "LongLoopOnAShorterFile", 50.0, 0.0, 40.0, 12.0, 0.0, 12.0 },
        LoopCase { "TooShortALoopBecomesTwentySeconds", 0.4, 0.0, 0.4, 30.0, 0.0, 20.0 },
        LoopCase { "StartKeptWhereItFits", 50.0, 5.0, 15.0, 30.0, 5.0, 15.0 },
        LoopCase { "StartPulledInToKeepTheLength", 50.0, 25.0, 35.0, 30.0, 20.0, 30.0 }),
        [] (const ::testing::TestParamInfo<LoopCase>& row) { return std::string (row.param.name); });

    //==============================================================================
    TEST_F (ReferencePanelTest, RecentFilesKeepTheEightNewest)
    {
        juce::StringArray paths;
        for (int i = 0; i < 9; ++i)
        {
            const auto f = home.getFolder().getChildFile ("r" + juce::String (i) + ".wav");
            ASSERT_TRUE (f.replaceWithText ("x"));
            paths.add (f.getFullPathName());
            ReferencePanel::addRecentFile (f.getFullPathName());
        }

        auto recent = AppSettings::getRecentReferenceFiles();
        ASSERT_EQ (recent.size(), 8);
        // paths is oldest first and the list newest first: recent[0] is paths[8] and recent[7] is
        // paths[1].
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (recent[i], paths[8 - i]);

        ReferencePanel::addRecentFile (paths[3]);
        recent = AppSettings::getRecentReferenceFiles();
        ASSERT_EQ (recent.size(), 8);
        EXPECT_EQ (recent[0], paths[3]);
        // The search starts at index 1, behind the new front entry, so it would find a leftover
        // copy of the same path.
        EXPECT_EQ (recent.indexOf (paths[3], false, 1), -1);
        EXPECT_EQ (recent[1], paths[8]);
    }

    // Menu results for recent files start at 100, so 101 means recent[1]. The first entry names a
    // file that does not exist, which makes an index that is off by one show up as the wrong path.
    TEST_F (ReferencePanelTest, RecentMenuEntryIsAUserLoad)
    {
        const auto f = tone ("picked.wav", 1.0);
        const juce::StringArray recent { "/nowhere/else.wav", f.getFullPathName() };
        // Set by hand to show that a pick from the menu ends the restoring state.
        panel.restoring = true;

        panel.handleFileMenuResult (0, recent);   // dismissed
        panel.handleFileMenuResult (102, recent); // past the list
        EXPECT_TRUE (panel.filePath.isEmpty());

        panel.handleFileMenuResult (101, recent);
        EXPECT_EQ (panel.filePath, f.getFullPathName());
        EXPECT_FALSE (panel.restoring);
        ASSERT_TRUE (waitLoaded());
    }

    TEST_F (ReferencePanelTest, BrowserStartsInTheLastFolderOrTheMusicFolder)
    {
        EXPECT_EQ (ReferencePanel::browseStartFolder(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));

        const auto folder = home.getFolder().getChildFile ("refs");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // If the settings do not open, nothing is written and the next check fails, because the
        // start folder is then still the music folder.
        if (auto s = AppSettings::open())
            s->setValue (AppSettings::Keys::refBrowseDir, folder.getFullPathName());
        EXPECT_EQ (ReferencePanel::browseStartFolder(), folder);

        ASSERT_TRUE (folder.deleteRecursively());
        // The setting still names the deleted folder, so its existence has to be checked on each
        // call and not just when it is saved.
        EXPECT_EQ (ReferencePanel::browseStartFolder(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    }

    //==============================================================================
    TEST (ReferencePanelNames, LongNamesAreShortened)
    {
        // Up to 22 characters are shown whole. Longer names keep their first 19 plus three dots,
        // which makes 22 again. The label is made from the path text alone, so these files need
        // not exist.
        const struct { const char* path; const char* label; } rows[] = {
            { "", "No reference file" },
            { "/music/abcdefghijklmnopqrstuvwxyz1234.wav", "abcdefghijklmnopqrs..." }, // 30 characters
            { "/music/abcdefghijklmnopq.wav", "abcdefghijklmnopq.wav" },                // 21
            { "/music/abcdefghijklmnopqr.wav", "abcdefghijklmnopqr.wav" },              // 22: whole
            { "/music/abcdefghijklmnopqrs.wav", "abcdefghijklmnopqrs..." },             // 23: cut
            { "/music/folder/short.flac", "short.flac" },
        };
        for (const auto& r : rows)
            EXPECT_EQ (ReferencePanel::fileLabelFor (r.path), juce::String (r.label)) << r.path;
    }

    TEST (ReferencePanelNames, SupportedFilesByExtension)
    {
        TestHome home;
        // Case does not matter and the last extension decides, so j.wav.txt is refused.
        const struct { const char* name; bool supported; } rows[] = {
            { "a.wav", true }, { "b.WAV", true }, { "c.aiff", true }, { "d.aif", true }, { "e.FLAC", true },
            { "f.ogg", true }, { "g.mp3", true }, { "h.m4a", true }, { "i.txt", false }, { "noextension", false },
            { "j.wav.txt", false }, { "k.mp4", false },
        };
        // Collects the unsupported files, in spite of its name, until a.wav is added at the end.
        juce::StringArray all;
        for (const auto& r : rows)
        {
            const auto f = home.getFolder().getChildFile (r.name);
            // The content is a single letter in every file, so the answer can come only from the
            // name and the file's existence.
            ASSERT_TRUE (f.replaceWithText ("x"));
            EXPECT_EQ (ReferencePanel::isSupportedAudioFile (f.getFullPathName()), r.supported) << r.name;
            if (! r.supported)
                all.add (f.getFullPathName());
        }

        const auto folder = home.getFolder().getChildFile ("folder.wav");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        EXPECT_FALSE (ReferencePanel::isSupportedAudioFile (folder.getFullPathName()));
        EXPECT_FALSE (ReferencePanel::isSupportedAudioFile (home.getFolder().getChildFile ("missing.wav").getFullPathName()));
        EXPECT_FALSE (ReferencePanel::isSupportedAudioFile (""));
        EXPECT_FALSE (ReferencePanel::isSupportedAudioFile ("relative.wav"));

        EXPECT_FALSE (ReferencePanel::isInterestedInFiles (all));
        all.add (home.getFolder().getChildFile ("a.wav").getFullPathName());
        // One supported file among the unsupported ones is enough to accept the whole drop.
        EXPECT_TRUE (ReferencePanel::isInterestedInFiles (all));
    }

    //==============================================================================
    TEST_F (ReferencePanelTest, SourcePillsAndButtons)
    {
        std::vector<ReferenceSource> sources;
        panel.onSourceChange = [&] (ReferenceSource s) { sources.push_back (s); };
        int closes = 0;
        panel.onClose = [&] { ++closes; };

        // Written straight into the field, so no load starts and no report is made.
        panel.filePath = "/somewhere.wav"; // FILE with a path does not browse
        UiTest::click (panel.sidechainButton, 5, 14);
        UiTest::click (panel.fileSourceButton, 5, 14);
        UiTest::click (panel.closeButton, 14, 14);
        EXPECT_EQ (sources, std::vector<ReferenceSource> ({ ReferenceSource::Sidechain, ReferenceSource::File }));
        EXPECT_EQ (closes, 1);
        EXPECT_FALSE (panel.sidechainButton.getToggleState()); // the owner lights them
        // The close button reports a click but does not stay lit, since hiding the panel is left
        // to whoever set onClose.
        EXPECT_FALSE (panel.closeButton.getToggleState());

        // Sidechain is lit when it is both chosen and available, so choosing it while unavailable
        // lights neither pill. File is lit whenever chosen, and availability decides whether the
        // sidechain pill can be clicked.
        const struct { ReferenceSource source; bool available; bool sc, file, scEnabled; } rows[] = {
            { ReferenceSource::Sidechain, true, true, false, true },
            { ReferenceSource::Sidechain, false, false, false, false },
            { ReferenceSource::File, true, false, true, true },
            { ReferenceSource::File, false, false, true, false },
        };
        for (const auto& r : rows)
        {
            panel.setSourceButtons (r.source, r.available);
            EXPECT_EQ (panel.sidechainButton.getToggleState(), r.sc);
            EXPECT_EQ (panel.fileSourceButton.getToggleState(), r.file);
            EXPECT_EQ (panel.sidechainButton.isEnabled(), r.scEnabled);
        }
    }

    TEST_F (ReferencePanelTest, MatchClickMatchesAndReportsAChange)
    {
        panel.openReferenceFile (tone ("m.wav", 2.0).getFullPathName());
        ASSERT_TRUE (waitLoaded());
        // The expected match is computed from the player's loudness, which must have arrived
        // first.
        ASSERT_TRUE (waitForBuffer());
        mix.integrated = -30.0f;
        const auto changesBefore = changes;

        // Match starts switched on, so the first click turns it off and drops the gain to 0. The
        // second one matches at once, about -30 + 20 = -10 dB, without waiting for the periodic
        // update.
        UiTest::click (panel.matchButton, 10, 14); // off
        EXPECT_FALSE (panel.matchButton.getToggleState());
        EXPECT_FLOAT_EQ (panel.matchGainDb, 0.0f);
        UiTest::click (panel.matchButton, 10, 14); // on again: forced
        EXPECT_NEAR (panel.matchGainDb, -30.0f - player.loudnessLufs.load(), 1.0e-4f);
        EXPECT_EQ (changes, changesBefore + 2);
    }

    // The panel receives the hover events of its children and picks the hint by the component in
    // the event. Its own surface and the divider share the trim hint.
    TEST_F (ReferencePanelTest, HoverHintsNameTheControl)
    {
        HintManager hints;
        HintManager::HintContent shown;
        hints.setOnChange ([&] (const HintManager::HintContent& c) { shown = c; });
        panel.setHintManager (&hints);

        const struct { juce::Component* c; const char* action; const char* description; } rows[] = {
            { &panel.waveform, "CLICK", "Browse for a reference file" },
            { &panel.sidechainButton, "CLICK", "Compare against the host sidechain" },
            { &panel.fileSourceButton, "CLICK", "Compare against a reference file" },
            { &panel.closeButton, "CLICK | KEY B", "Hide the reference panel" },
            { &panel.fileButton, "CLICK", "Open a reference file  |  Recent files" },
            { &panel.clearButton, "CLICK", "Clear the reference file" },
            { &panel.matchButton, "CLICK", "Match reference loudness to your mix" },
            { &panel.playButton, "CLICK", "Roll the reference  |  R hears it" },
            { &panel.sourceDivider, "DRAG", "Reference trim  |  Drop a file to load" },
            { &panel, "DRAG", "Reference trim  |  Drop a file to load" },
        };
        for (const auto& r : rows)
        {
            // Sent to the panel with the child as the event's component, the way a mouse listener
            // on the child would receive it.
            panel.mouseEnter (UiTest::mouseEvent (*r.c, 1.0f, 1.0f));
            EXPECT_EQ (shown.action, juce::String (r.action)) << r.description;
            EXPECT_EQ (shown.description, juce::String (r.description));
            panel.mouseExit (UiTest::mouseEvent (*r.c, 1.0f, 1.0f));
            // Leaving must empty the hint, otherwise text from one row could still be showing when
            // the next is checked.
            EXPECT_TRUE (shown.description.isEmpty());
        }
    }

    // Works inwards from the right edge of 1100: the close button spans 1060 to 1088, its divider
    // ends at 1052, the trim area ends at 1032 and the match button at 968.
    TEST_F (ReferencePanelTest, LayoutPutsTheTrimGapBeforeTheCloseDivider)
    {
        panel.resized();
        EXPECT_EQ (panel.closeButton.getRight(), 1100 - 12);
        EXPECT_EQ (panel.closeButton.getWidth(), 28);
        EXPECT_EQ (panel.closeDivider.getRight(), 1100 - 12 - 28 - 8);
        // The 64 px gap holding the trim read-out ends 68 px from the right edge, the trim area inside it.
        EXPECT_EQ (panel.matchButton.getRight(), 1100 - 68 - 64);
        EXPECT_GE (panel.getTrimArea().getX(), panel.matchButton.getRight());
        EXPECT_EQ (panel.getTrimArea().getRight(), 1100 - 68);
        EXPECT_EQ (panel.sidechainButton.getX(), 12);
        // The icons parsed: an icon pill is as wide as it is high, a zone icon widens SC and FILE.
        EXPECT_EQ (panel.playButton.getIdealWidth(), 28);
        EXPECT_EQ (panel.closeButton.getIdealWidth(), 28);
        // The ideal width follows the height, and this button is hidden while no file is open, so
        // it is given a size before being asked.
        panel.clearButton.setSize (28, 28);
        EXPECT_EQ (panel.clearButton.getIdealWidth(), 28);
        const auto scText = Typography::getBoldMonoFont (14.0f).getStringWidthFloat ("SC");
        // The text width is fractional and is rounded up, so the label is not cut off.
        EXPECT_EQ (panel.sidechainButton.getWidth(), (int) std::ceil (10.0f + 8.0f + 8.0f + scText + 8.0f));
        EXPECT_EQ (panel.waveform.getHeight(), 28);
        EXPECT_GT (panel.waveform.getWidth(), 400);
    }

    //==============================================================================
    // The timer is the only road from the loader to the player: a real processor plays what it hands over.
    TEST_F (ReferencePanelTest, TimerHandsTheLoopToARealProcessorsPlayer)
    {
        ProcessorHarness harness (false, 48000.0, 512);
        auto& processor = *harness.processor;
        // A second panel beside the fixture's own, bound to the processor's player and using the
        // processor as its loudness source. Being declared after the harness, it is destroyed
        // before it.
        ReferencePanel real (processor.referencePlayer, processor);
        real.getHostSampleRate = [&processor] { return processor.getSampleRate(); };

        real.openReferenceFile (tone ("to-play.wav", 2.0, 44100.0, 0.25f).getFullPathName());
        ASSERT_TRUE (pumpUntil ([&] { return processor.referencePlayer.hasBuffer.load(); }, 20000));
        // Cut at the host's rate: 2 s of 44.1 kHz become (int) (88200 / 0.91875) samples.
        EXPECT_EQ (processor.referencePlayer.lengthSamples.load(), (int) (88200 / (44100.0 / 48000.0)));

        processor.referenceSource.store (static_cast<int> (ReferenceSource::File));
        processor.monitorReference.store (true);
        real.setPlaying (true);

        float peak = 0.0f;
        // 60 blocks of 512 are 30720 samples or 0.64 s, which stays inside the 2 s loop and covers
        // hundreds of periods of the tone, so its peak is met.
        for (int i = 0; i < 60; ++i)
        {
            auto buffer = harness.makeBuffer (512);
            harness.process (buffer);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512));
        }
        EXPECT_NEAR (peak, 0.25f, 0.02f); // the file at unity: the mix's loudness is not measured yet

        // The play head follows the player through the same timer.
        ASSERT_TRUE (pumpUntil ([&] { return real.waveform.playPosition > 0.0; }));
    }
}
