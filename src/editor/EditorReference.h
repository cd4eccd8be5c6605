#pragma once

#include "core/ReferenceSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZandrelAudioProcessor;
class ReferencePanel;
class FooterBar;
class SpectrumAnalyzer;
class OscilloscopeView;
class DropOverlay;
struct DisplayStateBinder;

/**
    The reference comparison as the editor connects it: the reference panel's callbacks, which
    source is in effect and what the footer's caption and the panel's source pills say of it,
    listening to the reference, a reference that comes or goes, and files dropped onto the editor.
    Works on the owner's members and the processor's reference fields. Message thread.
*/
class EditorReference
{
public:
    struct Members
    {
        ZandrelAudioProcessor& processor;
        ReferencePanel& panel;
        bool& panelVisible;
        FooterBar& footer;
        SpectrumAnalyzer& spectrum;
        OscilloscopeView& oscilloscope;
        DropOverlay& dropOverlay;
        juce::Component& contentRoot;
        bool& lastFileReferenceAudible; // what the caption last showed
        bool& lastSidechainActive;
        double& lastSampleRate;          // the rate the loop audio was last asked for
    };

    /** storeDisplayState takes a change to the saved state; relayout lays the content out again. */
    EditorReference (Members, std::function<void()> storeDisplayState, std::function<void()> relayout);

    /** The display-state binding reads and sets the source through this. */
    void connectBinder (DisplayStateBinder&);
    /** The panel's six callbacks, and the sample rate the loop audio follows from now on. */
    void connectPanel();
    /** The footer's listen zone and its REF toggle. */
    void connectFooter();
    /** Clears every callback the three connections set. */
    void disconnect();

    /** The loaded file is what the processor plays as the reference: not rendering offline, a
        buffer loaded, and the file chosen or no side chain delivering audio. */
    bool isFileReferenceAudible() const;
    /** The footer names the file or "SIDECHAIN" (or says there is none); the panel's SC and FILE
        pills show which is in effect. */
    void refreshCaption();
    void setSource (ReferenceSource);
    /** On starts a stopped, audible, loaded file; off stops nothing. The footer lights its own
        indicator. */
    void setListening (bool on);
    /** A reference came or went: listening ends, the footer and the views follow. */
    void setAvailable (bool available);
    /** The timer's share: the caption after a change of what is heard, the loop audio after a
        change of the sample rate, and the footer's playing state. */
    void followProcessor();

    void dragEnter();
    void dragExit();
    /** The first supported file becomes the reference, as the user's load; a hidden panel opens. */
    void drop (const juce::StringArray& files);

    /** The file's name for the caption: no folder, no extension (a leading dot is part of the name). */
    static juce::String captionName (const juce::String& path);

    ReferencePanel& panel() const noexcept { return members.panel; }
    bool isPanelVisible() const noexcept { return members.panelVisible; }
    DropOverlay& dropOverlay() const noexcept { return members.dropOverlay; }

private:
    Members members;
    std::function<void()> storeDisplayState;
    std::function<void()> relayout;
};
