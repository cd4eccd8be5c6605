#include "ZandrelAudioProcessorEditor.h"

#include "core/AudioSinkRegistry.h"
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "services/AppSettings.h"

namespace
{
    const juce::Identifier presetNameId { "presetName" };
}

ZandrelAudioProcessorEditor::ZandrelAudioProcessorEditor (ZandrelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setComponentID ("zandrel.contentRoot");

    {
        auto settings = AppSettings::open();
        processor.resetLoudnessOnPlay.store (settings ? settings->getBoolValue ("lufsResetOnPlay", false) : false);
    }

    addAndMakeVisible (waterfall);
    registerSink (&waterfall, AudioSinkKind::Input);
    registerGhost (&waterfall);

    applyDisplayState (processor.displayState.createCopy());
    setCurrentPresetName (processor.displayState.getProperty (presetNameId).toString());

    processor.updateChecker.setCallback ([] (const juce::String&, bool) {});
    syncedGeneration = processor.stateGeneration.load();

    setResizable (true, true);
    setSize (1100, 700);

    processor.addChangeListener (this);
}

ZandrelAudioProcessorEditor::~ZandrelAudioProcessorEditor()
{
    processor.removeChangeListener (this);
    processor.monitorReference.store (false);
    processor.updateChecker.setCallback (nullptr);
    storeDisplayState();

    for (auto* sink : registeredSinks)
        processor.removeAudioSink (sink);
    for (auto* ghost : registeredGhosts)
        processor.removeGhostSink (ghost);
}

void ZandrelAudioProcessorEditor::registerSink (IAudioDataSink* sink, int kind)
{
    processor.addAudioSink (sink, kind);
    registeredSinks.add (sink);
    sink->setSampleRate (processor.getSampleRate());
}

void ZandrelAudioProcessorEditor::registerGhost (IGhostDataSink* sink)
{
    processor.addGhostSink (sink);
    registeredGhosts.add (sink);
}

void ZandrelAudioProcessorEditor::storeDisplayState()
{
    if (storesSuppressed || captureDisplay == nullptr)
        return;

    if (processor.stateGeneration.load() != syncedGeneration)
        return;

    auto tree = captureDisplay();
    tree.setProperty (presetNameId, currentPresetName, nullptr);
    processor.displayState = tree;
}

void ZandrelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    syncedGeneration = processor.stateGeneration.load();

    const auto tree = processor.displayState.createCopy();
    applyDisplayState (tree);

    if (tree.hasProperty (presetNameId))
        setCurrentPresetName (tree.getProperty (presetNameId).toString());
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
    waterfall.setBounds (getLocalBounds());
}
