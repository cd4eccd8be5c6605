#pragma once

#include <juce_core/juce_core.h>

/** The footer's icons: small SVG documents drawn in black, recoloured by the widgets. */
namespace FooterIcons
{
    const juce::String& spectrumView();   // bars
    const juce::String& scopeView();      // wave
    const juce::String& threeLines();     // waterfall view and its FFT pill
    const juce::String& midSide();
    const juce::String& leftRight();
    const juce::String& transient();
    const juce::String& monoSum();
    const juce::String& speaker();
    const juce::String& mutedSpeaker();
    const juce::String& sourceSidechain();
    const juce::String& sourceFile();
    const juce::String& filePlaying();
    const juce::String& star();
    const juce::String& padlock();
    const juce::String& dot();

    /** The view icon: the wave for 1, the three lines for 2, the bars otherwise. */
    const juce::String& forView (int view);

    /** The channel-mode icon: M/S for 0, TRN for 2, L+R for 3, L/R otherwise. */
    const juce::String& forChannelMode (int mode);
}
