/*
 * Tests SimpleParticle's fade alpha, the start of its fade-out, a start delayed through negative
 * age, and the end of its life. CountingParticle counts the inner update and draw hooks that
 * Update and Draw reach.
 */
#include "SimpleParticle.h"

#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{

// Counts calls to UpdateParticle and DrawParticle while still running the base update, so motion
// still happens.
class CountingParticle : public SimpleParticle
{
public:
    bool UpdateParticle() override
    {
        ++mInnerUpdates;
        return SimpleParticle::UpdateParticle();
    }
    void DrawParticle(Graphics*) override { ++mDraws; }
    int mInnerUpdates = 0;
    int mDraws = 0;
};

// The alpha at each age of a particle with those lengths.
std::vector<int> AlphaByAge(int life, int fadeIn, int fadeOut, int ages)
{
    SimpleParticle p;
    p.mLife = life;
    p.mFadeIn = fadeIn;
    p.mFadeOut = fadeOut;
    std::vector<int> alphas;
    for (int age = 0; age < ages; ++age)
    {
        p.mAge = age;
        alphas.push_back(p.GetFadeAlpha(255));
    }
    return alphas;
}

TEST(SimpleParticle, FadeAlphaOverLife)
{
    std::vector<int> out = AlphaByAge(50, 0, 10, 50);
    for (int age = 0; age <= 40; ++age)
        EXPECT_EQ(out[age], 255) << age;
    // The alpha is 255 times the updates left, divided by the fade length, truncated. At age 41,
    // 255 * 9 / 10 = 229.5, giving 229. At age 45, 255 * 5 / 10 = 127.5, giving 127.
    const int tail[] = {229, 204, 178, 153, 127, 102, 76, 51, 25};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[41 + i], tail[i]) << 41 + i;

    std::vector<int> in = AlphaByAge(0, 10, 0, 12);
    // Fading in scales by age instead: at age 1, 255 * 1 / 10 = 25. From age 10 on the alpha stays
    // at 255.
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[1], 25);
    EXPECT_EQ(in[9], 229);
    EXPECT_EQ(in[10], 255);
    EXPECT_EQ(in[11], 255);

    // Fades of 0 or less never divide.
    EXPECT_EQ(AlphaByAge(10, -3, -3, 10)[9], 255);
    // With no fade, an age of 11 is past the life of 10 and gives 0.
    EXPECT_EQ(AlphaByAge(10, 0, 0, 12)[11], 0);
}

TEST(SimpleParticle, StartFadeOut)
{
    struct Case
    {
        int life, age, fadeOut, expectedLife, expectedAge;
    };
    // Fade-out start rules: with an unlimited life, the life is set to age + fadeOut. With a
    // running life, the age jumps to life - fadeOut, but only forward.
    const Case cases[] = {
        {0, 100, 30, 130, 100}, // unlimited: ends fade-out updates from now
        {100, 20, 30, 100, 70}, // running: jumps to the fade's start
        {100, 80, 30, 100, 80}, // already fading
        {0, 0, 0, 1, 0},        // never a life of 0 again
    };
    for (const Case& c : cases)
    {
        SimpleParticle p;
        p.mLife = c.life;
        p.mAge = c.age;
        p.mFadeOut = c.fadeOut;
        p.StartFadeOut();
        EXPECT_EQ(p.mLife, c.expectedLife) << c.life << "/" << c.age;
        EXPECT_EQ(p.mAge, c.expectedAge) << c.life << "/" << c.age;
    }
}

TEST(SimpleParticle, NegativeAgeDelaysTheStart)
{
    CountingParticle p;
    p.mAge = -10;
    p.mVX = 1.0f;
    // Nine updates bring the age from -10 to -1. Throughout, neither hook runs and the velocity
    // moves nothing.
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_TRUE(p.Update());
        p.Draw(nullptr);
    }
    EXPECT_EQ(p.mInnerUpdates, 0);
    EXPECT_EQ(p.mDraws, 0);
    EXPECT_EQ(p.mX, 0.0f);
    EXPECT_TRUE(p.Update()); // the 10th: age 0
    p.Draw(nullptr);
    EXPECT_EQ(p.mInnerUpdates, 1);
    EXPECT_EQ(p.mDraws, 1);
    EXPECT_EQ(p.mX, 1.0f);
}

TEST(SimpleParticle, LifeEndsAtItsLastUpdate)
{
    CountingParticle one;
    one.mLife = 1;
    // The update that ends the life returns false without running the inner update. That is why a
    // life of 3 gives only two inner updates.
    EXPECT_FALSE(one.Update());
    EXPECT_EQ(one.mInnerUpdates, 0);

    CountingParticle three;
    three.mLife = 3;
    EXPECT_TRUE(three.Update());
    EXPECT_TRUE(three.Update());
    EXPECT_FALSE(three.Update());
    EXPECT_EQ(three.mInnerUpdates, 2);

    // A particle left with its default life stays alive through 100 updates.
    CountingParticle unlimited;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(unlimited.Update());
}

TEST(SimpleParticle, ApplyFadeTouchesTheGraphicsOnlyWhenTranslucent)
{
    Graphics g;
    g.SetColor(Color(10, 20, 30, 255));
    SimpleParticle p;
    p.mLife = 20;
    p.mFadeOut = 10;
    p.mAge = 5;
    // At age 5 the alpha is full, so neither the colour nor the colorize flag is touched.
    EXPECT_TRUE(p.ApplyFade(&g, 255));
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 255));
    EXPECT_FALSE(g.GetColorizeImages());

    p.mAge = 15;
    EXPECT_TRUE(p.ApplyFade(&g, 255));
    // At age 15, 255 * 5 / 10 = 127. That becomes the colour's alpha, and colorizing turns on so
    // images take it.
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 127));
    EXPECT_TRUE(g.GetColorizeImages());

    p.mAge = 20;
    // At age 20 the alpha is 0, and false reports that there is nothing to draw.
    EXPECT_FALSE(p.ApplyFade(&g, 255));
}

}
