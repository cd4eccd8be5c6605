#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One decoded reference loop, resampled to the processor's rate. Deleted on the message thread. */
struct ReferenceBuffer
{
    juce::AudioBuffer<float> audio;  // at least 2 channels
    double startSeconds = 0.0;       // position of the loop's first sample in the file
    double sourceSampleRate = 0.0;   // rate of the file
    float loudnessLufs = -100.0f;    // integrated loudness of the file; -100 when it has none
};
