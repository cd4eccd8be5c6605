/*
 * Checks how a display-state tree becomes what the editor shows, and how the editor's state is
 * captured back into a tree. DisplayValues is tested first, since it turns loosely typed
 * properties into numbers or into nothing. The fixture tests then apply trees through the editor
 * and read the result from the views, pills, toggles, reference panel and processor. The round
 * trips send the captured state through the processor's state block and through a preset file.
 * Properties missing from a tree must leave the current setting alone, which lets a test apply one
 * property at a time.
 */
#include "editor/DisplayStateBinder.h"
#include "editor/DisplayValues.h"

#include "core/SharedStrings.h"
#include "services/PresetManager.h"
#include "support/DisplayTrees.h"
#include "support/EditorFixture.h"
#include "support/OscilloscopeAccess.h"
#include "support/Signals.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/ViewFixture.h"
#include "support/WaterfallAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // An array is a var that holds neither a number nor text, so it stands for a property of an
    // unusable kind.
    juce::var arrayValue()
    {
        juce::Array<juce::var> a { 1, 2 };
        return juce::var (a);
    }
}

TEST (DisplayValues, TextAndTypedValuesReadAlikeAndJunkReadsAsAbsent)
{
    struct Case
    {
        const char* name;
        juce::var value;
        std::optional<double> number;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };

    // Text counts as a number only if the whole of it is one, so \"12abc\" is absent rather than
    // 12. Integers are cut towards zero (2.75 gives 2, -3.5 gives -3) and limited to plus or minus
    // 1000000000, so 1e300 never reaches an overflowing cast. Words such as \"true\" and \"No\"
    // have a boolean reading but no numeric one.
    const Case cases[] = {
        { "int", 7, 7.0, 7, true },
        { "text int", "7", 7.0, 7, true },
        { "double", 2.75, 2.75, 2, true },
        { "text double", " 2.75 ", 2.75, 2, true },
        { "negative", "-3.5", -3.5, -3, true },
        { "exponent", "1e3", 1000.0, 1000, true },
        { "bool", true, 1.0, 1, true },
        { "text zero", "0", 0.0, 0, false },
        { "text true", "true", std::nullopt, std::nullopt, true },
        { "text No", "No", std::nullopt, std::nullopt, false },
        { "word", "abc", std::nullopt, std::nullopt, std::nullopt },
        { "number and word", "12abc", std::nullopt, std::nullopt, std::nullopt },
        { "empty", "", std::nullopt, std::nullopt, std::nullopt },
        { "only signs", "+-.", std::nullopt, std::nullopt, std::nullopt },
        { "nan", notANumber, std::nullopt, std::nullopt, std::nullopt },
        { "text nan", "nan", std::nullopt, std::nullopt, std::nullopt },
        { "infinity", infinity, std::nullopt, std::nullopt, std::nullopt },
        { "text inf", "inf", std::nullopt, std::nullopt, std::nullopt },
        { "text overflow", "1e999", std::nullopt, std::nullopt, std::nullopt },
        { "huge", 1.0e300, 1.0e300, 1000000000, true },
        { "huge negative", "-1e300", -1.0e300, -1000000000, true },
        { "void", juce::var(), std::nullopt, std::nullopt, std::nullopt },
        { "array", arrayValue(), std::nullopt, std::nullopt, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // std::optional compares presence as well as value, so a wrong 0 in place of an absent
        // value fails here.
        EXPECT_EQ (DisplayValues::number (c.value), c.number);
        EXPECT_EQ (DisplayValues::integer (c.value), c.integer);
        EXPECT_EQ (DisplayValues::boolean (c.value), c.boolean);
    }
}

TEST (DisplayValues, HugeValuesStayFiniteAsFloats)
{
    // 1e300 is far above the largest float, about 3.4e38, so a bare conversion would not give a
    // finite value. It has to be limited first, while NaN stays absent.
    const auto f = DisplayValues::singlePrecision (1.0e300);
    ASSERT_TRUE (f.has_value());
    EXPECT_TRUE (std::isfinite (*f));
    EXPECT_FLOAT_EQ (*DisplayValues::singlePrecision ("0.5"), 0.5f);
    EXPECT_FALSE (DisplayValues::singlePrecision (notANumber).has_value());
}

TEST (DisplayValues, AbsentPropertiesAreNotRead)
{
    juce::ValueTree tree ("Display");
    // Stored as text on purpose: read has to find the property and then pass it through the given
    // reader, which turns \"12\" into 12.
    tree.setProperty ("fftOrder", "12", nullptr);

    EXPECT_EQ (DisplayValues::read (tree, "fftOrder", DisplayValues::integer), 12);
    EXPECT_FALSE (DisplayValues::read (tree, "viewMode", DisplayValues::integer).has_value());
}

//==============================================================================
namespace
{
    namespace Ids = DisplayIds;

    // Opens one editor for each test. Changes go in through applyDisplayState and come back out
    // through capture or the view accessors, so a test covers the binder and the controls it
    // drives together.
    class DisplayStateBinderTest : public ::testing::Test
    {
    public:
        DisplayStateBinderTest() : editor (fixture.openEditor()) {}

        // The binder does not take the view mode from the editor itself; the caller passes it in,
        // so it has to be the current one for the tree to be right.
        juce::ValueTree capture()
        {
            return EditorAccess::displayStateBinder (editor).captureDisplayState (static_cast<int> (editor.getViewMode()));
        }

        SpectrumAnalyzer& spectrum() { return EditorAccess::spectrum (editor); }
        OscilloscopeView& scope() { return EditorAccess::oscilloscope (editor); }
        WaterfallView& waterfall() { return EditorAccess::waterfall (editor); }

        // Applies a tree that holds a single property. Everything else is absent and so keeps its
        // present value, which makes calls in a row add up.
        void applyOne (const juce::Identifier& id, const juce::var& value)
        {
            juce::ValueTree tree (Ids::Display);
            tree.setProperty (id, value, nullptr);
            editor.applyDisplayState (tree);
        }

        // Must stay above the editor reference: members are initialised in the order of
        // declaration, and the constructor calls fixture.openEditor() to bind the reference.
        EditorFixture fixture;
        ZandrelAudioProcessorEditor& editor;
    };

    using DisplayTrees::asRestored;
    using DisplayTrees::differences;
    using DisplayTrees::nonDefault;
}

TEST_F (DisplayStateBinderTest, ValuesAreClampedAsTheyAreApplied)
{
    // The reader returns a double whatever the view's own type is, so integer orders, float scales
    // and enum choices fit one table.
    struct Case
    {
        const char* name;
        const juce::Identifier& id;
        juce::var value;
        std::function<double (DisplayStateBinderTest&)> read;
        double expected;
    };

    // These read from the view or control that received the value, not from a captured tree, so a
    // value that is captured well but never applied is still noticed.
    const auto order = [] (DisplayStateBinderTest& t) { return (double) t.spectrum().getFftOrder(); };
    const auto overlap = [] (DisplayStateBinderTest& t) { return (double) t.spectrum().getOverlapFactor(); };
    const auto decay = [] (DisplayStateBinderTest& t) { return (double) t.spectrum().getCurveDecay(); };
    const auto smoothing = [] (DisplayStateBinderTest& t) { return (double) t.spectrum().getSmoothingMode(); };
    const auto scale = [] (DisplayStateBinderTest& t) { return (double) TestAccess<OscilloscopeView>::verticalScale (t.scope()); };
    const auto division = [] (DisplayStateBinderTest& t) { return (double) TestAccess<OscilloscopeView>::timeDivision (t.scope()); };
    const auto waterfallOrder = [] (DisplayStateBinderTest& t) { return (double) TestAccess<WaterfallView>::fftOrder (t.waterfall()); };
    const auto speed = [] (DisplayStateBinderTest& t) { return (double) TestAccess<WaterfallView>::scrollSpeed (t.waterfall()); };
    const auto scheme = [] (DisplayStateBinderTest& t) { return (double) TestAccess<WaterfallView>::colourScheme (t.waterfall()); };
    const auto view = [] (DisplayStateBinderTest& t) { return (double) static_cast<int> (t.editor.getViewMode()); };
    const auto channel = [] (DisplayStateBinderTest& t) { return (double) EditorAccess::footerBar (t.editor).channelModePill.getSelectedIndex(); };

    // Not every property is limited in the same way. FFT order 20 goes to the nearest end, 16,
    // while view mode 7 falls back to 0 instead of the last mode, 2. Some properties are indices,
    // so the expected value is what the index selects: vScale 4 gives a scale of 5.0 and waterfall
    // FFT index 5 ends at order 13.
    const Case cases[] = {
        { "fftOrder 20", Ids::fftOrder, 20, order, 16 },
        { "fftOrder 3", Ids::fftOrder, 3, order, 8 },
        { "fftOrder as text", Ids::fftOrder, "12", order, 12 },
        { "overlap 3 becomes 4", Ids::overlapFactor, 3, overlap, 4 },
        { "overlap 32", Ids::overlapFactor, 32, overlap, 32 },
        { "decay 0.5 kept", Ids::curveDecay, 0.5, decay, 0.5 },
        { "decay as text", Ids::curveDecay, "0.99", decay, 0.99 },
        { "smoothing 9", Ids::smoothing, 9, smoothing, 3 },
        { "vScale 4", Ids::vScale, 4, scale, 5.0 },
        { "vScale -2", Ids::vScale, -2, scale, 0.5 },
        { "timeDivision 12", Ids::timeDivision, 12, division, 7 },
        { "waterfall FFT index 5", Ids::wtfFftIndex, 5, waterfallOrder, 13 },
        { "waterfall speed index 3", Ids::wtfScrollSpeed, 3, speed, 240 },
        { "waterfall scheme 7", Ids::wtfColorScheme, 7, scheme, 3 },
        { "viewMode 7 is the spectrum", Ids::viewMode, 7, view, 0 },
        { "viewMode 2", Ids::viewMode, "2", view, 2 },
        { "channelMode 9", Ids::channelMode, 9, channel, 3 },
        { "channelMode -1", Ids::channelMode, -1, channel, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        applyOne (Ids::viewMode, 1); // away from the spectrum, so that 7 shows a change
        applyOne (c.id, c.value);
        // The tolerance is for values kept as float: 0.99 comes back as about 0.99000001 once
        // widened to double.
        EXPECT_NEAR (c.read (*this), c.expected, 1.0e-6);
    }
}

TEST_F (DisplayStateBinderTest, ATreeWithOnlyTheViewModeChangesNothingElse)
{
    const auto before = capture();
    applyOne (Ids::viewMode, 1);

    EXPECT_EQ (editor.getViewMode(), ViewMode::Oscilloscope);
    EXPECT_TRUE (scope().isVisible());
    // A juce::ValueTree is a handle to shared data, so a plain assignment would change the earlier
    // capture as well. The copy differs from it in the view mode alone.
    auto expected = before.createCopy();
    expected.setProperty (Ids::viewMode, 1, nullptr);
    EXPECT_TRUE (capture().isEquivalentTo (expected)) << differences (capture(), expected).joinIntoString ("; ");
}

TEST_F (DisplayStateBinderTest, ReferenceSourceFollowsTheStoredOneOrThePath)
{
    struct Case
    {
        const char* name;
        juce::var source; // void: absent
        juce::var path;   // void: absent
        int expected;
        int before;
    };

    // A stored source decides, whatever the path says, and an unknown one such as 5 becomes 0
    // instead of being limited to 1. Without a source, a path that is not empty means 1 and an
    // empty one means 0. With neither, the processor keeps its value. Apart from that last row,
    // the starting value is the opposite of the expected one, so doing nothing would fail.
    const Case cases[] = {
        { "path without source", {}, "/music/ref.wav", 1, 0 },
        { "empty path without source", {}, "", 0, 1 },
        { "stored File", 1, "", 1, 0 },
        { "stored junk is Sidechain", 5, "/music/ref.wav", 0, 1 },
        { "stored text", "1", {}, 1, 0 },
        { "neither", {}, {}, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fixture.processor->referenceSource.store (c.before);
        juce::ValueTree tree (Ids::Display);
        // A property set to a void var would still be a property of the tree, so an absent one
        // must not be set at all.
        if (! c.source.isVoid())
            tree.setProperty (Ids::refSource, c.source, nullptr);
        if (! c.path.isVoid())
            tree.setProperty (Ids::refFilePath, c.path, nullptr);

        editor.applyDisplayState (tree);
        EXPECT_EQ (fixture.processor->referenceSource.load(), c.expected);
    }
}

TEST_F (DisplayStateBinderTest, CaptureAfterApplyGivesTheAppliedValuesAndIsStable)
{
    const auto applied = nonDefault();
    editor.applyDisplayState (applied);

    const auto first = capture();
    // Capturing twice shows that the capture itself changes nothing it reads.
    const auto second = capture();
    EXPECT_TRUE (first.isEquivalentTo (second));

    // Walks the applied tree, not the captured one, so the capture may hold further properties
    // without failing.
    for (int i = 0; i < applied.getNumProperties(); ++i)
    {
        const auto id = applied.getPropertyName (i);
        EXPECT_EQ (first.getProperty (id), applied.getProperty (id)) << id.toString();
    }

    // Clamped on the way in, the clamped value comes back.
    applyOne (Ids::fftOrder, 40);
    EXPECT_EQ ((int) capture().getProperty (Ids::fftOrder), 16);
}

TEST_F (DisplayStateBinderTest, ARestoredTextTreeAppliesLikeATypedOne)
{
    const auto typed = nonDefault();
    editor.applyDisplayState (typed);
    const auto fromTyped = capture();

    // Going back to the defaults in between, and checking that this made a difference, keeps the
    // last comparison from passing when the text tree is ignored.
    editor.applyDisplayState (PresetManager::createDefaultDisplayState());
    ASSERT_FALSE (capture().isEquivalentTo (fromTyped));

    const auto restored = asRestored (typed);
    // Guards the premise: if the helper stopped turning numbers into text, this test would only
    // repeat the typed case.
    ASSERT_TRUE (restored.getProperty (Ids::fftOrder).isString());
    editor.applyDisplayState (restored);
    EXPECT_TRUE (capture().isEquivalentTo (fromTyped)) << differences (capture(), fromTyped).joinIntoString ("; ");
}

TEST_F (DisplayStateBinderTest, NothingIsStoredWhileATreeIsApplied)
{
    auto& processor = *fixture.processor;
    // This copies the handle, not the contents. Comparing two ValueTrees with == asks whether they
    // share the same data, so the checks below notice a replaced tree even if its values are
    // equal.
    const auto held = processor.displayState;

    // The reference-panel handler stores the state; during an apply it must not.
    juce::ValueTree tree (Ids::Display);
    tree.setProperty (Ids::channelMode, 3, nullptr);
    tree.setProperty (Ids::refPanelVisible, true, nullptr);
    editor.applyDisplayState (tree);
    EXPECT_EQ (processor.displayState, held); // the same object, not replaced

    // Outside an apply, the same request must put a new tree in place that holds the values just
    // applied.
    editor.storeDisplayState();
    EXPECT_NE (processor.displayState, held);
    EXPECT_EQ ((int) processor.displayState.getProperty (Ids::channelMode), 3);
    EXPECT_TRUE ((bool) processor.displayState.getProperty (Ids::refPanelVisible));
}

TEST_F (DisplayStateBinderTest, JunkInATreeLeavesSaneValues)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const juce::var junk[] = { "abc", nan, std::numeric_limits<double>::infinity(), 1.0e300, -1.0e300, "nan", "", juce::var() };

    for (const auto& value : junk)
    {
        SCOPED_TRACE (value.toString());
        juce::ValueTree tree (Ids::Display);
        // Puts the same junk into every view property, so each reader meets values that it cannot
        // use or has to limit.
        for (const auto& id : DisplayIds::viewProperties())
            tree.setProperty (id, value, nullptr);

        editor.applyDisplayState (tree);
        // The second pass sends the same junk as a restored session would, as text, which takes
        // the parsing path instead of the typed one.
        editor.applyDisplayState (asRestored (tree));

        const auto shown = capture();
        EXPECT_TRUE (std::isfinite ((double) shown.getProperty (Ids::curveDecay)));
        EXPECT_TRUE (std::isfinite ((double) shown.getProperty (Ids::slope)));
        EXPECT_TRUE (std::isfinite ((double) shown.getProperty (Ids::timeOffset)));
        // The editor is shared by all rows, so these limits must also hold after several bad trees
        // in a row. Junk may leave a setting alone or move it to a limit, but not beyond.
        EXPECT_GE (spectrum().getFftOrder(), 8);
        EXPECT_LE (spectrum().getFftOrder(), 16);
        EXPECT_GE (spectrum().getCurveDecay(), 0.0f);
        EXPECT_LE (spectrum().getCurveDecay(), 1.0f);
        EXPECT_GE (spectrum().getSlopeDb(), -9.0f);
        EXPECT_LE (spectrum().getSlopeDb(), 9.0f);
        EXPECT_GE (TestAccess<OscilloscopeView>::verticalScale (scope()), 0.5f);
        EXPECT_LE (TestAccess<OscilloscopeView>::verticalScale (scope()), 5.0f);
        const auto mode = static_cast<int> (editor.getViewMode());
        EXPECT_TRUE (mode >= 0 && mode <= 2);
    }
}

TEST_F (DisplayStateBinderTest, RoundTripThroughTheProcessorState)
{
    editor.applyDisplayState (nonDefault());
    const auto live = capture();
    editor.storeDisplayState();
    juce::MemoryBlock blob;
    fixture.processor->getStateInformation (blob);

    // A second processor and editor, so nothing can survive from the first except through the
    // block. The editor is open before the restore and has to pick up the new state while it is
    // running.
    EditorFixture other;
    auto& restoredEditor = other.openEditor();
    other.restore (blob);
    // The editor catches up through the message loop. Until its generation number equals the
    // processor's, the views may still show the old state, and a capture would be too early.
    ASSERT_TRUE (pumpUntil ([&] { return EditorAccess::lastStateGeneration (restoredEditor) == other.processor->stateGeneration.load(); }));

    // Spelled out because capture() reads the fixture's first editor, not this one.
    const auto back = EditorAccess::displayStateBinder (restoredEditor).captureDisplayState (static_cast<int> (restoredEditor.getViewMode()));
    EXPECT_TRUE (back.isEquivalentTo (live)) << differences (back, live).joinIntoString ("; ");
    EXPECT_EQ (restoredEditor.getViewMode(), ViewMode::Waterfall);
}

TEST_F (DisplayStateBinderTest, RoundTripThroughAPresetFile)
{
    auto& presets = EditorAccess::presetManager (editor);
    editor.applyDisplayState (nonDefault());
    const auto live = capture();
    ASSERT_TRUE (presets.savePreset ("Everything"));
    EXPECT_FALSE (presets.isDirty());

    // Moves the views away from the saved state, so that a load which does nothing cannot pass.
    presets.resetToInit();
    ASSERT_FALSE (capture().isEquivalentTo (live));

    ASSERT_TRUE (presets.loadPreset ({ "Everything", presets.getPresetFolder().getChildFile ("Everything.xml") }));
    EXPECT_TRUE (capture().isEquivalentTo (live)) << differences (capture(), live).joinIntoString ("; ");
    EXPECT_FALSE (presets.isDirty()); // what the views show is the clean state
}

TEST_F (DisplayStateBinderTest, PillsShowTheAppliedChoice)
{
    auto& hints = EditorAccess::hintBar (editor);
    auto& footer = EditorAccess::footerBar (editor);

    // A pill has a fixed list of items, so the index shown may belong to a value other than the
    // one applied.
    struct Case
    {
        const char* name;
        const juce::Identifier& id;
        juce::var value;
        DropdownPill& pill;
        int index;
    };

    // Order 20 is limited to 16 and the list starts at 8, so the index is 16 - 8 = 8. Values
    // between items still need a selection: a decay of 0.5 stays 0.5 in the view, as the clamping
    // test shows, while its pill shows the 0.95 item.
    const Case cases[] = {
        { "fftOrder 20: the last FFT item", Ids::fftOrder, 20, hints.fftPill, 8 },
        { "fftOrder 3: the first", Ids::fftOrder, 3, hints.fftPill, 0 },
        { "overlap 3: the second item (4x)", Ids::overlapFactor, 3, hints.overlapPill, 1 },
        { "decay 0.5: the third item (0.95)", Ids::curveDecay, 0.5, hints.decayPill, 2 },
        { "decay 0.85", Ids::curveDecay, "0.85", hints.decayPill, 1 },
        { "slope 2: the first item", Ids::slope, 2.0, hints.slopePill, 0 },
        { "slope 4.5", Ids::slope, 4.5, hints.slopePill, 3 },
        { "smoothing 9", Ids::smoothing, 9, hints.smoothingPill, 3 },
        { "vScale 9", Ids::vScale, 9, footer.scopeScalePill, 4 },
        { "timeDivision -4", Ids::timeDivision, -4, footer.timeDivisionPill, 0 },
        { "waterfall FFT 7", Ids::wtfFftIndex, 7, footer.waterfallFftSizePill, 2 },
        { "waterfall speed 1", Ids::wtfScrollSpeed, "1", footer.waterfallSpeedPill, 1 },
        { "waterfall colours 8", Ids::wtfColorScheme, 8, footer.waterfallColourPill, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        applyOne (c.id, c.value);
        EXPECT_EQ (c.pill.getSelectedIndex(), c.index);
    }
}

TEST_F (DisplayStateBinderTest, TogglesFollowTheTreeAndReachTheViewsAndProcessor)
{
    auto& footer = EditorAccess::footerBar (editor);
    juce::ValueTree tree (Ids::Display);
    // The values are text, as in a restored tree. Each is checked twice, on the toggle and on the
    // view or processor behind it, since a toggle could change its look without its handler
    // running.
    tree.setProperty (Ids::primaryVisible, "0", nullptr);
    tree.setProperty (Ids::infinitePeak, "1", nullptr);
    tree.setProperty (Ids::spectralColoring, "1", nullptr);
    tree.setProperty (Ids::wtfReassign, "0", nullptr);
    editor.applyDisplayState (tree);

    EXPECT_FALSE (footer.primaryToggle.getToggleState());
    EXPECT_FALSE (fixture.processor->isPrimaryVisible()); // the toggle's own handler ran
    EXPECT_TRUE (footer.holdToggle.getToggleState());
    EXPECT_TRUE (spectrum().isInfinitePeakHold());
    EXPECT_TRUE (footer.spectralToggle.getToggleState());
    EXPECT_TRUE (scope().isSpectralColouring());
    EXPECT_FALSE (footer.sharpToggle.getToggleState());
    EXPECT_FALSE (waterfall().isReassignmentEnabled());
}

TEST_F (DisplayStateBinderTest, LoopIsClampedAndWrittenOnlyWhenBothEndsAreNumbers)
{
    auto& waveform = EditorAccess::reference (editor).panel().waveform;
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* name;
        juce::var start, end;
        double expectedStart, expectedEnd;
    };

    // The start is held between 0 and maxLoopStartSeconds. The first row turns -5 and 0.5 into 0
    // and 1, and the second cuts 10 to 100 down to 10 to 70, so the loop lasts 60 seconds at most.
    // If either end is not a finite number, neither is written, which avoids joining a new start
    // to an old end.
    const Case cases[] = {
        { "before the file", -5.0, 0.5, 0.0, 1.0 },
        { "longer than a minute", 10.0, 100.0, 10.0, 70.0 },
        { "as text", "2.5", "12", 2.5, 12.0 },
        { "huge start", 1.0e300, 1.0e300, DisplayStateBinder::maxLoopStartSeconds, DisplayStateBinder::maxLoopStartSeconds + 60.0 },
        { "NaN end leaves the loop", 3.0, nan, 2.0, 9.0 },
        { "junk start leaves the loop", "abc", 30.0, 2.0, 9.0 },
        { "NaN start leaves the loop", nan, 30.0, 2.0, 9.0 },
        { "both NaN", nan, nan, 2.0, 9.0 },
        { "NaN as text", "nan", "NaN", 2.0, 9.0 },
        { "infinite start", infinity, 30.0, 2.0, 9.0 },
        { "infinite end", 3.0, -infinity, 2.0, 9.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set again for each row. No accepted row results in 2 and 9, so finding them afterwards
        // means that the loop was left alone.
        waveform.loopStart = 2.0;
        waveform.loopEnd = 9.0;
        juce::ValueTree tree (Ids::Display);
        tree.setProperty (Ids::refLoopStart, c.start, nullptr);
        tree.setProperty (Ids::refLoopEnd, c.end, nullptr);
        editor.applyDisplayState (tree);
        EXPECT_DOUBLE_EQ (waveform.loopStart, c.expectedStart);
        EXPECT_DOUBLE_EQ (waveform.loopEnd, c.expectedEnd);
    }

    // Only one end: nothing.
    applyOne (Ids::refLoopStart, 40.0);
    EXPECT_DOUBLE_EQ (waveform.loopStart, 2.0);
}

TEST_F (DisplayStateBinderTest, TrimAndMatchReachThePanel)
{
    auto& panel = EditorAccess::reference (editor).panel();
    applyOne (Ids::refTrimDb, 20.0);
    EXPECT_FLOAT_EQ (panel.trimDb, 12.0f);
    // Text that is not a number must keep the trim from the step before, the limited 12, and not
    // reset it to 0.
    applyOne (Ids::refTrimDb, "nan");
    EXPECT_FLOAT_EQ (panel.trimDb, 12.0f);
    applyOne (Ids::refMatchLoudness, "0");
    EXPECT_FALSE (panel.matchButton.getToggleState());
    applyOne (Ids::refMatchLoudness, true);
    EXPECT_TRUE (panel.matchButton.getToggleState());
}

// Setting the hold starts the held peaks afresh: a restore whose hold the analyser already has
// keeps what it holds.
TEST_F (DisplayStateBinderTest, ARestoredHoldThatIsAlreadyInForceKeepsTheHeldPeaks)
{
    auto& view = spectrum();
    prepareDrivenView (view, 800, 400, 48000.0);
    applyOne (Ids::infinitePeak, true);
    ASSERT_TRUE (view.isInfinitePeakHold());

    // A reference to the live data, so the check below sees each new block without fetching it
    // again.
    const auto& held = SpectrumAnalyzerAccess::peakHold (view).livePrimary;
    // The empty check has to come first, because max_element on an empty range returns the end,
    // which must not be dereferenced. The 20 dB above the floor tell a real peak from a trace at
    // rest.
    const auto holdsAPeak = [&] { return ! held.empty() && *std::max_element (held.begin(), held.end()) > view.getMinDb() + 20.0f; };
    double phase = 0.0;
    // Stops as soon as a peak is held. The limit of 64 blocks, about 2.7 seconds of audio at 48
    // kHz, makes a broken hold fail instead of looping forever.
    for (int block = 0; block < 64 && ! holdsAPeak(); ++block)
    {
        juce::AudioBuffer<float> samples (2, 2048);
        // Carrying the phase over joins the blocks into one continuous tone; a jump at each
        // boundary would spread energy over other frequencies.
        phase = Signals::fillSine (samples, 1000.0, 48000.0, 0.5f, phase);
        view.pushSamples (samples);
        // Called by hand so that the samples are processed now, without waiting for a running
        // timer.
        view.timerCallback();
    }
    ASSERT_TRUE (holdsAPeak());
    // This one is a copy, unlike the reference it is taken from, so it keeps the peaks as they
    // were before the second apply.
    const auto before = held;

    applyOne (Ids::infinitePeak, true);
    EXPECT_TRUE (view.isInfinitePeakHold());
    EXPECT_EQ (held, before) << "kept";
    EXPECT_TRUE (EditorAccess::footerBar (editor).holdToggle.getToggleState());

    // The opposite case: a value that differs from the current hold does go through and clears the
    // peaks.
    applyOne (Ids::infinitePeak, false);
    EXPECT_FALSE (view.isInfinitePeakHold());
    EXPECT_FALSE (holdsAPeak()) << "a change starts afresh";
    EXPECT_FALSE (EditorAccess::footerBar (editor).holdToggle.getToggleState());
}
