// The editor's side of the processor: the timer, restored states, the view state it stores, the
// view switch and the re-application of theme and text scale.
#include "ZandrelAudioProcessorEditor.h"

#include "core/ZandrelAudioProcessor.h"
#include "preferences/PreferencePanel.h"
#include "ui/ThemePalette.h"

namespace
{
    // Property that carries the preset's name inside the display state. storeCapturedState writes
    // it and changeListenerCallback reads it back, so both must use the same key.
    const juce::Identifier presetNameId { "presetName" };
}

void ZandrelAudioProcessorEditor::timerCallback()
{
    uiController.updateReferenceAvailability(); // every change of availability ends listening

    if (! (ThemePalette::textScale == textScale)) // NaN counts as a difference
        applyTextScale();

    if (headerBar != nullptr)
        headerBar->refreshPresetLabel();

    oscilloscopeView.setTempoBpm (audioProcessor.hostBpm.load());

    reference.followProcessor();

    storeDisplayState();
}

void ZandrelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Read before displayState: should another state arrive in between, the remembered generation
    // is already out of date and storeDisplayState holds back until the next change message.
    lastStateGeneration = audioProcessor.stateGeneration.load();
    const auto restored = audioProcessor.displayState;
    applyDisplayState (restored);
    footerBar.syncToggles();

    // A state without the property leaves the current preset name as it is.
    if (restored.hasProperty (presetNameId))
        presetManager.setCurrentPresetName (restored.getProperty (presetNameId).toString());
}

void ZandrelAudioProcessorEditor::storeDisplayState()
{
    if (suppressStateStore || presetManager.captureDisplayState == nullptr)
        return;

    // A different generation means a restored state still waits for changeListenerCallback;
    // storing now would replace it with the old view.
    if (audioProcessor.stateGeneration.load() != lastStateGeneration)
        return;

    storeCapturedState();
}

// Stores without the suppression and generation checks of storeDisplayState, so a direct call
// overwrites even a state that waits to be applied.
void ZandrelAudioProcessorEditor::storeCapturedState()
{
    if (presetManager.captureDisplayState == nullptr)
        return;

    auto tree = presetManager.captureDisplayState();
    tree.setProperty (presetNameId, presetManager.getCurrentPresetName(), nullptr);
    audioProcessor.replaceDisplayState (tree);
}

void ZandrelAudioProcessorEditor::applyDisplayState (const juce::ValueTree& display)
{
    // Applying a state changes the controls step by step; the flag keeps a half-applied view from
    // being stored, and the setter restores its old value on leaving the scope.
    const juce::ScopedValueSetter<bool> suppress (suppressStateStore, true);
    displayStateBinder.applyDisplayState (display.createCopy(), [this] (ViewMode mode) { applyViewModeCallback (mode); });
}

void ZandrelAudioProcessorEditor::applyViewModeCallback (ViewMode mode)
{
    // The footer is set here because setViewMode does not touch it and returns early for an
    // unchanged mode.
    footerBar.setViewMode (static_cast<int> (mode));
    setViewMode (mode);
}

void ZandrelAudioProcessorEditor::setViewMode (ViewMode mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;
    trackEvent ("view_mode_changed", mode == ViewMode::Spectrum ? "Spectrum"
                                     : mode == ViewMode::Oscilloscope ? "Oscilloscope" : "Waterfall");

    spectrumAnalyzer.setVisible (mode == ViewMode::Spectrum);
    oscilloscopeView.setVisible (mode == ViewMode::Oscilloscope);
    waterfallView.setVisible (mode == ViewMode::Waterfall);
    hintBar.setControlsVisible (mode == ViewMode::Spectrum);

    if (headerBar != nullptr)
        resized();
}

//==============================================================================
//==============================================================================
void ZandrelAudioProcessorEditor::applyThemeColours()
{
    lookAndFeelHolder->lookAndFeel.applyThemeColours();
    footerBar.applyThemeColours();
    spectrumAnalyzer.refreshThemeColours();
    oscilloscopeView.refreshThemeColours();
    // Follows the analyzer's refresh, since the trace colours are read from the analyzer.
    syncOscilloscopeColours();
    repaintRecursively (*this);
}

void ZandrelAudioProcessorEditor::applyTextScale()
{
    // Taken first, so that the next timer tick finds no difference.
    textScale = ThemePalette::textScale;
    sendLookAndFeelChange();
    applyThemeColours();
    resized();
    // JUCE calls resized on a child only when its size changes, so children that keep their bounds
    // need this explicit pass to lay themselves out for the new text scale.
    resizeDescendants (*this);
    if (preferencePanel != nullptr)
        preferencePanel->refreshTextScale();
}

void ZandrelAudioProcessorEditor::syncOscilloscopeColours()
{
    oscilloscopeView.setTraceColours (spectrumAnalyzer.getMidColour(), spectrumAnalyzer.getSideColour(),
                                      spectrumAnalyzer.getRefMidColour(), spectrumAnalyzer.getRefSideColour());
}

void ZandrelAudioProcessorEditor::repaintRecursively (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintRecursively (*child);
}

void ZandrelAudioProcessorEditor::resizeDescendants (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        child->resized();
        resizeDescendants (*child);
    }
}
