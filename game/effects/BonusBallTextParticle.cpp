/*
 * Builds the text image once, in the constructor, then draws it each update turning from -180
 * degrees to rest while scaling up and back. Its x is clamped so the turned and scaled image stays
 * within the screen. Without the outline font there is no image and nothing is drawn.
 */
#include "effects/BonusBallTextParticle.h"

#include "PhysObj.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr int kBonusBallText = 15;

MemoryImage* MakeBonusBallImage()
{
    if (FONT_HUGE_OUTLINE == nullptr)
        return nullptr;
    // The duplicate is scaled and recoloured for this image only and freed when the function
    // returns.
    std::unique_ptr<Font> font(FONT_HUGE_OUTLINE->Duplicate());
    font->SetScale(0.8f);
    font->SetLayerColorInt("outline", 0xFFA00000u);
    return MakeTextImage(GetLocString(kBonusBallText), font.get(), 0xFF0000);
}

}

BonusBallTextParticle::BonusBallTextParticle(int earnedCount, PhysObj* paddle, float x, float y)
    : mTextImage(MakeBonusBallImage()), mPaddle(paddle)
{
    mFadeIn = 10;
    mFadeOut = 20;
    mX = x;
    mY = y;
    mLife = 150;
    // Profiles with at most three bonus balls earned keep the text for 250 updates; otherwise it
    // lasts 100 without a paddle and 150 with one.
    if (earnedCount >= 0 && earnedCount <= 3)
        mLife = 250;
    else if (paddle == nullptr)
        mLife = 100;
}

BonusBallTextParticle::~BonusBallTextParticle() = default;

int BonusBallTextParticle::ClampDrawX(float x, int halfWidth)
{
    const int drawX = static_cast<int>(x);
    // An x of 1000 with half width 60 reaches 1060, so it becomes 959; an x of 20 would reach -40
    // and becomes 65.
    if (drawX + halfWidth >= 1020)
        return 1019 - halfWidth;
    if (drawX - halfWidth < 5)
        return halfWidth + 5;
    return drawX;
}

int BonusBallTextParticle::DrawnHalfWidth(int width, int height, int degrees, float scale)
{
    if (degrees == 0)
        return static_cast<int>(std::ceil(width * scale)) / 2;
    const double turn = degrees * 3.14159265358979323846 / 180.0;
    // This is the width across the screen of the turned rectangle: a 200 x 50 image at 90 degrees
    // spans 50, so at scale 1 the half width is 25.
    const double across = width * std::fabs(std::cos(turn)) + height * std::fabs(std::sin(turn));
    return static_cast<int>(std::ceil(across * scale / 2.0));
}

void BonusBallTextParticle::DrawParticle(Graphics* g)
{
    if (!mTextImage)
        return;
    g->SetColor(Color::ColorFromInt(0xFFFFFF));
    if (!ApplyFade(g, 255))
        return;
    const int degrees = InterpolateInt(mAge, -180, 0, 20);
    const float scale = InterpolateFloat2(mAge, 0.5f, 1.5f, 1.0f, 10, 20);
    const int x = ClampDrawX(mX, DrawnHalfWidth(mTextImage->GetWidth(), mTextImage->GetHeight(), degrees, scale));
    LazyTransform t;
    if (degrees != 0)
        t.RotateDeg(static_cast<float>(degrees));
    t.ScaleUniform(scale);
    g->DrawImageTransform(mTextImage.get(), t, static_cast<float>(x), static_cast<float>(static_cast<int>(mY + 55.0f)));
    g->SetColorizeImages(false);
}

}
