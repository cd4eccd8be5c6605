// What the editor's overlays are built with (their opening and closing is EditorOverlays'), and snapshots.
#include "ZandrelAudioProcessorEditor.h"

#include "AboutPanel.h"
#include "SnapshotExporter.h"
#include "WebPageOpener.h"
#include "core/ZandrelAudioProcessor.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "services/BuildInfo.h"

namespace
{
    // Names the entry of the footer's channel mode pill for the snapshot. Index 0 and any index
    // without a case of its own, such as -1, give Mid/Side.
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

// The builders are matched by position, so they must keep this order: preferences, calibration,
// about. Each makes a new panel when called and hands its ownership to the caller; all capture
// this and must not outlive the editor.
EditorOverlays::Builders ZandrelAudioProcessorEditor::overlayBuilders()
{
    return { [this] { return makePreferencePanel(); },
             [this] { return makeCalibrationPanel(); },
             [this] { return makeAboutPanel(); } };
}

// The panel's callbacks capture the editor, so the panel must be gone before the editor's members
// are destroyed.
std::unique_ptr<PreferencePanel> ZandrelAudioProcessorEditor::makePreferencePanel()
{
    auto panel = std::make_unique<PreferencePanel> (spectrumAnalyzer, audioProcessor.parameters, spectrumAnalyzer,
                                                    &oscilloscopeView, [this] { applyThemeColours(); });
    // Each settings handler takes a change to the views, the meter panels, the processor or the window.
    panel->onTraceColoursChange = [this] { syncOscilloscopeColours(); };
    // Resizes the window as well as the content, since setUiScale keeps the content size and
    // scales the window around it.
    panel->onUiScaleChange = [this] (float scale) { setUiScale (scale); };
    panel->onTextScaleChange = [this] (float) { applyTextScale(); };
    panel->onHighDpiSpectrumChange = [this] (bool on) { spectrumAnalyzer.setHighDpiRendering (on); };
    panel->onRendererChange = [this] (bool) { applyRendererPreference(); };
    panel->onGoniometerModeChange = [this] (GoniometerMode mode) { stereoMeteringPanel.setGoniometerMode (mode); };
    panel->onFollowNyquistChange = [this] (bool on) { waterfallView.setFollowNyquist (on); };
    panel->onBandHintsChange = [this] (bool on) { spectrumAnalyzer.setBandHintsVisible (on); };
    panel->onPianoKeyboardChange = [this] (bool on) { spectrumAnalyzer.setPianoKeyboardVisible (on); };
    panel->onLufsScaleChange = [this] (float minLufs, float maxLufs) { lufsMeterPanel.setScaleRange (minLufs, maxLufs); };
    panel->onLufsTargetChange = [this] (float target) { lufsMeterPanel.setTargetLufs (target); };
    // An atomic store, so the flag can be read on another thread without a lock.
    panel->onResetOnPlayChange = [this] (bool on) { audioProcessor.resetLoudnessOnPlay.store (on); };
    panel->setUiController (&uiController);
    panel->loadKeyBindings();
    return panel;
}

std::unique_ptr<CalibrationPanel> ZandrelAudioProcessorEditor::makeCalibrationPanel()
{
    auto panel = std::make_unique<CalibrationPanel> (audioProcessor.parameters);
    panel->setHintManager (&hintManager);
    return panel;
}

std::unique_ptr<AboutPanel> ZandrelAudioProcessorEditor::makeAboutPanel()
{
    auto panel = std::make_unique<AboutPanel> ("Version " + juce::String (BuildInfo::versionString),
                                               juce::String (BuildInfo::homePageUrl));
    panel->openLink = [] (const juce::String& url) { WebPageOpener::open (url); };
    return panel;
}

// These only forward: whether a panel or the game is open is known to overlays alone, and the
// editor keeps no second copy that could disagree.
void ZandrelAudioProcessorEditor::togglePreferences() { overlays.togglePreferences(); }
void ZandrelAudioProcessorEditor::toggleCalibration() { overlays.toggleCalibration(); }
void ZandrelAudioProcessorEditor::toggleAbout() { overlays.toggleAbout(); }
void ZandrelAudioProcessorEditor::toggleGame() { overlays.toggleGame(); }
void ZandrelAudioProcessorEditor::closeGame() { overlays.closeGame(); }

// Refuses while a panel or the game is open; otherwise describes the current view, saves an image
// of the content root, reveals the file and reports the outcome as a hint. Each attempt, refused
// ones included, raises snapshotAttempt, which tells a late timer whether its hint is still the
// current one.
void ZandrelAudioProcessorEditor::takeSnapshot()
{
    if (overlays.isPanelShown() || overlays.isGameOpen())
    {
        // Counting the refusal too makes a timer still running from an earlier snapshot leave this
        // new hint alone.
        ++snapshotAttempt;
        snapshotHint = hintManager.push ("KEY E", "Close the panel first", 30);
        return;
    }

    SnapshotExporter::SnapshotInfo info;
    info.version = BuildInfo::versionString;
    info.channelModeName = channelModeName (footerBar.channelModePill.getSelectedIndex());
    // Only the spectrum adds a settings text; the other views give just their name.
    switch (viewMode)
    {
        case ViewMode::Spectrum:
            info.viewName = "Spectrum";
            // The FFT size is two to the power of the order: order 12 is shown as 4096. The slope
            // keeps one decimal, while the level range is rounded to whole decibels.
            info.settingsText = "FFT " + juce::String (1 << spectrumAnalyzer.getFftOrder())
                              + "  |  Slope " + juce::String (spectrumAnalyzer.getSlopeDb(), 1) + " dB/oct"
                              + "  |  " + juce::String (juce::roundToInt (spectrumAnalyzer.getMinDb())) + ".."
                              + juce::String (juce::roundToInt (spectrumAnalyzer.getMaxDb())) + " dB";
            break;
        case ViewMode::Oscilloscope: info.viewName = "Oscilloscope"; break;
        case ViewMode::Waterfall:    info.viewName = "Waterfall"; break;
        default: break;
    }

    // The previous attempt's hint is withdrawn before the content root is captured.
    snapshotHint.release();
    ++snapshotAttempt;
    const auto file = SnapshotExporter::saveSnapshot (contentRoot, info);

    // A default-constructed File stands for failure, so nothing is revealed and the hint says so.
    if (file == juce::File())
    {
        snapshotHint = hintManager.push ("KEY E", "Snapshot failed to save", 30);
        return;
    }

    SnapshotExporter::reveal (file);
    const auto folderName = SnapshotExporter::getFolderDisplayName();
    // Without a folder name to show, the hint falls back to the plain wording instead of ending
    // after "Saved to".
    snapshotHint = hintManager.push ("KEY E", folderName.isNotEmpty() ? "Saved to " + folderName : juce::String ("Snapshot saved"), 30);

    // Clears only the hint it set: a later attempt's hint stays.
    startSnapshotHintTimer (snapshotHintMs, [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this),
                                             attempt = snapshotAttempt]
    {
        // The pointer is tested first because the editor may have been closed while the timer ran.
        // If attempt 7 started the timer and the counter now stands at 8, the hint belongs to
        // attempt 8 and is kept.
        if (safeThis != nullptr && safeThis->snapshotAttempt == attempt)
            safeThis->snapshotHint.release();
    });
}
