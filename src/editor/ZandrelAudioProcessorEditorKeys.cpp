// The editor's keyboard commands: key routing and the actions the command table runs.
#include "ZandrelAudioProcessorEditor.h"

#include "core/ChannelMode.h"
#include "core/ZandrelAudioProcessor.h"
#include "services/AppSettings.h"

// Gathers what decides whether a key may act: an open game, missing engagement and the shortcuts
// setting. The three key handlers below build it anew for each event and pass it with uiController
// to the routing functions, so a change of state counts from the next key on. The controller's
// commands reach the editor through the callbacks of makeKeyActions, which work on the same footer
// controls and views as the mouse does.
EditorKeyContext ZandrelAudioProcessorEditor::makeKeyContext()
{
    EditorKeyContext context;
    context.gameOpen = overlays.isGameOpen();
    context.engagementMissing = keyboardEngagement.blocksKeys();
    context.shortcutsEnabled = AppSettings::getKeyboardShortcutsEnabled();
    context.closeGame = [this] { closeGame(); };
    context.closeOpenPanel = [this] { return overlays.closeOpenPanel(); };
    return context;
}

// The result tells JUCE whether the key was used; on false the key goes on to other handlers.
bool ZandrelAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return routeEditorKey (uiController, key, makeKeyContext());
}

// Runs on presses and releases alike, which lets the routing notice a modifier being let go. It
// returns false so that the event is never consumed here.
bool ZandrelAudioProcessorEditor::keyStateChanged (bool, juce::Component*)
{
    routeEditorModifierKeys (uiController, makeKeyContext());
    return false;
}

void ZandrelAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys&)
{
    routeEditorModifierKeys (uiController, makeKeyContext());
}

namespace
{
    // M/S, L/R, TRN and round again: L+R is reached only through the pill.
    constexpr int cycledChannelModes = static_cast<int> (ChannelMode::MonoSum);

    /** What a click on the toggle's main area does: flip without notification, then onToggle. */
    void clickToggle (ToggleButton& toggle)
    {
        // Flipped before onToggle runs, so a handler that reads the toggle sees the new state; the
        // notification is left out so that button listeners do not react as well.
        toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
        if (toggle.onToggle)
            toggle.onToggle();
    }
}

// Binds each command to the editor. The lambdas capture this, so the returned actions must not be
// called once the editor is gone.
UIController::Actions ZandrelAudioProcessorEditor::makeKeyActions()
{
    UIController::Actions a;

    a.isReferenceAvailable = [this] { return audioProcessor.referenceActive.load(); };
    a.setListening = [this] (bool on) { setListeningToReference (on); };
    a.setReferenceAvailable = [this] (bool available) { reference.setAvailable (available); };
    a.getPillState = [this]
    {
        // Read from the controls and the processor at each call instead of being kept as a copy,
        // so changes made with the mouse are seen by the next key.
        UIController::PillState pills;
        pills.frozen = spectrumAnalyzer.isFrozen();
        pills.primary = footerBar.primaryToggle.getToggleState();
        pills.secondary = footerBar.secondaryToggle.getToggleState();
        pills.listening = audioProcessor.monitorReference.load(); // what the listen indicator shows
        pills.stereo = footerBar.stereoToggle.getToggleState();
        return pills;
    };
    a.setFrozen = [this] (bool frozen) { footerBar.setFrozen (frozen); };
    a.togglePrimary = [this] { clickToggle (footerBar.primaryToggle); };
    a.toggleSecondary = [this] { clickToggle (footerBar.secondaryToggle); };
    // The argument picks the output: false for the primary, true for the secondary.
    a.togglePrimaryOutput = [this] { footerBar.toggleOutputEnable (false); };
    a.toggleSecondaryOutput = [this] { footerBar.toggleOutputEnable (true); };
    a.setListeningIndicator = [this] (bool on)
    {
        // Sets the indicator and the monitoring together, whereas setListening above calls only
        // setListeningToReference.
        footerBar.setListeningIndicator (on);
        setListeningToReference (on);
    };
    a.toggleGhost = [this] { footerBar.setGhostPill (! footerBar.ghostToggle.getToggleState()); };
    a.toggleHold = [this] { footerBar.setInfinitePeakHold (! footerBar.holdToggle.getToggleState()); };
    a.toggleFullscreen = [this]
    {
        // This call updates analyserFullscreen, so the next line hands the button the new state,
        // not the old one.
        setAnalyserFullscreen (! analyserFullscreen);
        spectrumAnalyzer.setFullscreenButtonState (analyserFullscreen);
    };
    // The modulus leaves out L+R: TRN at index 2 goes to (2 + 1) % 3 = 0, M/S. From L+R itself,
    // index 3, the next is (3 + 1) % 3 = 1, L/R.
    a.cycleChannelMode = [this]
    { footerBar.selectChannelMode ((footerBar.channelModePill.getSelectedIndex() + 1) % cycledChannelModes); };
    a.cycleSlope = [this] { cycleAnalysisPill (AnalysisPill::slope); };
    a.cycleDecay = [this] { cycleAnalysisPill (AnalysisPill::decay); };
    a.cycleOverlap = [this] { cycleAnalysisPill (AnalysisPill::overlap); };
    a.cycleFftSize = [this] { cycleAnalysisPill (AnalysisPill::fft); };
    a.setStereoPanelVisible = [this] (bool visible) { sideColumn.setStereoVisible (visible); };
    a.cycleViewMode = [this]
    {
        const auto next = viewMode == ViewMode::Spectrum ? ViewMode::Oscilloscope
                        : viewMode == ViewMode::Oscilloscope ? ViewMode::Waterfall
                                                             : ViewMode::Spectrum;
        setViewMode (next);
        // The footer is told by number, so its view entries must keep the order of ViewMode.
        footerBar.setViewMode (static_cast<int> (next));
    };
    a.toggleSpectralColouring = [this]
    {
        if (viewMode == ViewMode::Oscilloscope)
            footerBar.setSpectralColouring (! footerBar.spectralToggle.getToggleState());
    };
    a.toggleSplitView = [this]
    {
        // Oscilloscope and spectrum each have their own split state and their own stored setting;
        // in the waterfall the command does nothing.
        if (viewMode == ViewMode::Oscilloscope)
        {
            const bool split = ! oscilloscopeView.isSplitView();
            oscilloscopeView.setSplitView (split);
            AppSettings::setSplitView (split);
        }
        else if (viewMode == ViewMode::Spectrum)
        {
            const bool split = ! spectrumAnalyzer.isSplitSpectrum();
            spectrumAnalyzer.setSplitSpectrum (split);
            AppSettings::setSplitSpectrum (split);
        }
    };
    a.takeSnapshot = [this] { takeSnapshot(); };
    a.toggleReferencePanel = [this] { footerBar.toggleReferencePanel(); };

    return a;
}
