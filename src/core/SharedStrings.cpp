/*
 * Defines the program's shared label texts and the identifiers that name trees and properties in
 * the saved state. The header has to be included first: its extern declarations give these const
 * objects external linkage, without which other files could not link to them. Label lists are read
 * by position, whereas identifiers are matched by their text after a restore, so order matters for
 * the former and spelling for the latter.
 */
#include "SharedStrings.h"

namespace SharedStrings
{
    // A saved index of 2 means "TRN" here; inserting an entry before it would make existing states
    // select a different label. The same holds for the six lists below.
    const juce::StringArray channelModeShortLabels { "M/S", "L/R", "TRN", "L+R" };
    // Trailing spaces pad each label to five characters.
    const juce::StringArray viewModeShortLabels { "SPEC ", "SCOPE", "WTF  " };
    const juce::StringArray waterfallFftSizeLabels { "2k", "4k", "8k" };
    const juce::StringArray waterfallSpeedLabels { "30", "60", "120", "240" };
    const juce::StringArray waterfallColourSchemeLabels { "JET", "FIRE", "VIRID", "MONO" };
    const juce::StringArray scopeScaleLabels { "0.5x", "0.75x", "1x", "2x", "5x" };
    const juce::StringArray timeDivisionLabels { "1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar" };

    const juce::String defaultPresetName { "Init" };

    const juce::StringArray logFrequencyAxisLabels { "2", "5", "10", "20", "40", "80", "120", "200", "500",
                                                     "1k", "2k", "5k", "10k", "20k", "30k", "40k" };
    // Steps of 2k up to 20k, then steps of 4k up to 48k.
    const juce::StringArray linearFrequencyAxisLabels { "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k",
                                                        "20k", "24k", "28k", "32k", "36k", "40k", "44k", "48k" };
    // Steps of 10 from -130 to -10, then finer ones around 0; the plus signs are part of the text.
    const juce::StringArray levelAxisLabels { "-130", "-120", "-110", "-100", "-90", "-80", "-70", "-60", "-50", "-40",
                                              "-30", "-20", "-10", "-6", "-3", "0", "+3", "+6", "+10" };

    // Positions follow ParamIds, so index 5 belongs to transientLength and index 12 to
    // testSignalDcOffset.
    const juce::StringArray parameterNames { "Gain", "Dry/Wet", "Bypass", "mid", "Side", "Transient Length",
                                             "Test Signal", "Test Type", "Test Freq", "Test Level", "Stereo",
                                             "Sweep Rate", "DC Offset" };
    // The leading space is part of the unit: 6 followed by this text reads "6 dB", while 50
    // followed by dryWetLabel reads "50%".
    const juce::String gainLabel { " dB" };
    const juce::String dryWetLabel { "%" };
    const juce::String transientLengthLabel { " ms" };
    const juce::String testFrequencyLabel { " Hz" };
    const juce::String testLevelLabel { " dBFS" };
    const juce::String sweepRateLabel { " s/dec" };
    const juce::String dcOffsetLabel { " %" };

    const juce::StringArray testSignalTypeChoices { "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" };
    const juce::StringArray testSignalStereoChoices { "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" };
}

namespace DisplayIds
{
    const juce::Identifier Display { "Display" };
    // Property names become XML attribute names in the saved state, so after a rename the values
    // in older states are no longer found.
    const juce::Identifier channelMode { "channelMode" };
    const juce::Identifier viewMode { "viewMode" };
    const juce::Identifier vScale { "vScale" };
    const juce::Identifier timeDivision { "timeDivision" };
    const juce::Identifier spectralColoring { "spectralColoring" };
    const juce::Identifier timeOffset { "timeOffset" };
    const juce::Identifier wtfFftIndex { "wtfFftIndex" };
    const juce::Identifier wtfColorScheme { "wtfColorScheme" };
    const juce::Identifier wtfScrollSpeed { "wtfScrollSpeed" };
    const juce::Identifier wtfReassign { "wtfReassign" };
    const juce::Identifier fftOrder { "fftOrder" };
    const juce::Identifier overlapFactor { "overlapFactor" };
    const juce::Identifier curveDecay { "curveDecay" };
    const juce::Identifier slope { "slope" };
    const juce::Identifier smoothing { "smoothing" };
    const juce::Identifier primaryVisible { "primaryVisible" };
    const juce::Identifier secondaryVisible { "secondaryVisible" };
    const juce::Identifier ghostVisible { "ghostVisible" };
    const juce::Identifier infinitePeak { "infinitePeak" };
    const juce::Identifier refPanelVisible { "refPanelVisible" };
    const juce::Identifier refFilePath { "refFilePath" };
    const juce::Identifier refLoopStart { "refLoopStart" };
    const juce::Identifier refLoopEnd { "refLoopEnd" };
    const juce::Identifier refMatchLoudness { "refMatchLoudness" };
    const juce::Identifier refTrimDb { "refTrimDb" };
    const juce::Identifier refPlaying { "refPlaying" };
    const juce::Identifier refSource { "refSource" };

    const juce::Array<juce::Identifier>& viewProperties()
    {
        // Built on the first call, and copies the identifiers above. That call must therefore come
        // after they are constructed, not from a static initialiser in another file.
        static const juce::Array<juce::Identifier> ids {
            channelMode, viewMode, vScale, timeDivision, spectralColoring, timeOffset, wtfFftIndex,
            wtfColorScheme, wtfScrollSpeed, wtfReassign, fftOrder, overlapFactor, curveDecay, slope,
            smoothing, primaryVisible, secondaryVisible, ghostVisible, infinitePeak, refPanelVisible,
            refFilePath, refLoopStart, refLoopEnd, refMatchLoudness, refTrimDb, refPlaying, refSource
        };
        return ids;
    }
}

namespace StateIds
{
    // Root type of the saved tree; readPluginState rejects a state whose root has another type.
    const juce::Identifier PluginState { "PluginState" };
    const juce::Identifier version { "version" };
}
