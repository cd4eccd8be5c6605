#pragma once

#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/AppSettings.h"
#include "support/EditorAccess.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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

    /** The settings panel, opened as the header's pill opens it; null if it did not open. */
    PreferencePanel* openPreferences()
    {
        editor->togglePreferences();
        return EditorAccess::overlays (*editor).preferences();
    }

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
