#pragma once
#include "Emitter.h"

namespace Lark
{

class Particle;

// The moving emitter of a super emitter's particle: it carries one host
// particle (never drawn), follows it and emits while it lives, then only
// lets its own particles run out.
class FreeEmitter : public Emitter
{
public:
    // Takes references to desc and host.
    FreeEmitter(EmitterDesc* desc, Particle* host);
    ~FreeEmitter() override;

    bool Update() override;

    Particle* GetHost() const { return mHost.Get(); }
    bool IsHostDead() const { return mHostDead; }

private:
    bool mHostDead = false;
    RefPtr<Particle> mHost;
};

}
