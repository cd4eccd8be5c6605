/*
 * Checks that holders share one look-and-feel, which is JUCE's default while a holder lives and is
 * withdrawn with the last one. The default is process-wide, so each test lets go of its holders
 * before it ends.
 */
#include "ui/ZandrelLnfHolder.h"

#include <gtest/gtest.h>

namespace
{
    bool defaultIs (const ZandrelLookAndFeel& lnf)
    {
        return &juce::LookAndFeel::getDefaultLookAndFeel() == &lnf;
    }

    bool defaultIsOurs()
    {
        return dynamic_cast<ZandrelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    }
}

TEST (ZandrelLnfHolder, SharesOneInstanceWhileAnyHolderLives)
{
    // Needs a process in which no holder is alive; one left over from elsewhere would fail here.
    ASSERT_FALSE (defaultIsOurs());

    auto first = ZandrelLnfHolder::getShared();
    auto second = ZandrelLnfHolder::getShared();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), second.get());
    EXPECT_TRUE (defaultIs (first->lookAndFeel));

    // A weak_ptr observes the holder without keeping it alive.
    std::weak_ptr<ZandrelLnfHolder> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    EXPECT_TRUE (defaultIs (second->lookAndFeel)); // closing one editor leaves it installed

    second.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_FALSE (defaultIsOurs()); // JUCE's own default again

    // The old watch stays expired, because this call builds a new holder instead of reviving the
    // first.
    auto third = ZandrelLnfHolder::getShared();
    ASSERT_NE (third, nullptr);
    EXPECT_TRUE (defaultIs (third->lookAndFeel));
    EXPECT_TRUE (watch.expired());
}

TEST (ZandrelLnfHolder, DefaultLookAndFeelRoutesFontsToTheEmbeddedFamily)
{
    // Held to the end of the test, since dropping it would take the default look-and-feel away
    // before the lookup.
    const auto holder = ZandrelLnfHolder::getShared();

    // A family nothing else resolves, so JUCE's typeface cache cannot answer from an earlier lookup.
    const juce::Font font ("Zandrel Unlisted Family", 13.0f, juce::Font::bold);
    const auto face = font.getTypefacePtr();
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "JetBrains Mono");
    EXPECT_EQ (face->getStyle(), "Bold");
}

TEST (ZandrelLnfHolder, ComponentsWithoutTheirOwnLookAndFeelUseIt)
{
    const auto holder = ZandrelLnfHolder::getShared();
    // Declared after the holder, so it is destroyed first.
    juce::Slider slider;
    EXPECT_EQ (&slider.getLookAndFeel(), &holder->lookAndFeel);
}
