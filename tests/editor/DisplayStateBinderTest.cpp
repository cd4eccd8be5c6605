#include "editor/DisplayValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    juce::var arrayValue()
    {
        juce::Array<juce::var> a { 1, 2 };
        return juce::var (a);
    }
}

TEST (DisplayValues, TextAndTypedValuesReadAlikeAndJunkReadsAsAbsent)
{
    struct Case
    {
        const char* name;
        juce::var value;
        std::optional<double> number;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };

    const Case cases[] = {
        { "int", 7, 7.0, 7, true },
        { "text int", "7", 7.0, 7, true },
        { "double", 2.75, 2.75, 2, true },
        { "text double", " 2.75 ", 2.75, 2, true },
        { "negative", "-3.5", -3.5, -3, true },
        { "exponent", "1e3", 1000.0, 1000, true },
        { "bool", true, 1.0, 1, true },
        { "text zero", "0", 0.0, 0, false },
        { "text true", "true", std::nullopt, std::nullopt, true },
        { "text No", "No", std::nullopt, std::nullopt, false },
        { "word", "abc", std::nullopt, std::nullopt, std::nullopt },
        { "number and word", "12abc", std::nullopt, std::nullopt, std::nullopt },
        { "empty", "", std::nullopt, std::nullopt, std::nullopt },
        { "only signs", "+-.", std::nullopt, std::nullopt, std::nullopt },
        { "nan", notANumber, std::nullopt, std::nullopt, std::nullopt },
        { "text nan", "nan", std::nullopt, std::nullopt, std::nullopt },
        { "infinity", infinity, std::nullopt, std::nullopt, std::nullopt },
        { "text inf", "inf", std::nullopt, std::nullopt, std::nullopt },
        { "text overflow", "1e999", std::nullopt, std::nullopt, std::nullopt },
        { "huge", 1.0e300, 1.0e300, 1000000000, true },
        { "huge negative", "-1e300", -1.0e300, -1000000000, true },
        { "void", juce::var(), std::nullopt, std::nullopt, std::nullopt },
        { "array", arrayValue(), std::nullopt, std::nullopt, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (DisplayValues::number (c.value), c.number);
        EXPECT_EQ (DisplayValues::integer (c.value), c.integer);
        EXPECT_EQ (DisplayValues::boolean (c.value), c.boolean);
    }
}

TEST (DisplayValues, HugeValuesStayFiniteAsFloats)
{
    const auto f = DisplayValues::singlePrecision (1.0e300);
    ASSERT_TRUE (f.has_value());
    EXPECT_TRUE (std::isfinite (*f));
    EXPECT_FLOAT_EQ (*DisplayValues::singlePrecision ("0.5"), 0.5f);
    EXPECT_FALSE (DisplayValues::singlePrecision (notANumber).has_value());
}

TEST (DisplayValues, AbsentPropertiesAreNotRead)
{
    juce::ValueTree tree ("Display");
    tree.setProperty ("fftOrder", "12", nullptr);

    EXPECT_EQ (DisplayValues::read (tree, "fftOrder", DisplayValues::integer), 12);
    EXPECT_FALSE (DisplayValues::read (tree, "viewMode", DisplayValues::integer).has_value());
}
