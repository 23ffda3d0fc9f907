#pragma once
#include "SimpleParticle.h"
#include "core/RefPtr.h"

#include <memory>

namespace Lark
{

class MemoryImage;
class PhysObj;

// The "bonus ball" text that pops up, spinning into place, where a bonus
// ball was earned; kept inside the screen horizontally as it is drawn,
// turned and grown while it pops up as well as at rest. Screen units.
class BonusBallTextParticle : public SimpleParticle
{
public:
    // earnedCount: the active profile's lifetime count of bonus balls
    // earned, or -1 without a profile. paddle may be null.
    BonusBallTextParticle(int earnedCount, PhysObj* paddle, float x, float y);
    ~BonusBallTextParticle() override;

    void DrawParticle(Graphics* g) override;
    // The drawing's x for the drawn image's half width, kept inside the
    // screen.
    static int ClampDrawX(float x, int halfWidth);
    // Half the width across the screen of a width x height image turned by
    // degrees and scaled (whole pixels, rounded up; at rest, half the width).
    static int DrawnHalfWidth(int width, int height, int degrees, float scale);

private:
    std::unique_ptr<MemoryImage> mTextImage;
    RefPtr<PhysObj> mPaddle;
};

}
