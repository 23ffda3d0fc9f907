/*
 * Builds and draws the paddle's power-up button hint. The constructor picks, by precedence among
 * the given bits, a first and a second power-up. The update keeps the particle only while the
 * paddle holds balls. The draw turns both pictures with the paddle and places a mouse cel beside
 * each. Pictures come from the installed hook, so without the hook nothing is drawn between the
 * transform push and pop.
 */
#include "effects/PowerupButtonParticle.h"

#include "common/GameHelpers.h"
#include "common/PowerupPrecedence.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"
#include "objects/Paddle.h"

namespace Lark
{

PowerupButtonParticle::PowerupImageHook PowerupButtonParticle::sPowerupImageHook = nullptr;

PowerupButtonParticle::PowerupButtonParticle(Paddle* paddle, PowerupBits bits, const std::vector<int>& order)
    : mPaddle(paddle), mBits(bits)
{
    mId = kId;
    mLife = 0;
    mFadeIn = 10;
    mFadeOut = 10;
    // Tests each single bit from 1 up to 0x800000. A set bit of precedence place 1 becomes the
    // left-button power-up and one of place 2 the right-button one. Other places are dropped, and
    // a later bit of the same place overwrites an earlier one.
    for (PowerupBits bit = 1; bit != 0 && bit <= 0x800000; bit <<= 1)
    {
        if ((bits & bit) == 0)
            continue;
        const int place = GetPowerupPrecedence(bit, bits, order);
        if (place == 1)
            mFirst = bit;
        else if (place == 2)
            mSecond = bit;
    }
}

bool PowerupButtonParticle::UpdateParticle()
{
    // The hint ends (false) once the paddle is gone or no longer holds a ball; otherwise the base
    // update runs.
    if (!mPaddle || !mPaddle->HoldsBalls())
        return false;
    return SimpleParticle::UpdateParticle();
}

void PowerupButtonParticle::DrawPowerup(Graphics* g, Image* picture, int k, float x, float py)
{
    // Cel 1 of the picture is drawn at 0.8 scale, centred at top plus half the cel height: a
    // 40-high cel centres at py - 55.
    const float top = py - 75.0f;
    const Rect cel = picture->GetCellRect(1);
    LazyTransform scale;
    scale.ScaleUniform(0.8f);
    g->DrawImageTransformSrc(picture, scale, cel, x, top + cel.mHeight / 2.0f);
    Image* mouse = IMAGE_MOUSE;
    if (mouse == nullptr)
        return;
    // The pressed button blinks off for the first 30 of every 120 updates.
    const int mouseCel = mAge % 120 < 30 ? 0 : k + 1;
    LazyTransform small;
    small.ScaleUniform(0.75f);
    const float mx = k == 0 ? x - 40.0f : x + 40.0f;
    g->DrawImageTransformSrc(mouse, small, mouse->GetCellRect(mouseCel), mx, py - 35.0f);
}

void PowerupButtonParticle::DrawParticle(Graphics* g)
{
    if (!mPaddle)
        return;
    const int alpha = GetFadeAlpha(255);
    if (alpha == 0)
        return;
    // The paddle point, scaled to 1024-wide coordinates, is the pivot: translating it to the
    // origin, rotating and translating back turns the hint about it.
    const Vec2 p = Scale800To1024Point(mPaddle->GetPosition());
    TransformMatrix m;
    m.Translate(-p.x, -p.y);
    m.RotateRad(mPaddle->GetRotation());
    m.Translate(p.x, p.y);
    g->PushTransform(m);
    g->SetColorizeImages(true);
    g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, alpha));
    // Pictures sit 130 apart from 65 left of the pivot, so two land at p.x - 65 and p.x + 65. A
    // skipped first picture leaves the second at p.x - 65.
    float x = p.x - 65.0f;
    const PowerupBits bits[2] = {mFirst, mSecond};
    for (int k = 0; k < 2; ++k)
    {
        Image* picture = bits[k] != 0 && sPowerupImageHook != nullptr ? sPowerupImageHook(bits[k]) : nullptr;
        if (picture == nullptr)
            continue;
        DrawPowerup(g, picture, k, x, p.y);
        x += 130.0f;
    }
    g->PopTransform();
    g->SetColorizeImages(false);
}

}
