#pragma once
// Helpers of the particle tests: a seeded generator installed for the
// library's draws, a counting particle, and pixel reads of a software
// canvas.

#include "ParticleRandom.h"
#include "ParticleSystem.h"

#include "graphics/MemoryImage.h"
#include "math/MersenneTwister.h"

#include <cstdint>
#include <functional>

namespace ParticleTest
{

// The library draws from this seeded generator while the scope lives.
class SeededRandom
{
public:
    explicit SeededRandom(uint32_t seed = 1234) : mRandom(seed) { Lark::SetParticleRandom(&mRandom); }
    ~SeededRandom() { Lark::SetParticleRandom(nullptr); }
    SeededRandom(const SeededRandom&) = delete;
    SeededRandom& operator=(const SeededRandom&) = delete;

    Lark::MersenneTwister mRandom;
};

// A particle that records its updates and draws, and runs an action of the
// test inside its update.
class ProbeParticle : public Lark::ParticleBase
{
public:
    ProbeParticle(int id, int priority, int life = 0)
    {
        mId = id;
        mPriority = priority;
        mLife = life;
    }
    bool Update() override
    {
        ++mUpdates;
        mSeenSystem = GetCurrentSystem();
        if (mOnUpdate)
            mOnUpdate(*this);
        return mLife == 0 || mUpdates < mLife;
    }
    void Draw(Lark::Graphics*) override
    {
        if (mDrawLog != nullptr)
            mDrawLog->push_back(mId);
    }

    int mUpdates = 0;
    Lark::ParticleSystem* mSeenSystem = nullptr;
    std::function<void(ProbeParticle&)> mOnUpdate;
    std::vector<int>* mDrawLog = nullptr;
};

// The ids of a system's children, front to back.
inline std::vector<int> ChildIds(const Lark::ParticleSystem& system)
{
    std::vector<int> ids;
    for (int i = 0; i < system.GetCount(); ++i)
        ids.push_back(system.GetParticle(i)->mId);
    return ids;
}

// The alpha of a software canvas's pixel.
inline uint32_t PixelAt(Lark::MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

}
