/*
 * Spawns sparkles at a point with a random start hue and draws each as a cel of the sparkle strip
 * that advances with age. Rainbow sparkles shift hue and fade; plain sparkles draw in their colour
 * word at full alpha.
 */
#include "effects/SparkleParticle.h"

#include "ParticleRandom.h"
#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "math/MersenneTwister.h"

namespace Lark
{

SparkleParticle::SparkleParticle(float x, float y)
{
    mX = x;
    mY = y;
    mLife = 100;
    // The remainder by 255 becomes the start hue that the rainbow draw advances from.
    mColor = static_cast<uint32_t>(GetParticleRandom().NextInt() % 255);
    mFadeOut = 10;
}

void SparkleParticle::DrawParticle(Graphics* g)
{
    // A divisor below 1 shows the first cel throughout.
    const int divisor = mCelDivisor > 0 ? mCelDivisor : 1;
    // With divisor 2 and offset 0, ages 0 and 1 show cel 0 and age 6 shows cel 3. Past the strip's
    // last column nothing draws, so the sparkle can vanish before its life ends.
    const int cel = mAge / divisor + mCelOffset;
    if (mRainbow)
    {
        // The hue grows 5 per update from the start hue; the plain branch below ignores the fade.
        const uint32_t rgb = LarkAppBase::HSLToRGB(static_cast<int>(mColor) + 5 * mAge, 255, 128);
        DrawSparkleCel(g, mX, mY, cel, Color::ColorFromIntAlpha(rgb & 0xFFFFFF, GetFadeAlpha(255)));
    }
    else
    {
        DrawSparkleCel(g, mX, mY, cel, Color::ColorFromIntAlpha(mColor & 0xFFFFFF, 255));
    }
}

void SparkleParticle::DrawSparkleCel(Graphics* g, float x, float y, int cel, const Color& color)
{
    Image* strip = IMAGE_SPARKLE;
    // A strip that reports no columns counts as one.
    if (strip == nullptr || cel < 0 || cel >= (strip->mCols > 0 ? strip->mCols : 1))
        return;
    const Rect src = strip->GetCellRectAt(cel, 0);
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    g->SetColor(color);
    g->DrawImageSrc(strip, DrawCoord(x - src.mWidth / 2.0f), DrawCoord(y - src.mHeight / 2.0f), src);
    // Draw mode and colorizing are set back to 0 and off, not to the caller's earlier values.
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
}

}
