/*
 * Checks the easing curves as plain functions, without an engine fixture. A table gives the
 * halfway value of each ease, and one loop tests the ends, the middle and the round trip through
 * the ease's name. The other tests cover the overshoot parameter of the Back eases, times outside
 * 0 to 1, the default ease and a custom curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/ease.h"

using namespace Engine;

namespace {

// One row of the table; the ends need no column because they are 0 and 1 for all the eases.
struct EaseCase {
    Ease ease;
    float half;  // value at 0.5
};

TEST(EaseTest, EndsAreExactAndHalfwayMatches) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::InSine, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f},
        {Ease::InQuad, 0.25f},
        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},
        {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},
        {Ease::InQuart, 0.0625f},
        {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},
        {Ease::InQuint, 0.03125f},
        {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},
        {Ease::InExpo, 0.03125f},
        {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},
        {Ease::InCirc, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f},
        {Ease::InElastic, -0.015625f},
        {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f},
        {Ease::InBack, -0.0876975f},
        {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},
        {Ease::InBounce, 0.234375f},
        {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    for (const auto& c : cases) {
        const char* name = Eases::Name(c.ease);
        // The ends are compared exactly, the middle with a tolerance. A plain exponential curve
        // would start at 2^-10 instead of 0, and a tween has to land on its end value.
        EXPECT_EQ(Eases::Evaluate(c.ease, 0.0f), 0.0f) << name;
        EXPECT_EQ(Eases::Evaluate(c.ease, 1.0f), 1.0f) << name;
        EXPECT_NEAR(Eases::Evaluate(c.ease, 0.5f), c.half, 1e-5) << name;
        Ease parsed;
        ASSERT_TRUE(Eases::ParseName(name, parsed)) << name;
        EXPECT_EQ(parsed, c.ease);
    }
    // Counts rows against the last enumerator, so this relies on InOutBounce staying last and on
    // values that run from 0 without gaps.
    EXPECT_EQ(static_cast<int>(std::size(cases)), static_cast<int>(Ease::InOutBounce) + 1)
        << "every ease is listed";
}

TEST(EaseTest, BackOvershootsAndTakesItsParameter) {
    float peak = 0;
    // The peak lies inside the curve, so it is searched in steps of 0.01; the default overshoot is
    // about 10 percent.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, Eases::Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.09f);
    EXPECT_LT(peak, 1.11f);
    EXPECT_LT(Eases::Evaluate(Ease::InBack, 0.3f), 0.0f);
    // The third argument is the overshoot. At 0.7 a value of 3 gives about 1.162 and the default
    // about 1.080; with 0 the curve is exactly OutCubic, 0.973.
    EXPECT_GT(Eases::Evaluate(Ease::OutBack, 0.7f, 3.0f), Eases::Evaluate(Ease::OutBack, 0.7f));
    EXPECT_EQ(Eases::Evaluate(Ease::OutBack, 0.7f, 0.0f), Eases::Evaluate(Ease::OutCubic, 0.7f));
}

TEST(EaseTest, OutOfRangeTimeIsClampedAndDefaultIsOutQuad) {
    EXPECT_EQ(Eases::Evaluate(Ease::OutQuad, -1.0f), 0.0f);
    EXPECT_EQ(Eases::Evaluate(Ease::OutQuad, 2.0f), 1.0f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    EaseSettings curve;
    EXPECT_EQ(curve.ease, Ease::OutQuad);
    // A custom function takes precedence over the ease: 0.5 cubed is 0.125, where OutQuad would
    // give 0.75.
    curve.custom = [](float t) { return t * t * t; };
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.125f, 1e-6);
    Ease dummy;
    EXPECT_FALSE(Eases::ParseName("Wobbly", dummy));
}

}  // namespace
