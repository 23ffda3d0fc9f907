/*
 * Moves a relax-background trail in a straight line each update and draws it scaled, rotated to
 * its direction of travel, with an alpha that pulses and fades.
 */
#include "effects/RelaxTrail.h"

#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"

namespace Lark
{

RelaxTrail::RelaxTrail(float x, float y, float vx, float vy)
{
    mId = kId;
    mX = x;
    mY = y;
    mVX = vx;
    mVY = vy;
    mSize = 1.5f;
    mColor = 0xFFFFFF;
    mFadeIn = 30;
    mFadeOut = 30;
}

bool RelaxTrail::UpdateParticle()
{
    mX += mVX;
    mY += mVY;
    // Only an axis the trail moves along can end it, so a velocity of 0 on one axis never removes
    // the trail by that axis's bounds.
    if (mVX > 0.0f && mX > 1044.0f)
        return false;
    if (mVX < 0.0f && mX < -20.0f)
        return false;
    if (mVY > 0.0f && mY > 788.0f)
        return false;
    if (mVY < 0.0f && mY < -20.0f)
        return false;
    return true;
}

int RelaxTrail::GetDrawDegrees() const
{
    // Leftward travel is tested first, so a diagonal leftward trail draws at 180. Purely rightward
    // travel keeps 0.
    if (mVX < 0.0f)
        return 180;
    if (mVY < 0.0f)
        return 90;
    if (mVY > 0.0f)
        return 270;
    return 0;
}

void RelaxTrail::DrawParticle(Graphics* g)
{
    Image* trail = IMAGE_RELAX_TRAIL;
    if (trail == nullptr)
        return;
    // The pulse repeats every 200 updates and is the peak alpha that GetFadeAlpha scales during
    // fade-in and fade-out.
    const int pulse = InterpolateInt2(mAge % 200, 75, 245, 75, 100, 100);
    g->SetColorizeImages(true);
    g->SetDrawMode(0);
    g->SetColor(Color::ColorFromIntAlpha(mColor & 0xFFFFFF, GetFadeAlpha(pulse)));
    LazyTransform t;
    t.ScaleUniform(mSize);
    const int degrees = GetDrawDegrees();
    if (degrees != 0)
        t.RotateDeg(static_cast<float>(degrees));
    g->DrawImageTransformF(trail, t, mX, mY);
    g->SetColorizeImages(false);
}

}
