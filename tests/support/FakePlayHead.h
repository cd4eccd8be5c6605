#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A play head whose position the test sets; an empty position means the host gave none. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (juce::Optional<double> bpm, juce::Optional<double> ppq, bool playing,
              bool looping = false, juce::Optional<LoopPoints> loop = {})
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        info.setIsLooping (looping);
        info.setLoopPoints (loop);
        position = info;
    }

    void clear() { position = {}; }

    juce::Optional<PositionInfo> position;
};
