#pragma once
#include "PhysObj.h"

namespace Lark
{

// The moving circle: falls under gravity and moves through each step
// contact by contact, at most ten contacts a step.
class Ball : public PhysObj
{
public:
    // No ball is larger than the play field (800 x 600); a stream holding
    // one is refused, since the game takes sizes derived from the radius as
    // whole numbers, and so is a negative one.
    static constexpr float kMaxRadius = 1000.0f;

    Ball();

    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    void Update() override;
    void MoveAndCollide(std::vector<PhysObj*>& candidates) override;
    bool CollideDynamic(PhysObj* other) override;
    bool IsDynamic() const override { return true; }
    Vec2 GetPosition() const override { return mPosition; }
    void SetPosition(const Vec2* position) override;
    Vec2 GetVelocity() const override { return mVelocity; }
    bool HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity) override;

    // Moves by velocity * t.
    virtual void Advance(float t);
    // After the tenth contact of a step: true drops the rest of the step,
    // false lets the ball advance through it.
    virtual bool OnContactLimit(float remaining);

    // The box of one whole step of motion.
    void UpdateBounds();
    void SetVelocity(float x, float y) { mVelocity = Vec2(x, y); }
    void SetVelocity(const Vec2& v) { mVelocity = v; }
    void SetRadius(float radius) { mRadius = radius; }
    float GetRadius() const { return mRadius; }

protected:
    Vec2 mPosition;
    Vec2 mVelocity;  // units per step
    float mRadius = 10.0f;

private:
    PhysObj* FindEarliestContact(std::vector<PhysObj*>& candidates, float* toi, Vec2* point, Vec2* normal);
};

}
