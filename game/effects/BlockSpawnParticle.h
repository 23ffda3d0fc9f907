#pragma once
#include "SimpleParticle.h"
#include "core/RefPtr.h"

namespace Lark
{

class BlockRect;
class WaterBall;

// The flight of a returning block out of an orb. The level creates one per
// block with a negative age (the block's wait), hides the block for wait
// plus flight, and the particle draws the block itself along the way:
// growing, aligned with its motion and turning into its own orientation
// near the end. Positions in physics units (800 x 600). While the hint
// dialog is on top the flight holds still. Both objects are held counted.
class BlockSpawnParticle : public SimpleParticle
{
public:
    // Flight updates by the block's length (its radius): short blocks fly
    // faster.
    static int FlightDuration(int blockLength) { return blockLength < 200 ? 10 : 30; }

    BlockSpawnParticle(WaterBall* source, BlockRect* block, int duration);

    bool Update() override;
    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;

    int GetDuration() const { return mLife; }
    int GetStartTime() const { return mAge; }
    void SetStartTime(int age) { mAge = age; }
    BlockRect* GetBlock() const { return mBlock.Get(); }
    bool IsMoving() const { return mMoving; }
    // The drawing's scale and rotation (radians) at the current age.
    float GetDrawScale() const;
    float GetDrawRotation() const;

private:
    void StartFlight();

    bool mMoving = true;
    float mStartX;
    float mStartY;
    RefPtr<WaterBall> mSource;
    RefPtr<BlockRect> mBlock;
};

}
