// Feeds arbitrary bytes to the editor's preset manager as a preset file. Whatever the file holds,
// loading must not crash, every parameter must end up finite and inside its range, and every view
// property the editor then shows must be finite and in its range; what was loaded must save and
// load again.
#include "FuzzEditor.h"
#include "services/PresetManager.h"

#include <cmath>
#include <cstdint>

namespace
{
    using FuzzEditor::require;

    void checkParameters (ZandrelAudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            require (ranged != nullptr);
            const auto& range = ranged->getNormalisableRange();
            const auto plain = processor.parameters.getRawParameterValue (ranged->paramID)->load();
            require (std::isfinite (ranged->getValue()) && std::isfinite (plain) && plain >= range.start && plain <= range.end);
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    (void) FuzzEditor::harness(); // JUCE, the processor and the editor stay for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = FuzzEditor::harness();
    auto& presets = EditorAccess::presetManager (*h.editor);
    const auto file = presets.getPresetFolder().getChildFile ("Fuzz.xml");
    if (! file.replaceWithData (data, size))
        return 0;

    presets.loadPreset ({ "Fuzz", file });
    checkParameters (*h.processor);
    (void) presets.isDirty();
    h.settle();
    h.checkShown();

    // What was loaded must save and load again.
    if (presets.savePreset ("Fuzz"))
        presets.loadPreset ({ "Fuzz", file });
    checkParameters (*h.processor);
    h.settle();
    h.checkShown();
    return 0;
}
