/*
 * Sparkles at a starting hue plus 5 per update, drawn with sparkle cel age / 2 and the particle's
 * fade alpha; mColor holds that starting hue, so a blue base of 200 reaches 250 at age 10.
 */
#include "effects/BonusBallParticle.h"

#include "ParticleRandom.h"
#include "app/LarkAppBase.h"
#include "effects/SparkleParticle.h"
#include "graphics/Color.h"

namespace Lark
{

BonusBallParticle::BonusBallParticle(float x, float y, bool rainbow)
{
    static const uint32_t kBlueHues[4] = {190, 200, 210, 220};
    mX = x;
    mY = y;
    mLife = 100;
    mFadeOut = 10;
    mColor = rainbow ? static_cast<uint32_t>(ParticleRandBelow(255)) : kBlueHues[ParticleRandBelow(4)];
}

void BonusBallParticle::DrawParticle(Graphics* g)
{
    const uint32_t rgb = LarkAppBase::HSLToRGB(static_cast<int>(mColor) + 5 * mAge, 255, 128);
    SparkleParticle::DrawSparkleCel(g, mX, mY, mAge / 2, Color::ColorFromIntAlpha(rgb & 0xFFFFFF, GetFadeAlpha(255)));
}

}
