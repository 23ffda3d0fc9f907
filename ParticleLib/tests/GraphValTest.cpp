/*
 * Tests GraphVal, a table of floats indexed from 0: reads outside it return the nearest end,
 * writes past the end fill the gap by even steps from the last entry, and out-of-range writes
 * throw. A variation curve widens each read randomly, drawing from the seeded generator only where
 * the variation is non-zero.
 */
#include "GraphVal.h"
#include "ParticleTestSupport.h"

#include "core/OakException.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

TEST(GraphVal, FreshCurveReadsZeroEverywhere)
{
    GraphVal curve(0);
    for (int index : {-100, -1, 0, 1, 7, 1000000})
        EXPECT_EQ(curve.GetValue(index), 0.0f) << index;
}

TEST(GraphVal, WritesInterpolateTheGapAndReadsHoldTheEnds)
{
    GraphVal curve(0);
    curve.SetConstant(1.0f);
    // Entries 1 to 9 step by (3 - 1) / 10 = 0.2 from entry 0, so entry 5 reads 2.0.
    curve.SetValue(10, 3.0f);
    ASSERT_EQ(curve.GetCount(), 11);
    for (int i = 1; i <= 9; ++i)
        EXPECT_NEAR(curve.GetValue(i), 1.0f + 0.2f * i, 1e-6f) << i;
    EXPECT_EQ(curve.GetValue(10), 3.0f);
    EXPECT_EQ(curve.GetValue(500), 3.0f);
    EXPECT_EQ(curve.GetValue(-5), 1.0f);

    // A write inside the table changes only that entry.
    curve.SetValue(2, 9.0f);
    EXPECT_EQ(curve.GetValue(2), 9.0f);
    EXPECT_NEAR(curve.GetValue(1), 1.2f, 1e-6f);
    EXPECT_NEAR(curve.GetValue(3), 1.6f, 1e-6f);
}

TEST(GraphVal, AppendingAndOneStepGaps)
{
    GraphVal appended(0);
    appended.SetValue(1, 2.0f);
    appended.SetValue(2, 4.0f); // three entries now: 0, 2, 4
    appended.SetValue(3, 8.0f);
    ASSERT_EQ(appended.GetCount(), 4);
    EXPECT_EQ(appended.GetEntry(2), 4.0f);
    EXPECT_EQ(appended.GetEntry(3), 8.0f);

    GraphVal halfway(0);
    halfway.SetValue(1, 2.0f);
    halfway.SetValue(2, 4.0f);
    // Index 4 is two past the end at 2, so the filled entry 3 is the midpoint 6.
    halfway.SetValue(4, 8.0f);
    ASSERT_EQ(halfway.GetCount(), 5);
    EXPECT_EQ(halfway.GetEntry(3), 6.0f);
}

TEST(GraphVal, ResizeScaleAndDeepCopy)
{
    GraphVal curve(4);
    curve.SetValue(3, 8.0f);
    curve.Resize(0);
    EXPECT_EQ(curve.GetCount(), 1);
    curve.Resize(3);
    EXPECT_EQ(curve.GetEntry(2), 0.0f);
    curve.CreateVariation(5)->SetValue(1, 7.0f);
    curve.Scale(2.0f);
    // Entry 0 was 4 from the constructor; Scale doubles it to 8 but leaves the variation's 7.
    EXPECT_EQ(curve.GetEntry(0), 8.0f);
    EXPECT_EQ(curve.GetVariation()->GetEntry(1), 7.0f); // not scaled

    // The copy holds its own variation: setting it leaves the original's entry 7.
    GraphVal copy(curve);
    copy.GetVariation()->SetConstant(1.0f);
    EXPECT_EQ(curve.GetVariation()->GetEntry(1), 7.0f);
}

TEST(GraphVal, RefusesIndexesOutsideTheTable)
{
    GraphVal curve(1);
    EXPECT_THROW(curve.SetValue(-1, 2.0f), OakException);
    EXPECT_THROW(curve.SetValue(GraphVal::kMaxIndex + 1, 2.0f), OakException);
    EXPECT_EQ(curve.GetCount(), 1);
}

TEST(GraphVal, VariationOfZeroDrawsNothingAndTwentyStaysInItsBand)
{
    ParticleTest::SeededRandom seeded(99);
    GraphVal curve(50);
    GraphVal* variation = curve.CreateVariation(0);
    variation->SetValue(5, 20.0f); // 0 at index 0, 20 from 5 on

    // A copy of the generator's state: equal next outputs prove that reading index 0, where the
    // variation is 0, drew nothing.
    MersenneTwister before = seeded.mRandom;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(curve.GetValue(0), 50.0f);
    EXPECT_EQ(seeded.mRandom.NextInt(), before.NextInt()); // no draw was made

    float low = 100.0f;
    float high = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const float v = curve.GetValue(5);
        // Base 50 with a spread of 20 stays in [30, 70); 5000 draws should come within 1 of both
        // ends.
        ASSERT_GE(v, 30.0f);
        ASSERT_LT(v, 70.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 31.0f);
    EXPECT_GT(high, 69.0f);
}

TEST(GraphVal, SeededReadsRepeat)
{
    GraphVal curve(0);
    curve.CreateVariation(10);
    std::vector<float> first;
    std::vector<float> second;
    {
        // Both scopes seed 7, so the five reads with a spread of 10 repeat exactly.
        ParticleTest::SeededRandom seeded(7);
        for (int i = 0; i < 5; ++i)
            first.push_back(curve.GetValue(i));
    }
    {
        ParticleTest::SeededRandom seeded(7);
        for (int i = 0; i < 5; ++i)
            second.push_back(curve.GetValue(i));
    }
    EXPECT_EQ(first, second);
}

}
