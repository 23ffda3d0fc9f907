#pragma once
#include "SimpleParticle.h"
#include "PhysObj.h"
#include "core/RefPtr.h"

namespace Lark
{

// The mark a bullet leaves: on a hit, a shrinking flash that sticks to the
// object hit (turning with it); on a miss, a small red square where the
// bullet ended. In 1024 x 768 screen units. The object is held counted, so
// the mark may outlive its removal from the level.
class LaserParticle : public SimpleParticle
{
public:
    // hitObject may be null (a miss).
    LaserParticle(PhysObj* bullet, PhysObj* hitObject);

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;

    PhysObj* GetHitObject() const { return mHitObject.Get(); }
    bool IsHit() const { return mHit; }

private:
    RefPtr<PhysObj> mHitObject;
    float mHitRotation = 0.0f; // the object's rotation the offset belongs to, radians
    float mOffsetX = 0.0f;     // from the object's position, screen units
    float mOffsetY = 0.0f;
    bool mHit = false;
};

}
