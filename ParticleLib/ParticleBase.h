#pragma once
#include "core/RefCount.h"

namespace Lark
{

class Graphics;
class ParticleSystem;

// The base of every particle: shared through RefPtr, updated once per game
// step by the system that holds it, drawn in its system's order.
class ParticleBase : public RefCount
{
public:
    ParticleBase() = default;
    ~ParticleBase() override = default;

    // Drops what the particle holds; depth counts nested systems.
    virtual void Clear(int depth) { (void)depth; }
    virtual void Draw(Graphics* g) { (void)g; }
    // One step; false asks the holder to remove the particle.
    virtual bool Update() { return true; }

    int GetId() const { return mId; }
    void SetId(int id) { mId = id; }
    // Lower priorities come first in their system's list (drawn under).
    int GetPriority() const { return mPriority; }
    void SetPriority(int priority) { mPriority = priority; }

    // The system whose update is running, or null outside one.
    static ParticleSystem* GetCurrentSystem() { return sCurrentSystem; }

protected:
    static ParticleSystem* sCurrentSystem;

private:
    int mId = 0;
    int mPriority = 0;
};

}
