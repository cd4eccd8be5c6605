// The editor's overlays (settings, About, calibration, the game), their deferred deletion, and snapshots.
#include "ZandrelAudioProcessorEditor.h"

#include "AboutPanel.h"
#include "PanelBackdrop.h"
#include "SnapshotExporter.h"
#include "SpaceInvadersOverlay.h"
#include "WebPageOpener.h"
#include "core/ZandrelAudioProcessor.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "services/BuildInfo.h"

namespace
{
    template <typename Panel>
    void fireOnClose (const std::unique_ptr<Panel>& panel)
    {
        if (panel != nullptr && panel->onClose)
            panel->onClose();
    }

    juce::String channelModeName (int index)
    {
        switch (index)
        {
            case 1: return "Left/Right";
            case 2: return "Tonal/Transient";
            case 3: return "Mono (L+R)";
            default: return "Mid/Side";
        }
    }
}

template <typename Panel>
void ZandrelAudioProcessorEditor::closePanelLater (std::unique_ptr<Panel> ZandrelAudioProcessorEditor::*member)
{
    auto& panel = this->*member;
    if (panel != nullptr)
        panel->setVisible (false);

    // A closing panel closed once more (Escape before its deletion arrived) may find the backdrop
    // of a newer panel in the member: that one stays.
    auto* backdrop = panel != nullptr && backdropPanel.getComponent() == panel.get() ? panelBackdrop.get() : nullptr;
    if (backdrop != nullptr)
        backdrop->setVisible (false);

    // SafePointers, not raw addresses: a newer overlay may be built where a deleted one was.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this),
         hiddenPanel = juce::Component::SafePointer<juce::Component> (panel.get()),
         hiddenBackdrop = juce::Component::SafePointer<juce::Component> (backdrop), member]
        {
            if (safeThis == nullptr)
                return;

            auto& editor = *safeThis;
            if (hiddenPanel != nullptr && (editor.*member).get() == hiddenPanel.getComponent())
                (editor.*member).reset();
            if (hiddenBackdrop != nullptr && editor.panelBackdrop.get() == hiddenBackdrop.getComponent())
                editor.panelBackdrop.reset();
        });
}

template <typename Panel>
void ZandrelAudioProcessorEditor::showPanel (Panel& panel, std::function<void()> onBackdropClick)
{
    panelBackdrop = std::make_unique<PanelBackdrop>();
    panelBackdrop->onClick = std::move (onBackdropClick);
    backdropPanel = &panel;
    contentRoot.addAndMakeVisible (*panelBackdrop);
    contentRoot.addAndMakeVisible (panel);
    resized();
}

void ZandrelAudioProcessorEditor::togglePreferences()
{
    fireOnClose (calibrationPanel);
    fireOnClose (aboutPanel);

    if (preferencePanel != nullptr)
    {
        preferencePanel->cancel();
        return;
    }

    preferencePanel = std::make_unique<PreferencePanel> (spectrumAnalyzer, audioProcessor.parameters, spectrumAnalyzer,
                                                         &oscilloscopeView, [this] { applyThemeColours(); });
    connectPreferenceHandlers (*preferencePanel);
    preferencePanel->setUiController (&uiController);
    preferencePanel->loadKeyBindings();
    preferencePanel->onClose = [this] { closePanelLater (&ZandrelAudioProcessorEditor::preferencePanel); };
    showPanel (*preferencePanel, [this] { cancelPreferences(); });
}

void ZandrelAudioProcessorEditor::connectPreferenceHandlers (PreferencePanel& panel)
{
    panel.onTraceColoursChange = [this] { syncOscilloscopeColours(); };
    panel.onUiScaleChange = [this] (float scale) { setUiScale (scale); };
    panel.onTextScaleChange = [this] (float) { applyTextScale(); };
    panel.onHighDpiSpectrumChange = [this] (bool on) { spectrumAnalyzer.setHighDpiRendering (on); };
    panel.onRendererChange = [this] (bool) { applyRendererPreference(); };
    panel.onGoniometerModeChange = [this] (GoniometerMode mode) { stereoMeteringPanel.setGoniometerMode (mode); };
    panel.onFollowNyquistChange = [this] (bool on) { waterfallView.setFollowNyquist (on); };
    panel.onBandHintsChange = [this] (bool on) { spectrumAnalyzer.setBandHintsVisible (on); };
    panel.onPianoKeyboardChange = [this] (bool on) { spectrumAnalyzer.setPianoKeyboardVisible (on); };
    panel.onLufsScaleChange = [this] (float minLufs, float maxLufs) { lufsMeterPanel.setScaleRange (minLufs, maxLufs); };
    panel.onLufsTargetChange = [this] (float target) { lufsMeterPanel.setTargetLufs (target); };
    panel.onResetOnPlayChange = [this] (bool on) { audioProcessor.resetLoudnessOnPlay.store (on); };
}

bool ZandrelAudioProcessorEditor::cancelPreferences()
{
    if (preferencePanel == nullptr)
        return false;

    preferencePanel->cancel();
    return true;
}

void ZandrelAudioProcessorEditor::toggleCalibration()
{
    cancelPreferences();
    fireOnClose (aboutPanel);

    if (calibrationPanel != nullptr)
    {
        fireOnClose (calibrationPanel);
        return;
    }

    calibrationPanel = std::make_unique<CalibrationPanel> (audioProcessor.parameters);
    calibrationPanel->setHintManager (&hintManager);
    calibrationPanel->onClose = [this] { closePanelLater (&ZandrelAudioProcessorEditor::calibrationPanel); };
    showPanel (*calibrationPanel, [this] { fireOnClose (calibrationPanel); });
}

void ZandrelAudioProcessorEditor::toggleAbout()
{
    cancelPreferences();
    fireOnClose (calibrationPanel);

    if (aboutPanel != nullptr)
    {
        fireOnClose (aboutPanel);
        return;
    }

    aboutPanel = std::make_unique<AboutPanel> ("Version " + juce::String (BuildInfo::versionString),
                                               juce::String (BuildInfo::homePageUrl));
    aboutPanel->openLink = [] (const juce::String& url) { WebPageOpener::open (url); };
    aboutPanel->onClose = [this] { closePanelLater (&ZandrelAudioProcessorEditor::aboutPanel); };
    showPanel (*aboutPanel, [this] { fireOnClose (aboutPanel); });

    if (aboutPanel->isShowing())
        aboutPanel->grabKeyboardFocus();
}

void ZandrelAudioProcessorEditor::toggleGame()
{
    if (gameOverlay != nullptr)
    {
        closeGame();
        return;
    }

    gameOverlay = std::make_unique<SpaceInvadersOverlay>();
    gameOverlay->onClose = [this] { closeGame(); };
    contentRoot.addAndMakeVisible (*gameOverlay);
    gameOverlay->setBounds (0, 0, contentRoot.getWidth(), contentRoot.getHeight());
    gameOverlay->toFront (true);
    if (gameOverlay->isShowing())
        gameOverlay->grabKeyboardFocus();
}

void ZandrelAudioProcessorEditor::closeGame()
{
    // The game stays visible until the message arrives; only the game that asked is deleted.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this),
         game = juce::Component::SafePointer<juce::Component> (gameOverlay.get())]
        {
            if (safeThis == nullptr || game == nullptr || safeThis->gameOverlay.get() != game.getComponent())
                return;

            safeThis->gameOverlay.reset();
            if (safeThis->isShowing())
                safeThis->grabKeyboardFocus();
        });
}

void ZandrelAudioProcessorEditor::takeSnapshot()
{
    const bool panelShown = (preferencePanel != nullptr && preferencePanel->isVisible())
                         || (calibrationPanel != nullptr && calibrationPanel->isVisible())
                         || (aboutPanel != nullptr && aboutPanel->isVisible());
    if (panelShown || gameOverlay != nullptr)
    {
        ++snapshotAttempt;
        snapshotHint = hintManager.push ("KEY E", "Close the panel first", 30);
        return;
    }

    SnapshotExporter::SnapshotInfo info;
    info.version = BuildInfo::versionString;
    info.channelModeName = channelModeName (footerBar.channelModePill.getSelectedIndex());
    switch (viewMode)
    {
        case ViewMode::Spectrum:
            info.viewName = "Spectrum";
            info.settingsText = "FFT " + juce::String (1 << spectrumAnalyzer.getFftOrder())
                              + "  |  Slope " + juce::String (spectrumAnalyzer.getSlopeDb(), 1) + " dB/oct"
                              + "  |  " + juce::String (juce::roundToInt (spectrumAnalyzer.getMinDb())) + ".."
                              + juce::String (juce::roundToInt (spectrumAnalyzer.getMaxDb())) + " dB";
            break;
        case ViewMode::Oscilloscope: info.viewName = "Oscilloscope"; break;
        case ViewMode::Waterfall:    info.viewName = "Waterfall"; break;
        default: break;
    }

    snapshotHint.release();
    ++snapshotAttempt;
    const auto file = SnapshotExporter::saveSnapshot (contentRoot, info);

    if (file == juce::File())
    {
        snapshotHint = hintManager.push ("KEY E", "Snapshot failed to save", 30);
        return;
    }

    SnapshotExporter::reveal (file);
    const auto folderName = SnapshotExporter::getFolderDisplayName();
    snapshotHint = hintManager.push ("KEY E", folderName.isNotEmpty() ? "Saved to " + folderName : juce::String ("Snapshot saved"), 30);

    // Clears only the hint it set: a later attempt's hint stays.
    startSnapshotHintTimer (snapshotHintMs, [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this),
                                             attempt = snapshotAttempt]
    {
        if (safeThis != nullptr && safeThis->snapshotAttempt == attempt)
            safeThis->snapshotHint.release();
    });
}
