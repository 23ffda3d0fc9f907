#pragma once
#include "core/RefCount.h"

namespace Lark
{

class Graphics;
class ParticleSystem;

// The base of everything that lives in a particle effect: single particles
// and systems of them. Shared through RefPtr; updated once per game update
// (10 ms) by the system that holds it, drawn in its system's order.
class ParticleBase : public RefCount
{
public:
    ParticleBase() = default;
    ~ParticleBase() override = default;

    // Drops what the particle holds; depth counts the levels of nested
    // systems that keep their children (see ParticleSystem::Clear).
    virtual void Clear(int depth) { (void)depth; }
    virtual void Draw(Graphics* g) { (void)g; }
    // One update; false asks the holder to drop the particle.
    virtual bool Update() { return true; }

    int GetId() const { return mId; }
    void SetId(int id) { mId = id; }
    // Lower priorities come first in their system's list (drawn under).
    int GetPriority() const { return mPriority; }
    void SetPriority(int priority) { mPriority = priority; }

    // The innermost system whose update is running, or null outside one.
    // A particle's update adds further particles beside itself through it.
    static ParticleSystem* GetCurrentSystem();
    // Sets the root flag of the outermost system whose update is running.
    static void FlagRootSystem();
    // The stack of running system updates; ParticleSystem::Update only.
    static void PushCurrentSystem(ParticleSystem* system);
    static void PopCurrentSystem();

    int mLife = 0;     // in updates; 0 = unlimited (each kind decides how it uses it)
    int mId = 0;       // tag chosen by the creator, to find the particle again
    int mPriority = 0; // order within the parent system
    int mAge = 0;      // updates lived; negative is a start delay for SimpleParticle
};

}
