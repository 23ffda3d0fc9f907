#pragma once
#include "SimpleParticle.h"
#include "PhysObj.h"
#include "core/RefPtr.h"

namespace Lark
{

// The stream from a boss orb to an orb it brings back. It keeps its points
// in physics space (800 x 600) and advances by the level's time scale, so
// it takes longer in slow motion; it ends when its progress reaches the
// duration. Both orbs are held counted, so the effect may outlive their
// removal from the level.
class BossParticle : public SimpleParticle
{
public:
    // duration in updates at time scale 1.
    BossParticle(PhysObj* source, PhysObj* target, int duration);

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;

    PhysObj* GetBoss() const { return mSource.Get(); }
    PhysObj* GetOrb() const { return mTarget.Get(); }
    int GetDelay() const { return mDuration; }
    float GetProgress() const { return mProgress; }

private:
    int mDuration;
    float mProgress = 0.0f;
    float mStartX;
    float mStartY;
    RefPtr<PhysObj> mSource;
    RefPtr<PhysObj> mTarget;
};

}
