#pragma once
#include "Ball.h"
#include "core/RefPtr.h"

#include <cstdint>

namespace Lark
{

class GameObj;
class Graphics;
class Image;

// The ball the player plays with. The paddle holds and launches it; it
// carries the ball power-ups of the shot (explosive, laser, katamari, and
// the fireworks of a lone Boost), keeps its speed tied to a height limit,
// fades in and out, leaves the level when it stays off the screen, and
// draws itself by its power-ups and size. Removal always goes through the
// level's queue.
class MyBall : public Ball
{
public:
    static constexpr int kClassType = 100;

    MyBall();
    ~MyBall() override;

    void Sync(DataSync& sync) override;
    void Update() override;
    // A held ball does not move.
    void MoveAndCollide(std::vector<PhysObj*>& candidates) override;
    void Draw(Graphics* g) override;
    bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity) override;
    // Balls meet only in CollideDynamic.
    bool CanCollideWith(PhysObj* other) override;
    void Advance(float t) override;
    // After the tenth contact of a step: a ball that made no progress stands
    // for five updates and passes through on the sixth.
    bool OnContactLimit(float remaining) override;

    GameObj* GetGameObj() const { return mGameObj.Get(); }

    // The level's power-ups of the shot onto the ball.
    void ApplyLevelPowerups();
    void SetKatamari(bool on);
    void SetLaser(bool on) { mLaser = on; }
    void SetExplosive(bool on) { mExplosive = on; }
    void SetFireworks(bool on) { mFireworks = on; }
    bool IsKatamari() const { return mKatamari; }
    bool IsLaser() const { return mLaser; }
    bool IsExplosive() const { return mExplosive; }
    bool IsFireworks() const { return mFireworks; }
    // 9; a katamari ball 15, or 40 with Boost.
    void ResetRadius();

    void Hold();
    void Launch(const Vec2& direction);
    bool IsHeld() const { return mHeld; }
    // Freezes or frees the ball where it is (the tutorial's scripted balls).
    void SetHeld(bool held) { mHeld = held; }
    bool IsHidden() const { return mHidden; }
    // The squared speed that carries the ball from its height up to its
    // cap; negative below it.
    float GetLaunchSpeedSquared() const;
    void SetSpeedCap(float cap);
    void SetSpeedCapFromFraction(float fraction);
    float GetSpeedCap() const { return mSpeedCap; }
    // Only Ball's own step: gravity and the swept box.
    void UpdateMotion() { Ball::Update(); }

    void StartFadeIn(int length);
    void StartFade(int length);
    void FinishFade();
    // Used when replay events place balls: false when nothing changed.
    bool SetPositionIfChanged(float x, float y);
    bool SetVelocityIfChanged(float x, float y);

    // Action inputs 1 and 2 the paddle did not take.
    void OnActionPress(int action);
    void OnActionRelease(int action);
    bool HasTriggerFor(int action) const;
    // A katamari ball grows by what it breaks or pops.
    static void GrowOnHit(PhysObj* ball, PhysObj* hitObject);
    void Grow(PhysObj* hitObject);
    // At most once per 500 ms per ball: whether a paddle contact effect may
    // play now.
    bool CheckPaddleHitGate();
    void DrawWhileHidden(Graphics* g);
    bool ReturnsFalse() const { return false; }
    static Image* GetDefaultImage();

    void Explode();
    void FireBulletRing();
    void LaunchFirework();

    bool HasTouched() const { return mHasTouched; }
    bool IsSideExit() const { return mSideExit; }
    int GetTriggerCountdown() const { return mTriggerCountdown; }
    int GetOffScreenCount() const { return mOffScreenCount; }
    int GetStuckCount() const { return mStuckCount; }
    bool HadContactThisStep() const { return mContactThisStep; }
    void ClearContactThisStep() { mContactThisStep = false; }
    bool HasPathPaddleContact() const { return mPathPaddleContact; }
    Vec2 GetPathPaddleContactPos() const { return mPathPaddleContactPos; }
    bool HasPathOrbContact() const { return mPathOrbContact; }
    void ClearPathOrbContact() { mPathOrbContact = false; }

private:
    void SyncLegacy(DataSync& sync);
    void StepCountdown();
    void EmitFireworkTrail();
    void CapHeight();
    void CheckOffScreen();
    bool QueryKeepOffScreen(float& left, float& right, int& grace);
    void RegulateSpeed(float step);
    bool IsFadingOut() const;
    void DrawTopArrow(Graphics* g, int alpha);
    void DrawFading(Graphics* g);
    void DrawBody(Graphics* g, int alpha);

    bool mContactThisStep = false;
    bool mSideExit = false;
    int32_t mTriggerCountdown = 0;
    bool mSpeedCapFixed = false;
    RefPtr<GameObj> mGameObj;
    bool mHasTouched = false;
    bool mPathPaddleContact = false;
    Vec2 mPathPaddleContactPos;
    bool mExplosive = false;
    bool mKatamari = false;
    bool mLaser = false;
    bool mFireworks = false;
    bool mHidden = false;
    uint32_t mPaddleGateMs = 0;  // tick of the last paddle contact effect
    bool mPaddleGateOpen = true;
    int32_t mOffScreenCount = 0;
    bool mHeld = false;
    float mSpeedCap = 1000.0f;
    int32_t mStuckCount = 0;
    bool mPathOrbContact = false;
};

}
