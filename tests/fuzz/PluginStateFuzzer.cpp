// Feeds arbitrary bytes to the processor's state restore. A rejected blob must leave the state
// exactly as it was; an accepted one must leave every parameter finite and in range, the test
// signal off, and must save and restore to the same bytes.
#include "core/Parameters.h"
#include "core/ZandrelAudioProcessor.h"
#include "support/TestHome.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
    ZandrelAudioProcessor* processor = nullptr;

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void require (bool condition)
    {
        if (! condition)
            __builtin_trap();
    }

    void checkParameters()
    {
        for (auto* parameter : processor->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            require (ranged != nullptr);
            const float value = processor->parameters.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            require (std::isfinite (value) && value >= range.start && value <= range.end);
            require (std::isfinite (ranged->getValue()));
        }
        require (processor->parameters.getRawParameterValue (ParamIds::testSignalEnable)->load() == 0.0f);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // No real settings file is touched, and JUCE stays initialised for the whole run.
    static TestHome home;
    juce::initialiseJuce_GUI();
    processor = new ZandrelAudioProcessor();
    // JUCE is shut down here rather than by a static initialiser: its list of objects deleted at
    // shutdown is itself a static, made after such an initialiser and so destroyed before it.
    std::atexit ([]
    {
        delete processor;
        processor = nullptr;
        juce::shutdownJuce_GUI();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    const auto before = save();
    const int generation = processor->stateGeneration.load();

    processor->setStateInformation (data, static_cast<int> (size));

    if (processor->stateGeneration.load() == generation)
    {
        require (save() == before);
        return 0;
    }

    checkParameters();

    const auto first = save();
    processor->setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    require (processor->stateGeneration.load() == generation + 2);
    require (save() == first);
    return 0;
}
