/*
 * Hands tests references to an open editor's own members through static functions, so what a test
 * does through one acts on the live object. The references hold only as long as the editor does:
 * after EditorFixture's closeEditor() they dangle.
 */
#pragma once

#include "editor/ZandrelAudioProcessorEditor.h"

/** Reaches the editor's members in tests. */
template <>
struct TestAccess<ZandrelAudioProcessorEditor>
{
    using Editor = ZandrelAudioProcessorEditor;
    static auto& contentRoot (Editor& e) { return e.contentRoot; }
    static auto& uiController (Editor& e) { return e.uiController; }
    static auto& keyboardEngagement (Editor& e) { return e.keyboardEngagement; }
    /* The raw pointer stays owned by the editor and is null while the editor's smart pointer is
       empty. */
    static HeaderBar* headerBar (Editor& e) { return e.headerBar.get(); }
    static auto& footerBar (Editor& e) { return e.footerBar; }
    static auto& hintBar (Editor& e) { return e.hintBar; }
    static auto& spectrum (Editor& e) { return e.spectrumAnalyzer; }
    static auto& oscilloscope (Editor& e) { return e.oscilloscopeView; }
    static auto& waterfall (Editor& e) { return e.waterfallView; }
    static auto& performanceDisplay (Editor& e) { return e.performanceDisplay; }
    static auto& presetManager (Editor& e) { return e.presetManager; }
    static auto& displayStateBinder (Editor& e) { return e.displayStateBinder; }
    /* Const, so a test can query the overlays here but has to open or close them through the
       editor. */
    static const EditorOverlays& overlays (Editor& e) { return e.overlays; }
    static EditorSideColumn& sideColumn (Editor& e) { return e.sideColumn; }
    static EditorReference& reference (Editor& e) { return e.reference; }
    static auto& startSnapshotHintTimer (Editor& e) { return e.startSnapshotHintTimer; }
    /* This and the next two return copies; call again after a change to see the new value. */
    static float uiScale (Editor& e) { return e.uiScale; }
    static float textScale (Editor& e) { return e.textScale; }
    static int lastStateGeneration (Editor& e) { return e.lastStateGeneration; }
};

using EditorAccess = TestAccess<ZandrelAudioProcessorEditor>;
