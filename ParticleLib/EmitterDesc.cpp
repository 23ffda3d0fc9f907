/*
 * Turns one effect's emission rules into particles. A caller first selects a particle description
 * by index, which also picks the sub-emitter at that index. Every getter and CreateParticle then
 * multiply that description's curve by this description's factor curve of the same kind, read at
 * the same age. The selection is stored on this shared object, so a select and the reads that
 * follow it belong together. Curve results become ints through a clamp that accepts any float the
 * data file holds.
 */
#include "EmitterDesc.h"

#include "Emitter.h"
#include "FreeEmitter.h"
#include "Particle.h"
#include "ParticleDesc.h"

#include "files/FileUtil.h"
#include "graphics/Image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace Lark
{

namespace
{
// A float from a curve as an int: truncated, NaN as 0, clamped to the int
// range (curves come from a data file and may hold anything).
int TruncToInt(float value)
{
    // A NaN is the only value not equal to itself.
    if (!(value == value))
        return 0;
    // Floats beyond these bounds go to the int limits before the cast, which could not represent
    // them.
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}
}

EmitterDesc::EmitterDesc()
{
    SetDefaults();
}

EmitterDesc::EmitterDesc(const std::string& name) : mName(name)
{
    SetDefaults();
}

// Starts a fresh reference count and copies field by field: the particle descriptions are shared
// through their RefPtrs, the curves copy deeply, and the sub-emitters and selection start empty.
EmitterDesc::EmitterDesc(const EmitterDesc& other)
    : RefCount(),
      mParticleDescs(other.mParticleDescs),
      mLife(other.mLife),
      mEmissionAngle(other.mEmissionAngle),
      mHalved(other.mHalved),
      mName(other.mName),
      mMotionRand(other.mMotionRand),
      mNumber(other.mNumber),
      mSpin(other.mSpin),
      mSize(other.mSize),
      mVelocity(other.mVelocity),
      mTintColor(other.mTintColor),
      mTintStrength(other.mTintStrength),
      mVisibility(other.mVisibility),
      mWeight(other.mWeight),
      mZoom(other.mZoom)
{
}

EmitterDesc::~EmitterDesc() = default;

void EmitterDesc::SetDefaults()
{
    // Every factor curve defaults to 1 except the angle and the tint strength, which default to 0.
    // A bare description therefore leaves the particle descriptions' values unchanged and applies
    // no tint.
    mLife.SetConstant(1.0f);
    mEmissionAngle.SetConstant(0.0f);
    mMotionRand.SetConstant(1.0f);
    mNumber.SetConstant(1.0f);
    mSpin.SetConstant(1.0f);
    mSize.SetConstant(1.0f);
    mVelocity.SetConstant(1.0f);
    mTintColor = Color(0, 0, 0, 255);
    mTintStrength.SetConstant(0.0f);
    mVisibility.SetConstant(1.0f);
    mWeight.SetConstant(1.0f);
    mZoom.SetConstant(1.0f);
}

void EmitterDesc::AddParticleDesc(ParticleDesc* desc)
{
    mParticleDescs.emplace_back(desc);
}

void EmitterDesc::AddSubEmitter(EmitterDesc* sub, ParticleDesc* desc)
{
    // The sub-emitter always takes the next index; the two lists stay aligned only when desc is
    // given.
    mSubEmitters.emplace_back(sub);
    if (desc != nullptr)
        mParticleDescs.emplace_back(desc);
}

void EmitterDesc::SelectParticleDesc(int i)
{
    // The two lists are bounds-checked separately: with no sub-emitters every index selects a null
    // sub-emitter, and so plain particles.
    const bool inside = i >= 0 && i < static_cast<int>(mParticleDescs.size());
    mSelectedDesc = inside ? mParticleDescs[i].Get() : nullptr;
    const bool hasSub = i >= 0 && i < static_cast<int>(mSubEmitters.size());
    mSelectedSubEmitter = hasSub ? mSubEmitters[i].Get() : nullptr;
}

bool EmitterDesc::IsSingleParticle() const
{
    return mSelectedDesc != nullptr && mSelectedDesc->mSingleParticle;
}

float EmitterDesc::GetNumber(int age) const
{
    if (mSelectedDesc == nullptr)
        return 0.0f;
    return mSelectedDesc->GetNumber(age) * mNumber.GetValue(age);
}

ParticleBase* EmitterDesc::CreateParticle(int age, Emitter* emitter)
{
    ParticleDesc* p = mSelectedDesc;
    if (p == nullptr)
        return nullptr;
    // A null emitter means size factor 1, angle offset 0 and a position at the origin.
    const float scale = emitter != nullptr ? emitter->mSizeFactor : 1.0f;
    // The curves are read in a fixed order, which fixes the order of their
    // random draws.
    const float zoom = mZoom.GetValue(age) * scale;
    // Life is counted in updates. A description life of 30 times a factor of 0.5 gives 15; a
    // product of 0.9 truncates to 0 and gives no particle, unless it is a single particle.
    const float lifeUpdates = p->GetLife(age) * mLife.GetValue(age);
    const int life = TruncToInt(lifeUpdates);
    if (life < 1 && !p->mSingleParticle)
        return nullptr;
    Particle* particle = new Particle(p, emitter);
    particle->mPriority = p->mPriority;
    particle->mAdditive = p->mIntense;
    particle->mVisibility = TruncToInt(p->GetVisibility(age) * mVisibility.GetValue(age));
    particle->mLife = life;
    particle->mSpin = p->GetSpin(age) * mSpin.GetValue(age);
    particle->mSize = p->GetSize(age) * mSize.GetValue(age) * zoom;
    particle->mSpeed = p->GetVelocity(age) * mVelocity.GetValue(age) * zoom;
    particle->mMotionRandomness = p->GetMotionRand(age) * mMotionRand.GetValue(age) * zoom;
    particle->mWeight = p->GetWeight(age) * mWeight.GetValue(age) * zoom;
    // Only a colour-random description sets the colour; otherwise the particle keeps its default
    // Color.
    if (p->mColorRandom)
        particle->mColor = p->GetRandomColor();
    const float angle = mEmissionAngle.GetValue(age) + (emitter != nullptr ? emitter->mAngle : 0.0f);
    // Y is negated because screen y grows downward: an angle of pi/2 gives the direction (0, -1),
    // straight up.
    particle->mDirectionX = std::cos(angle);
    particle->mDirectionY = -std::sin(angle);
    // The rotation starts from the same angle, which includes the emitter's own.
    particle->mRotation = p->GetInitialRotation(angle);
    particle->mX = emitter != nullptr ? emitter->mX : 0.0f;
    particle->mY = emitter != nullptr ? emitter->mY : 0.0f;
    if (mSelectedSubEmitter == nullptr)
        return particle;
    // The particle becomes the carrier's host and is returned only through the carrier. The
    // carrier takes the particle's position so it is placed right before its first update.
    FreeEmitter* carrier = new FreeEmitter(mSelectedSubEmitter, particle);
    carrier->mX = particle->mX;
    carrier->mY = particle->mY;
    return carrier;
}

void EmitterDesc::AssignAutoPriorities(int start)
{
    // Paths compare without regard to case, so with start 5 the images a.png, B.png and A.PNG get
    // 5, 6 and 5.
    std::map<std::string, int, NoCaseLess> byPath;
    int next = start;
    for (RefPtr<ParticleDesc>& desc : mParticleDescs)
    {
        Image* image = desc->GetImage();
        if (image == nullptr)
            continue;
        auto found = byPath.find(image->mFilePath);
        if (found == byPath.end())
            found = byPath.emplace(image->mFilePath, next++).first;
        desc->mPriority = found->second;
    }
}

void EmitterDesc::ReverseParticleDescs()
{
    // Only the particle descriptions move, so after a reversal index i pairs a different
    // description with sub-emitter i.
    std::reverse(mParticleDescs.begin(), mParticleDescs.end());
}

EmitterDesc* EmitterDesc::Clone() const
{
    return new EmitterDesc(*this);
}

int EmitterDesc::GetLife(int age) const
{
    // These are the same products as in CreateParticle, but without zoom or the emitter's size
    // factor.
    return mSelectedDesc == nullptr ? 0 : TruncToInt(mSelectedDesc->GetLife(age) * mLife.GetValue(age));
}

int EmitterDesc::GetVisibility(int age) const
{
    return mSelectedDesc == nullptr ? 0
                                    : TruncToInt(mSelectedDesc->GetVisibility(age) * mVisibility.GetValue(age));
}

float EmitterDesc::GetMotionRand(int age) const
{
    return mSelectedDesc == nullptr ? 0.0f : mSelectedDesc->GetMotionRand(age) * mMotionRand.GetValue(age);
}

float EmitterDesc::GetSpin(int age) const
{
    return mSelectedDesc == nullptr ? 0.0f : mSelectedDesc->GetSpin(age) * mSpin.GetValue(age);
}

float EmitterDesc::GetSize(int age) const
{
    return mSelectedDesc == nullptr ? 0.0f : mSelectedDesc->GetSize(age) * mSize.GetValue(age);
}

float EmitterDesc::GetVelocity(int age) const
{
    return mSelectedDesc == nullptr ? 0.0f : mSelectedDesc->GetVelocity(age) * mVelocity.GetValue(age);
}

float EmitterDesc::GetWeight(int age) const
{
    return mSelectedDesc == nullptr ? 0.0f : mSelectedDesc->GetWeight(age) * mWeight.GetValue(age);
}

Image* EmitterDesc::GetImage() const
{
    return mSelectedDesc == nullptr ? nullptr : mSelectedDesc->GetImage();
}

}
