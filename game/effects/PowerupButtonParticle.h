#pragma once
#include "SimpleParticle.h"
#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "effects/ParticleMgr.h"

#include <vector>

namespace Lark
{

class Image;
class Paddle;

// The hint over the paddle in a level's first shot: the picture of each
// action-taking power-up with the mouse button that triggers it (left for
// the first, right for the second). It turns with the paddle and vanishes
// on the update after the paddle has released its ball.
class PowerupButtonParticle : public SimpleParticle
{
public:
    static constexpr int kId = kParticleIdPowerupHint;

    // The picture of a power-up bit's button; installed by the power-up
    // bar. Without it (or for a null answer) a power-up is skipped.
    using PowerupImageHook = Image* (*)(PowerupBits bit);
    static PowerupImageHook sPowerupImageHook;

    PowerupButtonParticle(Paddle* paddle, PowerupBits bits, const std::vector<int>& order);

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;

    PowerupBits GetBits() const { return mBits; }
    PowerupBits GetFirstPowerup() const { return mFirst; }
    PowerupBits GetSecondPowerup() const { return mSecond; }

private:
    void DrawPowerup(Graphics* g, Image* picture, int k, float x, float py);

    RefPtr<Paddle> mPaddle;
    PowerupBits mBits;
    PowerupBits mFirst = 0;
    PowerupBits mSecond = 0;
};

}
