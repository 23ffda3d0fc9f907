/*
 * Checks the interpolation helpers against hand-worked values: linear and ease-in forms over int
 * and float time, two- and three-segment ramps, and wrapping an angle into one turn. Before time 0
 * each form gives its start value, and once the duration has passed it gives its end value.
 * Integer forms truncate toward zero and must stay exact where the intermediate products exceed 32
 * or even 64 bits.
 */
#include "math/Interpolation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace Lark;

namespace
{
constexpr float kTol = 1e-5f;
}

TEST(Interpolation, IntegerFormsTruncateAndHoldTheirEnds)
{
    struct Case
    {
        // linear is the expected InterpolateInt result; easeIn is the expected
        // InterpolateIntEaseIn result, which scales the range by the squared fraction of the
        // duration, so t 5 of 10 over 0..100 gives 100 * 0.25 = 25.
        int t, start, end, duration, linear, easeIn;
    };
    const Case cases[] = {
        {5, 0, 100, 10, 50, 25},
        {-1, 0, 100, 10, 0, 0},
        {0, 0, 100, 10, 0, 0},
        {10, 0, 100, 10, 100, 100},
        {99, 0, 100, 10, 100, 100},
        {3, 0, 10, 4, 7, 5},     // 7.5 and 5.625 truncated
        {3, 10, 0, 4, 2, 4},     // downwards: 2.5 and 4.375 truncated toward zero
        {1, -10, 10, 4, -5, -8}, // -8.75 truncated toward zero
        {0, 7, 9, 0, 9, 7},      // zero duration: the end from time 0 on
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(InterpolateInt(c.t, c.start, c.end, c.duration), c.linear) << c.t << " " << c.start << " " << c.end;
        EXPECT_EQ(InterpolateIntEaseIn(c.t, c.start, c.end, c.duration), c.easeIn) << c.t << " " << c.start;
    }
    // Products beyond 32 bits do not overflow.
    EXPECT_EQ(InterpolateInt(50000, 0, 1000000, 100000), 500000);
    EXPECT_EQ(InterpolateIntEaseIn(50000, 0, 1000000, 100000), 250000);
    EXPECT_EQ(InterpolateInt(1, INT_MIN, INT_MAX, 2), 0); // -0.5 truncated
    // Nor beyond 64: a squared time times a value range, a 32-bit span times
    // a 32-bit range.
    EXPECT_EQ(InterpolateIntEaseIn(1000000, 0, 100000000, 2000000), 25000000);
    // With M = INT_MAX, the result is INT_MIN + (2M + 1)((M - 1)/M)^2. That works out to INT_MAX -
    // 4 plus a fraction far below one, which truncates away.
    EXPECT_EQ(InterpolateIntEaseIn(INT_MAX - 1, INT_MIN, INT_MAX, INT_MAX), INT_MAX - 4);
    // Break times INT_MIN, INT_MIN, INT_MAX put t in the third segment, which climbs from INT_MIN
    // to INT_MAX over 2^32 - 1 units. t lies 2^32 - 2 into it, so the value is INT_MIN + 2^32 - 2
    // = INT_MAX - 1.
    EXPECT_EQ(InterpolateInt3(INT_MAX - 1, 0, 0, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX), INT_MAX - 1);
}

TEST(Interpolation, FloatForms)
{
    EXPECT_NEAR(InterpolateFloat(5, 1.0f, 3.0f, 10), 2.0f, kTol);
    EXPECT_FLOAT_EQ(InterpolateFloat(-3, 1.0f, 3.0f, 10), 1.0f);
    EXPECT_FLOAT_EQ(InterpolateFloat(10, 1.0f, 3.0f, 10), 3.0f);
    EXPECT_NEAR(InterpolateFloatF(2.5f, 0.0f, 10.0f, 10.0f), 2.5f, kTol);
    EXPECT_FLOAT_EQ(InterpolateFloatF(-0.1f, 4.0f, 10.0f, 10.0f), 4.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatF(12.0f, 4.0f, 10.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatF(0.0f, 4.0f, 10.0f, 0.0f), 10.0f);
}

TEST(Interpolation, TwoSegments)
{
    // 0 -> 10 over [0, 4), then 10 -> 30 over [4, 14).
    struct Case
    {
        int t, value;
    };
    // Time 3 is 3/4 of the first segment, 7.5, which truncates to 7 in the int form. Time 9 is
    // 5/10 into the second segment, giving 10 + 20 * 0.5 = 20.
    const Case cases[] = {{-1, 0}, {0, 0}, {2, 5}, {3, 7}, {4, 10}, {9, 20}, {13, 28}, {14, 30}, {100, 30}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(InterpolateInt2(c.t, 0, 10, 30, 4, 10), c.value) << c.t;
        EXPECT_NEAR(InterpolateFloat2(c.t, 0, 10, 30, 4, 10), c.t == 3 ? 7.5f : c.t == 13 ? 28.0f : float(c.value),
                    kTol)
            << c.t;
        EXPECT_NEAR(InterpolateFloat2F(float(c.t), 0, 10, 30, 4, 10),
                    c.t == 3 ? 7.5f : c.t == 13 ? 28.0f : float(c.value), kTol)
            << c.t;
    }
}

TEST(Interpolation, ThreeSegmentsByBreakTimes)
{
    // 0 -> 10 by t = 10, -> 20 by t = 20, -> 0 by t = 40.
    struct Case
    {
        int t;
        float value;
    };
    // Time 25 is 5 of the last segment's 20 units, giving 20 - 20 * 5/20 = 15. Time 39 gives 20 -
    // 20 * 19/20 = 1.
    const Case cases[] = {{-5, 0}, {0, 0}, {5, 5}, {10, 10}, {15, 15}, {20, 20}, {25, 15}, {39, 1}, {40, 0}, {90, 0}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(InterpolateFloat3(c.t, 0, 10, 20, 0, 10, 20, 40), c.value, kTol) << c.t;
        EXPECT_EQ(InterpolateInt3(c.t, 0, 10, 20, 0, 10, 20, 40), int(c.value)) << c.t;
    }
    // Break times that coincide leave empty segments and never divide by zero.
    EXPECT_EQ(InterpolateInt3(5, 1, 2, 3, 4, 5, 5, 5), 4);
    EXPECT_EQ(InterpolateInt3(0, 1, 2, 3, 4, 0, 0, 0), 4);
    // With breaks 5, 5, 9, time 5 is where the third segment starts, so its start value 3 comes
    // out.
    EXPECT_FLOAT_EQ(InterpolateFloat3(5, 1, 2, 3, 4, 5, 5, 9), 3.0f);
}

TEST(WrapAngle, WrapsIntoOneTurn)
{
    const float kPi = 3.1415927f;
    struct Case
    {
        float in, out;
    };
    // Results lie in (-pi, pi]. -pi maps to pi, 7 maps to 7 - 2pi (about 0.7168), and -7 maps to
    // the negation of that.
    const Case cases[] = {
        {0.0f, 0.0f},       {kPi, kPi},       {-kPi, kPi},           {7.0f, 7.0f - 6.2831855f},
        {-7.0f, -0.7168147f}, {4 * kPi, 0.0f}, {1.0f + 10 * 6.2831855f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WrapAngle(c.in), c.out, 1e-4f) << c.in;
    EXPECT_NEAR(WrapAngle(7.0f), 0.7168147f, 1e-5f);

    // Huge and non-finite angles end in range, without looping for ever.
    const float odd[] = {1e9f, -3e30f, std::numeric_limits<float>::max()};
    for (float a : odd)
    {
        float w = WrapAngle(a);
        EXPECT_GT(w, -kPi) << a;
        EXPECT_LE(w, kPi) << a;
    }
    EXPECT_EQ(WrapAngle(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(WrapAngle(std::nanf("")), 0.0f);
}
