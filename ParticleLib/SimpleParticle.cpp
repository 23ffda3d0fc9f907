/*
 * Advances a particle's age once per Update, holding it still and undrawn while the age is
 * negative, ending it when a non-zero life is reached, and turning the fade lengths into a draw
 * alpha.
 */
#include "SimpleParticle.h"

#include "graphics/Graphics.h"

#include <algorithm>

namespace Lark
{

void SimpleParticle::Draw(Graphics* g)
{
    if (mAge >= 0)
        DrawParticle(g);
}

bool SimpleParticle::Update()
{
    const int old = mAge++;
    // A new age still below 0 skips the rest: from age -3, two updates return early and the third
    // reaches age 0 and runs UpdateParticle.
    if (old < -1)
        return true;
    if (mLife != 0 && mAge >= mLife)
        return false;
    return UpdateParticle();
}

bool SimpleParticle::UpdateParticle()
{
    mX += mVX;
    mY += mVY;
    return true;
}

void SimpleParticle::StartFadeOut()
{
    if (mLife <= 0)
    {
        // At least 1, since a life of 0 would read as unlimited.
        mLife = std::max(1, mAge + mFadeOut);
        return;
    }
    if (mAge < mLife - mFadeOut)
        mAge = mLife - mFadeOut;
}

int SimpleParticle::GetFadeAlpha(int maxAlpha) const
{
    // Every divisor is checked: a fade of 0 or less never divides.
    if (mAge < mFadeIn)
        return mFadeIn <= 0 ? 0 : mAge * maxAlpha / mFadeIn;
    if (mLife < 1)
        return maxAlpha;
    if (mAge <= mLife - mFadeOut)
        return maxAlpha;
    return mFadeOut <= 0 ? 0 : (mLife - mAge) * maxAlpha / mFadeOut;
}

bool SimpleParticle::ApplyFade(Graphics* g, int maxAlpha) const
{
    const int alpha = GetFadeAlpha(maxAlpha);
    if (alpha < 1)
        return false;
    if (alpha > 254)
        return true;
    Color color = g->GetColor();
    color.mAlpha = alpha;
    g->SetColorizeImages(true);
    g->SetColor(color);
    return true;
}

}
