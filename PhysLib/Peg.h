#pragma once
#include "PhysObj.h"

namespace Lark
{

// A fixed circle.
class Peg : public PhysObj
{
public:
    // No peg is larger than the play field (800 x 600); a stream holding
    // one is refused, since the game takes sizes derived from the radius as
    // whole numbers, and so is a negative one.
    static constexpr float kMaxRadius = 1000.0f;

    Peg();

    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    bool SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal) override;
    Vec2 GetPosition() const override { return mCenter; }
    void SetPosition(const Vec2* position) override;

    // Box := centre +- radius.
    virtual void UpdateBounds();
    virtual void SetRadius(float radius);
    float GetRadius() const { return mRadius; }

protected:
    Vec2 mCenter;
    float mRadius = 20.0f;
};

}
