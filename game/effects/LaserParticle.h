#pragma once
#include "ParticleBase.h"
#include "PhysObj.h"
#include "core/RefPtr.h"

namespace Lark
{

// The flash where a bullet hits an object. Both are held counted, so the
// flash may outlive their removal from the level.
class LaserParticle : public ParticleBase
{
public:
    LaserParticle(PhysObj* bullet, PhysObj* hitObject) : mBullet(bullet), mHitObject(hitObject) {}

    PhysObj* GetBullet() const { return mBullet.Get(); }
    PhysObj* GetHitObject() const { return mHitObject.Get(); }

private:
    RefPtr<PhysObj> mBullet;
    RefPtr<PhysObj> mHitObject;
};

}
