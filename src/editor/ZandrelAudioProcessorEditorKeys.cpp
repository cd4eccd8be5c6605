// The editor's keyboard commands: key routing and the actions the command table runs.
#include "ZandrelAudioProcessorEditor.h"

#include "SpaceInvadersOverlay.h"
#include "core/ZandrelAudioProcessor.h"
#include "panels/CalibrationPanel.h"
#include "services/AppSettings.h"

EditorKeyContext ZandrelAudioProcessorEditor::makeKeyContext()
{
    EditorKeyContext context;
    context.gameOpen = gameOverlay != nullptr;
    context.engagementMissing = keyboardEngagement.blocksKeys();
    context.shortcutsEnabled = AppSettings::getKeyboardShortcutsEnabled();
    context.closeGame = [this] { closeGame(); };
    context.closeOpenPanel = [this]
    {
        // The preference panel's cancel comes with the preferences; until then it never opens.
        if (calibrationPanel != nullptr && calibrationPanel->onClose)
        {
            calibrationPanel->onClose();
            return true;
        }
        return false;
    };
    return context;
}

bool ZandrelAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return routeEditorKey (uiController, key, makeKeyContext());
}

bool ZandrelAudioProcessorEditor::keyStateChanged (bool, juce::Component*)
{
    routeEditorModifierKeys (uiController, makeKeyContext());
    return false;
}

void ZandrelAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys&)
{
    routeEditorModifierKeys (uiController, makeKeyContext());
}

void ZandrelAudioProcessorEditor::toggleOutputEnable (const char* parameterId)
{
    if (auto* parameter = audioProcessor.parameters.getParameter (parameterId))
    {
        const float next = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (next);
        parameter->endChangeGesture();
    }
}

void ZandrelAudioProcessorEditor::setListening (bool on)
{
    audioProcessor.monitorReference.store (on);
    spectrumAnalyzer.repaint();
}

UIController::Actions ZandrelAudioProcessorEditor::makeKeyActions()
{
    UIController::Actions a;

    a.isReferenceAvailable = [this] { return audioProcessor.referenceActive.load(); };
    a.setListening = [this] (bool on) { setListening (on); };
    a.setReferenceAvailable = [this] (bool available)
    {
        spectrumAnalyzer.setGhostSourceAvailable (available);
        oscilloscopeView.setGhostSourceAvailable (available);
        setListening (false);
        refreshReferenceCaption();
    };
    a.getPillState = [this]
    {
        UIController::PillState pills;
        pills.frozen = spectrumAnalyzer.isFrozen();
        pills.listening = audioProcessor.monitorReference.load();
        pills.stereo = meteringVisible;
        return pills;
    };
    a.setFrozen = [this] (bool frozen)
    {
        spectrumAnalyzer.setFrozen (frozen);
        oscilloscopeView.setFrozen (frozen);
        waterfallView.setFrozen (frozen);
    };
    a.togglePrimaryOutput = [this] { toggleOutputEnable ("outputPrimaryEnable"); };
    a.toggleSecondaryOutput = [this] { toggleOutputEnable ("outputSecondaryEnable"); };
    a.setListeningIndicator = [this] (bool on) { setListening (on); };
    a.toggleHold = [this] { spectrumAnalyzer.setInfinitePeakHold (! spectrumAnalyzer.isInfinitePeakHold()); };
    a.toggleFullscreen = [this] { setAnalyserFullscreen (! analyserFullscreen); };
    a.cycleChannelMode = [this]
    {
        // M/S, L/R, TRN and round again: L+R is reached only through the pill.
        auto& pill = footerBar.channelModePill;
        const int next = (pill.getSelectedIndex() + 1) % 3;
        pill.setSelectedIndex (next);
        pill.repaint();
        if (pill.onChange)
            pill.onChange (next);
    };
    a.setStereoPanelVisible = [this] (bool visible) { setSidePanel (true, visible); };
    a.cycleViewMode = [this]
    {
        const auto next = viewMode == ViewMode::Spectrum ? ViewMode::Oscilloscope
                        : viewMode == ViewMode::Oscilloscope ? ViewMode::Waterfall
                                                             : ViewMode::Spectrum;
        setViewMode (next);
        footerBar.setViewMode (static_cast<int> (next));
    };
    a.toggleSpectralColouring = [this]
    {
        if (viewMode == ViewMode::Oscilloscope)
            oscilloscopeView.setSpectralColouring (! oscilloscopeView.isSpectralColouring());
    };
    a.toggleSplitView = [this]
    {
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
    a.toggleReferencePanel = [this]
    {
        const bool visible = ! footerBar.isReferencePanelVisible();
        footerBar.setReferencePanelVisible (visible);
        if (footerBar.onReferencePanelToggle)
            footerBar.onReferencePanelToggle (visible);
    };

    return a;
}
