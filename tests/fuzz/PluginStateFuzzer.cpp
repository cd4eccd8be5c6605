// Feeds arbitrary bytes to the processor's state restore, with the editor open. A rejected blob
// must leave the state exactly as it was; an accepted one must leave every parameter finite and
// in range, the test signal off, must save and restore to the same bytes, and once the editor has
// applied it, every view property it shows must be finite and in its range.
#include "FuzzEditor.h"
#include "core/Parameters.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
    using FuzzEditor::require;

    juce::MemoryBlock save (ZandrelAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void checkParameters (FuzzEditor::Harness& h)
    {
        h.checkParameters();
        require (h.processor->parameters.getRawParameterValue (ParamIds::testSignalEnable)->load() == 0.0f);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    auto& h = FuzzEditor::harness();
    auto& processor = *h.processor;

    // The open editor stores what it shows first, on the message thread, as in a host.
    const auto before = save (processor);
    const int generation = processor.stateGeneration.load();

    processor.setStateInformation (data, static_cast<int> (size));

    if (processor.stateGeneration.load() == generation)
    {
        require (save (processor) == before);
        return 0;
    }

    checkParameters (h);

    // Until the editor has seen the restore, a save hands back what was restored.
    const auto first = save (processor);
    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    require (processor.stateGeneration.load() == generation + 2);
    require (save (processor) == first);

    h.settle();
    h.checkShown();
    return 0;
}
