/*
 * Keeps the processor's reference settings, the footer and the reference panel in step. User
 * actions arrive through callbacks, change the processor's values and then go through
 * refreshCaption(), which shows the source in effect and remembers what it showed.
 * followProcessor() compares against those remembered values to catch changes that came from
 * elsewhere, such as a sidechain becoming active. The connect calls install callbacks that capture
 * this object, and disconnect() removes those on the footer and panel.
 */
#include "EditorReference.h"

#include "DisplayStateBinder.h"
#include "DropOverlay.h"
#include "FooterBar.h"
#include "core/ZandrelAudioProcessor.h"
#include "panels/ReferencePanel.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"

EditorReference::EditorReference (Members m, std::function<void()> store, std::function<void()> relayoutToUse)
    : members (m), storeDisplayState (std::move (store)), relayout (std::move (relayoutToUse))
{
}

void EditorReference::connectBinder (DisplayStateBinder& binder)
{
    binder.getReferenceSource = [this] { return static_cast<ReferenceSource> (members.processor.referenceSource.load()); };
    // Goes through setSource so that a restored source also updates the caption and buttons.
    binder.setReferenceSource = [this] (ReferenceSource source) { setSource (source); };
}

void EditorReference::connectPanel()
{
    auto& p = members.processor;
    auto& panel = members.panel;
    panel.getHostSampleRate = [&p] { return p.getSampleRate(); };
    // Starting from the current rate keeps the first followProcessor() from requesting loop audio
    // when nothing has changed.
    members.lastSampleRate = p.getSampleRate();
    panel.isListeningToReference = [&p] { return p.monitorReference.load(); };
    panel.onChange = [this] { storeDisplayState(); };
    panel.onSourceChange = [this] (ReferenceSource source) { setSource (source); };
    panel.onClose = [this] { members.footer.toggleReferencePanel(); }; // as a click on REF
    panel.onReferenceLoaded = [this] (bool loaded)
    {
        // A file the user loads becomes the reference; a restored one keeps the stored source.
        if (loaded && ! members.panel.restoring)
            members.processor.referenceSource.exchange (static_cast<int> (ReferenceSource::File));
        // Runs for failed and restored loads too, since the file name or the source in effect may
        // differ either way.
        refreshCaption();
    };
}

void EditorReference::connectFooter()
{
    members.footer.onListenToggle = [this] (bool on) { setListening (on); };
    members.footer.onReferencePanelToggle = [this] (bool visible)
    {
        // Updated first, so that the relayout and the stored state run with the new visibility in
        // place.
        members.panelVisible = visible;
        relayout();
        storeDisplayState();
    };
}

// Each of these callbacks captures this object or its processor. Clearing them lets the footer and
// panel outlive both without calling into something gone.
void EditorReference::disconnect()
{
    members.footer.onReferencePanelToggle = nullptr;
    members.footer.onListenToggle = nullptr;

    auto& panel = members.panel;
    panel.getHostSampleRate = nullptr;
    panel.isListeningToReference = nullptr;
    panel.onChange = nullptr;
    panel.onSourceChange = nullptr;
    panel.onClose = nullptr;
    panel.onReferenceLoaded = nullptr;
}

//==============================================================================
bool EditorReference::isFileReferenceAudible() const
{
    const auto& p = members.processor;
    // Without a loaded buffer, or in an offline render, the file does not count as audible
    // whatever source is chosen.
    if (p.isNonRealtime() || ! p.referencePlayer.hasBuffer.load())
        return false;

    // The file also stands in when the sidechain is chosen but inactive.
    return p.referenceSource.load() == static_cast<int> (ReferenceSource::File) || ! p.sidechainActive.load();
}

juce::String EditorReference::captionName (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto file = juce::File::createFileWithoutCheckingPath (path);
    const auto name = file.getFileName();
    // "kick.final.wav" loses only its last 4 characters and shows as "kick.final".
    const auto extension = file.getFileExtension();
    // A dot at the start belongs to the name (".wav" is a name, not an extension).
    return extension.length() < name.length() ? name.dropLastCharacters (extension.length()) : name;
}

void EditorReference::refreshCaption()
{
    const bool audible = isFileReferenceAudible();
    const bool sidechain = members.processor.sidechainActive.load();
    // This is the source in effect, not the one chosen: with File chosen but no buffer loaded, the
    // display says Sidechain.
    const auto inEffect = audible ? ReferenceSource::File : ReferenceSource::Sidechain;

    members.footer.setReferenceSource (static_cast<int> (inEffect), captionName (members.panel.filePath));
    members.panel.setSourceButtons (inEffect, sidechain);

    // Every refresh must store both values, or followProcessor() would refresh again on each call.
    members.lastFileReferenceAudible = audible;
    members.lastSidechainActive = sidechain;
}

void EditorReference::setSource (ReferenceSource source)
{
    // Written before the refresh, which reads it back from the processor.
    members.processor.referenceSource.exchange (static_cast<int> (source));
    refreshCaption();
}

void EditorReference::setListening (bool on)
{
    auto& panel = members.panel;
    // Turning listening on also starts a stopped file, provided it is the audible source and its
    // analysis succeeded. Turning it off leaves playback running.
    if (on && isFileReferenceAudible() && panel.analysis.ok && ! panel.playButton.getToggleState())
        panel.setPlaying (true);

    members.processor.monitorReference.exchange (on);
    members.spectrum.setReferenceListening (on);
}

void EditorReference::setAvailable (bool available)
{
    members.footer.setReferenceAvailable (available);
    members.spectrum.setGhostSourceAvailable (available);
    members.oscilloscope.setGhostSourceAvailable (available);
    // Listening is switched off in both cases, so a reference that becomes available is not heard
    // until the user asks for it.
    members.footer.setListeningIndicator (false);
    members.processor.monitorReference.store (false);
    members.spectrum.setReferenceListening (false);
    refreshCaption();
}

void EditorReference::followProcessor()
{
    auto& p = members.processor;
    if (isFileReferenceAudible() != members.lastFileReferenceAudible || p.sidechainActive.load() != members.lastSidechainActive)
        refreshCaption();

    const double rate = p.getSampleRate();
    // An exact comparison is right here, because the remembered rate is a plain copy. Going from
    // 44100 to 48000 requests the loop audio once, not on every call.
    if (rate != members.lastSampleRate)
    {
        members.lastSampleRate = rate;
        members.panel.requestLoopAudio();
    }

    members.footer.setReferencePlaying (p.referencePlayer.playing.load() && members.panel.analysis.ok);
}

//==============================================================================
void EditorReference::dragEnter()
{
    auto& overlay = members.dropOverlay;
    // Set at each drag, as the content root may have been resized since the last one.
    overlay.setBounds (members.contentRoot.getLocalBounds());
    overlay.setVisible (true);
    // False brings it to the front without taking keyboard focus.
    overlay.toFront (false);
}

void EditorReference::dragExit()
{
    members.dropOverlay.setVisible (false);
}

void EditorReference::drop (const juce::StringArray& files)
{
    // Hidden before the search, so a drop with no supported file still clears the cover.
    members.dropOverlay.setVisible (false);

    // Of several files, the first supported one in drop order is opened and the rest are ignored.
    const auto* path = std::find_if (files.begin(), files.end(),
                                     [] (const juce::String& f) { return ReferencePanel::isSupportedAudioFile (f); });
    if (path == files.end())
        return;

    // A hidden panel is brought up before the load starts; one already visible needs no new
    // layout.
    if (! members.panelVisible)
    {
        members.footer.setReferencePanelVisible (true);
        members.panelVisible = true;
        relayout();
    }

    members.panel.openReferenceFile (*path); // the user's load: the source becomes the file
}
