// The guide: where the waiting balls will go when launched (Guide), or a
// short piece of a flying ball's path after its next paddle bounce
// (BulletTime with Boost). The path comes from running the real ball
// physics ahead on the real level with every lasting effect switched off;
// the simulated balls are put back exactly as they were.
#include "objects/Paddle.h"

#include "Line.h"
#include "common/PowerupBits.h"
#include "core/OakException.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "objects/WaterBall.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Lark
{

namespace
{

// Contact-free steps a launch prediction runs before it stops.
constexpr int kLaunchStepLimit = 300;
// With boost, the first contact resets the limit to the steps taken so far plus this many.
constexpr int kBoostStepsAfterContact = 30;
constexpr int kBoostContactLimit = 3;
// Contact-free steps after which a flight prediction that never reached the paddle gives up.
constexpr int kFlightUntouchedLimit = 30;
// Length in world units of the path shown after a predicted paddle bounce.
constexpr float kFlightPathLength = 200.0f;
// A path is never drawn longer than this many points of fade.
constexpr int kVisibleLengthCap = 100;
// Guards the flight simulation against a ball that neither leaves nor
// touches twice nor travels far.
constexpr int kFlightStepCap = 5000;
// Saving and restoring must use the same version number, so both sides of BallStateKeeper take it
// from here.
constexpr int kSnapshotVersion = 113;

// The top of the field is not counted, so a ball going up past y = 0 keeps being simulated.
bool BeyondPlayArea(const Vec2& p)
{
    return p.y > 600.0f || p.x < 0.0f || p.x > 800.0f;
}

// Axis-aligned box test in which touching edges count as overlap.
bool BoxesOverlap(const PhysObj* a, const PhysObj* b)
{
    return a->mMaxX >= b->mMinX && b->mMaxX >= a->mMinX && a->mMaxY >= b->mMinY && b->mMaxY >= a->mMinY;
}

// The ball's whole saved state, so that a prediction leaves no trace in it.
class BallStateKeeper
{
public:
    // Saves the ball with its own Sync, and keeps the position and velocity apart so they can be
    // put back even if the restore fails.
    explicit BallStateKeeper(MyBall* ball) : mBall(ball)
    {
        mSaved.SetWriterMemory(128);
        mSaved.SetVersion(kSnapshotVersion);
        ball->Sync(mSaved);
        mPosition = ball->GetPosition();
        mVelocity = ball->GetVelocity();
    }
    // Never throws: a ball whose state the reader refuses (one thrown to a
    // non-finite place) gets back at least its place and velocity.
    ~BallStateKeeper()
    {
        try
        {
            DataSync restore;
            restore.SetReaderFromSync(mSaved);
            restore.SetVersion(kSnapshotVersion);
            mBall->Sync(restore);
        }
        catch (const OakException&)
        {
            mBall->SetPosition(&mPosition);
        }
        // The velocity is set again even after a successful restore.
        mBall->SetVelocity(mVelocity);
    }

private:
    MyBall* mBall;
    DataSync mSaved;
    Vec2 mPosition;
    Vec2 mVelocity;
};

// Sets the path-simulation and orb-marking globals for its lifetime and then puts back their
// earlier values, so nested uses stay consistent.
class SimulationFlags
{
public:
    explicit SimulationFlags(bool markOrbs) : mSimulating(gSimulatingPath), mMarking(gOrbMarking)
    {
        gSimulatingPath = true;
        gOrbMarking = markOrbs;
    }
    ~SimulationFlags()
    {
        gSimulatingPath = mSimulating;
        gOrbMarking = mMarking;
    }

private:
    bool mSimulating;
    bool mMarking;
};

}

// The longer of the first leg and the rest, capped at 100. With 150 points and a first leg of 60,
// the visible length is 90. A path no longer than its first leg counts whole.
int Paddle::GuideVisibleLength() const
{
    int n = static_cast<int>(mGuidePath.size());
    int f = mGuideFirstLeg;
    int visible = n > f ? std::max(f, n - f) : n;
    return std::min(visible, kVisibleLengthCap);
}

// Fading starts at 1 because DrawGuide and GuideFadeStep treat 0 as no fade. Each water ball on
// the level is also told to hold its guide look.
void Paddle::StartGuideFade()
{
    mGuideFade = 1;
    if (mGameObj->GetLevel() == nullptr)
        return;
    for (const RefPtr<PhysObj>& obj : mGameObj->GetObjectList())
    {
        if (obj->GetClassType() == WaterBall::kClassType)
            static_cast<WaterBall*>(obj.Get())->HoldGuideLook();
    }
}

// The path is dropped one step after the fade reaches the visible length. With length 90, the step
// that finds mGuideFade at 90 clears it.
void Paddle::GuideFadeStep()
{
    if (mGuidePath.empty() || mGuideFade <= 0)
        return;
    int before = mGuideFade++;
    if (before >= GuideVisibleLength())
    {
        mGuideFade = 0;
        mGuidePath.clear();
    }
}

// GuideUpdate marks orbs during the prediction; RedrawGuide computes the same path without
// marking.
void Paddle::GuideUpdate(bool compute)
{
    UpdateGuide(compute, true);
}

void Paddle::RedrawGuide()
{
    UpdateGuide(true, false);
}

// Two modes: with Guide on and balls held, it predicts the launch of every held ball. Otherwise it
// needs BulletTime with Boost, and it predicts a flight only during slow motion or while balls are
// held.
void Paddle::UpdateGuide(bool compute, bool markOrbs)
{
    mGuideDirty = false;
    bool heldMode = mGuide && HoldsBalls();
    if (!heldMode)
    {
        bool boosted = (mGameObj->GetPowerupBits() & kPowerupBoost) != 0;
        if (!mBulletTime || !boosted)
            return;
        mGuidePath.clear();
        if (mSlowMotion <= 0 && !HoldsBalls())
            return;
    }
    if (mBeamTimer > 0 || !IsVisible() || mFlyInTimer > 0)
        return;
    // Without compute, the work is left to the next DrawGuide through mGuideDirty.
    if (!compute)
    {
        mGuideDirty = true;
        return;
    }
    if (mGameObj->GetLevel() == nullptr)
        return;
    // Only collidable objects that are not balls are collected, so simulated balls never meet each
    // other.
    std::vector<PhysObj*> obstacles;
    for (const RefPtr<PhysObj>& obj : mGameObj->GetObjectList())
    {
        if (obj->GetShapeKind() != kShapeBall && obj->IsCollidable())
            obstacles.push_back(obj.Get());
    }
    mGuidePath.clear();
    SimulationFlags flags(markOrbs);
    if (heldMode)
        PredictHeldBalls(obstacles);
    else
        PredictFlight(obstacles);
}

// Every held ball is saved and launched together, then each is simulated in turn into the same
// path. The first ball's length becomes mGuideFirstLeg, which splits the ribbon into two legs.
void Paddle::PredictHeldBalls(const std::vector<PhysObj*>& obstacles)
{
    std::vector<std::unique_ptr<BallStateKeeper>> keepers;
    for (StickyBall& held : mHeldBalls)
        keepers.push_back(std::make_unique<BallStateKeeper>(held.mBall.Get()));
    LaunchHeldBalls(false);
    for (size_t i = 0; i < mHeldBalls.size(); ++i)
    {
        MyBall* ball = mHeldBalls[i].mBall.Get();
        SimulateLaunch(ball, obstacles);
        ball->Hold();
        if (i == 0)
            mGuideFirstLeg = static_cast<int>(mGuidePath.size());
    }
    // Destroying the keepers restores every ball, which must happen before the balls are laid out
    // again on the paddle.
    keepers.clear();
    LayoutHeldBalls(true);
}

// With no ball held, the first free ball is followed from where it flies now, and only the part
// after its paddle bounce is kept. With balls held, only the front ball is launched and recorded
// from the start.
void Paddle::PredictFlight(const std::vector<PhysObj*>& obstacles)
{
    std::vector<RefPtr<PhysObj>>& balls = mGameObj->GetBallList();
    if (balls.empty())
        return;
    if (!HoldsBalls())
    {
        MyBall* ball = static_cast<MyBall*>(balls.front().Get());
        BallStateKeeper keeper(ball);
        // Overrides orb marking for this case; the SimulationFlags in UpdateGuide restore it
        // afterwards.
        gOrbMarking = false;
        SimulateFlight(ball, obstacles, false);
    }
    else
    {
        StickyBall& held = mHeldBalls.front();
        MyBall* ball = held.mBall.Get();
        {
            // The inner scope restores the ball before LayoutHeldBalls runs.
            BallStateKeeper keeper(ball);
            LaunchOne(held);
            SimulateFlight(ball, obstacles, true);
            ball->Hold();
        }
        LayoutHeldBalls(true);
    }
    mGuideFade = 0;
    mGuideFirstLeg = 0;
}

// Launches along the normal of the edge the ball sits on; an out-of-range edge index launches
// nothing.
void Paddle::LaunchOne(StickyBall& held)
{
    const std::vector<RefPtr<Line>>& edges = GetEdges();
    if (held.mSegment >= 0 && held.mSegment < static_cast<int>(edges.size()))
        held.mBall->Launch(edges[held.mSegment]->GetNormal());
}

// Only obstacles whose boxes overlap the ball after its motion update are passed to the collision
// step.
void Paddle::SimulationStep(MyBall* ball, const std::vector<PhysObj*>& obstacles)
{
    ball->UpdateMotion();
    std::vector<PhysObj*> near;
    for (PhysObj* obj : obstacles)
    {
        if (BoxesOverlap(ball, obj))
            near.push_back(obj);
    }
    ball->MoveAndCollide(near);
}

// The path starts at the ball's launch point. Without boost, it stops at the first contact, and
// the contact point is not added. With boost, it stops at the third contact or when the
// contact-free steps reach the reset limit.
void Paddle::SimulateLaunch(MyBall* ball, const std::vector<PhysObj*>& obstacles)
{
    mGuidePath.push_back(ball->GetPosition());
    int limit = kLaunchStepLimit;
    int steps = 0;
    int contacts = 0;
    for (;;)
    {
        SimulationStep(ball, obstacles);
        Vec2 p = ball->GetPosition();
        if (BeyondPlayArea(p))
            break;
        if (ball->HadContactThisStep())
        {
            if (!mBoost)
                break;
            if (++contacts == 1)
                limit = steps + kBoostStepsAfterContact;
            if (contacts >= kBoostContactLimit)
                break;
        }
        else if (++steps >= limit)
            break;
        mGuidePath.push_back(p);
    }
}

// hits starts at 1 when recording from a launch, so the second contact ends the path. Otherwise it
// starts at 0, and contacts before the paddle bounce also count, so the third contact ends it.
void Paddle::SimulateFlight(MyBall* ball, const std::vector<PhysObj*>& obstacles, bool recording)
{
    int hits = recording ? 1 : 0;
    float length = 0.0f;
    int untouched = 0;
    for (int i = 0; i < kFlightStepCap; ++i)
    {
        SimulationStep(ball, obstacles);
        Vec2 p = ball->GetPosition();
        if (BeyondPlayArea(p))
            break;
        if (ball->HadContactThisStep())
        {
            if (!recording && ball->HasPathPaddleContact())
            {
                // The shown path starts at the predicted paddle bounce.
                recording = true;
                mGuidePath.clear();
                mGuidePath.push_back(ball->GetPathPaddleContactPos());
            }
            if (hits > 1)
                break;
            ++hits;
        }
        else if (++untouched >= kFlightUntouchedLimit && !recording)
            break;
        if (recording && !mGuidePath.empty())
        {
            Vec2 d = p - mGuidePath.back();
            float step = std::sqrt(Dot(d, d));
            // The last point is cut to land exactly at 200. With 190 already covered and a 15-unit
            // step, the point sits 10/15 of the way along.
            if (step > 0.0f && length + step >= kFlightPathLength)
            {
                mGuidePath.push_back(mGuidePath.back() + d * ((kFlightPathLength - length) / step));
                break;
            }
            length += step;
        }
        mGuidePath.push_back(p);
    }
    // A flight that never bounced off the paddle leaves no path.
    if (!recording)
        mGuidePath.clear();
}

}
