/*
 * Builds the plug-in's full parameter list: six processing parameters first, then seven for the
 * test signal. Names and unit labels come from SharedStrings and ids from ParamIds, and
 * createParameterLayout joins them with ranges and defaults. The processing parameters can be
 * automated by the host, the test signal ones cannot.
 */
#include "Parameters.h"
#include "SharedStrings.h"

#include <cmath>

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using Float = juce::AudioParameterFloat;

    // The 1 is JUCE's version hint, which Audio Unit hosts rely on for parameter order when later
    // releases add parameters.
    juce::ParameterID pid (const char* id) { return { id, 1 }; }

    juce::AudioParameterFloatAttributes floatAttributes (const juce::String& label, bool automatable)
    {
        return juce::AudioParameterFloatAttributes().withLabel (label).withAutomatable (automatable);
    }

    // The index is a position in parameterNames, so reordering that array renames parameters
    // without any compile error.
    const juce::String& nameOf (int index) { return SharedStrings::parameterNames.getReference (index); }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace SharedStrings;
    Layout layout;

    // The range arguments are minimum, maximum, step and skew; a skew of 1 is linear.
    layout.add (std::make_unique<Float> (pid (ParamIds::gain), nameOf (0),
                                         juce::NormalisableRange<float> (-60.0f, 12.0f, 0.1f, 1.0f), 0.0f,
                                         floatAttributes (gainLabel, true)));
    // Held in percent; ParameterListener divides by 100 before the engine sees it.
    layout.add (std::make_unique<Float> (pid (ParamIds::dryWet), nameOf (1),
                                         juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 1.0f), 100.0f,
                                         floatAttributes (dryWetLabel, true)));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ParamIds::bypass), nameOf (2), false));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ParamIds::outputPrimaryEnable), nameOf (3), true));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ParamIds::outputSecondaryEnable), nameOf (4), true));
    layout.add (std::make_unique<Float> (pid (ParamIds::transientLength), nameOf (5),
                                         juce::NormalisableRange<float> (0.1f, 10.0f, 0.1f, 1.0f), 1.0f,
                                         floatAttributes (transientLengthLabel, true)));

    // Each with-call returns a changed copy, so these two can be shared by several parameters.
    const auto notAutomatableBool = juce::AudioParameterBoolAttributes().withAutomatable (false);
    const auto notAutomatableChoice = juce::AudioParameterChoiceAttributes().withAutomatable (false);

    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ParamIds::testSignalEnable), nameOf (6), false,
                                                            notAutomatableBool));
    // The value is an index into the choices, so their order matters and the default is the first
    // one.
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (ParamIds::testSignalType), nameOf (7),
                                                              testSignalTypeChoices, 0, notAutomatableChoice));

    // Skew that puts 1 kHz in the middle of the normalised range.
    juce::NormalisableRange<float> freqRange (20.0f, 20000.0f, 0.0f, 1.0f);
    freqRange.setSkewForCentre (1000.0f);
    layout.add (std::make_unique<Float> (pid (ParamIds::testSignalFreq), nameOf (8), freqRange, 1000.0f,
                                         floatAttributes (testFrequencyLabel, false)));
    layout.add (std::make_unique<Float> (pid (ParamIds::testSignalLevelDb), nameOf (9),
                                         juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f, 1.0f), -18.0f,
                                         floatAttributes (testLevelLabel, false)));
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (ParamIds::testSignalStereoMode), nameOf (10),
                                                              testSignalStereoChoices, 0, notAutomatableChoice));
    layout.add (std::make_unique<Float> (pid (ParamIds::testSignalSweepRate), nameOf (11),
                                         juce::NormalisableRange<float> (1.0f, 60.0f, 0.5f, 1.0f), 10.0f,
                                         floatAttributes (sweepRateLabel, false)));
    // The final true applies the skew outward from the centre on both sides, giving finer control
    // near 0: three quarters of the way along reads about 1.77, where a linear range would give 5.
    layout.add (std::make_unique<Float> (pid (ParamIds::testSignalDcOffset), nameOf (12),
                                         juce::NormalisableRange<float> (-10.0f, 10.0f, 0.01f, 0.4f, true), 0.0f,
                                         floatAttributes (dcOffsetLabel, false)));
    return layout;
}
