#include "ZandrelDSP.h"

void ZandrelDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // A rate that is not positive would give the filters NaN coefficients.
    if (spec.sampleRate <= 0.0)
        spec.sampleRate = 44100.0;

    loudnessMeter.prepare (spec.sampleRate);
    prepared = true;
}

void ZandrelDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared || bypassed.load())
        return;

    const int channels = buffer.getNumChannels();
    loudnessMeter.process (channels > 0 ? buffer.getReadPointer (0) : nullptr,
                           channels > 1 ? buffer.getReadPointer (1) : nullptr,
                           buffer.getNumSamples());
}
