#pragma once
#include "SimpleParticle.h"
#include "PhysObj.h"
#include "core/RefPtr.h"
#include "objects/WaterBall.h"

namespace Lark
{

// Carries a block in from the focus orb during a level's spawn sequence.
// The level delays its start by setting a negative age and reads its
// duration. The focus orb looks at the block when the particle starts.
// Both objects are held counted, so the particle may outlive the level's
// lists.
class BlockSpawnParticle : public SimpleParticle
{
public:
    static constexpr int kDuration = 30;  // updates of flight

    BlockSpawnParticle(WaterBall* focusOrb, PhysObj* block, int size)
        : mFocusOrb(focusOrb), mBlock(block), mBlockSize(size)
    {
        mLife = kDuration;
    }

    int GetDuration() const { return mLife; }
    int GetStartTime() const { return mAge; }
    void SetStartTime(int age) { mAge = age; }
    int GetBlockSize() const { return mBlockSize; }
    PhysObj* GetBlock() const { return mBlock.Get(); }

    bool UpdateParticle() override
    {
        if (mAge == 1 && mFocusOrb)
            mFocusOrb->LookAtObject(mBlock.Get());
        return true;
    }

private:
    RefPtr<WaterBall> mFocusOrb;
    RefPtr<PhysObj> mBlock;
    int mBlockSize;
};

}
