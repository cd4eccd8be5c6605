#include "FooterBar.h"

#include "core/IChannelDisplayState.h"
#include "core/SharedStrings.h"
#include "ui/ThemePalette.h"
#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/spectrum/ISpectrumControls.h"

FooterBar::FooterBar (IChannelDisplayState& state, juce::AudioProcessorValueTreeState& tree,
                      ISpectrumControls* spectrum, IOscilloscopeControls* scope)
    : displayState (state), parameters (tree), spectrumControls (spectrum), scopeControls (scope),
      viewPill (SharedStrings::viewModeShortLabels, ThemePalette::accentBlue),
      channelModePill (SharedStrings::channelModeShortLabels, ThemePalette::accentGreen),
      lufsToggle ("LUFS", ThemePalette::accentBlueDeep, 14.0f),
      stereoToggle ("STEREO", ThemePalette::accentGreen, 14.0f)
{
    for (auto* c : { (juce::Component*) &viewPill, (juce::Component*) &channelModePill,
                     (juce::Component*) &lufsToggle, (juce::Component*) &stereoToggle })
        addAndMakeVisible (c);

    lufsToggle.setClickingTogglesState (true);
    stereoToggle.setClickingTogglesState (true);

    viewPill.onChange = [this] (int index)
    {
        const int v = (index == 1 || index == 2) ? index : 0;
        setViewMode (v);
        if (onViewModeChange)
            onViewModeChange (static_cast<ViewMode> (v));
    };
    channelModePill.onChange = [this] (int index) { channelModeChanged (index); };
}

FooterBar::~FooterBar() = default;

void FooterBar::channelModeChanged (int index)
{
    if (spectrumControls != nullptr)
        spectrumControls->setChannelMode (index);
    if (scopeControls != nullptr)
        scopeControls->setChannelMode (index);
    displayState.setChannelMode (index);
    if (onChannelModeChange)
        onChannelModeChange (index);
}

void FooterBar::setViewMode (int view)
{
    viewMode = view;
    viewPill.setSelectedIndex (view);
}

void FooterBar::setReferenceSource (int source, const juce::String&)
{
    referenceSource = source;
}

void FooterBar::setReferencePlaying (bool playing)
{
    referencePlaying = playing;
}

void FooterBar::setReferencePanelVisible (bool visible)
{
    referencePanelVisible = visible;
}

void FooterBar::applyThemeColours()
{
    repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}

void FooterBar::resized()
{
    auto area = getLocalBounds().reduced (8, 12);
    viewPill.setBounds (area.removeFromLeft (72));
    area.removeFromLeft (8);
    channelModePill.setBounds (area.removeFromLeft (56));
    stereoToggle.setBounds (area.removeFromRight (stereoToggle.getIdealWidth()));
    area.removeFromRight (8);
    lufsToggle.setBounds (area.removeFromRight (lufsToggle.getIdealWidth()));
}
