#pragma once

#include "ui/HintManager.h"
#include "ui/ToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ReferencePlayer;
class ILufsSource;

/** What the editor reads of a reference file's analysis. */
struct ReferenceAnalysis
{
    bool ok = false; // a file is loaded
};

/** The reference strip. This form holds the file path, the analysis flag and the two source
    pills the editor sets; loading, the waveform and playback are still to come. Message thread. */
class ReferencePanel : public juce::Component
{
public:
    ReferencePanel (ReferencePlayer& player, ILufsSource& mixLoudness);
    ~ReferencePanel() override;

    std::function<double()> getHostSampleRate;
    std::function<bool()> isListeningToReference;
    std::function<void()> onChange;
    std::function<void (int)> onSourceChange;
    std::function<void()> onClose;
    std::function<void()> onReferenceLoaded;

    /** Asks for the loop buffer at the host's current rate; counted until the loader exists. */
    void requestLoopAudio() { ++loopAudioRequests; }
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    void paint (juce::Graphics&) override;

    juce::String filePath;
    ReferenceAnalysis analysis;
    int loopAudioRequests = 0;

    ToggleButton sidechainButton;
    ToggleButton fileSourceButton;

private:
    ReferencePlayer& player;
    ILufsSource& mixLoudness;
    HintManager* hintManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePanel)
};
