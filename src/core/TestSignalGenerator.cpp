#include "TestSignalGenerator.h"

void TestSignalGenerator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    reset();
}

bool TestSignalGenerator::render (juce::AudioBuffer<float>& buffer)
{
    if (active)
        buffer.clear();
    return active;
}
