/*
 * Drives PresetManager against real parameters, a real preset folder and fake editor views, and
 * checks how each action changes the current name, the dirty state, the parameters, the views and
 * the files. The fixture connects the manager's callbacks to FakeViews and a counter, so a load
 * can be followed from an XML file into the host's parameters and the live view tree, and a save
 * back out again. Dirty has two sources that the tests keep apart: a parameter change since the
 * last clean point, and captured views that differ from the state taken as clean. Two table-driven
 * suites cover typed names and damaged files. The tests count on a preset folder that starts
 * empty.
 */
#include "services/PresetManager.h"

#include "core/Parameters.h"
#include "core/SharedStrings.h"
#include "services/AppSettings.h"
#include "support/ParameterHost.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
    // Stands in for the editor's views: applies what a tree holds, converting to each property's
    // type, clamps the FFT order as the analyser does, and captures all view properties.
    struct FakeViews
    {
        // A save captures this tree and a load writes to it; tests also set it directly, as if a
        // user had changed a view.
        juce::ValueTree live = PresetManager::createDefaultDisplayState();
        // Lets a test tell a load that was refused before reaching the views from one that applied
        // values equal to the old ones.
        int applyCount = 0;

        void apply (const juce::ValueTree& tree)
        {
            ++applyCount;
            const auto defaults = PresetManager::createDefaultDisplayState();
            for (const auto& id : DisplayIds::viewProperties())
            {
                // A property missing from the tree keeps its live value. The test for absent
                // analysis properties depends on this, because the manager leaves those out
                // instead of filling in defaults.
                if (! tree.hasProperty (id))
                    continue;

                // The default's type decides the conversion, since attributes read from XML arrive
                // as strings: slope="3" becomes the double 3.0, and channelMode="2" becomes the
                // int 2.
                const auto& like = defaults.getProperty (id);
                const auto& v = tree.getProperty (id);
                juce::var typed = like.isInt() ? juce::var (static_cast<int> (v))
                                : like.isDouble() ? juce::var (static_cast<double> (v))
                                : like.isBool() ? juce::var (static_cast<bool> (v))
                                                : juce::var (v.toString());
                // A file that asks for order 30 ends up as 16 here, so what is captured afterwards
                // differs from what the file held.
                if (id == DisplayIds::fftOrder)
                    typed = juce::jlimit (8, 16, static_cast<int> (typed));
                live.setProperty (id, typed, nullptr);
            }
        }

        // A ValueTree refers to shared data. Without the copy, a state the manager keeps as clean
        // would change along with live, and a view change could go unnoticed.
        juce::ValueTree capture() const { return live.createCopy(); }
    };

    class PresetManagerTest : public ::testing::Test
    {
    protected:
        PresetManagerTest()
        {
            manager.captureDisplayState = [this] { return views.capture(); };
            manager.applyDisplayState = [this] (const juce::ValueTree& t) { views.apply (t); };
            manager.onParametersLoaded = [this] { ++parametersLoadedCount; };
        }

        juce::File presetFile (const juce::String& fileName) const
        {
            return manager.getPresetFolder().getChildFile (fileName);
        }

        // Puts hand-written XML in the folder without going through savePreset, and returns the
        // entry that loadPreset expects. It uses EXPECT because the ASSERT macros need a function
        // that returns void.
        PresetManager::PresetInfo writePreset (const juce::String& name, const juce::String& content) const
        {
            const auto file = presetFile (name + ".xml");
            EXPECT_TRUE (file.replaceWithText (content));
            return { name, file };
        }

        bool allParametersFiniteAndInRange() const
        {
            for (auto* p : host.getParameters())
            {
                // Each host parameter has to be a RangedAudioParameter, as the range and the ID
                // are taken from that type.
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                const auto plain = plainValue (host.parameters, ranged->paramID.toRawUTF8());
                const auto& range = ranged->getNormalisableRange();
                // The finite check is needed beside the range check: comparisons with NaN are
                // false, so NaN would pass both bounds.
                if (! std::isfinite (plain) || plain < range.start || plain > range.end)
                    return false;
                if (! std::isfinite (ranged->getValue()))
                    return false;
            }
            return true;
        }

        // Declared before the manager, which is built from its parameters and, by reverse order of
        // destruction, is gone before them.
        ParameterHost host;
        PresetManager manager { host.parameters };
        FakeViews views;
        int parametersLoadedCount = 0;
    };
}

//==============================================================================
TEST_F (PresetManagerTest, StartsCleanAsInitWithThePresetFolderBesideTheSettings)
{
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager.isDirty());
    EXPECT_EQ (manager.getPresetFolder(), AppSettings::getSettingsFile().getSiblingFile ("Presets"));
    // The folder exists although nothing has been saved yet, so constructing the manager creates
    // it.
    EXPECT_TRUE (manager.getPresetFolder().isDirectory());
    EXPECT_TRUE (manager.getPresets().isEmpty());
}

TEST_F (PresetManagerTest, DefaultDisplayTreeHoldsEveryViewPropertyWithItsTypedDefault)
{
    const auto tree = PresetManager::createDefaultDisplayState();
    EXPECT_TRUE (tree.hasType (DisplayIds::Display));
    // The equal count together with the loop below proves an exact match: no view property is
    // missing and no other one is present.
    EXPECT_EQ (tree.getNumProperties(), DisplayIds::viewProperties().size());
    for (const auto& id : DisplayIds::viewProperties())
        EXPECT_TRUE (tree.hasProperty (id)) << id.toString();
    EXPECT_FALSE (tree.hasProperty ("presetName"));

    struct Row
    {
        const juce::Identifier& id;
        juce::var value;
    };
    const Row rows[] = {
        { DisplayIds::vScale, 1 },           { DisplayIds::timeDivision, 2 },     { DisplayIds::wtfFftIndex, 1 },
        { DisplayIds::wtfScrollSpeed, 2 },   { DisplayIds::fftOrder, 13 },        { DisplayIds::overlapFactor, 4 },
        { DisplayIds::refLoopEnd, 20.0 },    { DisplayIds::primaryVisible, true }, { DisplayIds::wtfReassign, true },
        { DisplayIds::refMatchLoudness, true }, { DisplayIds::refPlaying, false }, { DisplayIds::refFilePath, "" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (tree.getProperty (r.id), r.value) << r.id.toString();

    // The float 0.95 widened, as the views store it.
    EXPECT_TRUE (tree.getProperty (DisplayIds::curveDecay).isDouble());
    // The widened value is about 0.949999988, so a comparison with the double 0.95 would fail.
    EXPECT_EQ (static_cast<double> (tree.getProperty (DisplayIds::curveDecay)), static_cast<double> (0.95f));
    // Comparing two vars converts between number types, so the rows above would accept 1.0 for 1;
    // the stored type needs its own check.
    EXPECT_TRUE (tree.getProperty (DisplayIds::channelMode).isInt());
    EXPECT_TRUE (tree.getProperty (DisplayIds::slope).isDouble());
}

//==============================================================================
TEST_F (PresetManagerTest, ListsOnlyXmlFilesSortedCaseSensitively)
{
    // x.y.xml checks that just the last suffix is cut from the name, and notes.txt that other
    // suffixes are skipped.
    for (const auto* name : { "beta.xml", "Gamma.xml", "alpha.xml", "x.y.xml", "notes.txt" })
        ASSERT_TRUE (presetFile (name).replaceWithText ("<Preset/>"));
    // A folder with a preset's suffix, and below it a preset one level too deep; neither may be
    // listed.
    ASSERT_TRUE (presetFile ("f.xml").createDirectory());
    ASSERT_TRUE (presetFile ("sub").getChildFile ("deep.xml").create());

    juce::StringArray names;
    for (const auto& info : manager.getPresets())
    {
        names.add (info.name);
        EXPECT_EQ (info.file, presetFile (info.name + ".xml"));
    }

    // Capital letters sort before small ones, which puts Gamma ahead of alpha.
    EXPECT_EQ (names, juce::StringArray ({ "Gamma", "alpha", "beta", "x.y" }));
}

//==============================================================================
struct SaveNameCase
{
    // The text as entered, before any trimming.
    const char* typed;
    bool accepted;
    const char* fileName; // in the preset folder when accepted
};

// Used by GoogleTest when it prints a row; cutting at 40 characters keeps the 300-character name
// from flooding the output.
void PrintTo (const SaveNameCase& c, std::ostream* os) { *os << '"' << juce::String (c.typed).substring (0, 40) << '"'; }

// The file system refuses it, so the write fails.
const std::string tooLongForAFileName (300, 'n');

// Each row runs on a new fixture, so the manager starts clean and named Init every time.
class PresetSaveName : public PresetManagerTest, public ::testing::WithParamInterface<SaveNameCase>
{
};

TEST_P (PresetSaveName, TrimsAndRefusesNamesThatLeaveTheFolder)
{
    const auto& c = GetParam();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The file may already be there for other reasons, so the check below compares its presence
    // before and after instead of demanding that it is absent.
    const bool tmpTargetExisted = juce::File ("/tmp/x.xml").exists();
    // Makes the manager dirty first: an accepted save has to clear that, and a refused one has to
    // leave it.
    setParameter (host.parameters, ParamIds::gain, -1.0f);

    EXPECT_EQ (manager.savePreset (c.typed), c.accepted) << "\"" << c.typed << "\"";
    EXPECT_EQ (manager.isDirty(), ! c.accepted);

    if (c.accepted)
    {
        EXPECT_TRUE (presetFile (c.fileName).existsAsFile());
        // The current name is the trimmed one: "  Warm  " is remembered as "Warm" and stored in
        // Warm.xml.
        EXPECT_EQ (manager.getCurrentPresetName() + ".xml", c.fileName);
        EXPECT_EQ (manager.getPresets().size(), 1);
    }
    else
    {
        EXPECT_EQ (manager.getCurrentPresetName(), "Init");
        // Folders count too, so a subfolder "a" created on the way to "a/b" would be caught, as
        // would a leftover temporary file.
        EXPECT_EQ (manager.getPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        // Nothing written anywhere else either.
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "*.xml").size(), 0);
        EXPECT_EQ (juce::File ("/tmp/x.xml").exists(), tmpTargetExisted);
    }
}

// Trimming comes before the name is judged: " .hidden" is refused for the leading dot it has once
// the space is gone. A dot further in is fine, as in "x.y". "Init" is not reserved and can be
// saved like another name. The backslash is refused even though Linux would allow it in a file
// name.
INSTANTIATE_TEST_SUITE_P (Names, PresetSaveName, ::testing::Values (
    SaveNameCase { "Warm", true, "Warm.xml" },
    SaveNameCase { "  Warm  ", true, "Warm.xml" },
    SaveNameCase { "\tMix bus\n", true, "Mix bus.xml" },
    SaveNameCase { "x.y", true, "x.y.xml" },
    SaveNameCase { "Init", true, "Init.xml" },
    SaveNameCase { "", false, nullptr },
    SaveNameCase { "   ", false, nullptr },
    SaveNameCase { "../x", false, nullptr },
    SaveNameCase { "/tmp/x", false, nullptr },
    SaveNameCase { "a/b", false, nullptr },
    SaveNameCase { "a\\b", false, nullptr },
    SaveNameCase { "..", false, nullptr },
    SaveNameCase { ".", false, nullptr },
    SaveNameCase { ".hidden", false, nullptr },
    SaveNameCase { " .hidden", false, nullptr },
    SaveNameCase { "...", false, nullptr },
    SaveNameCase { tooLongForAFileName.c_str(), false, nullptr }));

//==============================================================================
TEST_F (PresetManagerTest, SavingAnExistingNameOverwritesIt)
{
    setParameter (host.parameters, ParamIds::gain, -6.0f);
    ASSERT_TRUE (manager.savePreset ("Loud"));
    setParameter (host.parameters, ParamIds::gain, -12.0f);
    ASSERT_TRUE (manager.savePreset ("Loud"));

    ASSERT_EQ (manager.getPresets().size(), 1);
    // Moves away from both saved values, so that the -12 below must come from the file, and from
    // its second version.
    setParameter (host.parameters, ParamIds::gain, 3.0f);
    EXPECT_TRUE (manager.loadPreset (manager.getPresets()[0]));
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -12.0f));
}

TEST_F (PresetManagerTest, FileHoldsPresetRootWithParametersThenDisplay)
{
    // A value other than the default, so the attribute found in the file shows that the live views
    // were captured.
    views.live.setProperty (DisplayIds::viewMode, 2, nullptr);
    ASSERT_TRUE (manager.savePreset ("Format"));

    const auto text = presetFile ("Format.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<Preset>\r\n")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Preset"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 2);

    const auto* params = xml->getChildElement (0);
    EXPECT_TRUE (params->hasTagName ("Parameters"));
    // One entry per host parameter, including those still at their defaults.
    EXPECT_EQ (params->getNumChildElements(), static_cast<int> (host.getParameters().size()));
    for (auto* param : params->getChildIterator())
    {
        EXPECT_TRUE (param->hasTagName ("PARAM"));
        EXPECT_TRUE (param->hasAttribute ("id"));
        EXPECT_TRUE (param->hasAttribute ("value"));
    }

    const auto* display = xml->getChildElement (1);
    EXPECT_TRUE (display->hasTagName ("Display"));
    EXPECT_EQ (display->getNumAttributes(), DisplayIds::viewProperties().size());
    EXPECT_EQ (display->getStringAttribute ("viewMode"), "2");

    // The long attribute list of Display is wrapped onto further lines.
    const auto lines = juce::StringArray::fromTokens (text, "\n", {});
    // Stays at -1 when no line matches; the loop condition ends the search at the first match.
    int displayLine = -1;
    for (int i = 0; i < lines.size() && displayLine < 0; ++i)
        if (lines[i].startsWith ("  <Display "))
            displayLine = i;
    ASSERT_GE (displayLine, 0) << text;
    // refSource belongs to Display but is missing from its first line, which shows that the list
    // was broken before it.
    EXPECT_FALSE (lines[displayLine].contains ("refSource")) << text;
    // Continuation lines start under the first attribute: two spaces of indent for the element
    // plus the nine characters of "<Display ".
    EXPECT_TRUE (lines[displayLine + 1].startsWith ("           ")) << text;
    EXPECT_FALSE (text.contains ("\n\n")) << "every line ends in CR LF";
}

TEST_F (PresetManagerTest, SaveAndLoadRestoreParametersAndViews)
{
    // These values differ from the defaults, so the reset below visibly removes them and the load
    // has something to bring back.
    setParameter (host.parameters, ParamIds::gain, -4.5f);
    setParameter (host.parameters, ParamIds::testSignalFreq, 440.0f);
    setParameter (host.parameters, ParamIds::bypass, 1.0f);
    views.live.setProperty (DisplayIds::channelMode, 2, nullptr);
    views.live.setProperty (DisplayIds::curveDecay, 0.5, nullptr);
    ASSERT_TRUE (manager.savePreset ("Round"));

    // Clears parameters and views first; otherwise the load could do nothing and the checks would
    // still pass.
    manager.resetToInit();
    ASSERT_TRUE (plainValueIs (host.parameters, ParamIds::gain, 0.0f));
    ASSERT_EQ (static_cast<int> (views.live[DisplayIds::channelMode]), 0);

    EXPECT_TRUE (manager.loadPreset ({ "Round", presetFile ("Round.xml") }));
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -4.5f));
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::testSignalFreq, 440.0f));
    EXPECT_EQ (plainValue (host.parameters, ParamIds::bypass), 1.0f);
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::channelMode]), 2);
    // 0.5 has an exact binary form and a short decimal one, so it survives the trip through text
    // and can be compared exactly.
    EXPECT_EQ (static_cast<double> (views.live[DisplayIds::curveDecay]), 0.5);
    EXPECT_EQ (manager.getCurrentPresetName(), "Round");
    // A reset and a load have both run by now, yet the count is 1: the reset does not raise
    // onParametersLoaded.
    EXPECT_EQ (parametersLoadedCount, 1);
    EXPECT_FALSE (manager.isDirty());
}

//==============================================================================
TEST_F (PresetManagerTest, DisplayOnlyFileAppliesViewsAndBecomesCurrentButReturnsFalse)
{
    setParameter (host.parameters, ParamIds::gain, -3.0f);
    const auto info = writePreset ("ViewsOnly", "<Preset><Display viewMode=\"1\" vScale=\"4\"/></Preset>");

    // The result tells whether parameters were loaded, not whether the file was accepted. Here the
    // views are applied and the name is taken, and it is still false.
    EXPECT_FALSE (manager.loadPreset (info));
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -3.0f));
    EXPECT_EQ (parametersLoadedCount, 0);
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::viewMode]), 1);
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::vScale]), 4);
    EXPECT_EQ (manager.getCurrentPresetName(), "ViewsOnly");
    // The gain change made before the load no longer counts, even though the file held no
    // parameters to replace it.
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, AbsentAnalysisPropertiesKeepTheViewsValuesOthersTakeDefaults)
{
    // All four values differ from their defaults, so a property that is kept can be told from one
    // that is reset; fftOrder, for example, is 10 here and 13 by default.
    views.live.setProperty (DisplayIds::fftOrder, 10, nullptr);
    views.live.setProperty (DisplayIds::smoothing, 2, nullptr);
    views.live.setProperty (DisplayIds::viewMode, 2, nullptr);
    views.live.setProperty (DisplayIds::ghostVisible, false, nullptr);

    juce::ValueTree applied;
    // Replaces the fixture's callback to record the tree as the manager passes it. The live views
    // alone would not show whether a property was left out or sent with its old value.
    manager.applyDisplayState = [&] (const juce::ValueTree& t) { applied = t.createCopy(); views.apply (t); };

    const auto info = writePreset ("Sparse", "<Preset><Display slope=\"3\" unknownProp=\"x\"/></Preset>");
    EXPECT_FALSE (manager.loadPreset (info));

    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::fftOrder]), 10);
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::smoothing]), 2);
    EXPECT_EQ (static_cast<double> (views.live[DisplayIds::slope]), 3.0);
    // viewMode and ghostVisible are missing from the file as well, but they are not among the kept
    // analysis properties, so they return to 0 and true.
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::viewMode]), 0);
    EXPECT_TRUE (static_cast<bool> (views.live[DisplayIds::ghostVisible]));

    // These four may be left out of the tree when the file lacks them; sending defaults instead
    // would overwrite the user's analysis settings.
    for (const auto* id : { "fftOrder", "overlapFactor", "curveDecay", "smoothing" })
        EXPECT_FALSE (applied.hasProperty (id)) << id;
    EXPECT_TRUE (applied.hasProperty (DisplayIds::slope));
    EXPECT_EQ (applied.getProperty ("unknownProp"), "x"); // copied through
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, LoadIsCleanEvenWhenTheViewsClampWhatTheFileHolds)
{
    const auto info = writePreset ("Clamped", "<Preset><Display fftOrder=\"30\"/></Preset>");
    manager.loadPreset (info);
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::fftOrder]), 16);
    // The clean state has to be captured from the views after they applied the tree. Compared with
    // the file's 30, the clamped 16 would look like a change at once.
    EXPECT_FALSE (manager.isDirty());
}

//==============================================================================
TEST_F (PresetManagerTest, DirtyAndCleanTransitions)
{
    EXPECT_FALSE (manager.isDirty());

    setParameter (host.parameters, ParamIds::dryWet, 50.0f);
    EXPECT_TRUE (manager.isDirty());

    ASSERT_TRUE (manager.savePreset ("A"));
    EXPECT_FALSE (manager.isDirty());

    views.live.setProperty (DisplayIds::viewMode, 1, nullptr);
    EXPECT_TRUE (manager.isDirty());
    // Views are compared by value, so going back to the saved viewMode is clean again without a
    // save or a load.
    views.live.setProperty (DisplayIds::viewMode, 0, nullptr);
    EXPECT_FALSE (manager.isDirty());

    views.live.setProperty (DisplayIds::viewMode, 1, nullptr);
    // Setting the name also takes the present state as clean, including the viewMode change just
    // made.
    manager.setCurrentPresetName ("Restored");
    EXPECT_EQ (manager.getCurrentPresetName(), "Restored");
    EXPECT_FALSE (manager.isDirty());

    manager.setCurrentPresetName ({});
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");

    setParameter (host.parameters, ParamIds::gain, -1.0f);
    EXPECT_TRUE (manager.isDirty());
    // Loading discards the pending gain change, so the manager is clean under the name A.
    EXPECT_TRUE (manager.loadPreset ({ "A", presetFile ("A.xml") }));
    EXPECT_FALSE (manager.isDirty());

    setParameter (host.parameters, ParamIds::gain, -2.0f);
    EXPECT_TRUE (manager.isDirty());
    manager.resetToInit();
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, EveryParameterIsListenedTo)
{
    for (auto* p : host.getParameters())
    {
        // Starts each round clean, so every parameter has to make the manager dirty by itself.
        manager.setCurrentPresetName ("Clean");
        ASSERT_FALSE (manager.isDirty());

        // Jumps to the far end of the range, a move of at least half of it. Setting a value the
        // parameter already has might not count as a change.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (manager.isDirty()) << dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
    }
}

TEST (PresetManagerLifetime, ParameterChangesAfterTheManagerIsGoneReachNoListener)
{
    // Lives outside the block so that it outlasts the manager, whose destructor has to remove its
    // listeners. The manager also runs without callbacks here, so it must cope with all of them
    // being unset.
    ParameterHost host;
    {
        PresetManager manager (host.parameters);
        setParameter (host.parameters, ParamIds::gain, -1.0f);
    }
    // A listener left behind would be called on freed memory here.
    for (auto* p : host.getParameters())
        p->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -42.0f)); // a quarter of -60..12
}

TEST_F (PresetManagerTest, WithoutCaptureOnlyParametersCount)
{
    // With no way to capture views, the viewMode change in the next line cannot be noticed and the
    // manager stays clean.
    manager.captureDisplayState = nullptr;
    views.live.setProperty (DisplayIds::viewMode, 1, nullptr);
    EXPECT_FALSE (manager.isDirty());
    setParameter (host.parameters, ParamIds::gain, -1.0f);
    EXPECT_TRUE (manager.isDirty());

    // Saving without a capture writes the default view state.
    ASSERT_TRUE (manager.savePreset ("Defaults"));
    const auto xml = juce::parseXML (presetFile ("Defaults.xml"));
    ASSERT_NE (xml, nullptr);
    // The live views hold 1, so the 0 in the file comes from the default tree and not from them.
    EXPECT_EQ (xml->getChildByName ("Display")->getIntAttribute ("viewMode", -1), 0);
}

TEST_F (PresetManagerTest, ParameterChangeFromAnotherThreadMakesDirtyStress)
{
    std::atomic<bool> go { false };
    std::thread automation ([&]
    {
        // Waits for the start signal so that the changes overlap with the polling loop below
        // instead of finishing while the thread is being set up.
        while (! go.load())
            std::this_thread::yield();
        auto* p = host.parameters.getParameter (ParamIds::gain);
        // Runs through 0 to 0.99 in steps of 0.01, twenty times, so each call brings a new value
        // and a notification.
        for (int i = 0; i < 2000; ++i)
            p->setValueNotifyingHost (static_cast<float> (i % 100) / 100.0f);
    });

    go.store (true);
    // The result does not matter, since it depends on timing. The calls are there to read the
    // dirty state while the other thread is setting it.
    for (int i = 0; i < 2000; ++i)
        (void) manager.isDirty();
    // The final checks need the writer to have stopped: a late change could make the manager dirty
    // again after the name is set.
    automation.join();

    EXPECT_TRUE (manager.isDirty());
    manager.setCurrentPresetName ("Clean");
    EXPECT_FALSE (manager.isDirty());
}

//==============================================================================
TEST_F (PresetManagerTest, DeletingTheCurrentPresetReturnsToInitWithPendingParameterChangeKept)
{
    ASSERT_TRUE (manager.savePreset ("Gone"));
    // Changes a view and a parameter together, because deletion treats them differently: the views
    // are taken as clean, while the parameter change stays pending.
    views.live.setProperty (DisplayIds::viewMode, 2, nullptr);
    setParameter (host.parameters, ParamIds::gain, -1.0f);

    EXPECT_TRUE (manager.deletePreset ({ "Gone", presetFile ("Gone.xml") }));
    EXPECT_FALSE (presetFile ("Gone.xml").exists());
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_TRUE (manager.isDirty()); // the parameter change still counts

    // Unlike deletePreset, setting the name clears the parameter change too, even though the name
    // was already Init.
    manager.setCurrentPresetName ("Init");
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetTakesTheLiveViewsAsClean)
{
    ASSERT_TRUE (manager.savePreset ("Gone"));
    views.live.setProperty (DisplayIds::viewMode, 2, nullptr);
    ASSERT_TRUE (manager.isDirty());

    EXPECT_TRUE (manager.deletePreset ({ "Gone", presetFile ("Gone.xml") }));
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    // With no parameter change pending, deletion leaves the manager clean, because the live views
    // become the new reference.
    EXPECT_FALSE (manager.isDirty());
    EXPECT_EQ (static_cast<int> (views.live[DisplayIds::viewMode]), 2); // the views are not reset

    // The reference now has viewMode 2, so 1 counts as a change although neither value is the
    // default.
    views.live.setProperty (DisplayIds::viewMode, 1, nullptr);
    EXPECT_TRUE (manager.isDirty());
}

TEST_F (PresetManagerTest, DeletingAnotherPresetKeepsTheCurrentOne)
{
    ASSERT_TRUE (manager.savePreset ("Other"));
    // Saving makes "Current" the current preset, so "Other" is no longer current when it is
    // deleted.
    ASSERT_TRUE (manager.savePreset ("Current"));
    EXPECT_TRUE (manager.deletePreset ({ "Other", presetFile ("Other.xml") }));
    EXPECT_EQ (manager.getCurrentPresetName(), "Current");
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, LoadAndDeleteActOnlyOnFilesDirectlyInThePresetFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto outside = home.getChildFile ("outside.xml");
    // A valid preset with a gain of -9: if a row were loaded by mistake, the gain would visibly
    // leave 0.
    ASSERT_TRUE (outside.replaceWithText ("<Preset><Parameters><PARAM id=\"gain\" value=\"-9\"/></Parameters></Preset>"));
    const auto nested = presetFile ("sub").getChildFile ("nested.xml");
    ASSERT_TRUE (nested.getParentDirectory().createDirectory());
    ASSERT_TRUE (outside.copyFileTo (nested));
    ASSERT_TRUE (presetFile ("folder.xml").createDirectory());

    // Each row breaks the rule in its own way. "dotdot" starts with the folder's path but climbs
    // through Presets, Zandrel, Ombrevasso and .config to the same file in the home directory, so
    // comparing the start of the path would not be enough. "folder" sits in the right place but is
    // a directory, and the last two name no existing file.
    const PresetManager::PresetInfo rows[] = {
        { "outside", outside },
        { "dotdot", manager.getPresetFolder().getChildFile ("../../../../outside.xml") },
        { "nested", nested },
        { "folder", presetFile ("folder.xml") },
        { "missing", presetFile ("missing.xml") },
        { "empty", juce::File() },
    };

    for (const auto& info : rows)
    {
        EXPECT_FALSE (manager.loadPreset (info)) << info.name;
        EXPECT_FALSE (manager.deletePreset (info)) << info.name;
    }

    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (nested.existsAsFile());
    EXPECT_TRUE (presetFile ("folder.xml").isDirectory());
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, 0.0f));
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    // The refusal comes before the callback, so not even default views were applied.
    EXPECT_EQ (views.applyCount, 0);
}

TEST_F (PresetManagerTest, ResetToInitResetsEveryParameterAndTheViews)
{
    // Moves each parameter well away from its default, so one that the reset forgot would fail
    // below.
    for (auto* p : host.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    views.live.setProperty (DisplayIds::wtfColorScheme, 3, nullptr);
    ASSERT_TRUE (manager.isDirty());

    manager.resetToInit();

    for (auto* p : host.getParameters())
    {
        // The expected value comes from the parameter's own default, converted from the 0 to 1
        // scale to its own units.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_TRUE (plainValueIs (host.parameters, ranged->paramID.toRawUTF8(),
                                   ranged->convertFrom0to1 (ranged->getDefaultValue())));
    }
    // Fixed numbers as well, because the loop above would also agree with a wrong default.
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::testSignalFreq, 1000.0f));
    EXPECT_EQ (plainValue (host.parameters, ParamIds::testSignalEnable), 0.0f);
    // Compares the contents; the two trees are separate objects, so == would be false.
    EXPECT_TRUE (views.live.isEquivalentTo (PresetManager::createDefaultDisplayState()));
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager.isDirty());
}

//==============================================================================
// Bad preset files: none crashes, and every parameter stays finite and inside its range.
struct BadFileCase
{
    // Also used to build the test's name and, when content is null, to choose what is generated.
    const char* name;
    const char* content; // null: generated below (binary bytes, or deep nesting)
    // True when parameters were loaded. False with applied set means that the file was accepted
    // but had no parameters to give.
    bool expectedResult;
    bool applied;        // the Display part (or the defaults) was applied and the name taken
    const char* checkId; // a parameter with a known outcome, or null
    // In the parameter's own units; not looked at when checkId is null.
    float expectedPlain;
};

// Prints the short name instead of the raw struct.
void PrintTo (const BadFileCase& c, std::ostream* os) { *os << c.name; }

class PresetBadFile : public PresetManagerTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P (PresetBadFile, LoadsSafely)
{
    const auto& c = GetParam();
    // Neither the default 0 nor the -2 that many rows carry, so an untouched gain can be
    // recognised.
    setParameter (host.parameters, ParamIds::gain, -7.0f);
    const auto file = presetFile ("Bad.xml");
    if (c.content != nullptr)
    {
        ASSERT_TRUE (file.replaceWithText (c.content));
    }
    else if (std::strcmp (c.name, "deep nesting") == 0)
    {
        // Begins with a usable gain of -2, then opens 100000 elements and closes none. A reader
        // that calls itself for each level could run out of stack, so the file has to be refused
        // before that, with the gain not applied.
        juce::MemoryOutputStream out;
        out << "<Preset><Parameters><PARAM id=\"gain\" value=\"-2\"/></Parameters><Display>";
        for (int i = 0; i < 100000; ++i)
            out << "<a>";
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    }
    else
    {
        const unsigned char bytes[] = { 0x00, 0xff, 0x3c, 0x50, 0x72, 0xfe, 0x01, 0x80, 0x3e, 0x00, 0xc3 };
        // The array contains zero bytes, so its length is given by sizeof and not found by a
        // terminator.
        ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));
    }

    EXPECT_EQ (manager.loadPreset ({ "Bad", file }), c.expectedResult);
    // The rows know three outcomes: refused, where the name stays Init; accepted without
    // parameters; and accepted with them. The last two take the name.
    EXPECT_EQ (manager.getCurrentPresetName(), c.applied ? "Bad" : "Init");
    if (! c.applied)
    {
        EXPECT_TRUE (manager.isDirty()) << "a refused file changes nothing: the gain change still counts";
    }
    EXPECT_EQ (views.applyCount, c.applied ? 1 : 0);
    EXPECT_TRUE (allParametersFiniteAndInRange());
    if (c.checkId != nullptr)
    {
        EXPECT_TRUE (plainValueIs (host.parameters, c.checkId, c.expectedPlain));
    }
    // Whenever the result is false the parameters are untouched, even if the views were applied,
    // as with the empty root.
    if (! c.expectedResult)
    {
        EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -7.0f));
    }

    // What was loaded saves again as a well-formed preset.
    ASSERT_TRUE (manager.savePreset ("Again"));
    // True for each row, refused ones included, since savePreset writes the host's current
    // parameters to the new file.
    EXPECT_TRUE (manager.loadPreset ({ "Again", presetFile ("Again.xml") }));
    EXPECT_TRUE (allParametersFiniteAndInRange());
    if (c.checkId != nullptr)
    {
        // A corrected value has to survive the second trip as well: 1e39 became 20000, and 20000
        // is what must come back.
        EXPECT_TRUE (plainValueIs (host.parameters, c.checkId, c.expectedPlain)) << "after saving again: " << c.checkId;
    }
}

TEST_F (PresetManagerTest, CutOffUtf8IsRefusedWithoutReadingPastTheFile)
{
    setParameter (host.parameters, ParamIds::gain, -7.0f);
    const auto file = presetFile ("Bad.xml");
    // Each tail is a byte that cannot start a character or a sequence that lacks its last byte,
    // and the file ends right after it. A decoder that trusts the first byte's length would read
    // past the buffer.
    for (const char* tail : { "\xff", "\xe2\x82", "\xf0\x9f\x98", "\xc3" })
    {
        juce::MemoryOutputStream out;
        out << "<Preset><Parameters><PARAM id=\"gain\" value=\"-2\"/></Parameters><Display viewMode=\"";
        // Appends the bytes unchanged; text output might repair or re-encode them.
        out.write (tail, std::strlen (tail));
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        EXPECT_FALSE (manager.loadPreset ({ "Bad", file })) << tail;
    }
    EXPECT_TRUE (plainValueIs (host.parameters, ParamIds::gain, -7.0f));
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
}

// Text that is no number reads as 0 and is then limited: "abc" gives a gain of 0, but a frequency
// of 20, its lowest value. NaN and infinity give the default, so "inf" becomes 1000. Huge finite
// numbers go to the nearest end: 1e39 does not fit a float, so it must be limited before it is
// narrowed, or it would turn into infinity and give 1000 instead of 20000. Unknown children are
// skipped without losing dryWet, the root's name is not checked, and the first of two equal
// attributes wins.
INSTANTIATE_TEST_SUITE_P (Files, PresetBadFile, ::testing::Values (
    BadFileCase { "empty", "", false, false, nullptr, 0 },
    BadFileCase { "binary", nullptr, false, false, nullptr, 0 },
    BadFileCase { "truncated", "<?xml version=\"1.0\"?>\n<Preset><Parameters><PARAM id=\"gain\" val", false, false, nullptr, 0 },
    BadFileCase { "not xml", "gain = -3", false, false, nullptr, 0 },
    BadFileCase { "bad parameters child",
                  "<Preset><Parameters><Junk/><PARAM value=\"3\"/><PARAM id=\"nosuch\" value=\"1\"/>"
                  "<PARAM id=\"dryWet\" value=\"25\"/></Parameters></Preset>",
                  true, true, ParamIds::dryWet, 25.0f },
    BadFileCase { "wrong root", "<Other><Parameters><PARAM id=\"gain\" value=\"-2\"/></Parameters></Other>",
                  true, true, ParamIds::gain, -2.0f },
    BadFileCase { "empty root", "<Preset/>", false, true, nullptr, 0 },
    BadFileCase { "instruction inside", "<Preset><?x?>z<Parameters><PARAM id=\"gain\" value=\"-2\"/></Parameters></Preset>",
                  false, false, nullptr, 0 },
    BadFileCase { "deep nesting", nullptr, false, false, nullptr, 0 },
    BadFileCase { "entity that names itself",
                  "<!DOCTYPE Preset [<!ENTITY e \"x&e;\">]><Preset><Parameters><PARAM id=\"gain\" value=\"-2\"/>"
                  "</Parameters><Display refFilePath=\"&e;\"/></Preset>",
                  false, false, nullptr, 0 },
    BadFileCase { "repeated attribute", "<Preset><Parameters><PARAM id=\"gain\" value=\"-2\" value=\"20\"/></Parameters></Preset>",
                  true, true, ParamIds::gain, -2.0f },
    BadFileCase { "gain abc", "<Preset><Parameters><PARAM id=\"gain\" value=\"abc\"/></Parameters></Preset>",
                  true, true, ParamIds::gain, 0.0f },
    BadFileCase { "gain nan", "<Preset><Parameters><PARAM id=\"gain\" value=\"nan\"/></Parameters></Preset>",
                  true, true, ParamIds::gain, 0.0f },
    BadFileCase { "freq inf", "<Preset><Parameters><PARAM id=\"testSignalFreq\" value=\"inf\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalFreq, 1000.0f },
    BadFileCase { "level -inf", "<Preset><Parameters><PARAM id=\"testSignalLevelDb\" value=\"-inf\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalLevelDb, -18.0f },
    BadFileCase { "freq huge", "<Preset><Parameters><PARAM id=\"testSignalFreq\" value=\"1e39\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalFreq, 20000.0f },
    BadFileCase { "freq abc", "<Preset><Parameters><PARAM id=\"testSignalFreq\" value=\"abc\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalFreq, 20.0f },
    BadFileCase { "choice out of range", "<Preset><Parameters><PARAM id=\"testSignalType\" value=\"9\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalType, 4.0f },
    BadFileCase { "dc negative huge", "<Preset><Parameters><PARAM id=\"testSignalDcOffset\" value=\"-1e300\"/></Parameters></Preset>",
                  true, true, ParamIds::testSignalDcOffset, -10.0f },
    BadFileCase { "display values nan", "<Preset><Display channelMode=\"nan\" slope=\"nan\" refFilePath=\"\"/></Preset>",
                  false, true, nullptr, 0 }),
    [] (const auto& row)
    {
        // GoogleTest allows letters, digits and underscores in names and wants them unique. "level
        // -inf" becomes "level_inf"; digits and capitals are dropped, so a new row has to differ
        // from the others in its small letters.
        return juce::String (row.param.name).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyz_").toStdString();
    });

TEST (PresetManagerFolder, UncreatableFolderListsNothingAndSavingFails)
{
    // A plain file where a parent folder should be: no folder can be made, not even as root.
    const auto blocker = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrevasso");
    // The level above is created so that the blocking file itself can be written.
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    ParameterHost host;
    // Construction has to survive a folder that cannot be created; the failure shows in the checks
    // that follow.
    PresetManager manager (host.parameters);
    EXPECT_FALSE (manager.getPresetFolder().isDirectory());
    EXPECT_TRUE (manager.getPresets().isEmpty());

    setParameter (host.parameters, ParamIds::gain, -1.0f);
    EXPECT_FALSE (manager.savePreset ("Lost"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    // A failed save keeps both the old name and the pending change, so the user can still see that
    // something is unsaved.
    EXPECT_TRUE (manager.isDirty());
    // The blocking file was neither replaced nor emptied by the attempts to create the folder.
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}
