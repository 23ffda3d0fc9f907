#pragma once
#include "ParticleBase.h"
#include "PhysObj.h"
#include "common/PowerupBits.h"
#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

// The hint over the paddle in a level's first shot that names the action
// input of each active power-up. Its drawing comes with the game's effects.
class PowerupButtonParticle : public ParticleBase
{
public:
    static constexpr int kId = 1235;

    PowerupButtonParticle(PhysObj* paddle, PowerupBits bits, const std::vector<int>& order)
        : mPaddle(paddle), mBits(bits), mOrder(order)
    {
        SetId(kId);
    }

    PowerupBits GetBits() const { return mBits; }

private:
    RefPtr<PhysObj> mPaddle;
    PowerupBits mBits;
    std::vector<int> mOrder;
};

}
