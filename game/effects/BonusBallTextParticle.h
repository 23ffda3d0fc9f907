#pragma once
#include "SimpleParticle.h"
#include "core/RefPtr.h"

#include <memory>

namespace Lark
{

class MemoryImage;
class PhysObj;

// The "bonus ball" text that pops up, spinning into place, where a bonus
// ball was earned; kept inside the screen horizontally. Screen units.
class BonusBallTextParticle : public SimpleParticle
{
public:
    // earnedCount: the active profile's lifetime count of bonus balls
    // earned, or -1 without a profile. paddle may be null.
    BonusBallTextParticle(int earnedCount, PhysObj* paddle, float x, float y);
    ~BonusBallTextParticle() override;

    void DrawParticle(Graphics* g) override;
    // The drawing's x for the image's half width, kept inside the screen.
    static int ClampDrawX(float x, int halfWidth);

private:
    std::unique_ptr<MemoryImage> mTextImage;
    RefPtr<PhysObj> mPaddle;
};

}
