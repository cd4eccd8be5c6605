#include "ZandrelAudioProcessorEditor.h"

#include "core/AudioSinkRegistry.h"
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"

namespace
{
    const juce::Identifier presetNameId { "presetName" };
}

ZandrelAudioProcessorEditor::ZandrelAudioProcessorEditor (ZandrelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), zandrelProcessor (p)
{
    setComponentID ("zandrel.contentRoot");

    {
        auto settings = AppSettings::open();
        zandrelProcessor.resetLoudnessOnPlay.store (settings ? settings->getBoolValue ("lufsResetOnPlay", false) : false);
    }

    addAndMakeVisible (spectrum);
    registerSink (&spectrum, AudioSinkKind::Input);
    registerGhost (&spectrum);
    addAndMakeVisible (waterfall);
    registerSink (&waterfall, AudioSinkKind::Input);
    registerGhost (&waterfall);

    addAndMakeVisible (oscilloscope);
    registerSink (&oscilloscope, AudioSinkKind::Input);
    registerGhost (&oscilloscope);

    // The settings file first; a restored state's Display tree then wins for what it holds.
    AppSettings::loadAnalyzerSettings (spectrum);
    spectrum.onSettingsChanged = [this] { AppSettings::saveAnalyzerSettings (spectrum); };
    spectrum.onAuditionFilter = [this] (bool active, float frequency, float q)
    { zandrelProcessor.setFilterStageA (active, frequency, q); };
    spectrum.onBandFilter = [this] (bool active, float centre, float q, bool notch)
    { zandrelProcessor.setFilterStageB (active, centre, q, notch); };
    oscilloscope.setTraceColours (spectrum.getMidColour(), spectrum.getSideColour(),
                                  spectrum.getRefMidColour(), spectrum.getRefSideColour());

    applyDisplayState (zandrelProcessor.displayState.createCopy());
    setCurrentPresetName (zandrelProcessor.displayState.getProperty (presetNameId).toString());

    zandrelProcessor.updateChecker.setCallback ([] (const juce::String&, bool) {});
    syncedGeneration = zandrelProcessor.stateGeneration.load();

    setResizable (true, true);
    setSize (1100, 700);

    startTimer (200);
    zandrelProcessor.addChangeListener (this);
}

ZandrelAudioProcessorEditor::~ZandrelAudioProcessorEditor()
{
    stopTimer();
    zandrelProcessor.removeChangeListener (this);
    zandrelProcessor.monitorReference.store (false);
    zandrelProcessor.updateChecker.setCallback (nullptr);
    storeDisplayState();

    for (auto* sink : registeredSinks)
        zandrelProcessor.removeAudioSink (sink);
    for (auto* ghost : registeredGhosts)
        zandrelProcessor.removeGhostSink (ghost);
}

void ZandrelAudioProcessorEditor::registerSink (IAudioDataSink* sink, int kind)
{
    zandrelProcessor.addAudioSink (sink, kind);
    registeredSinks.add (sink);
    sink->setSampleRate (zandrelProcessor.getSampleRate());
}

void ZandrelAudioProcessorEditor::registerGhost (IGhostDataSink* sink)
{
    zandrelProcessor.addGhostSink (sink);
    registeredGhosts.add (sink);
}

void ZandrelAudioProcessorEditor::storeDisplayState()
{
    if (storesSuppressed || captureDisplay == nullptr)
        return;

    if (zandrelProcessor.stateGeneration.load() != syncedGeneration)
        return;

    auto tree = captureDisplay();
    tree.setProperty (presetNameId, currentPresetName, nullptr);
    zandrelProcessor.displayState = tree;
}

void ZandrelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    syncedGeneration = zandrelProcessor.stateGeneration.load();

    const auto tree = zandrelProcessor.displayState.createCopy();
    applyDisplayState (tree);

    if (tree.hasProperty (presetNameId))
        setCurrentPresetName (tree.getProperty (presetNameId).toString());
}

void ZandrelAudioProcessorEditor::timerCallback()
{
    oscilloscope.setTempoBpm (zandrelProcessor.hostBpm.load());
}

void ZandrelAudioProcessorEditor::applyDisplayState (const juce::ValueTree& tree)
{
    const juce::ScopedValueSetter<bool> suppress (storesSuppressed, true);
    if (applyDisplay != nullptr)
        applyDisplay (tree);
}

void ZandrelAudioProcessorEditor::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name.isEmpty() ? SharedStrings::defaultPresetName : name;
}

void ZandrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101216));
    g.setColour (juce::Colour (0xffd8dde6));
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 28.0f, juce::Font::bold));
    g.drawText ("ZANDREL", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}

void ZandrelAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    spectrum.setBounds (area.removeFromTop (area.getHeight() / 2));
    waterfall.setBounds (area.removeFromLeft (area.getWidth() / 2));
    oscilloscope.setBounds (area);
}
