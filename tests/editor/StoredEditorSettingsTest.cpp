// What the editor's constructor reads of the settings file, read alone: each key reaches its
// member, a key without a usable value leaves the default, and the copy of the file is as read.
#include "editor/StoredEditorSettings.h"
#include "services/AppSettings.h"
#include "support/RecordingSpectrumSettings.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    namespace K = AppSettings::Keys;

    // Opens the settings, lets the caller write and gives the handle up on return, so the values
    // are in place before a test reads them. A failed open only leaves this function: the failure
    // is recorded, but the calling test carries on.
    void seed (const std::function<void (juce::PropertiesFile&)>& write)
    {
        auto settings = AppSettings::open();
        ASSERT_TRUE (settings);
        write (*settings.get());
    }

    struct Row
    {
        const char* name;
        std::function<void (juce::PropertiesFile&)> write;
        // Gives a single yes or no for the whole row, so a failure names the row and not the
        // member.
        std::function<bool (const StoredEditorSettings&)> holds;
    };

    // The rows show three ways of treating a bad value. Theme 7, a theme stored as text and text
    // scale 0 fall back to the default, while ui scale 5 is pulled to the nearest limit, 2. Sizes
    // come through unchanged, because others limit them later.
    const Row rows[] = {
        { "nothing stored: every default",
          [] (juce::PropertiesFile&) {},
          [] (const StoredEditorSettings& s)
          {
              const auto& c = s.sideColumn;
              // The other rows lean on these values: theme 7 counts as refused because the result
              // is the 2 listed here.
              return s.theme == 2 && s.textScale == 1.0f && s.uiScale == 1.0f && s.displayBrightness == 1.0f
                  && ! s.lufsResetOnPlay && s.bandHints && ! s.pianoKeyboard && s.highDpiSpectrum && ! s.splitView
                  && s.scopeDbCursor && ! s.splitSpectrum && s.editorSize.width == 1100 && s.editorSize.height == 600
                  && c.lufsScaleMin == -15.0f && c.lufsScaleMax == 2.0f && c.lufsTarget == -7.0f && ! c.lufsRelative
                  && c.goniometerMode == 0 && c.width == 180 && ! c.stereoVisible && ! c.lufsVisible;
          } },
        { "theme 1", [] (auto& f) { f.setValue (K::uiTheme, 1); }, [] (const auto& s) { return s.theme == 1; } },
        { "theme 0 with blanks", [] (auto& f) { f.setValue (K::uiTheme, " 0 "); }, [] (const auto& s) { return s.theme == 0; } },
        { "theme 7", [] (auto& f) { f.setValue (K::uiTheme, 7); }, [] (const auto& s) { return s.theme == 2; } },
        { "theme as text", [] (auto& f) { f.setValue (K::uiTheme, "dark"); }, [] (const auto& s) { return s.theme == 2; } },
        { "text scale 0", [] (auto& f) { f.setValue (K::textScale, 0.0); }, [] (const auto& s) { return s.textScale == 1.0f; } },
        { "text scale 1.2", [] (auto& f) { f.setValue (K::textScale, 1.2); }, [] (const auto& s) { return s.textScale == 1.2f; } },
        { "ui scale 5", [] (auto& f) { f.setValue (K::uiScale, 5.0); }, [] (const auto& s) { return s.uiScale == 2.0f; } },
        { "brightness", [] (auto& f) { f.setValue (K::displayBrightness, 0.25); }, [] (const auto& s) { return s.displayBrightness == 0.25f; } },
        { "view options", [] (auto& f)
          {
              // Each option gets the opposite of its default, so a key that is not read shows up
              // at once.
              f.setValue (K::bandHints, false); f.setValue (K::pianoKeyboard, true); f.setValue (K::highDpiSpectrum, false);
              f.setValue (K::splitView, true); f.setValue (K::scopeDbCursor, false); f.setValue (K::splitSpectrum, true);
          },
          [] (const auto& s) { return ! s.bandHints && s.pianoKeyboard && ! s.highDpiSpectrum && s.splitView && ! s.scopeDbCursor && s.splitSpectrum; } },
        { "reset on play", [] (auto& f) { f.setValue (K::lufsResetOnPlay, true); }, [] (const auto& s) { return s.lufsResetOnPlay; } },
        { "loudness scale, target and read-out", [] (auto& f)
          {
              // All four differ from their defaults of -15, 2, -7 and off. Minimum and maximum are
              // judged as a pair: -30 and 0 are taken, while 3 and -3 in the next row drop both
              // and bring back -15 and 2.
              f.setValue (K::lufsScaleMin, -30.0); f.setValue (K::lufsScaleMax, 0.0);
              f.setValue (K::lufsTarget, -14.0); f.setValue (K::lufsRelative, true);
          },
          [] (const auto& s)
          {
              const auto& c = s.sideColumn;
              return c.lufsScaleMin == -30.0f && c.lufsScaleMax == 0.0f && c.lufsTarget == -14.0f && c.lufsRelative;
          } },
        { "a scale whose minimum is not below its maximum", [] (auto& f) { f.setValue (K::lufsScaleMin, 3.0); f.setValue (K::lufsScaleMax, -3.0); },
          [] (const auto& s) { return s.sideColumn.lufsScaleMin == -15.0f && s.sideColumn.lufsScaleMax == 2.0f; } },
        { "goniometer polar", [] (auto& f) { f.setValue (K::goniometerMode, 1); }, [] (const auto& s) { return s.sideColumn.goniometerMode == 1; } },
        { "goniometer 3", [] (auto& f) { f.setValue (K::goniometerMode, 3); }, [] (const auto& s) { return s.sideColumn.goniometerMode == 0; } },
        { "side column as stored (the restore clamps)", [] (auto& f)
          {
              // A width of 40 is far below the default of 180 and still arrives as 40. Each of the
              // two visible flags has its own key.
              f.setValue (K::meteringPanelW, 40); f.setValue (K::meteringVisible, true); f.setValue (K::lufsVisible, true);
          },
          [] (const auto& s) { return s.sideColumn.width == 40 && s.sideColumn.stereoVisible && s.sideColumn.lufsVisible; } },
        { "window size as stored (the constructor clamps)", [] (auto& f) { f.setValue (K::editorWidth, 5000); f.setValue (K::editorHeight, 100); },
          [] (const auto& s) { return s.editorSize.width == 5000 && s.editorSize.height == 100; } },
    };
}

TEST (StoredEditorSettings, EachKeyReachesItsMemberAndAnUnusableValueLeavesTheDefault)
{
    for (const auto& r : rows)
    {
        {
            // Empties the file so that no key of an earlier row is left over. The inner scope
            // gives this handle up before seed() opens its own.
            auto settings = AppSettings::open();
            ASSERT_TRUE (settings);
            settings->clear();
        }
        seed (r.write);
        // Reads the file afresh for each row, after the writer has finished.
        EXPECT_TRUE (r.holds (StoredEditorSettings::read())) << r.name;
    }
}

TEST (StoredEditorSettings, TheCopyOfTheFileHoldsTheAnalyserBlockAndTheRemapsAsRead)
{
    seed ([] (juce::PropertiesFile& f)
    {
        f.setValue (AppSettings::AnalyzerKeys::fftOrder, 11);
        // The character is stored as its code, 113 for 'q', and loading turns it into 81, the code
        // of 'Q'.
        f.setValue (K::keyRemap (3), 'q');
    });
    // Takes the copy between the two writes. All checks below use this copy, although the file has
    // moved on by then.
    const auto settings = StoredEditorSettings::read();
    seed ([] (juce::PropertiesFile& f) // after the read: not in the copy
    {
        f.setValue (AppSettings::AnalyzerKeys::fftOrder, 15);
        // A different slot from the first write, so a value in slot 4 could only come from reading
        // the file again.
        f.setValue (K::keyRemap (4), 'W');
    });

    RecordingSpectrumSettings analyser;
    AppSettings::loadAnalyzerSettings (settings.stored, analyser);
    // The recorder keeps each setter call as text with its value. Finding 11 shows that the stored
    // block reached the analyser; the absence of 15 shows that it came from the copy and not from
    // the file.
    EXPECT_NE (std::find (analyser.calls.begin(), analyser.calls.end(), "setFftOrder 11"), analyser.calls.end());
    EXPECT_EQ (std::find (analyser.calls.begin(), analyser.calls.end(), "setFftOrder 15"), analyser.calls.end());

    // Starts all codes at 0, so a slot without a stored remap still reads 0 afterwards.
    int codes[AppSettings::numKeyCommands] = {};
    AppSettings::loadKeyRemaps (settings.stored, codes);
    EXPECT_EQ (codes[3], 'Q') << "normalised as the file's own load does";
    EXPECT_EQ (codes[4], 0);
}
