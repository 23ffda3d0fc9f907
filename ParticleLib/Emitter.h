#pragma once
#include "ParticleSystem.h"

#include <string>

namespace Lark
{

// The description of an effect as the particle file gives it. Only its name
// is kept so far; the emitters' behaviour comes with the particle parser.
class EmitterDesc
{
public:
    explicit EmitterDesc(const std::string& name) : mName(name) {}
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
};

// The descriptions the game names, loaded at start-up; null until then.
extern EmitterDesc* gExplosionEmitterDesc;
extern EmitterDesc* gFlashGordonEmitterDesc;

// A particle system that emits particles as its description says, at a
// position in screen units, scaled by its size factor.
class Emitter : public ParticleSystem
{
public:
    // desc is not owned and must outlive the emitter (the globals above do).
    explicit Emitter(const EmitterDesc* desc) : mDesc(desc) {}

    const EmitterDesc* GetDesc() const { return mDesc; }

    float mX = 0.0f;
    float mY = 0.0f;
    float mSizeFactor = 1.0f;

private:
    const EmitterDesc* mDesc;
};

}
