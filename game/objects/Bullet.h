#pragma once
#include "Ball.h"
#include "common/VersionedFrameTime.h"

#include <cstdint>

namespace Lark
{

class GameObj;

// The small projectile of the laser power-up: flies straight without
// gravity, vanishes at its first contact (with a flash) or when its age
// passes its lifetime or it leaves the field, and draws a fading red trail
// back to where it was fired.
class Bullet : public Ball
{
public:
    static constexpr int kClassType = 107;

    Bullet();
    ~Bullet() override;

    void Sync(DataSync& sync) override;
    void Update() override;
    void Draw(Graphics* g) override;
    bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity) override;
    bool CanCollideWith(PhysObj* other) override;

    GameObj* GetGameObj() const { return mGameObj; }
    float GetAge() const { return mAge.Get(); }
    // 255, falling to 0 over the last 10 updates of a limited life.
    int GetTrailAlpha() const;
    // 0: no limit.
    int32_t mLifetime = 0;
    Vec2 mStartPos{-1000.0f, 0.0f};

private:
    GameObj* mGameObj;  // owned through the PhysObj data reference
    VersionedFrameTime mAge;
};

}
