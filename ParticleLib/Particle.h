#pragma once
#include "ParticleBase.h"

#include "graphics/Color.h"

namespace Lark
{

class Emitter;
class Image;
class ParticleDesc;

// One live data-driven particle, made by an emitter from a ParticleDesc:
// its starting values come from the description's emission curves (set by
// EmitterDesc::CreateParticle), then it moves, spins, falls and fades by the
// over-life curves. Positions in design-space pixels, speeds per update.
//
// The description and the emitter are not counted: the emitter outlives its
// particles and holds the description that holds this one's description.
class Particle : public ParticleBase
{
public:
    Particle(ParticleDesc* desc, Emitter* emitter);

    // Nothing when invisible, of no size, or a carrier (no image).
    void Draw(Graphics* g) override;
    // Ages and moves the particle; false at the update that finds the age
    // already at its life (so a life of 0 or less ends at once).
    bool Update() override;

    ParticleDesc* GetDesc() const { return mDesc; }
    Emitter* GetEmitter() const { return mEmitter; }

    bool mAdditive = false;
    Color mColor;                   // the fixed colour of a colour-random description
    Emitter* mEmitter;              // whose tint applies; not counted
    bool mFollowsEmitter = false;   // placed at the emitter on every update
    Image* mImage;                  // the description's; null for a carrier
    float mMotionRandomness = 0.0f; // strength of the random push per update
    float mDriftX = 0.0f;           // velocity gathered from the pushes
    float mDriftY = 0.0f;
    ParticleDesc* mDesc;            // not counted
    float mX = 0.0f;
    float mY = 0.0f;
    float mRotation = 0.0f;         // radians
    float mSpin = 0.0f;             // radians per update
    float mSize = 1.0f;             // factor on the image
    float mSpeed = 1.0f;            // pixels per update along the direction
    float mDirectionX = 0.0f;       // unit vector
    float mDirectionY = 0.0f;
    int mVisibility = 255;          // 0-255
    float mWeight = 0.0f;           // added to the fall speed each update
    float mFallSpeed = 0.0f;

private:
    void Move(int lifePercent);
};

}
