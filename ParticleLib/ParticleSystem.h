#pragma once
#include "ParticleBase.h"
#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

// A particle holding an ordered list of child particles. Children are kept
// by priority (stable: equal priorities keep the order they were added in),
// each by one reference.
class ParticleSystem : public ParticleBase
{
public:
    ParticleSystem() = default;
    ~ParticleSystem() override = default;

    void Clear(int depth) override;
    void Draw(Graphics* g) override;
    // Updates every child and removes those that answer false. Always true:
    // a system stays until its holder removes it.
    bool Update() override;

    // Takes a reference; null is ignored.
    void AddParticle(ParticleBase* particle);
    // The first child with that id, or null.
    ParticleBase* FindParticle(int id) const;
    void RemoveParticlesById(int id);

    int GetCount() const { return static_cast<int>(mParticles.size()); }
    ParticleBase* GetParticle(int index) const { return mParticles[index].Get(); }

private:
    std::vector<RefPtr<ParticleBase>> mParticles;
};

}
