#pragma once
#include "Poly.h"
#include "common/VersionedFrameTime.h"
#include "graphics/SharedImageRef.h"
#include "objects/GameObjInterface.h"
#include "objects/StickyBall.h"

#include <vector>

namespace Lark
{

class GameObj;
class Image;
class Line;
class MyBall;

// The player's bat: a thin rectangle in the middle of the level that turns
// about its centre towards a target angle. Segment 3 (the long side at
// y -8 before turning) is its front: held balls sit on it and the tractor
// beam leaves from it. It carries the flags of the power-ups that act
// through it for the current shot. Angles are radians; at 0 the front faces
// up (smaller y), a positive angle turns it towards the left.
class Paddle : public Poly, public GameObjInterface
{
public:
    static constexpr int kClassType = 103;
    static constexpr int kMinRadius = 2;
    static constexpr int kMaxRadius = 1000;

    // Radius 0 until SetRadius.
    Paddle();
    ~Paddle() override;

    // PhysObj
    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    void Update() override;
    void SetRotation(float radians) override;
    void SetPosition(const Vec2* position) override;
    float GetAngularVelocity() const override { return mAngularSpeed; }
    // Contacts (PaddleContacts.cpp).
    bool GetTimeOfImpact(PhysObj* mover, const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point,
                         Vec2* normal) override;
    bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity) override;
    bool HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity) override;
    Vec2 GetVelocityAt(PhysObj* other, const Vec2* point, const Vec2* normal) const override;

    // GameObjInterface
    void TakeHit() override {}
    void DestroyNow() override {}
    void DrawShadow(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void OnStartShot() override;

    // Clamped to 2..1000; setBase also stores it as the base radius.
    void SetRadius(int radius, bool setBase);
    void RebuildShape();
    void DropCachedImages();
    // Copies the level's power-ups of the shot into the paddle's flags.
    void ApplyPowerups();
    void SetGuide(bool on);
    // The highest point (y) the paddle's balls rise to when launched: the
    // balls it holds take it now, the balls of later shots when made.
    void SetBallSpeedCap(float cap);

    // Turning (all angles radians).
    void SetTargetAngle(float angle);
    // A replay or network state: false when both already hold.
    bool SetAngleAndTarget(float angle, float target);
    // Turns the target by delta; a turn against a pending one drops it, a
    // turn with it is capped at a quarter turn.
    void RotateBy(float delta);
    void EnableRotation(bool on);
    void SetAngleMarker(bool shown, float angle, bool snap);
    bool IsAtTargetAngle() const;
    // The target angle for a mouse point (screen units) under a scheme.
    float AngleFromMouse(int x, int y, int scheme) const;
    // The mouse point for the current angle; returns the wrapped angle.
    float CursorPointForAngle(int& x, int& y, int scheme) const;
    // Visibility 0..255 of the mouse cursor at the current mouse position.
    int CursorAlpha(int scheme) const;
    // Phases 0 began, 1 moved, 2 ended, 3 cancelled.
    bool HandleTouch(int phase, int touchId, int x, int y);
    // a shifted by whole turns to lie within half a turn of reference.
    static float NearestTurn(float a, float reference);

    // Power-up effects (PaddlePowerups.cpp).
    void FireTractorBeam();
    void TriggerGrowPaddle();
    // Grows or shrinks to newRadius over duration updates.
    void StartSizeChange(int newRadius, int duration);
    // Writes gTimeStep; the level calls it once per update before objects move.
    void SlowMotionStep();
    // Banks the level's chain bonus and shows it; side < 0 the back, 0 the
    // side opposite the last hit segment.
    void ShowScoreText(int side);
    void ClearFlyIn();
    bool UsesAction(int action) const;
    // The smallest approach value over the balls: 0 while one comes at the
    // front, -1 for no result.
    float BallApproachTest(const MyBall* ball) const;
    int GetBeamTimer() const { return mBeamTimer; }
    int GetBeamDuration() const { return mBeamDuration; }
    bool IsBeamFired() const { return mBeamFired; }
    float GetGrowPowerupTime() const { return mGrowPowerupTime.Get(); }
    float GetGrowAnim() const { return mGrowAnim.Get(); }
    bool IsGrowingOut() const { return mGrowingOut; }
    int GetScoreTextAge() const { return mScoreTextAge; }
    bool IsScoreTextBack() const { return mScoreTextBack; }

    // Guide prediction (PaddleGuide.cpp).
    void GuideUpdate(bool compute);
    // The path alone, for the picture after the level was restored: the
    // orbs on it keep the look the restored state gave them.
    void RedrawGuide();
    void StartGuideFade();
    int GuideVisibleLength() const;
    const std::vector<Vec2>& GetGuidePath() const { return mGuidePath; }
    int GetGuideFirstLeg() const { return mGuideFirstLeg; }
    int GetGuideFade() const { return mGuideFade; }
    bool IsGuideDirty() const { return mGuideDirty; }

    // Drawing (PaddleDraw.cpp).
    void Draw(Graphics* g) override;
    void DrawUnderlay(Graphics* g);
    void DrawGuide(Graphics* g);
    void DrawFlyIn(Graphics* g);
    Image* ChooseBaseImage() const;
    // The paddle picture for the current length and power-ups; the caller
    // owns it.
    Image* BuildCachedImage(Image* base) const;
    // The two tiled runs of the picture for a picture w wide on a base
    // baseWidth wide.
    static void PictureRuns(int w, int baseWidth, int& first, int& second);

    GameObj* GetGameObj() const { return mGameObj.Get(); }
    int GetRadius() const { return mRadius; }
    int GetBaseRadius() const { return mBaseRadius; }
    float GetTargetAngle() const { return mTargetAngle; }
    float GetAngularSpeed() const { return mAngularSpeed; }
    float GetTurnStep() const { return mTurnStep; }
    bool IsRotationEnabled() const { return mRotationEnabled; }
    // Fine aim: the mouse wheel turns in smaller steps.
    bool IsFineAim() const { return mFineAim; }
    void SetFineAim(bool on) { mFineAim = on; }
    bool HasGuide() const { return mGuide; }
    bool HasBulletTime() const { return mBulletTime; }
    bool IsSticky() const { return mSticky; }
    bool HasMultiBall() const { return mMultiBall; }
    bool HasTractorBeam() const { return mTractorBeam; }
    bool HasGrowPaddle() const { return mGrowPaddle; }
    bool HasBoost() const { return mBoost; }
    bool HasBeamRearm() const { return mBeamRearm; }
    bool IsBallLayoutDirty() const { return mBallLayoutDirty; }
    int GetTouchId() const { return mTouchId; }
    int GetTouchEnd() const { return mTouchEnd; }
    const Image* GetCachedImage() const { return mCachedImage; }
    float GetDrawScale() const { return mDrawScale; }
    void SetDrawScale(float scale) { mDrawScale = scale; }
    // Balls waiting on the front for the launch.
    bool HoldsBalls() const;

    // Held balls (PaddleContacts.cpp). A held ball sits on a segment of the
    // paddle; new ones go to the front and the records are spread evenly.
    void HoldBall(MyBall* ball, bool pulled);
    // Places the held balls; only when their layout is dirty or forced.
    void LayoutHeldBalls(bool force);
    // false when no ball is held or the fly-in runs.
    bool LaunchHeldBalls(bool clear);
    bool HasBallsReady() const;
    // The action buttons (1 is the main one); true when the paddle took it.
    bool TakeAction(int action);
    bool TakeAction1() { return TakeAction(1); }
    // The paddle never takes a release; the level offers it to the balls.
    bool TakeActionRelease(int action)
    {
        (void)action;
        return false;
    }
    // Destroys the records; the balls themselves are not touched.
    void ClearHeldBalls();
    // The sticky catch of a ball touching a long side at contact.
    bool TryStickBall(MyBall* ball, const Vec2& contact);
    int StickyCatchWidth() const;
    // The fly-in of new balls from a world point (the display's counter).
    void StartFlyIn(const Vec2& origin);
    void SpawnFlyInParticles();
    Vec2 GetFlyInPosition(const StickyBall& record) const;
    const std::vector<StickyBall>& GetHeldBalls() const { return mHeldBalls; }
    int GetFlyInTimer() const { return mFlyInTimer; }
    int GetNewBallFade() const { return mNewBallFade; }
    int GetSlowMotion() const { return mSlowMotion; }
    int GetSlowMotionHold() const { return mSlowMotionHold; }
    float GetSlowMotionScale() const { return mSlowMotionScale; }

    // What balls reach of the paddle's power-up effects (PaddleSlowMotion.cpp).
    void StartSlowMotion(float scale, int duration);
    void StopSlowMotion();
    // The extent (world x) and the off-screen grace of balls; true while
    // balls must stay in play.
    bool GetExtent(float& left, float& right, int& margin) const;

protected:
    // Each of the paddle's update steps, in the order Update runs them.
    void TurningStep();
    void ArriveAtTarget();
    // The angle a paddle stopping close to the marker snaps to.
    float SnapToMarker(float angle) const;
    void PlaceHeldBalls(bool force);
    void SyncCurrent(DataSync& sync);
    void SyncLegacy(DataSync& sync);
    void SyncHeldBalls(DataSync& sync);
    void AfterRead();
    float TurnRange() const;
    Vec2 ScreenPosition() const;
    Vec2 SegmentMidpoint(int index) const;
    void SpreadHeldBalls();
    void GatherHeldBalls();
    void PlaceHeldBall(StickyBall& record);
    void FlyInStep();
    void MakeShotBalls();
    void PlayBounceSound(MyBall* ball, const Vec2& normal, const Vec2& surface);
    int SegmentIndex(const Line* edge) const;

    // Power-up steps of the update.
    int GrownRadius() const;
    void TractorBeamStep(bool forced);
    void EndTractorBeam();
    float BeamStrength(bool& fading) const;
    int BoostedBeamReach() const;
    float BoostedBeamCurve() const;
    void BoostedBeamStep(float t);
    void PlainBeamStep(float t, bool fading);
    std::vector<MyBall*> FreeBalls() const;
    void GrowPowerupStep();
    void SizeChangeStep();
    void ScoreTextAgeStep();
    void MakeScoreText(int total);
    int LastHitEdgeIndex() const;
    // Guide steps.
    void GuideFadeStep();
    void UpdateGuide(bool compute, bool markOrbs);
    void PredictHeldBalls(const std::vector<PhysObj*>& obstacles);
    void PredictFlight(const std::vector<PhysObj*>& obstacles);
    void LaunchOne(StickyBall& held);
    void SimulationStep(MyBall* ball, const std::vector<PhysObj*>& obstacles);
    void SimulateLaunch(MyBall* ball, const std::vector<PhysObj*>& obstacles);
    void SimulateFlight(MyBall* ball, const std::vector<PhysObj*>& obstacles, bool recording);
    void DrawGuideRange(Graphics* g, int start, int end);
    // Drawing pieces.
    void EnsureCachedImage();
    void DrawBeam(Graphics* g);
    void DrawBeamBands(Graphics* g);
    void DrawHeldBallArrows(Graphics* g);
    void DrawBody(Graphics* g, float angle);
    void DrawScoreText(Graphics* g, float angle);
    void DrawMarker(Graphics* g);
    void DrawMarkerArrow(Graphics* g);
    void DrawIcons(Graphics* g, float angle);
    Image* ChooseIcon(int& cell) const;

    bool mRotationEnabled = true;
    bool mFineAim = false;
    int mNewBallFade = 0;       // updates left of the new balls' fade-in
    int mFlyInTimer = 0;        // updates left of the new balls' fly-in
    Vec2 mFlyInOrigin;          // world point the fly-in starts from
    float mBallSpeedCap = 1000.0f;
    SharedImageRef mScoreText;  // the last chain bonus, "+" and the number
    bool mScoreTextBack = false;
    bool mScoreTextFlipped = false;
    int mScoreTextAge = 0;      // updates shown; 0: not shown
    bool mBulletTime = false;
    int mSlowMotion = 0;        // strength counter 0..50
    float mMarkerAngle = 0.0f;
    float mTargetAngle = 0.0f;
    int mGrowFrom = 0;
    int mGrowTo = 0;
    bool mGrowingOut = false;
    VersionedFrameTime mGrowAnim;        // time into the size change; 0: none
    int mGrowDuration = 10;
    bool mBeamFired = false;
    RefPtr<GameObj> mGameObj;
    VersionedFrameTime mGrowPowerupTime; // time since GrowPaddle fired; 0: off
    int mGuideFade = 0;
    std::vector<Vec2> mGuidePath;        // the predicted ball path
    int mGuideFirstLeg = 0;
    bool mBeamRearm = false;
    bool mGuide = false;
    bool mMarkerShown = false;
    bool mTractorBeam = false;
    Image* mCachedImage = nullptr;       // owned
    bool mGrowPaddle = false;
    bool mMultiBall = false;
    bool mBoost = false;
    bool mSticky = false;
    const Image* mCachedImageBase = nullptr;  // not owned
    float mDrawScale = 1.0f;
    bool mSnapToMarker = false;
    bool mGuideDirty = false;
    bool mBallLayoutDirty = false;
    int mBaseRadius = 0;
    float mTurnStep = 0.0f;     // angle turned in the last update
    float mAngularSpeed = 0.0f; // reported to the physics, -0.1..0.1 per update
    int mRadius = 0;            // the paddle's length in world units
    int mSlowMotionHold = 0;
    float mSlowMotionScale = 0.05f;
    int mBeamTimer = 0;         // updates into the beam; 0: idle
    int mBeamDuration = 50;
    bool mBeamOffscreen = true;
    int mBeamQuad[4][2] = {};   // the beam's corners, screen pixels
    int mTouchId = -1;
    int mTouchX = 0;
    int mTouchY = 0;
    int mTouchEnd = 0;          // 1 or 2
    std::vector<StickyBall> mHeldBalls; // in insertion order
};

}
