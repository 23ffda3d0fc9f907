#pragma once
#include "EmitterDesc.h"
#include "ParticleSystem.h"

#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

// A live effect: a particle system at a position (design-space pixels)
// with a size factor, which emits particles of its description into itself
// every update. Once it has emitted, it ends at the first update that
// leaves it with no live particle. Single-particle descriptions give one
// particle that stays at the emitter; such an emitter never ends by itself.
class Emitter : public ParticleSystem
{
public:
    // Takes a reference to desc.
    explicit Emitter(EmitterDesc* desc);
    ~Emitter() override;

    // ParticleSystem::Clear; depth 0 also restarts the age.
    void Clear(int depth) override;
    bool Update() override;
    virtual void AddEmittedParticle(ParticleBase* particle);

    // count new particles; the first emission fixes the life (one-shot).
    void Emit(int count);
    // The single particle that follows the emitter (none with sub-emitters).
    void EmitSingle();
    // Blends g's drawing colour towards the description's tint.
    void ApplyTint(Graphics* g) const;

    EmitterDesc* GetDesc() const { return mDesc.Get(); }

    float mAngle = 0.0f;         // radians added to every emission direction
    float mTintStrength = 0.0f;  // the description's at the current age
    bool mOneShot = true;
    float mX = 0.0f;
    float mY = 0.0f;
    float mSizeFactor = 1.0f;    // on size, speed, motion randomness and weight of new particles

    // The most particles one description emits in one update, whatever its
    // rate says: a broken file must not stall the game.
    static constexpr int kMaxEmitPerUpdate = 1000;
    // The most live particles an emitter holds; emission waits below it.
    static constexpr int kMaxLiveParticles = 20000;

private:
    RefPtr<EmitterDesc> mDesc;
    std::vector<float> mAccumulators; // running sums of the rates, one per description
};

}
