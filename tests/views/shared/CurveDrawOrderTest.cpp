/*
 * Checks how an order of five curve kinds is parsed, loaded, saved, reset and labelled. The tests
 * share one settings key with CurveDrawOrder: the helpers below write or read it directly, so a
 * test can plant text before a load or look at what a call has saved. A counter hooked to onChange
 * shows which calls announce a change: setOrder and resetToDefault do so once, while load and a
 * refused order stay silent.
 */
#include "views/shared/CurveDrawOrder.h"

#include "services/AppSettings.h"

#include <gtest/gtest.h>

namespace
{
    void store (const juce::String& text)
    {
        auto settings = AppSettings::open();
        // ASSERT_TRUE returns from the function it stands in, so store must return void. On
        // failure it ends this helper, and the calling test runs on.
        ASSERT_TRUE (settings);
        settings->setValue (AppSettings::Keys::curveDrawOrder, text);
    }

    juce::String stored()
    {
        auto settings = AppSettings::open();
        return settings ? settings->getValue (AppSettings::Keys::curveDrawOrder) : juce::String();
    }

    bool storedPresent()
    {
        auto settings = AppSettings::open();
        // Needed beside stored(), which gives the same empty string for settings that did not open
        // and for a key holding empty text.
        return settings && settings->containsKey (AppSettings::Keys::curveDrawOrder);
    }
}

struct StoredOrderCase
{
    const char* name;
    const char* text;
    std::vector<int> expected; // the order after load, from the default 1, 2, 0, 3, 4
};

class CurveDrawOrderLoad : public ::testing::TestWithParam<StoredOrderCase> {};

TEST_P (CurveDrawOrderLoad, TakesOnlyFiveValidKinds)
{
    const auto& c = GetParam();
    store (juce::CharPointer_UTF8 (c.text));

    CurveDrawOrder order;
    int changes = 0;
    order.onChange = [&] { ++changes; };
    order.load();

    EXPECT_EQ (order.order, c.expected);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (stored(), juce::String (juce::CharPointer_UTF8 (c.text))); // load never writes
}

// Values outside 0..4 are dropped before the count, so "4,3,2,1,0,9" still loads. What remains
// must be five different kinds, or the default stays. A token without digits reads as 0:
// "4,,3,2,1" becomes 4, 0, 3, 2, 1, but a trailing comma adds a sixth value, a second 0, and the
// text is refused. Digits count up to the first other character, so "2.9" is 2. 4294967298 is 2^32
// + 2; wrapped to 32 bits it would pass as kind 2.
INSTANTIATE_TEST_SUITE_P (
    StoredTexts, CurveDrawOrderLoad,
    ::testing::Values (StoredOrderCase { "Reversed", "4,3,2,1,0", { 4, 3, 2, 1, 0 } },
                       StoredOrderCase { "FourValues", "1,2,0,3", { 1, 2, 0, 3, 4 } },
                       StoredOrderCase { "TrailingComma", "4,3,2,1,0,", { 1, 2, 0, 3, 4 } },
                       StoredOrderCase { "SixLetterTokens", "a,b,c,d,e,f", { 1, 2, 0, 3, 4 } },
                       StoredOrderCase { "OutOfRangeDropped", "4,3,2,1,0,9", { 4, 3, 2, 1, 0 } },
                       StoredOrderCase { "BlankBeforeDigit", "2, 1,0,3,4", { 2, 1, 0, 3, 4 } },
                       StoredOrderCase { "Duplicates", "1,1,1,1,1", { 1, 2, 0, 3, 4 } },
                       StoredOrderCase { "OneRepeat", "4,3,2,1,1", { 1, 2, 0, 3, 4 } },
                       StoredOrderCase { "EmptyTokenCountsAsZero", "4,,3,2,1", { 4, 0, 3, 2, 1 } },
                       StoredOrderCase { "SignsAndTrailingText", "+4,-0,3x,2.9,1", { 4, 0, 3, 2, 1 } },
                       StoredOrderCase { "NegativeDropped", "-1,4,3,2,1,0", { 4, 3, 2, 1, 0 } },
                       StoredOrderCase { "HugeNumberDoesNotWrapIntoRange", "4294967298,4,3,2,1,0", { 4, 3, 2, 1, 0 } },
                       StoredOrderCase { "Empty", "", { 1, 2, 0, 3, 4 } }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (CurveDrawOrder, AbsentKeyKeepsTheDefault)
{
    CurveDrawOrder order;
    order.load();
    EXPECT_EQ (order.order, (std::vector<int> { 1, 2, 0, 3, 4 }));
    // Loading must not write the default back. This needs settings that do not hold the key when
    // the test starts.
    EXPECT_FALSE (storedPresent());
}

TEST (CurveDrawOrder, ParsesForAThreeTraceReader)
{
    // The oscilloscope keeps kinds 0..2 of the same stored text.
    EXPECT_EQ (CurveDrawOrder::parseStoredKinds ("1,2,0,3,4", 2), (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (CurveDrawOrder::parseStoredKinds ("1,,2", 2), (std::vector<int> { 1, 0, 2 }));
    // The parser returns a short list as it is; refusing a wrong length is left to load.
    EXPECT_EQ (CurveDrawOrder::parseStoredKinds ("2,1", 2), (std::vector<int> { 2, 1 }));
    EXPECT_TRUE (CurveDrawOrder::parseStoredKinds ("", 2).empty());
}

TEST (CurveDrawOrder, SetOrderSavesAndAnnounces)
{
    CurveDrawOrder order;
    int changes = 0;
    order.onChange = [&] { ++changes; };

    order.setOrder ({ 4, 3, 2, 1, 0 });
    EXPECT_EQ (order.order, (std::vector<int> { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (stored(), "4,3,2,1,0");
    EXPECT_EQ (changes, 1);

    // A fresh order reads what was saved.
    CurveDrawOrder reloaded;
    reloaded.load();
    EXPECT_EQ (reloaded.order, order.order);
}

TEST (CurveDrawOrder, SetOrderOfAnotherLengthChangesAndSavesNothing)
{
    CurveDrawOrder order;
    int changes = 0;
    order.onChange = [&] { ++changes; };

    // Four kinds instead of five: the order, the settings and the listener must all stay
    // untouched.
    order.setOrder ({ 1, 2, 0, 3 });
    EXPECT_EQ (order.order, CurveDrawOrder::defaultOrder());
    EXPECT_FALSE (storedPresent());
    EXPECT_EQ (changes, 0);
}

TEST (CurveDrawOrder, ResetToDefaultSavesTheDefaultText)
{
    CurveDrawOrder order;
    // Sets the field directly, which neither saves nor announces, so the text and the count
    // checked below come from resetToDefault.
    order.order = { 4, 3, 2, 1, 0 };
    int changes = 0;
    order.onChange = [&] { ++changes; };

    order.resetToDefault();
    EXPECT_EQ (order.order, (std::vector<int> { 1, 2, 0, 3, 4 }));
    EXPECT_EQ (stored(), "1,2,0,3,4");
    EXPECT_EQ (changes, 1);
}

TEST (CurveDrawOrder, StoredTextOfEmptyOrderIsEmpty)
{
    EXPECT_EQ (CurveDrawOrder::toStoredText ({}), "");
    EXPECT_EQ (CurveDrawOrder::toStoredText ({ 1, 2, 0, 3, 4 }), "1,2,0,3,4");
}

TEST (CurveDrawOrder, KindLabels)
{
    const juce::StringArray expected { "Ghost", "Primary", "Secondary", "Peak Hold", "Reference Lines", "Unknown", "Unknown" };
    // 5 and -1 lie just outside the valid kinds on either side and must give a label, not an
    // out-of-range read.
    const int kinds[] = { 0, 1, 2, 3, 4, 5, -1 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (CurveDrawOrder::kindLabel (kinds[i]), expected[i]);
}
