/*
 * Pins the processor's public parameter set and the shared text lists to literal expectations. A
 * table gives the expected parameters in host order, and the first test walks it in step with the
 * live list. Further tests check how values map to the normalised range and snap to steps, the
 * wording and order of the choices, and the sizes of the label lists. IDs and names are spelled
 * out as literals here, so renaming one in the code under test makes a test fail.
 */
#include "core/Parameters.h"
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    enum class Kind { Float, Bool, Choice };

    // Expected properties of one parameter, with range and default in real units rather than
    // normalised. For a bool or choice the label column is not compared; the test expects an empty
    // label directly.
    struct ParamCase
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval, defaultValue;
        const char* label;
        bool automatable;
    };

    // Row order is part of the check, since row i is compared with parameter i. A choice ends at
    // its entry count minus one, so five test types give 0 to 4. An interval of 0, as for the test
    // frequency, means no stepping.
    const ParamCase paramTable[] = {
        { "gain", "Gain", Kind::Float, -60.0f, 12.0f, 0.1f, 0.0f, " dB", true },
        { "dryWet", "Dry/Wet", Kind::Float, 0.0f, 100.0f, 1.0f, 100.0f, "%", true },
        { "bypass", "Bypass", Kind::Bool, 0, 1, 1, 0.0f, "", true },
        { "outputPrimaryEnable", "mid", Kind::Bool, 0, 1, 1, 1.0f, "", true },
        { "outputSecondaryEnable", "Side", Kind::Bool, 0, 1, 1, 1.0f, "", true },
        { "transientLength", "Transient Length", Kind::Float, 0.1f, 10.0f, 0.1f, 1.0f, " ms", true },
        { "testSignalEnable", "Test Signal", Kind::Bool, 0, 1, 1, 0.0f, "", false },
        { "testSignalType", "Test Type", Kind::Choice, 0, 4, 1, 0.0f, "", false },
        { "testSignalFreq", "Test Freq", Kind::Float, 20.0f, 20000.0f, 0.0f, 1000.0f, " Hz", false },
        { "testSignalLevelDb", "Test Level", Kind::Float, -60.0f, 0.0f, 0.1f, -18.0f, " dBFS", false },
        { "testSignalStereoMode", "Stereo", Kind::Choice, 0, 5, 1, 0.0f, "", false },
        { "testSignalSweepRate", "Sweep Rate", Kind::Float, 1.0f, 60.0f, 0.5f, 10.0f, " s/dec", false },
        { "testSignalDcOffset", "DC Offset", Kind::Float, -10.0f, 10.0f, 0.01f, 0.0f, " %", false },
    };
}

TEST (Parameters, ThirteenParametersInHostOrderWithIdsRangesDefaultsNamesAndLabels)
{
    ZandrelAudioProcessor processor;
    const auto& params = processor.getParameters();
    // A count mismatch ends the test here, which keeps the loop from indexing past the table.
    ASSERT_EQ (params.size(), (int) std::size (paramTable));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& c = paramTable[i];
        SCOPED_TRACE (c.id);
        // The processor hands out base class pointers; the ID, range and conversion calls below
        // need the ranged type.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), c.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        // The argument is a maximum length, large enough that no expected name is cut short.
        EXPECT_EQ (p->getName (100), c.name);
        EXPECT_EQ (p->isAutomatable(), c.automatable);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        // getDefaultValue() is normalised, so it is converted back to real units first. The raw
        // value on the next line is already in real units and shows that a new processor starts at
        // its defaults.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), c.defaultValue, 1e-4f);
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.id)->load(), c.defaultValue, 1e-4f);

        // Checks the concrete class as well, because a bool and a two-step float could share the
        // same range.
        switch (c.kind)
        {
            case Kind::Float:  EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); EXPECT_EQ (p->getLabel(), c.label); break;
            case Kind::Bool:   EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); EXPECT_EQ (p->getLabel(), ""); break;
            case Kind::Choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); EXPECT_EQ (p->getLabel(), ""); break;
        }
    }
}

TEST (Parameters, SkewsAndSteps)
{
    ZandrelAudioProcessor processor;
    auto* freq = processor.parameters.getParameter ("testSignalFreq");
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    // This skew puts 1000 Hz at the middle of the travel: 980 is 1000 - 20 and 19980 is 20000 -
    // 20, giving about 0.23.
    EXPECT_NEAR (freq->getNormalisableRange().skew, std::log (0.5) / std::log (980.0 / 19980.0), 1e-5);
    EXPECT_FALSE (freq->getNormalisableRange().symmetricSkew);

    auto* dc = processor.parameters.getParameter ("testSignalDcOffset");
    EXPECT_FLOAT_EQ (dc->getNormalisableRange().skew, 0.4f);
    // A symmetric skew bends both halves away from the centre alike, so 0.5 stays at the midpoint
    // of -10 and 10, which is 0.
    EXPECT_TRUE (dc->getNormalisableRange().symmetricSkew);
    EXPECT_NEAR (dc->convertFrom0to1 (0.5f), 0.0f, 1e-6f);

    struct Step { const char* id; float raw; float snapped; };
    // Steps count from the start of the range. For the sweep rate, 10.3 lies 18.6 steps of 0.5
    // above 1, which rounds to 19 steps and gives 10.5.
    for (const auto& s : { Step { "dryWet", 37.4f, 37.0f }, Step { "testSignalSweepRate", 10.3f, 10.5f },
                           Step { "testSignalDcOffset", 1.234f, 1.23f }, Step { "gain", -3.04f, -3.0f } })
    {
        auto* p = processor.parameters.getParameter (s.id);
        EXPECT_NEAR (p->convertFrom0to1 (p->convertTo0to1 (s.raw)), s.snapped, 1e-4f) << s.id;
    }
}

TEST (Parameters, ChoiceListsMatchTheChoiceIndices)
{
    ZandrelAudioProcessor processor;
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("testSignalType"));
    auto* stereo = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("testSignalStereoMode"));
    ASSERT_NE (type, nullptr);
    ASSERT_NE (stereo, nullptr);
    // A choice value is an index into this list, so order matters as much as wording: swapping two
    // entries would change what a stored index selects.
    EXPECT_EQ (type->choices, juce::StringArray ({ "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" }));
    EXPECT_EQ (stereo->choices, juce::StringArray ({ "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" }));
    EXPECT_EQ (processor.parameters.state.getType().toString(), "Parameters");
}

TEST (SharedStrings, ListsHaveOneEntryPerValueOfTheirProperty)
{
    using namespace SharedStrings;
    // Holds a reference, so the shared lists are measured in place.
    struct Case { const juce::StringArray& list; int size; };
    for (const auto& c : { Case { channelModeShortLabels, 4 }, Case { viewModeShortLabels, 3 },
                           Case { waterfallFftSizeLabels, 3 }, Case { waterfallSpeedLabels, 4 },
                           Case { waterfallColourSchemeLabels, 4 }, Case { scopeScaleLabels, 5 },
                           Case { timeDivisionLabels, 8 }, Case { testSignalTypeChoices, 5 },
                           Case { testSignalStereoChoices, 6 }, Case { logFrequencyAxisLabels, 16 },
                           Case { linearFrequencyAxisLabels, 17 }, Case { levelAxisLabels, 19 },
                           Case { parameterNames, 13 } })
        EXPECT_EQ (c.list.size(), c.size);

    for (auto& label : viewModeShortLabels)
        EXPECT_EQ (label.length(), 5);

    // The two percent labels differ by a leading space, and the parameter table expects the same
    // difference.
    EXPECT_EQ (dryWetLabel, "%");
    EXPECT_EQ (dcOffsetLabel, " %");
    EXPECT_EQ (defaultPresetName, "Init");
    EXPECT_EQ (DisplayIds::viewProperties().size(), 27);
    // The preset name must stay out of the view property set, even if the count above still
    // matches.
    EXPECT_FALSE (DisplayIds::viewProperties().contains (juce::Identifier ("presetName")));
}
