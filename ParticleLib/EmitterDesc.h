#pragma once
#include "GraphVal.h"

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "graphics/Color.h"

#include <string>
#include <vector>

namespace Lark
{

class Emitter;
class Image;
class ParticleBase;
class ParticleDesc;

// An effect as the particle file describes it: the particle descriptions
// it emits, and factor curves (read at the emitter's age in updates) that
// multiply the particle descriptions' curves of the same name. With
// sub-emitters (a "super emitter"), particle description i carries
// sub-emitter i: each particle emitted from it becomes a moving FreeEmitter.
class EmitterDesc : public RefCount
{
public:
    EmitterDesc();
    explicit EmitterDesc(const std::string& name);
    ~EmitterDesc() override;

    void AddParticleDesc(ParticleDesc* desc);
    // Appends sub; and desc to the particle descriptions when given.
    void AddSubEmitter(EmitterDesc* sub, ParticleDesc* desc);
    // Entry i of the particle descriptions (and of the sub-emitters, when
    // there are any) becomes the selected one; none outside the lists.
    void SelectParticleDesc(int i);
    bool IsSingleParticle() const;
    // Particles per update of the selected description at an emitter age.
    float GetNumber(int age) const;
    float GetTintStrength(int age) const { return mTintStrength.GetValue(age); }
    // A new particle of the selected description (or a FreeEmitter carrying
    // it when a sub-emitter is selected), reference count 0; null when its
    // life would be below 1 update (single particles excepted) or nothing
    // is selected.
    ParticleBase* CreateParticle(int age, Emitter* emitter);
    // Descriptions sharing an image file (names compared without regard to
    // case) get one priority, from start up in order of first use.
    // Carriers (no image) keep theirs.
    void AssignAutoPriorities(int start);
    // Reverses the particle descriptions; the sub-emitters keep their order.
    void ReverseParticleDescs();
    // A new copy sharing the particle descriptions, with deep curves and no
    // sub-emitters.
    EmitterDesc* Clone() const;

    // Readers of the selected description times this one at an age.
    int GetLife(int age) const;
    int GetVisibility(int age) const;
    float GetMotionRand(int age) const;
    float GetSpin(int age) const;
    float GetSize(int age) const;
    float GetVelocity(int age) const;
    float GetWeight(int age) const;
    float GetEmissionAngle(int age) const { return mEmissionAngle.GetValue(age); }
    Image* GetImage() const;

    const std::string& GetName() const { return mName; }
    int GetParticleDescCount() const { return static_cast<int>(mParticleDescs.size()); }
    int GetSubEmitterCount() const { return static_cast<int>(mSubEmitters.size()); }
    ParticleDesc* GetParticleDesc(int i) const { return mParticleDescs[i].Get(); }
    EmitterDesc* GetSubEmitter(int i) const { return mSubEmitters[i].Get(); }

    ParticleDesc* mSelectedDesc = nullptr;       // not counted: an entry of mParticleDescs
    EmitterDesc* mSelectedSubEmitter = nullptr;  // not counted: an entry of mSubEmitters
    std::vector<RefPtr<EmitterDesc>> mSubEmitters;
    std::vector<RefPtr<ParticleDesc>> mParticleDescs;
    GraphVal mLife;
    GraphVal mEmissionAngle;   // radians, 0 = +x, counter-clockwise on screen; variation = half the spread
    bool mHalved = false;      // the Number curve was halved for use as a sub-emitter
    std::string mName;
    GraphVal mMotionRand;
    GraphVal mNumber;
    GraphVal mSpin;
    GraphVal mSize;
    GraphVal mVelocity;
    Color mTintColor;          // particles are blended towards it
    GraphVal mTintStrength;    // 0-1
    GraphVal mVisibility;
    GraphVal mWeight;
    GraphVal mZoom;            // on size, speed, motion randomness and weight

private:
    EmitterDesc(const EmitterDesc& other);
    EmitterDesc& operator=(const EmitterDesc&) = delete;
    void SetDefaults();
};

}
