#pragma once

#include "ReferenceFileLoader.h"
#include "ReferenceWaveform.h"
#include "core/ReferenceSource.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"
#include "ui/ToggleButton.h"
#include "ui/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ReferencePlayer;
class ILufsSource;

/**
    The collapsible reference strip: chooses the source (side-chain or file), loads a file through
    its loader, shows it in the waveform whose loop is what plays, starts and stops playback,
    matches the reference's loudness to the mix and adds a trim, keeps the recent files.

    Drives the player directly: writes its playing flag and gain, and its 33 ms timer is the only
    place where results and loop buffers pass from the loader to the player. Everything else goes
    to the owner through the callbacks. Message thread.
*/
class ReferencePanel : public juce::Component,
                       private juce::Timer
{
public:
    ReferencePanel (ReferencePlayer& player, ILufsSource& mixLoudness);
    ~ReferencePanel() override;

    //==============================================================================
    std::function<double()> getHostSampleRate;           // every loop request; missing means 0
    std::function<void()> onChange;                      // after every user change
    std::function<void (bool loaded)> onReferenceLoaded; // true on arrival; false on load start, failure, clear
    std::function<bool()> isListeningToReference;        // asked by the unforced match
    std::function<void (ReferenceSource)> onSourceChange;
    std::function<void()> onClose;

    //==============================================================================
    /** The caller sets restoring first: false for a user load, true for a restore. */
    void loadReferenceFile (const juce::String& path);
    void openReferenceFile (const juce::String& path);    // a user load
    void restoreReferenceFile (const juce::String& path); // a load from a saved state
    void clearReference();

    /** An existing regular file with one of the admitted extensions, in any letter case. */
    static bool isSupportedAudioFile (const juce::String& path);
    static bool isInterestedInFiles (const juce::StringArray& paths);

    // Owner's setters; none fires onChange.
    void setTrimDb (float db);
    void setMatchLoudness (bool on);
    void setPlaying (bool on);
    void setSourceButtons (ReferenceSource source, bool sidechainAvailable);
    /** Stores the loop unclamped (the caller clamps) and, with a file loaded, asks for its audio. */
    void setLoopRange (double start, double end);
    void requestLoopAudio();
    void updateLoudnessMatch (bool force);
    void setHintManager (HintManager* manager);

    static void setToggleSilently (juce::Button& button, bool on);
    /** One decimal and " dB". */
    static juce::String formatGain (float db);
    /** The file pill's text for a path: "No reference file", the name, or its first 19 characters and "...". */
    static juce::String fileLabelFor (const juce::String& path);
    /** Where the browser starts: "refBrowseDir" when it names a folder, else the user's Music folder. */
    static juce::File browseStartFolder();
    /** Newest first, at most eight, the path moved to the front; written to "refRecentFiles". */
    static void addRecentFile (const juce::String& path);

    void browseForFile();
    void showFileMenu();
    void handleFileMenuResult (int id, const juce::StringArray& recentFiles);

    juce::Rectangle<int> getTrimArea() const { return { getWidth() - 124, 0, 56, getHeight() }; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The 33 ms tick; public so that tests can step it. */
    void timerCallback() override;

    //==============================================================================
    ReferencePlayer& player;
    ILufsSource& mixLoudness;
    ReferenceFileLoader loader;

    ToggleButton sidechainButton;
    ToggleButton fileSourceButton;
    VerticalDivider sourceDivider;
    ToggleButton playButton;
    PillButton fileButton;
    PillButton clearButton;
    ReferenceWaveform waveform;
    ToggleButton matchButton;
    VerticalDivider closeDivider;
    PillButton closeButton;

    juce::String filePath;        // requested last; empty when none
    ReferenceAnalysis analysis;   // ok means a file is loaded
    bool loadFailed = false;
    bool restoring = false;       // the load under way was started by a restore
    float trimDb = 0.0f;          // -12..12
    float matchGainDb = 0.0f;     // -24..24; 0 while MATCH is off
    int matchTicks = 0;
    bool matchOnNextBuffer = false;
    int loopRequestTicks = 0;
    bool trimDragging = false;
    float trimAtDragStart = 0.0f;
    float trimDragStartY = 0.0f;
    std::unique_ptr<juce::FileChooser> fileChooser;
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint hoverHint;

    static constexpr const char* noFileMessage = "Drop an audio file here or click to browse";
    static constexpr const char* readingMessage = "Reading...";
    static constexpr const char* notFoundMessage = "File not found";
    static constexpr const char* fileFilter = "*.wav;*.aiff;*.aif;*.flac;*.ogg;*.mp3;*.m4a";
    static constexpr int maxRecentFiles = 8;

    static constexpr int timerIntervalMs = 33;
    static constexpr int loopRequestDelayTicks = 4; // about 132 ms after the last step of a loop drag
    static constexpr int matchIntervalTicks = 30;   // about 1 s between unforced loudness matches

    // The file menu's items: "Open File...", then the recent files from this id on.
    static constexpr int openFileMenuId = 1;
    static constexpr int firstRecentFileMenuId = 100;

private:
    void applyPlayerGain();
    void updateFileLabel();
    void setPlayIcon (bool on);
    void hidePlayHead();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePanel)
};
