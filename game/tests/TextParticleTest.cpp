/*
 * Tests the floating score text and the level's intro title. TextParticle is checked for how
 * ClampToScreen keeps it inside a 10-pixel margin, the life, speed and font the level gives points
 * text, drawing through a cached image or directly with a shadow, and how extreme positions are
 * pinned when drawn. IntroText is checked for holding its age at -1 while certain top dialogs are
 * open. BoundFont swaps a font global for a FixedFont whose logged calls the draw tests count, so
 * each BoundFont must outlive the drawing it observes.
 */
#include "effects/TextParticle.h"

#include "EffectsTestSupport.h"
#include "LevelPlayBench.h"
#include "ParticleSystem.h"
#include "common/ResourceIds.h"
#include "effects/IntroText.h"
#include "tests/support/FixedFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Lark;

namespace
{

// Binds a font resource global to a fixed-metrics font for the scope.
class BoundFont
{
public:
    // mGlobal refers to the game's global itself, so assigning through it points every user of
    // that font at mFont; the destructor puts the saved pointer back.
    explicit BoundFont(Font*& global) : mGlobal(global), mOld(global) { mGlobal = &mFont; }
    ~BoundFont() { mGlobal = mOld; }
    FixedFont mFont;

private:
    Font*& mGlobal;
    Font* mOld;
};

}

TEST(TextParticle, ClampToScreen)
{
    // Each '8' is 10 pixels wide and the text is centred on x. For 2 chars the left edge is x -
    // 10: at x 0 it is -10, moved to the margin of 10, so x becomes 20. At 19.5 the edge truncates
    // to int 9, one short, so x gains 1 to 20.5. At 1020 the right edge 1030 is pulled to 1014,
    // giving 1004. With 110 chars the text is 1100 wide, so the left margin wins: 10 + 550 = 560.
    // Vertically the point itself stays within 10..758, and 5.5 moves by whole pixels to 10.5.
    BoundFont font(FONT_ACME_NORMAL_OUTLINE_PLAIN);
    struct Case
    {
        int chars; // 10 pixels each
        float x, y;
        float wantX, wantY;
    };
    const Case cases[] = {
        {2, 0.0f, 300.0f, 20.0f, 300.0f},        // left edge moved to 10
        {2, 20.0f, 300.0f, 20.0f, 300.0f},       // left edge at 10 already
        {2, 19.5f, 300.0f, 20.5f, 300.0f},       // left edge int(9.5) = 9
        {2, 1020.0f, 300.0f, 1004.0f, 300.0f},   // right edge to 1014
        {110, 512.0f, 300.0f, 560.0f, 300.0f},   // wider than the screen: the left margin wins
        {2, 500.0f, 0.0f, 500.0f, 10.0f},        // top: by the point itself
        {2, 500.0f, 5.5f, 500.0f, 10.5f},
        {2, 500.0f, 768.0f, 500.0f, 758.0f},     // bottom
        {2, 500.0f, 758.9f, 500.0f, 758.9f},
    };
    for (const Case& c : cases)
    {
        TextParticle p;
        p.mText = LarkString(std::string(c.chars, '8'));
        p.mX = c.x;
        p.mY = c.y;
        p.ClampToScreen(0.0f, 0.0f, 1024.0f, 768.0f);
        EXPECT_FLOAT_EQ(p.mX, c.wantX) << c.chars << " chars at " << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(p.mY, c.wantY) << c.chars << " chars at " << c.x << ", " << c.y;
    }
}

// Each ShowPointsText call adds one particle in call order, so indices 0, 1 and 2 are the orb's,
// the corner orb's and the block's text. Orb text rises 0.1 per update and lives 100 updates.
// Block text stands still, lives 50, uses font 12 and gets a shadow colour.
TEST(TextParticle, PointsOnOrbsRiseAndOthersStay)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialWood);
    WaterBall* corner = bench.AddOrb(2, 2, kMaterialWood);
    BlockRect* block = bench.AddBlock(799, 599, 60);
    ParticleSystem* particles = bench.mBoard.GetParticles();
    bench.mLevel->ShowPointsText(orb, 500);
    bench.mLevel->ShowPointsText(corner, 10);
    bench.mLevel->ShowPointsText(block, 20);
    ASSERT_EQ(particles->GetCount(), 3);
    auto* onOrb = static_cast<TextParticle*>(particles->GetParticle(0));
    auto* inCorner = static_cast<TextParticle*>(particles->GetParticle(1));
    auto* onBlock = static_cast<TextParticle*>(particles->GetParticle(2));
    EXPECT_EQ(onOrb->mText.ToStdString(), "+500");
    EXPECT_EQ(onOrb->mLife, 100);
    EXPECT_FLOAT_EQ(onOrb->mVY, -0.1f);
    EXPECT_EQ(onOrb->mFontId, FONT_ACME_NORMAL_OUTLINE_PLAIN_ID);
    EXPECT_EQ(onOrb->mFontId, 40);
    // The expected start is 128 minus the orb's radius minus 10. Ten updates at -0.1 then lift it
    // by exactly 1, which the check after the update loop confirms.
    EXPECT_FLOAT_EQ(onOrb->mY, 128.0f - static_cast<float>(orb->GetRadius()) - 10.0f);
    EXPECT_EQ(onBlock->mLife, 50);
    EXPECT_EQ(onBlock->mVY, 0.0f);
    EXPECT_EQ(onBlock->mFontId, 12);
    EXPECT_NE(onBlock->mShadowColor, 0);
    // Inside the screen: the points by whole pixels within the margin.
    for (TextParticle* t : {onOrb, inCorner, onBlock})
    {
        EXPECT_GE(t->mX, 10.0f);
        EXPECT_LE(t->mX, 1014.0f);
        EXPECT_GE(t->mY, 0.0f);
        EXPECT_LT(t->mY, 768.0f);
    }
    // The block sits near the bottom right, so its text is pulled up to the bottom limit 768 - 10.
    EXPECT_EQ(static_cast<int>(onBlock->mY), 758);
    for (int i = 0; i < 10; ++i)
        particles->Update();
    EXPECT_NEAR(onOrb->mY, 128.0f - static_cast<float>(orb->GetRadius()) - 10.0f - 1.0f, 1e-3f);
    for (int i = 0; i < 40; ++i)
        particles->Update();
    // At 50 updates the block's text has ended but both orb texts remain. By 100 updates those end
    // too.
    EXPECT_EQ(particles->GetCount(), 2) << "the block's text lives 50 updates";
    for (int i = 0; i < 50; ++i)
        particles->Update();
    EXPECT_EQ(particles->GetCount(), 0);
}

// With mDrawAsImage set, the first draw measures the text and renders it once into an image,
// giving two font calls. Later draws reuse that image, so changing mText afterwards does not
// change what is drawn.
TEST(TextParticle, SoftwareDrawingRendersTheTextOnce)
{
    BoundFont font(FONT_ACME_NORMAL_OUTLINE_PLAIN);
    TextParticle p;
    ASSERT_TRUE(p.mDrawAsImage) << "no accelerated display in this test";
    p.mText = "+100";
    p.mX = 300.0f;
    p.mY = 200.0f;
    p.mAge = 20;
    EXPECT_EQ(DrawCalls(p), 1u);
    EXPECT_TRUE(p.HasTextImage());
    // Measured once and rendered once.
    EXPECT_EQ(font.mFont.mCalls.size(), 2u);
    p.mText = "+999";
    EXPECT_EQ(DrawCalls(p), 1u);
    EXPECT_EQ(font.mFont.mCalls.size(), 2u) << "a changed text keeps its first image";
}

// "+20" is 30 wide, so both calls start at 300 - 15. The shadow is drawn first, offset by 2, and
// the text by 1. At age 5 both use alpha 0x7F: the shadow keeps its RGB, and the text is white.
TEST(TextParticle, DirectDrawingWithShadow)
{
    BoundFont font(FONT_ACME_TINY);
    TextParticle p;
    p.mDrawAsImage = false;
    p.mFontId = FONT_ACME_TINY_ID;
    p.mText = "+20";
    p.mShadowColor = 0x000001;
    p.mX = 300.0f;
    p.mY = 200.0f;
    p.mAge = 5; // fading in: alpha 127
    DrawCalls(p);
    ASSERT_EQ(font.mFont.mCalls.size(), 2u);
    // Centred on x (width 30); the baseline half a line above the centre.
    const FixedFont::Call& shadow = font.mFont.mCalls[0];
    const FixedFont::Call& text = font.mFont.mCalls[1];
    EXPECT_EQ(shadow.mX, 300 - 15 + 2);
    EXPECT_EQ(shadow.mY, 200 + 10 - 7 + 2);
    EXPECT_EQ(text.mX, 300 - 15 + 1);
    EXPECT_EQ(text.mY, 200 + 10 - 7 + 1);
    EXPECT_EQ(shadow.mColor.ToInt(), 0x7F000001u);
    EXPECT_EQ(text.mColor.ToInt(), 0x7FFFFFFFu);
}

// A saved game may put the scored object anywhere in the float range: the
// text keeps a finite place, and its drawing is pinned far off the screen
// instead of converting a place beyond int.
TEST(TextParticle, FarOffPlacesStayOffScreen)
{
    BoundFont font(FONT_ACME_TINY);
    const struct
    {
        float x, y;
        int drawnX, drawnY; // where the text (not its shadow) is drawn
    } cases[] = {
        {-1.4e38f, 300.0f, -16777216, 300 + 10 - 7 + 1},
        {3.0e38f, 3.0e38f, 16777216, 16777216 + 10 - 7 + 1},
        {500.0f, -3.0e38f, 500 - 15 + 1, -16777216 + 10 - 7 + 1},
        {NAN, NAN, -16777216, -16777216 + 10 - 7 + 1},
    };
    for (const auto& c : cases)
    {
        TextParticle p;
        p.mDrawAsImage = false;
        p.mFontId = FONT_ACME_TINY_ID;
        p.mText = "+20";
        p.mX = c.x;
        p.mY = c.y;
        p.ClampToScreen(0.0f, 0.0f, 1024.0f, 768.0f);
        if (!std::isnan(c.x))
        {
            EXPECT_TRUE(std::isfinite(p.mX) && std::isfinite(p.mY)) << c.x << ", " << c.y;
        }
        // The raw values are restored after clamping, so the pinning seen is done by drawing
        // itself, not by ClampToScreen.
        p.mX = c.x;
        p.mY = c.y;
        p.mAge = 20;
        font.mFont.mCalls.clear();
        DrawCalls(p);
        ASSERT_EQ(font.mFont.mCalls.size(), 1u) << c.x << ", " << c.y;
        EXPECT_EQ(font.mFont.mCalls[0].mX, c.drawnX) << c.x << ", " << c.y;
        EXPECT_EQ(font.mFont.mCalls[0].mY, c.drawnY) << c.x << ", " << c.y;
    }
}

// While dialog 42 is on top, the title stays at age -1 and draws nothing through 100 updates. Once
// dialog 42 is replaced by dialog 11, one update takes the age to 0 and 300 more end its life,
// giving 301. The cap of 1000 only stops a title that never ends.
TEST(IntroText, WaitsUnderTheHintDialogWithItsLifeAhead)
{
    LevelPlayBench bench;
    ParticleSystem system;
    RefPtr<IntroText> title(new IntroText(bench.mLogic.Get()));
    EXPECT_EQ(title->mId, 1236);
    int updates = 0;
    {
        TopDialog hint(bench.mApp, 42);
        system.AddParticle(title.Get());
        for (int i = 0; i < 100; ++i)
        {
            system.Update();
            EXPECT_EQ(DrawCalls(*title), 0u);
        }
        EXPECT_EQ(title->mAge, -1);
    }
    {
        TopDialog other(bench.mApp, 11);
        while (system.GetCount() > 0 && updates < 1000)
        {
            system.Update();
            ++updates;
        }
    }
    EXPECT_EQ(updates, 301) << "one update to age 0, then its whole life of 300";
}

// Updated directly, with no particle system: dialog 34 alone keeps the age at -1.
TEST(IntroText, WaitsForThePowerupChoice)
{
    LevelPlayBench bench;
    RefPtr<IntroText> title(new IntroText(bench.mLogic.Get()));
    TopDialog choice(bench.mApp, 34);
    for (int i = 0; i < 10; ++i)
        title->Update();
    EXPECT_EQ(title->mAge, -1);
}
