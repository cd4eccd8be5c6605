/*
 * Drives the editor's spectrum view and loudness panel as a user would, then checks what arrived
 * on the far side: the processor's two filter stages, or the stored settings that a second editor
 * reads back. The filter tests watch a stage through a reference taken from the processor while
 * the view is used. The persistence tests change a view, close the editor, open another and read
 * the value there, so references into the first editor are dead after closeEditor(). The last test
 * runs the other way: it writes damaged values first and checks what the editor makes of them.
 */
#include "services/AnalyzerSettings.h"
#include "support/EditorFixture.h"
#include "support/PanelTestAccess.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using Mods = juce::ModifierKeys;

    struct MeterWiringFixture : ::testing::Test
    {
        EditorFixture fixture;
    };

    TEST_F (MeterWiringFixture, AuditionPressAndReleaseReachEngineStageA)
    {
        auto& editor = fixture.openEditor();
        auto& spectrum = EditorAccess::spectrum (editor);
        const auto plot = SpectrumAnalyzerAccess::plotArea (spectrum);
        // The press position is worked out from the analyser's own axis, so the test holds for any
        // plot width. The 40 Hz tolerance below allows for the trip from frequency to position and
        // back.
        const auto x = plot.getX() + SpectrumAnalyzerAccess::axis (spectrum).frequencyToPosition (2000.0f, plot.getWidth());
        const auto& stageA = fixture.processor->dsp.getFilterStageA();

        spectrum.mouseDown (UiTest::mouseEvent (spectrum, x, plot.getCentreY(), Mods::rightButtonModifier));
        EXPECT_TRUE (stageA.isEnabled());
        EXPECT_NEAR (stageA.getFrequency(), 2000.0f, 40.0f);
        EXPECT_FALSE (stageA.isNotch());

        spectrum.mouseUp (UiTest::mouseEvent (spectrum, x, plot.getCentreY(), Mods::rightButtonModifier));
        // Release has to do more than switch the stage off: frequency and Q go back to 1000 Hz and
        // 0.5, so the auditioned 2000 Hz does not linger in the stage.
        EXPECT_FALSE (stageA.isEnabled());
        EXPECT_FLOAT_EQ (stageA.getFrequency(), 1000.0f);
        EXPECT_FLOAT_EQ (stageA.getQ(), 0.5f);
    }

    TEST_F (MeterWiringFixture, BandFilterReachesEngineStageB)
    {
        auto& editor = fixture.openEditor();
        const auto& stageB = fixture.processor->dsp.getFilterStageB();
        // The arguments are enabled, frequency, Q and notch, in that order, as the four checks
        // below read them back.
        EditorAccess::spectrum (editor).setBandFilter (true, 250.0f, 2.5f, true);
        EXPECT_TRUE (stageB.isEnabled());
        EXPECT_FLOAT_EQ (stageB.getFrequency(), 250.0f);
        EXPECT_FLOAT_EQ (stageB.getQ(), 2.5f);
        EXPECT_TRUE (stageB.isNotch());
        EditorAccess::spectrum (editor).setBandFilter (false, 1000.0f, 1.0f, false);
        EXPECT_FALSE (stageB.isEnabled());
        EXPECT_FALSE (stageB.isNotch());
    }

    TEST_F (MeterWiringFixture, RelativeReadoutSurvivesAnEditorRebuild)
    {
        UiTest::click (TestAccess<LufsMeterPanel>::luPill (EditorAccess::sideColumn (fixture.openEditor()).lufsPanel()), 5, 5);
        fixture.closeEditor();
        auto& rebuilt = fixture.openEditor();
        EXPECT_TRUE (EditorAccess::sideColumn (rebuilt).lufsPanel().isRelativeMode());
        EXPECT_TRUE (TestAccess<LufsMeterPanel>::luPill (EditorAccess::sideColumn (rebuilt).lufsPanel()).getToggleState());

        // Going back to absolute mode through a second rebuild rules out an editor that simply
        // comes up in relative mode whatever was stored.
        UiTest::click (TestAccess<LufsMeterPanel>::lufsPill (EditorAccess::sideColumn (rebuilt).lufsPanel()), 5, 5);
        fixture.closeEditor();
        EXPECT_FALSE (EditorAccess::sideColumn (fixture.openEditor()).lufsPanel().isRelativeMode());
    }

    TEST_F (MeterWiringFixture, TargetDragWritesItsFinalValue)
    {
        auto& panel = EditorAccess::sideColumn (fixture.openEditor()).lufsPanel();
        panel.applyRelativeMode (true);
        // The fixed size gives the target label a known place and the drag a known scale. The
        // expected -14 lies 7 below the -7 that the last test shows for a missing key, which makes
        // 56 pixels of drag 8 pixels per unit.
        panel.setBounds (0, 0, 260, 640);
        const auto start = TestAccess<LufsMeterPanel>::targetLabelArea (panel).getCentre();
        panel.mouseDown (UiTest::mouseEvent (panel, (float) start.x, (float) start.y, Mods::leftButtonModifier));
        for (int dy = 1; dy <= 56; ++dy)
            panel.mouseDrag (UiTest::verticalDrag (panel, start, dy));
        panel.mouseUp (UiTest::verticalDrag (panel, start, 56));
        EXPECT_FLOAT_EQ (panel.getTargetLufs(), -14.0f);

        fixture.closeEditor();
        EXPECT_FLOAT_EQ (EditorAccess::sideColumn (fixture.openEditor()).lufsPanel().getTargetLufs(), -14.0f);
    }

    TEST_F (MeterWiringFixture, WheelZoomPersists)
    {
        auto& spectrum = EditorAccess::spectrum (fixture.openEditor());
        // One wheel notch with Ctrl scales both ends by 0.92: -90 becomes -82.8 and 3 becomes
        // 2.76. Zero dB therefore stays where it is while the range shrinks.
        spectrum.setDbRange (-90.0f, 3.0f);
        const auto plot = SpectrumAnalyzerAccess::plotArea (spectrum);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f;
        spectrum.mouseWheelMove (UiTest::mouseEvent (spectrum, plot.getCentreX(), plot.getCentreY(), Mods::ctrlModifier), wheel);
        ASSERT_NEAR (spectrum.getMinDb(), -82.8f, 1e-3f);

        fixture.closeEditor();
        auto& reopened = EditorAccess::spectrum (fixture.openEditor());
        EXPECT_NEAR (reopened.getMinDb(), -82.8f, 1e-3f);
        EXPECT_NEAR (reopened.getMaxDb(), 2.76f, 1e-3f);
    }

    // One damaged or valid settings file and what the panels must show after loading it; name
    // labels a failing row.
    struct StoredCase
    {
        const char* name;
        std::function<void (juce::PropertiesFile&)> write;
        GoniometerMode mode;
        float scaleMin, scaleMax, target;
    };

    TEST_F (MeterWiringFixture, StoredMeterSettingsAreHealed)
    {
        // An unknown mode falls back to Lissajous. A reversed range is dropped for the default -15
        // to 2, but a narrow one keeps its minimum: -20 to -18 becomes -20 to -14, a gap of 6. A
        // target of -90 is limited to -40, while NaN gives the default -7.
        const StoredCase cases[] = {
            { "goniometer 5", [] (auto& f) { f.setValue ("goniometerMode", 5); }, GoniometerMode::Lissajous, -15.0f, 2.0f, -7.0f },
            { "goniometer -1", [] (auto& f) { f.setValue ("goniometerMode", -1); }, GoniometerMode::Lissajous, -15.0f, 2.0f, -7.0f },
            { "goniometer 1", [] (auto& f) { f.setValue ("goniometerMode", 1); }, GoniometerMode::Polar, -15.0f, 2.0f, -7.0f },
            { "range upside down", [] (auto& f) { f.setValue ("lufsScaleMin", -10.0); f.setValue ("lufsScaleMax", -30.0); },
              GoniometerMode::Lissajous, -15.0f, 2.0f, -7.0f },
            { "range too narrow", [] (auto& f) { f.setValue ("lufsScaleMin", -20.0); f.setValue ("lufsScaleMax", -18.0); },
              GoniometerMode::Lissajous, -20.0f, -14.0f, -7.0f },
            { "target far below", [] (auto& f) { f.setValue ("lufsTarget", -90.0); }, GoniometerMode::Lissajous, -15.0f, 2.0f, -40.0f },
            { "target NaN", [] (auto& f) { f.setValue ("lufsTarget", "nan"); }, GoniometerMode::Lissajous, -15.0f, 2.0f, -7.0f },
        };
        for (const auto& c : cases)
        {
            fixture.closeEditor();
            // The four keys are cleared before a row writes its own, or a value from the row
            // before would pass for a default here.
            EditorFixture::seedSettings ([] (juce::PropertiesFile& f)
            {
                for (auto* key : { "goniometerMode", "lufsScaleMin", "lufsScaleMax", "lufsTarget" })
                    f.removeValue (key);
            });
            EditorFixture::seedSettings (c.write);
            auto& editor = fixture.openEditor();
            EXPECT_EQ (EditorAccess::sideColumn (editor).stereoPanel().getGoniometerMode(), c.mode) << c.name;
            EXPECT_FLOAT_EQ (EditorAccess::sideColumn (editor).lufsPanel().getScaleMin(), c.scaleMin) << c.name;
            EXPECT_FLOAT_EQ (EditorAccess::sideColumn (editor).lufsPanel().getScaleMax(), c.scaleMax) << c.name;
            EXPECT_FLOAT_EQ (EditorAccess::sideColumn (editor).lufsPanel().getTargetLufs(), c.target) << c.name;
        }
    }
}
