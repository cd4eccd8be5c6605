#pragma once

#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/AppSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Reaches the editor's members in tests. */
template <>
struct TestAccess<ZandrelAudioProcessorEditor>
{
    using Editor = ZandrelAudioProcessorEditor;
    static auto& contentRoot (Editor& e) { return e.contentRoot; }
    static auto& uiController (Editor& e) { return e.uiController; }
    static auto& keyboardEngagement (Editor& e) { return e.keyboardEngagement; }
    static HeaderBar* headerBar (Editor& e) { return e.headerBar.get(); }
    static auto& footerBar (Editor& e) { return e.footerBar; }
    static auto& hintBar (Editor& e) { return e.hintBar; }
    static auto& spectrum (Editor& e) { return e.spectrumAnalyzer; }
    static auto& oscilloscope (Editor& e) { return e.oscilloscopeView; }
    static auto& waterfall (Editor& e) { return e.waterfallView; }
    static auto& stereoPanel (Editor& e) { return e.stereoMeteringPanel; }
    static auto& lufsPanel (Editor& e) { return e.lufsMeterPanel; }
    static auto& referencePanel (Editor& e) { return e.referencePanel; }
    static auto& divider (Editor& e) { return e.panelDivider; }
    static auto& performanceDisplay (Editor& e) { return e.performanceDisplay; }
    static auto& dropOverlay (Editor& e) { return e.dropOverlay; }
    static auto& presetManager (Editor& e) { return e.presetManager; }
    static auto& displayStateBinder (Editor& e) { return e.displayStateBinder; }
    static auto& preferencePanel (Editor& e) { return e.preferencePanel; }
    static auto& calibrationPanel (Editor& e) { return e.calibrationPanel; }
    static auto& aboutPanel (Editor& e) { return e.aboutPanel; }
    static auto& panelBackdrop (Editor& e) { return e.panelBackdrop; }
    static auto& gameOverlay (Editor& e) { return e.gameOverlay; }
    static float uiScale (Editor& e) { return e.uiScale; }
    static float textScale (Editor& e) { return e.textScale; }
    static int& meteringPanelWidth (Editor& e) { return e.meteringPanelWidth; }
    static bool& meteringVisible (Editor& e) { return e.meteringVisible; }
    static bool& lufsVisible (Editor& e) { return e.lufsVisible; }
    static bool& referencePanelVisible (Editor& e) { return e.referencePanelVisible; }
    static int lastStateGeneration (Editor& e) { return e.lastStateGeneration; }
};

using EditorAccess = TestAccess<ZandrelAudioProcessorEditor>;

/** What the sink registry holds. */
template <>
struct TestAccess<AudioSinkRegistry>
{
    static const auto& audioSinks (const AudioSinkRegistry& r) { return r.audioSinks; }
    static const auto& ghostSinks (const AudioSinkRegistry& r) { return r.ghostSinks; }
};

/**
    The editor on a real processor, without a window peer, in the test's own HOME (the test main
    gives each test one). "lastUpdateCheckDate" is today, so no update check starts; usage events
    go, with consent, to a loopback server where the test counts them; nothing leaves the machine.
*/
class EditorFixture
{
public:
    /** Settings written before the processor and the editor exist. */
    static void seedSettings (const std::function<void (juce::PropertiesFile&)>& write)
    {
        auto settings = AppSettings::open();
        if (settings)
            write (*settings.get());
    }

    static juce::String today() { return juce::Time::getCurrentTime().formatted ("%Y-%m-%d"); }

    EditorFixture()
    {
        seedSettings ([] (juce::PropertiesFile& f)
        {
            f.setValue (AppSettings::Keys::lastUpdateCheckDate, today());
            f.setValue (AppSettings::Keys::analyticsConsent, true);
        });
        processor = std::make_unique<ZandrelAudioProcessor> (
            AnalyticsManager::Config { analyticsServer.url ("/mp/collect"), "G-TEST", "test-secret" },
            UpdateChecker::Config {});
    }

    ~EditorFixture() { closeEditor(); }

    ZandrelAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<ZandrelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        jassert (editor != nullptr);
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    /** Usage events of that name received so far. */
    int eventsReceived (const juce::String& name) const
    {
        int n = 0;
        for (const auto& request : analyticsServer.getRequests())
            if (const auto body = juce::JSON::parse (juce::String (request.body)); body.isObject())
                if (auto* events = body["events"].getArray())
                    for (const auto& event : *events)
                        n += event["name"].toString() == name ? 1 : 0;
        return n;
    }

    /** The parameter "mode" of every received event of that name, in order. */
    juce::StringArray eventModes (const juce::String& name) const
    {
        juce::StringArray modes;
        for (const auto& request : analyticsServer.getRequests())
            if (const auto body = juce::JSON::parse (juce::String (request.body)); body.isObject())
                if (auto* events = body["events"].getArray())
                    for (const auto& event : *events)
                        if (event["name"].toString() == name)
                            modes.add (event["params"]["mode"].toString());
        return modes;
    }

    bool waitForEvents (const juce::String& name, int count, int maxMs = 5000) const
    {
        return pumpUntil ([&] { return eventsReceived (name) >= count; }, maxMs);
    }

    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    juce::MemoryBlock stateWithDisplay (const std::function<void (juce::ValueTree&)>& fill) const
    {
        ZandrelAudioProcessor source;
        fill (source.displayState);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        return blob;
    }

    void restore (const juce::MemoryBlock& blob) { processor->setStateInformation (blob.getData(), (int) blob.getSize()); }

    ScopedPalette palette; // the editor sets the process-wide theme and text scale
    LoopbackHttpServer analyticsServer;
    std::unique_ptr<ZandrelAudioProcessor> processor;
    std::unique_ptr<ZandrelAudioProcessorEditor> editor;
};
