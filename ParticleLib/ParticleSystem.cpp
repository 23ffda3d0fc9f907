#include "ParticleSystem.h"

#include <algorithm>

namespace Lark
{

void ParticleSystem::Clear(int depth)
{
    // Children go first so that a child system can drop its own children.
    for (RefPtr<ParticleBase>& p : mParticles)
        p->Clear(depth + 1);
    mParticles.clear();
}

void ParticleSystem::Draw(Graphics* g)
{
    // A copy: a child may add particles while drawing.
    std::vector<RefPtr<ParticleBase>> list = mParticles;
    for (RefPtr<ParticleBase>& p : list)
        p->Draw(g);
}

bool ParticleSystem::Update()
{
    ParticleSystem* outer = sCurrentSystem;
    sCurrentSystem = this;
    // Children may add or remove particles while they update: walk a copy
    // and remove the finished ones by identity afterwards.
    std::vector<RefPtr<ParticleBase>> list = mParticles;
    std::vector<ParticleBase*> finished;
    for (RefPtr<ParticleBase>& p : list)
    {
        if (!p->Update())
            finished.push_back(p.Get());
    }
    for (ParticleBase* p : finished)
    {
        auto it = std::find_if(mParticles.begin(), mParticles.end(),
                               [p](const RefPtr<ParticleBase>& q) { return q.Get() == p; });
        if (it != mParticles.end())
            mParticles.erase(it);
    }
    sCurrentSystem = outer;
    return true;
}

void ParticleSystem::AddParticle(ParticleBase* particle)
{
    if (particle == nullptr)
        return;
    auto it = std::upper_bound(mParticles.begin(), mParticles.end(), particle->GetPriority(),
                               [](int priority, const RefPtr<ParticleBase>& q) { return priority < q->GetPriority(); });
    mParticles.insert(it, RefPtr<ParticleBase>(particle));
}

ParticleBase* ParticleSystem::FindParticle(int id) const
{
    for (const RefPtr<ParticleBase>& p : mParticles)
    {
        if (p->GetId() == id)
            return p.Get();
    }
    return nullptr;
}

void ParticleSystem::RemoveParticlesById(int id)
{
    mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(),
                                    [id](const RefPtr<ParticleBase>& q) { return q->GetId() == id; }),
                     mParticles.end());
}

}
