#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

/** Setting parameters in their plain units as a host would, and reading them back. */

/** Sets a parameter by its plain value, notifying listeners as a host would. */
inline void setParameter (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plainValue (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getRawParameterValue (id)->load();
}

/**
    How close a plain value comes back from a trip through the normalised value: a thousandth of
    the parameter's step, or a millionth of its range when it moves continuously. Float rounding,
    fused multiply-adds included, stays far below it; a wrong value is at least a step away.
*/
inline float roundTripTolerance (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.interval > 0.0f ? range.interval * 1.0e-3f : (range.end - range.start) * 1.0e-6f;
}

/** Whether the parameter holds expected within its round-trip tolerance; says which and by how much when not. */
inline ::testing::AssertionResult plainValueIs (const juce::AudioProcessorValueTreeState& state, const char* id,
                                                float expected)
{
    const auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return ::testing::AssertionFailure() << "no parameter " << id;

    const auto value = plainValue (state, id);
    const auto tolerance = roundTripTolerance (*parameter);
    if (std::abs (value - expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << id << " is " << value << ", expected " << expected << " within " << tolerance;
}
