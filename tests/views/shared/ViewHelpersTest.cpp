/*
 * Checks the helpers that keep a view's cached image aligned with physical pixels. Two pure
 * functions compute the physical scale and the sub-pixel offset, and are fed unusable numbers as
 * well as normal ones. Two update functions compare a component's current value with a cached one
 * and report whether it moved enough to be replaced. The last test draws an image rendered at such
 * a scale and offset and checks that its pixels land where they were rendered.
 */
#include "views/shared/ViewHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinite = std::numeric_limits<float>::infinity();
}

struct ScaleCase
{
    float componentScale, displayScale;
    float expected;
};

class PhysicalScaleFrom : public ::testing::TestWithParam<ScaleCase> {};

TEST_P (PhysicalScaleFrom, MultipliesAndFallsBackToOneForUnusableScales)
{
    const auto c = GetParam();
    EXPECT_FLOAT_EQ (physicalScaleFrom (c.componentScale, c.displayScale), c.expected);
}

// The fallback works in two steps. An unusable display scale counts as 1, which keeps the
// component's 1.25. Then the product is checked: -3 * 2 = -6 is no usable scale, so the result is
// 1.
INSTANTIATE_TEST_SUITE_P (ViewHelpers, PhysicalScaleFrom,
                          ::testing::Values (ScaleCase { 1.0f, 2.0f, 2.0f },
                                             ScaleCase { 2.0f, 1.5f, 3.0f },
                                             ScaleCase { 1.25f, 0.0f, 1.25f }, // the display's scale is unusable
                                             ScaleCase { 1.25f, -2.0f, 1.25f },
                                             ScaleCase { 1.25f, notANumber, 1.25f },
                                             ScaleCase { 1.25f, infinite, 1.25f },
                                             ScaleCase { 0.0f, 2.0f, 1.0f },   // so is the product
                                             ScaleCase { -3.0f, 2.0f, 1.0f },
                                             ScaleCase { notANumber, 2.0f, 1.0f },
                                             ScaleCase { infinite, 1.0f, 1.0f }));

struct OffsetCase
{
    juce::Point<float> screenPosition;
    float displayScale;
    juce::Point<float> expected;
};

class SubPixelOffsetFrom : public ::testing::TestWithParam<OffsetCase> {};

TEST_P (SubPixelOffsetFrom, KeepsTheFractionAtTheDisplayScale)
{
    const auto c = GetParam();
    const auto offset = subPixelOffsetFrom (c.screenPosition, c.displayScale);
    EXPECT_NEAR (offset.x, c.expected.x, 1.0e-5f);
    EXPECT_NEAR (offset.y, c.expected.y, 1.0e-5f);
}

// The position is multiplied by the display scale before the whole part is removed: 10.3 * 1.5 =
// 15.45 leaves 0.45. The fraction is measured from the next lower whole number, so -0.25 gives
// 0.75 and the offset stays within 0 to 1. A NaN or infinite coordinate zeroes its own axis and
// leaves the other alone.
INSTANTIATE_TEST_SUITE_P (ViewHelpers, SubPixelOffsetFrom,
                          ::testing::Values (OffsetCase { { 10.25f, 3.5f }, 1.0f, { 0.25f, 0.5f } },
                                             OffsetCase { { 10.25f, 3.5f }, 2.0f, { 0.5f, 0.0f } },
                                             OffsetCase { { 10.3f, 3.0f }, 1.5f, { 0.45f, 0.5f } },
                                             OffsetCase { { -0.25f, -1.75f }, 1.0f, { 0.75f, 0.25f } },
                                             OffsetCase { { 10.25f, 3.5f }, 0.0f, { 0.25f, 0.5f } }, // counts as 1
                                             OffsetCase { { 10.25f, 3.5f }, -2.0f, { 0.25f, 0.5f } },
                                             OffsetCase { { 10.25f, 3.5f }, notANumber, { 0.25f, 0.5f } },
                                             OffsetCase { { notANumber, 3.5f }, 1.0f, { 0.0f, 0.5f } },
                                             OffsetCase { { 2.5f, -infinite }, 1.0f, { 0.5f, 0.0f } }));

struct ThresholdCase
{
    float componentScale;
    bool expectedChange;
};

class PhysicalScaleThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P (PhysicalScaleThreshold, ReportsOnlyMovesAboveOneHundredth)
{
    const auto c = GetParam();
    juce::Component component;
    component.setSize (100, 100);
    component.setTransform (juce::AffineTransform::scale (c.componentScale));

    // Stands for the scale of the last rendering. 1.005 differs from it by 0.005 and is ignored,
    // while 0.98 differs by 0.02 and counts, so a shrinking scale is noticed too.
    auto cached = 1.0f;
    EXPECT_EQ (updatePhysicalScale (component, cached), c.expectedChange);
    // An ignored move must leave the cached value alone, so that later changes are still measured
    // from the last accepted scale.
    EXPECT_FLOAT_EQ (cached, c.expectedChange ? c.componentScale : 1.0f);
}

// Headless there is no display: its scale counts as 1 and the component's transform decides.
INSTANTIATE_TEST_SUITE_P (ViewHelpers, PhysicalScaleThreshold,
                          ::testing::Values (ThresholdCase { 1.005f, false },
                                             ThresholdCase { 1.02f, true },
                                             ThresholdCase { 0.98f, true },
                                             ThresholdCase { 2.0f, true }));

TEST (ViewHelpers, SubPixelOffsetFollowsAFractionalMoveAboveOneHundredth)
{
    juce::Component component;
    component.setSize (100, 100);
    juce::Point<float> cached;

    component.setTransform (juce::AffineTransform::translation (0.005f, 0.0f));
    EXPECT_FALSE (updateSubPixelOffset (component, cached));
    EXPECT_EQ (cached, juce::Point<float>());

    // setTransform replaces the earlier translation, so the expected x is 0.25 and not 0.255.
    component.setTransform (juce::AffineTransform::translation (0.25f, 0.5f));
    EXPECT_TRUE (updateSubPixelOffset (component, cached));
    EXPECT_NEAR (cached.x, 0.25f, 1.0e-5f);
    EXPECT_NEAR (cached.y, 0.5f, 1.0e-5f);
}

TEST (ViewHelpers, DrawCachedImageLandsPhysicalPixelsOnComponentUnits)
{
    // An image rendered at scale 2 with a half-pixel offset: device pixel (2 x + 0.5) holds unit x.
    juce::Image physical (juce::Image::RGB, 40, 40, true);
    // Covers device columns 21..24 and rows 11..14, which is the block from unit 10 up to 12
    // across and from 5 up to 7 down, at 2 x + 0.5.
    physical.clear ({ 21, 11, 4, 4 }, juce::Colours::red);

    juce::Image target (juce::Image::RGB, 40, 40, true);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f).translated (0.5f, 0.5f));
        // The scale and offset passed here match the transform on g, so drawing has to cancel both
        // and put image pixel 21 on target pixel 21. If the scale were not undone, the red block
        // would start beyond column 40, outside the target.
        drawCachedImage (g, physical, 2.0f, { 0.5f, 0.5f });
    }

    EXPECT_EQ (target.getPixelAt (22, 12), juce::Colour (juce::Colours::red));
    EXPECT_EQ (target.getPixelAt (18, 12), juce::Colour (juce::Colours::black));

    // A null image draws nothing.
    juce::Graphics g (target);
    drawCachedImage (g, {}, 2.0f, {});
}
