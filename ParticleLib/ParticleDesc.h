#pragma once
#include "GraphVal.h"

#include "core/RefCount.h"
#include "graphics/Color.h"
#include "graphics/SharedImageRef.h"

#include <string>

namespace Lark
{

class Graphics;

// One kind of data-driven particle as the particle file describes it.
// Emission curves are read at the emitter's age in updates when a particle
// is made; over-life curves at the percentage (0-100) of a particle's life.
// A description without an image is a carrier: its particles only carry a
// sub-emitter and are never drawn.
class ParticleDesc : public RefCount
{
public:
    explicit ParticleDesc(const SharedImageRef& image = SharedImageRef());
    // Every field; curves deeply.
    ParticleDesc(const ParticleDesc& other);
    ~ParticleDesc() override;

    // Every field back to its default (the image stays).
    void Reset();

    float GetLife(int age) const { return mLifeCurve.GetValue(age); }
    float GetMotionRand(int age) const { return mMotionRand.GetValue(age); }
    float GetNumber(int age) const { return mNumber.GetValue(age); }
    float GetSpin(int age) const { return mSpin.GetValue(age); }
    float GetSize(int age) const { return mSize.GetValue(age); }
    float GetVelocity(int age) const { return mVelocity.GetValue(age); }
    float GetVisibility(int age) const { return mVisibility.GetValue(age); }
    float GetWeight(int age) const { return mWeight.GetValue(age); }

    // Base rotation in degrees with a random spread of rangeDegrees centred
    // on it (none when not above 0).
    void SetAngle(int degrees, int rangeDegrees);
    // The starting rotation (radians) of a particle emitted towards
    // motionAngle.
    float GetInitialRotation(float motionAngle) const;
    // A colour picked at random among the entries of the colour curves.
    Color GetRandomColor() const;
    // Alpha entry i becomes the brightest colour channel of entry i / 255.
    void LinkAlphaToColor();
    // Sets g's colour for a particle at percent of its life.
    void ApplyColor(Graphics* g, const Color& particleColour, float percent, int visibility) const;

    Image* GetImage() const { return mImage.GetImage(); }
    bool IsCarrier() const { return GetImage() == nullptr; }

    float mBaseRotation = 0.0f;  // radians
    float mRotationRange = 0.0f; // radians; 0 = no spread
    bool mIntense = true;        // drawn additively
    bool mAlignToMotion = false;
    int mAlphaRepeat = 1;        // runs of the Alpha curve over one life
    int mColorRepeat = 1;        // runs of the colour curves over one life
    bool mColorRandom = false;
    SharedImageRef mImage;
    GraphVal mLifeCurve;         // updates
    std::string mName;
    bool mKeepAlignedToMotion = false;
    GraphVal mMotionRand;
    GraphVal mNumber;            // particles per update
    int mPriority = 0;
    GraphVal mSpin;              // radians per update
    bool mSingleParticle = false;
    GraphVal mSize;
    GraphVal mVelocity;          // pixels per update
    GraphVal mVisibility;        // 0-255
    GraphVal mWeight;            // pixels per update per update, downwards
    GraphVal mMotionRandOverLife;
    GraphVal mSizeOverLife;
    GraphVal mVelocityOverLife;
    GraphVal mSpinOverLife;
    GraphVal mWeightOverLife;
    GraphVal mRed;
    GraphVal mGreen;
    GraphVal mBlue;
    GraphVal mAlpha;
};

}
