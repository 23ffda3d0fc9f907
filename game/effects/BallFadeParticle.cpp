/*
 * Spawns a fading copy of a ball at the ball's screen position, drifting randomly by up to one
 * unit per update on each axis, and draws it as a colorized ball image whose alpha follows the
 * particle's fade.
 */
#include "effects/BallFadeParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "math/LazyTransform.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"

namespace Lark
{

BallFadeParticle::BallFadeParticle(MyBall* ball)
{
    const Vec2 p = Scale800To1024Point(ball->GetPosition());
    mX = p.x;
    mY = p.y;
    const GameObj* obj = GameObj::FromPhysObj(ball);
    const int alpha = obj != nullptr ? obj->GetFadeAlpha() : 255;
    // mColor holds an alpha, not a colour: three quarters of the ball's fade, so 200 gives 150.
    mColor = static_cast<uint32_t>(static_cast<int>(0.75f * static_cast<float>(alpha)));
    mVX = 2.0f * RandomFloat(-0.5f, 0.5f);
    mVY = 2.0f * RandomFloat(-0.5f, 0.5f);
    mLife = 50;
    mFadeOut = 50;
}

void BallFadeParticle::DrawParticle(Graphics* g)
{
    Image* ball = IMAGE_BALL;
    const int alpha = GetFadeAlpha(static_cast<int>(mColor));
    if (ball == nullptr || alpha <= 0)
        return;
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, alpha));
    g->DrawImageTransformF(ball, LazyTransform(), mX, mY);
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
}

}
