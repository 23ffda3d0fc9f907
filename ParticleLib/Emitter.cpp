/*
 * Runs an emitter's per-update cycle. The children are updated first; then the age grows and each
 * particle description is selected in turn on the shared EmitterDesc and asked for its rate. Rates
 * add up in one accumulator per description, and whole steps become Emit calls, which create
 * particles through the description and add them to this system. Update also stores the tint
 * strength at the current age for ApplyTint to use at draw time.
 */
#include "Emitter.h"

#include "Particle.h"

#include "graphics/Graphics.h"

#include <climits>
#include <cmath>

namespace Lark
{

Emitter::Emitter(EmitterDesc* desc)
    : mDesc(desc), mAccumulators(desc != nullptr ? desc->mParticleDescs.size() : 0, 0.0f)
{
}

Emitter::~Emitter() = default;

void Emitter::Clear(int depth)
{
    ParticleSystem::Clear(depth);
    if (depth == 0)
        mAge = 0;
}

bool Emitter::Update()
{
    UpdateChildren();
    // The age rises before any curve is read, so the first update reads age 1, the only age at
    // which EmitSingle fires.
    ++mAge;
    if (!mDesc)
        return true;
    mTintStrength = mDesc->GetTintStrength(mAge);
    for (size_t i = 0; i < mAccumulators.size(); ++i)
    {
        mDesc->SelectParticleDesc(static_cast<int>(i));
        if (mDesc->IsSingleParticle())
        {
            if (mAge == 1)
                EmitSingle();
            continue;
        }
        const float before = mAccumulators[i];
        const float after = before + mDesc->GetNumber(mAge);
        // Fractions carry over: 0.25 emits every fourth update.
        const double k = std::trunc(static_cast<double>(after)) - std::trunc(static_cast<double>(before));
        // k is compared in double before the cast, so a huge rate cannot overflow int: a jump from
        // 0 to 5000.7 gives 5000, which is cut to 1000.
        if (k > 0.0)
            Emit(k < kMaxEmitPerUpdate ? static_cast<int>(k) : kMaxEmitPerUpdate);
        mAccumulators[i] = after;
    }
    // Returns false only once a life is set, the age has passed it and no particle is left.
    return !(mLife > 0 && mAge > mLife && IsEmpty());
}

void Emitter::AddEmittedParticle(ParticleBase* particle)
{
    AddParticle(particle);
}

void Emitter::Emit(int count)
{
    if (!mDesc)
        return;
    if (mLife == 0 && count > 0 && mOneShot)
        mLife = mAge;
    // The live count is checked on every pass, so a burst stops at the cap; a null particle still
    // uses up one of count.
    for (int i = 0; i < count && GetCount() < kMaxLiveParticles; ++i)
    {
        if (ParticleBase* particle = mDesc->CreateParticle(mAge, this))
            AddEmittedParticle(particle);
    }
}

void Emitter::EmitSingle()
{
    if (!mDesc || mDesc->GetSubEmitterCount() != 0)
        return;
    // Without a sub-emitter the result is a plain particle.
    auto* particle = static_cast<Particle*>(mDesc->CreateParticle(mAge, this));
    if (particle == nullptr)
        return;
    // An INT_MAX life keeps Particle::Update from ending it, and following keeps it at the
    // emitter.
    particle->mFollowsEmitter = true;
    particle->mLife = INT_MAX;
    AddEmittedParticle(particle);
}

void Emitter::ApplyTint(Graphics* g) const
{
    const float t = mTintStrength;
    if (!(t > 0.0f) || !mDesc)
        return;
    Color& c = g->mDrawColor;
    const Color& tint = mDesc->mTintColor;
    // This is a linear blend: a red of 200 blended towards a tint red of 0 at strength 0.25 gives
    // 150.
    c.mRed = static_cast<int>(static_cast<float>(c.mRed) * (1.0f - t) + static_cast<float>(tint.mRed) * t);
    c.mGreen = static_cast<int>(static_cast<float>(c.mGreen) * (1.0f - t) + static_cast<float>(tint.mGreen) * t);
    c.mBlue = static_cast<int>(static_cast<float>(c.mBlue) * (1.0f - t) + static_cast<float>(tint.mBlue) * t);
}

}
