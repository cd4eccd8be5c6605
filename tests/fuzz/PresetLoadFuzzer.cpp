// Feeds arbitrary bytes to the preset loader as a preset file. Whatever the file holds, loading
// must not crash, and every parameter must end up finite and inside its range.
#include "services/PresetManager.h"
#include "support/ParameterHost.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
    struct Harness
    {
        Harness()
        {
            // A private HOME: the preset folder lies inside it.
            home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("zandrel-fuzz-home", {}, false);
            home.createDirectory();
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            ::unsetenv ("XDG_CONFIG_HOME");

            manager = std::make_unique<PresetManager> (host.parameters);
            manager->captureDisplayState = [this] { return views.createCopy(); };
            manager->applyDisplayState = [this] (const juce::ValueTree& t) { views = t.createCopy(); };
            file = manager->getPresetFolder().getChildFile ("Fuzz.xml");
        }

        ~Harness() { home.deleteRecursively(); }

        void checkParameters() const
        {
            for (auto* p : host.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                const auto& range = ranged->getNormalisableRange();
                const auto plain = host.parameters.getRawParameterValue (ranged->paramID)->load();
                if (! std::isfinite (ranged->getValue()) || ! std::isfinite (plain)
                    || plain < range.start || plain > range.end)
                    std::abort();
            }
        }

        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::File home;
        ParameterHost host;
        juce::ValueTree views { PresetManager::createDefaultDisplayState() };
        std::unique_ptr<PresetManager> manager;
        juce::File file;
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    if (! h.file.replaceWithData (data, size))
        return 0;

    h.manager->loadPreset ({ "Fuzz", h.file });
    h.checkParameters();
    (void) h.manager->isDirty();

    // What was loaded must save and load again.
    if (h.manager->savePreset ("Fuzz"))
        h.manager->loadPreset ({ "Fuzz", h.file });
    h.checkParameters();
    return 0;
}
