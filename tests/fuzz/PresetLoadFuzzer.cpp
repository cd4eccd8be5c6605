// Feeds arbitrary bytes to the editor's preset manager as a preset file. Whatever the file holds,
// loading must not crash, every parameter must end up finite and inside its range, and every view
// property the editor then shows must be finite and in its range; what was loaded must save and
// load again.
#include "FuzzEditor.h"
#include "services/PresetManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = FuzzEditor::harness();
    auto& presets = EditorAccess::presetManager (*h.editor);
    const auto file = presets.getPresetFolder().getChildFile ("Fuzz.xml");
    if (! file.replaceWithData (data, size))
        return 0;

    presets.loadPreset ({ "Fuzz", file });
    h.checkParameters();
    (void) presets.isDirty();
    h.settle();
    h.checkShown();

    // What was loaded must save and load again.
    if (presets.savePreset ("Fuzz"))
        presets.loadPreset ({ "Fuzz", file });
    h.checkParameters();
    h.settle();
    h.checkShown();
    return 0;
}
