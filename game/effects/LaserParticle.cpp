/*
 * Places a bullet mark in 1024-wide screen space at the bullet's position. On a hit, it records
 * the mark's offset from the object and the object's rotation; each update then rebuilds the
 * position from the object's current position, turning the offset by any change in rotation. A
 * miss draws a red 5 x 5 square; a hit draws the bullet-line image in draw mode 1, its scale going
 * from 5 down to 1 over the mark's life.
 */
#include "effects/LaserParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"

namespace Lark
{

namespace
{

constexpr int kPaddleClassType = 103;

}

LaserParticle::LaserParticle(PhysObj* bullet, PhysObj* hitObject) : mHitObject(hitObject)
{
    const Vec2 p = Scale800To1024Point(bullet->GetPosition());
    mX = p.x;
    mY = p.y;
    mColor = 255;
    if (hitObject == nullptr)
    {
        mLife = 15;
        return;
    }
    mHit = true;
    // A paddle hit lasts 10 updates and any other hit 30, with a 5-update fade-out in both cases.
    mLife = hitObject->GetClassType() == kPaddleClassType ? 10 : 30;
    mFadeOut = 5;
    mHitRotation = hitObject->GetRotation();
    const Vec2 o = Scale800To1024Point(hitObject->GetPosition());
    mOffsetX = mX - o.x;
    mOffsetY = mY - o.y;
}

bool LaserParticle::UpdateParticle()
{
    if (!mHit)
        return true;
    const float rotation = mHitObject->GetRotation();
    if (rotation != mHitRotation)
    {
        // Turn the offset with the object, the way the physics turns its
        // points, and remember the rotation it now belongs to.
        TransformMatrix m;
        m.RotateRad(rotation - mHitRotation);
        float x = 0.0f;
        float y = 0.0f;
        m.TransformPoint(mOffsetX, mOffsetY, x, y);
        mOffsetX = x;
        mOffsetY = y;
        mHitRotation = rotation;
    }
    // The position is read again on every update, so the mark follows the object's movement as
    // well as its turning.
    const Vec2 o = Scale800To1024Point(mHitObject->GetPosition());
    mX = o.x + mOffsetX;
    mY = o.y + mOffsetY;
    return SimpleParticle::UpdateParticle();
}

void LaserParticle::DrawParticle(Graphics* g)
{
    const int alpha = GetFadeAlpha(static_cast<int>(mColor));
    if (alpha == 0)
        return;
    if (!mHit)
    {
        g->SetColor(Color::ColorFromIntAlpha(0xFF0000, alpha));
        // The square starts 2 left of and 2 above the bullet point, so a 5-pixel square is centred
        // on it.
        g->FillRect(DrawCoord(mX - 2.0f), DrawCoord(mY - 2.0f), 5, 5);
        return;
    }
    Image* line = IMAGE_BULLETLINE;
    if (line == nullptr)
        return;
    LazyTransform t;
    t.ScaleUniform(InterpolateFloat(mAge, 5.0f, 1.0f, mLife));
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, alpha));
    g->DrawImageTransformF(line, t, mX, mY);
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
}

}
