/*
 * Draws the level-up award's medal by calling back into its owning award, and only while an owner
 * is held.
 */
#include "effects/LevelUpMedalParticle.h"

#include "effects/LevelUpParticle.h"

namespace Lark
{

LevelUpMedalParticle::LevelUpMedalParticle(LevelUpParticle* owner) : mOwner(owner) {}

LevelUpMedalParticle::~LevelUpMedalParticle() = default;

void LevelUpMedalParticle::Draw(Graphics* g)
{
    if (mOwner)
        mOwner->DrawMedal(g);
}

}
