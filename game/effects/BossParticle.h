#pragma once
#include "ParticleBase.h"
#include "PhysObj.h"
#include "core/RefPtr.h"

namespace Lark
{

// The effect that runs from a boss orb to an orb it brings back, over the
// revival's delay in updates. Both orbs are held counted, so the effect may
// outlive their removal from the level.
class BossParticle : public ParticleBase
{
public:
    BossParticle(PhysObj* boss, PhysObj* orb, int delay) : mBoss(boss), mOrb(orb), mDelay(delay) {}

    PhysObj* GetBoss() const { return mBoss.Get(); }
    PhysObj* GetOrb() const { return mOrb.Get(); }
    int GetDelay() const { return mDelay; }

private:
    RefPtr<PhysObj> mBoss;
    RefPtr<PhysObj> mOrb;
    int mDelay;
};

}
