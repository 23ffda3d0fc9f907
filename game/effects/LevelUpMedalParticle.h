#pragma once
#include "ParticleBase.h"
#include "core/RefPtr.h"

namespace Lark
{

class LevelUpParticle;

// The level-up award's medal, a particle of its own placed right after the
// award in its system, so that it lies over the sparkles the award sheds
// beside itself.
class LevelUpMedalParticle : public ParticleBase
{
public:
    explicit LevelUpMedalParticle(LevelUpParticle* owner);
    ~LevelUpMedalParticle() override;

    void Draw(Graphics* g) override;
    bool Update() override { return true; }

private:
    RefPtr<LevelUpParticle> mOwner;
};

}
