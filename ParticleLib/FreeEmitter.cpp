/*
 * Makes an emitter ride on a host particle: each update steps the host, copies its position and
 * rotation, then emits as usual. Once the host ends, the emitter only lets its own particles run
 * out.
 */
#include "FreeEmitter.h"

#include "Particle.h"

namespace Lark
{

FreeEmitter::FreeEmitter(EmitterDesc* desc, Particle* host) : Emitter(desc), mHost(host)
{
}

FreeEmitter::~FreeEmitter() = default;

bool FreeEmitter::Update()
{
    if (mHostDead)
    {
        if (IsEmpty())
            return false;
        UpdateChildren();
        return true;
    }
    if (mHost && mHost->Update())
    {
        mX = mHost->mX;
        mY = mHost->mY;
        mAngle = mHost->mRotation;
    }
    else
    {
        mHostDead = true;
    }
    Emitter::Update();
    // The base's end rule is ignored; only the emptiness check above ends the carrier.
    return true;
}

}
