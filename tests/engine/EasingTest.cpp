/*
 * Checks the easing curves without an engine fixture: ease() at hand-computed points, at both
 * ends, over its range and where the bounce lands. The end check walks easingTable, so it also
 * reaches the raw functions behind ease(), while the other tests name their curves directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Easing.h"

using eng::Easing;

namespace {
struct Point {
    Easing curve;
    float t;
    float expected;
};

// Values worked out by hand from each curve's formula (not from the code under test).
const Point kPoints[] = {
    {Easing::BackIn, 0.25f, -0.0641366f},    {Easing::BackIn, 0.5f, -0.0876975f},
    {Easing::BackOut, 0.5f, 1.0876975f},     {Easing::BackOut, 0.75f, 1.0641366f},
    {Easing::BounceOut, 0.25f, 0.47265625f}, {Easing::BounceOut, 0.5f, 0.765625f},
    {Easing::BounceOut, 0.9f, 0.988125f},    {Easing::SineIn, 0.25f, 0.0761205f},
    {Easing::SineIn, 0.5f, 0.2928932f},      {Easing::SineOut, 0.25f, 0.3826834f},
    {Easing::SineOut, 0.5f, 0.7071068f},
};
}  // namespace

TEST(Easing, KnownInteriorPoints) {
    // For example, BounceOut at 0.25 is still in its first hop: 7.5625 * 0.25 * 0.25 = 0.47265625.
    for (const Point& p : kPoints)
        EXPECT_NEAR(eng::ease(p.curve, p.t), p.expected, 1e-5f) << "curve " << int(p.curve) << " at " << p.t;
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    int n = 0;
    const eng::EasingEntry* table = eng::easingTable(&n);
    // A curve added to the table must raise this count too.
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        // ease() must hit the ends exactly, unlike the raw functions, which get a tolerance.
        EXPECT_EQ(eng::ease(table[i].kind, 0.0f), 0.0f) << table[i].name;
        EXPECT_EQ(eng::ease(table[i].kind, 1.0f), 1.0f) << table[i].name;
        // The raw curves meet the ends too, up to float rounding.
        EXPECT_NEAR(table[i].fn(0.0f), 0.0f, 1e-6f) << table[i].name;
        EXPECT_NEAR(table[i].fn(1.0f), 1.0f, 1e-5f) << table[i].name;
    }
}

TEST(Easing, BackCurvesLeaveTheRangeAndBounceStaysInside) {
    float minIn = 1, maxOut = 0, minBounce = 1, maxBounce = 0;
    // Samples 0.01 to 0.99; the ends have their own test.
    for (int i = 1; i < 100; ++i) {
        const float t = float(i) / 100;
        minIn = std::min(minIn, eng::ease(Easing::BackIn, t));
        maxOut = std::max(maxOut, eng::ease(Easing::BackOut, t));
        minBounce = std::min(minBounce, eng::ease(Easing::BounceOut, t));
        maxBounce = std::max(maxBounce, eng::ease(Easing::BounceOut, t));
    }
    EXPECT_LT(minIn, -0.09f);  // dips about 10 % below the start
    EXPECT_GT(maxOut, 1.09f);  // overshoots about 10 %
    EXPECT_GE(minBounce, 0.0f);
    EXPECT_LE(maxBounce, 1.0f);
}

// Taking 1e-6 off t keeps the sample inside the hop that is ending. The first hop's slope there is
// 5.5, so the value misses 1 by about 5.5e-6, well within the 1e-4 allowed.
TEST(Easing, BounceTouchesTheEndBetweenHops) {
    // Each hop lands on 1 exactly at its boundary: 1/2.75, 2/2.75, 2.5/2.75.
    EXPECT_NEAR(eng::ease(Easing::BounceOut, 1 / 2.75f - 1e-6f), 1.0f, 1e-4f);
    EXPECT_NEAR(eng::ease(Easing::BounceOut, 2 / 2.75f - 1e-6f), 1.0f, 1e-4f);
    EXPECT_NEAR(eng::ease(Easing::BounceOut, 2.5f / 2.75f - 1e-6f), 1.0f, 1e-4f);
}
