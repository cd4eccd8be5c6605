#pragma once

#include <juce_core/juce_core.h>

/** Program-wide constant strings, built during static initialisation and never changed. */
namespace SharedStrings
{
    // Footer choice lists; the selected index is the value of the Display property named beside each.
    extern const juce::StringArray channelModeShortLabels;      // "channelMode"
    extern const juce::StringArray viewModeShortLabels;         // "viewMode"
    extern const juce::StringArray waterfallFftSizeLabels;      // "wtfFftIndex"
    extern const juce::StringArray waterfallSpeedLabels;        // "wtfScrollSpeed"
    extern const juce::StringArray waterfallColourSchemeLabels; // "wtfColorScheme"
    extern const juce::StringArray scopeScaleLabels;            // "vScale"
    extern const juce::StringArray timeDivisionLabels;          // "timeDivision"

    extern const juce::String defaultPresetName;

    // Axis labels
    extern const juce::StringArray logFrequencyAxisLabels;
    extern const juce::StringArray linearFrequencyAxisLabels;
    extern const juce::StringArray levelAxisLabels;

    // Parameter display names, in parameter order, and labels
    extern const juce::StringArray parameterNames;
    extern const juce::String gainLabel;
    extern const juce::String dryWetLabel;
    extern const juce::String transientLengthLabel;
    extern const juce::String testFrequencyLabel;
    extern const juce::String testLevelLabel;
    extern const juce::String sweepRateLabel;
    extern const juce::String dcOffsetLabel;

    extern const juce::StringArray testSignalTypeChoices;
    extern const juce::StringArray testSignalStereoChoices;
}

/** Identifiers of the Display tree: its type and its 27 view properties. */
namespace DisplayIds
{
    extern const juce::Identifier Display;
    extern const juce::Identifier channelMode;
    extern const juce::Identifier viewMode;
    extern const juce::Identifier vScale;
    extern const juce::Identifier timeDivision;
    extern const juce::Identifier spectralColoring;
    extern const juce::Identifier timeOffset;
    extern const juce::Identifier wtfFftIndex;
    extern const juce::Identifier wtfColorScheme;
    extern const juce::Identifier wtfScrollSpeed;
    extern const juce::Identifier wtfReassign;
    extern const juce::Identifier fftOrder;
    extern const juce::Identifier overlapFactor;
    extern const juce::Identifier curveDecay;
    extern const juce::Identifier slope;
    extern const juce::Identifier smoothing;
    extern const juce::Identifier primaryVisible;
    extern const juce::Identifier secondaryVisible;
    extern const juce::Identifier ghostVisible;
    extern const juce::Identifier infinitePeak;
    extern const juce::Identifier refPanelVisible;
    extern const juce::Identifier refFilePath;
    extern const juce::Identifier refLoopStart;
    extern const juce::Identifier refLoopEnd;
    extern const juce::Identifier refMatchLoudness;
    extern const juce::Identifier refTrimDb;
    extern const juce::Identifier refPlaying;
    extern const juce::Identifier refSource;

    /** The 27 view properties, in the order above (the type excluded). */
    const juce::Array<juce::Identifier>& viewProperties();
}

/** Identifiers of the saved state. */
namespace StateIds
{
    extern const juce::Identifier PluginState;
    extern const juce::Identifier version;
}
