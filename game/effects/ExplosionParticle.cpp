/*
 * Draws a red circle image at half alpha under the fade, scaled so its half width matches the
 * current radius.
 */
#include "effects/ExplosionParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/LazyTransform.h"

namespace Lark
{

ExplosionParticle::ExplosionParticle(const Vec2& position, int radius)
{
    mX = position.x;
    mY = position.y;
    mLife = 50;
    mFadeOut = 10;
    mSize = static_cast<float>(radius);
}

float ExplosionParticle::GetDrawRadius() const
{
    // Age 0 draws a tenth of the radius and age 4 half of it; from age 10 on, the full radius is
    // drawn.
    if (mAge < 10)
        return mSize * static_cast<float>(mAge + 1) / 10.0f;
    return mSize;
}

void ExplosionParticle::DrawParticle(Graphics* g)
{
    Image* circle = IMAGE_CIRCLE;
    // A width under 2 would leave the scale's divisor below 1.
    if (circle == nullptr || circle->GetWidth() < 2)
        return;
    g->SetColor(Color::ColorFromInt(0xFF0000));
    if (!ApplyFade(g, 128))
        return;
    LazyTransform t;
    t.ScaleUniform(Scale800To1024X(GetDrawRadius()) / (circle->GetWidth() / 2.0f));
    g->DrawImageTransformF(circle, t, Scale800To1024X(mX), Scale800To1024Y(mY));
    g->SetColorizeImages(false);
}

}
