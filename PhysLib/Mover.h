#pragma once
#include "Vec2.h"
#include "core/RefCount.h"
#include "parse/PropSync.h"

namespace Lark
{

class DataSync;
class Graphics;

// Drives an object along a closed path over a period of steps. Kinds: 1
// sideways swing, 2 up and down, 3 ellipse, 4 rectangle, 5 pendulum arc,
// 8 spin, 9 orbit while turning, 10 rocking; a negative kind runs backwards.
class Mover : public RefCount, public PropSync
{
public:
    Mover();
    ~Mover() override;

    virtual void Sync(DataSync& sync);
    // Twelve lines through the path, at every twelfth of the period from
    // time 0, in the colour the caller set; the mover's time is kept.
    virtual void DrawPath(Graphics* g);
    virtual bool SyncProperty(const LarkString& key, LarkString& text, bool toText);
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

    void EvaluatePath();
    void Advance();
    // Shifts the whole path so that its current point is position.
    void MoveTo(const Vec2& position);

    Vec2 GetPosition() const { return mPosition; }
    float GetRotation() const { return mRotation; }
    bool HasRotation() const { return mHasRotation; }
    void SetOrigin(const Vec2& origin) { mOrigin = origin; }
    Vec2 GetOrigin() const { return mOrigin; }
    float GetTime() const { return mTime; }
    void SetTime(float time) { mTime = time; }
    int GetType() const { return mType; }
    void SetType(int type) { mType = type; }
    int GetPeriod() const { return mPeriod; }
    void SetPeriod(int period) { mPeriod = period; }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    void SetRadius(float radius) { mRadius = radius; }
    void SetRadius2(float radius2) { mRadius2 = radius2; }
    float GetPhase() const { return mPhase; }
    void SetPhase(float phase) { mPhase = phase; }
    void SetRotOffsets(float first, float second);

private:
    Vec2 Rectangle(float u, float r, float r2) const;

    float mTime = 0.0f;       // steps into the cycle
    int mType = 0;
    int mPeriod = 300;        // steps per cycle
    bool mPaused = false;
    bool mHasRotation = false;
    Vec2 mOrigin;
    float mRadius = 100.0f;
    float mRadius2 = 0.0f;    // 0: the radius serves
    float mPhase = 0.0f;      // cycles
    float mRotOffset = 0.0f;  // radians
    float mRotOffset2 = 0.0f; // radians
    float mRotation = 0.0f;
    Vec2 mPosition;
};

}
