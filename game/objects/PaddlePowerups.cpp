// The power-ups that act through the paddle while a shot runs: the tractor
// beam, GrowPaddle and the paddle's size changes, BulletTime's slow motion
// (the time step the whole level runs on), and the chain bonus shown over
// the paddle.
#include "objects/Paddle.h"

#include "Line.h"
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "graphics/DrawCoord.h"
#include "math/Interpolation.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr int kBeamRamp = 25;          // updates of growing and of fading
constexpr float kBeamLength = 900.0f;  // play-field units at full strength
constexpr float kBeamHalfBase = 20.0f;
constexpr float kBeamSpread = 0.1f;
constexpr float kBeamOverreach = 50.0f;
constexpr int kSlowMotionFull = 50;
constexpr int kGrowPlain = 150;
constexpr int kGrowBoost = 250;
constexpr int kSizeChangeUpdates = 10;
// GrowPowerupStep shrinks the paddle back at this grow time and ends the power-up once the time
// passes kGrowOverAfter.
constexpr float kGrowBackAt = 30.0f;
constexpr float kGrowOverAfter = 40.0f;
// Size changes of 11 updates or more ease out instead of running linearly.
constexpr int kEasedFrom = 11;

// Unlike BeyondPlayArea, a point above the top also counts as outside.
bool IsOutsideField(const Vec2& p)
{
    return p.x < 0.0f || p.x > 800.0f || p.y < 0.0f || p.y > 600.0f;
}

int Sign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

float Length(const Vec2& v)
{
    return std::sqrt(Dot(v, v));
}

// Whether a ray from p along v (forwards) meets the circle (c, r).
bool RayMeetsCircle(const Vec2& p, const Vec2& v, const Vec2& c, float r)
{
    Vec2 w = p - c;
    float cc = Dot(w, w) - r * r;
    if (cc <= 0.0f)
        return true;
    // A start on or inside the circle always meets it; a ray that does not move from outside never
    // does.
    float a = Dot(v, v);
    if (a == 0.0f)
        return false;
    float b = 2.0f * Dot(v, w);
    float disc = b * b - 4.0f * a * cc;
    if (disc < 0.0f)
        return false;
    // The larger root at or past zero means the ray enters or leaves the circle ahead of p.
    return (-b + std::sqrt(disc)) / (2.0f * a) >= 0.0f;
}

}

// Base radius plus 250 with boost or 150 without.
int Paddle::GrownRadius() const
{
    return mBaseRadius + (mBoost ? kGrowBoost : kGrowPlain);
}

bool Paddle::UsesAction(int action) const
{
    return (mTractorBeam && mGameObj->IsPowerupFirst(action, kPowerupTractorBeam)) ||
           (mGrowPaddle && mGameObj->IsPowerupFirst(action, kPowerupGrowPaddle));
}

// Refused with an error sound while the beam runs or after it was fired. The forced step takes the
// timer from 0 to 1. With bullet time, it also starts a held slow motion at a scale of 0.1.
void Paddle::FireTractorBeam()
{
    if (mBeamTimer != 0 || mBeamFired)
    {
        mGameObj->PlaySound(SOUND_POWERUP_ERROR);
        return;
    }
    mBeamFired = true;
    TractorBeamStep(true);
    mGameObj->PlaySound(SOUND_TRACTORBEAM_OUT);
    if (mBulletTime)
    {
        mSlowMotion = kSlowMotionFull;
        mSlowMotionHold = 50;
        mSlowMotionScale = 0.1f;
    }
    mGameObj->StartBoardTimer(0);
    mGameObj->CountPowerupUse(kPowerupTractorBeam);
}

// Refused while the grow timer runs; the size change starts only when the grown radius differs.
void Paddle::TriggerGrowPaddle()
{
    if (mGrowPowerupTime.Get() > 0.0f)
    {
        mGameObj->PlaySound(SOUND_POWERUP_ERROR);
        return;
    }
    mGameObj->PlaySound(SOUND_PADDLEGROW);
    int target = GrownRadius();
    if (target != mRadius)
        StartSizeChange(target, kSizeChangeUpdates);
    mGrowPowerupTime.Assign(1.0f);
    mGameObj->CountPowerupUse(kPowerupGrowPaddle);
}

// mGrowAnim restarts at 1 and SizeChangeStep counts it up toward mGrowDuration.
void Paddle::StartSizeChange(int newRadius, int duration)
{
    if (newRadius == mRadius)
        return;
    mGrowFrom = mRadius;
    mGrowTo = newRadius;
    mGrowAnim.Assign(1.0f);
    mGrowDuration = duration;
}

void Paddle::ClearFlyIn()
{
    mNewBallFade = 0;
    mFlyInTimer = 0;
}

// Returns -1 when a ball cannot reach the paddle, 0 when it is heading in, and its distance from
// the front edge when it is moving away. The last edge counts as the front, and its normal is
// turned to face the ball.
float Paddle::BallApproachTest(const MyBall* ball) const
{
    if (ball->IsHidden() || GetEdges().empty())
        return -1.0f;
    const Line* front = GetEdges().back().Get();
    Vec2 p = ball->GetPosition();
    Vec2 n = front->GetNormal();
    if (front->SignedDistance(p) < 0.0f)
        n = n * -1.0f;
    float r = ball->GetRadius();
    Vec2 v = ball->GetVelocity();
    float distance = front->DistanceToPoint(p);
    // Radii past the ends of the curve give its end values; a saved game's
    // ball may be far too large for an int.
    int reach = InterpolateInt(static_cast<int>(std::clamp(r, -1.0f, 100.0f)), 100, 20, 100);
    if (distance >= static_cast<float>(reach) + r)
        return -1.0f;
    int length = mGrowPaddle ? GrownRadius() : mRadius;
    Vec2 centre = GetPosition();
    // The ray must pass within the ball radius plus half the paddle length of the centre; the
    // grown length counts while GrowPaddle is held.
    if (!RayMeetsCircle(p, v, centre, r + static_cast<float>(length / 2)))
        return -1.0f;
    // Leaving means moving along the normal away from the face and not toward the centre.
    bool leaving = Dot(n, v) > 0.0f && Dot(v, centre - p) <= 0.0f;
    return leaving ? distance : 0.0f;
}

// Sets gTimeStep for the whole level. A held slow motion counts down its hold. Bullet time
// restarts full slow motion whenever any ball is heading in, and otherwise lets the slow motion
// run down one step per update.
void Paddle::SlowMotionStep()
{
    float m = mBoost ? 0.15f : 0.2f;
    if (mSlowMotionHold > 0)
    {
        --mSlowMotionHold;
        mSlowMotion = kSlowMotionFull;
    }
    else if (mBulletTime)
    {
        float nearest = 10000.0f;
        if (mGameObj->GetLevel() != nullptr)
        {
            for (const RefPtr<PhysObj>& obj : mGameObj->GetBallList())
            {
                float value = BallApproachTest(static_cast<const MyBall*>(obj.Get()));
                if (value >= 0.0f)
                    nearest = std::min(nearest, value);
            }
        }
        if (nearest == 0.0f)
            mSlowMotion = kSlowMotionFull;
        else if (mSlowMotion > 0)
            --mSlowMotion;
    }
    else if (mSlowMotion > 0)
        --mSlowMotion;

    if (mSlowMotion <= 0)
        gTimeStep = 1.0f;
    else if (mSlowMotionHold > 0)
    {
        // During a hold, the step blends between mSlowMotionScale and the mode's floor. At a hold
        // of 15 without boost, the step is 0.5 * 0.1 + 0.5 * 0.2 = 0.15.
        float f = static_cast<float>(mSlowMotionHold) / 30.0f;
        float s = mSlowMotionScale;
        gTimeStep = f * s + (1.0f - f) * std::max(s, m);
    }
    else
    {
        // Recovers linearly to 1. Without boost, mSlowMotion 25 gives 0.5 * 0.2 + 0.5 * 1 = 0.6.
        float f = static_cast<float>(mSlowMotion) / static_cast<float>(kSlowMotionFull);
        gTimeStep = f * m + (1.0f - f) * 1.0f;
    }
}

void Paddle::GrowPowerupStep()
{
    if (mGrowPowerupTime.Get() <= 0.0f)
        return;
    // The timer advances only while it is positive, and nothing else happens while a size change
    // is running.
    float time = mGrowPowerupTime.Advance();
    if (mGrowAnim.Get() != 0.0f)
        return;
    if (time > kGrowOverAfter)
        mGrowPowerupTime.Assign(0.0f);
    else if (time >= kGrowBackAt && mRadius != mBaseRadius)
        StartSizeChange(mBaseRadius, kSizeChangeUpdates);
}

// Moves the radius toward mGrowTo each update; the change is linear for short durations and eased
// out from 11 updates on. mGrowingOut is true only on updates where the radius grew.
void Paddle::SizeChangeStep()
{
    mGrowingOut = false;
    if (mGrowAnim.Get() <= 0.0f)
        return;
    if (mGrowAnim.Get() > static_cast<float>(mGrowDuration) || mRadius == mGrowTo)
    {
        SetRadius(mGrowTo, false);
        mGrowAnim.Assign(0.0f);
        return;
    }
    // With duration 10, from 100 to 250 at step 4, p is 0.4, e is 0.6 and the radius is 250 - 150
    // * 0.6 = 160.
    float p = mGrowAnim.Get() / static_cast<float>(mGrowDuration);
    float e = 1.0f - p;
    if (mGrowDuration >= kEasedFrom)
        e = e * e * e * e;
    int radius = static_cast<int>(static_cast<float>(mGrowTo) + static_cast<float>(mGrowFrom - mGrowTo) * e);
    mGrowingOut = radius > mRadius;
    SetRadius(radius, false);
    mGrowAnim.Advance();
}

// Ramps up over the first 25 updates, holds at full strength, then ramps down over the last 25.
// With a duration of 200, timer 10 gives 0.4 and timer 180 gives 0.8 with fading set.
float Paddle::BeamStrength(bool& fading) const
{
    fading = false;
    if (mBeamTimer <= kBeamRamp - 1)
        return static_cast<float>(mBeamTimer) / static_cast<float>(kBeamRamp);
    if (mBeamTimer < mBeamDuration - kBeamRamp)
        return 1.0f;
    fading = true;
    return static_cast<float>(mBeamDuration - mBeamTimer) / static_cast<float>(kBeamRamp);
}

int Paddle::BoostedBeamReach() const
{
    Vec2 p = GetPosition();
    // The farthest distance to any field edge. A paddle at (100, 300) gets max(100, 300, 700, 300)
    // = 700, so its reach is 1600.
    float far = std::max(std::max(p.x, p.y), std::max(800.0f - p.x, 600.0f - p.y));
    // A paddle a saved state put far out of the field reaches no further
    // than this (the float would not fit an int).
    return static_cast<int>(std::min(2.0f * far + 200.0f, 16777216.0f));
}

float Paddle::BoostedBeamCurve() const
{
    int half = mBeamDuration / 2;
    return InterpolateFloat2(mBeamTimer, 0.0f, 1.0f, 0.0f, half, half);
}

// Advances the beam one update, ends it when its duration is used up, and otherwise catches balls
// with the boosted circle or the plain cone at the current strength. It marks the held balls for
// layout either way.
void Paddle::TractorBeamStep(bool forced)
{
    if (mBeamTimer <= 0 && !forced)
        return;
    // The beam waits at full length while a forced slow motion lasts and
    // nothing has been caught.
    if (mBeamTimer == kBeamRamp && mSlowMotionHold > 0 && !HoldsBalls())
        mBeamTimer = kBeamRamp - 1;
    // Once the timer reaches the duration, EndTractorBeam runs instead of another catch step.
    ++mBeamTimer;
    if (mBeamDuration - mBeamTimer <= 0)
    {
        EndTractorBeam();
        return;
    }
    bool fading = false;
    float t = BeamStrength(fading);
    if (mBoost)
        BoostedBeamStep(t);
    else
        PlainBeamStep(t, fading);
    mBallLayoutDirty = true;
}

// A beam that may rearm becomes ready to fire again. Balls still being pulled in get their score
// shown once, on the back face, and every pull is cleared.
void Paddle::EndTractorBeam()
{
    if (mBeamRearm)
    {
        mBeamRearm = false;
        mBeamFired = false;
    }
    mBeamTimer = 0;
    bool shown = false;
    for (StickyBall& held : mHeldBalls)
    {
        if (!shown && held.mPullNormal != -1.0f)
        {
            ShowScoreText(-1);
            shown = true;
        }
        held.mPullTangent = -1.0f;
        held.mPullNormal = -1.0f;
    }
    mBallLayoutDirty = true;
}

std::vector<MyBall*> Paddle::FreeBalls() const
{
    std::vector<MyBall*> balls;
    if (mGameObj->GetLevel() == nullptr)
        return balls;
    for (const RefPtr<PhysObj>& obj : mGameObj->GetBallList())
    {
        MyBall* ball = static_cast<MyBall*>(obj.Get());
        if (!ball->IsHidden())
            balls.push_back(ball);
    }
    return balls;
}

// The catch radius is half of the diameter DrawBeam draws, in world units. Once strength reaches
// 1, every free ball is caught wherever it is.
void Paddle::BoostedBeamStep(float t)
{
    float reach = static_cast<float>(BoostedBeamReach()) * BoostedBeamCurve() * 0.5f;
    Vec2 centre = GetPosition();
    for (MyBall* ball : FreeBalls())
    {
        if (t < 1.0f && Length(ball->GetPosition() - centre) > reach)
            continue;
        HoldBall(ball, true);
    }
}

// Builds a cone from a 40-unit base centred on the front edge, its sides spreading 0.1 per unit of
// length. It stores the corners in screen pixels for DrawBeam, then catches every free ball the
// cone touches.
void Paddle::PlainBeamStep(float t, bool fading)
{
    if (GetEdges().empty())
        return;
    const Line* front = GetEdges().back().Get();
    Vec2 p1 = front->GetStart();
    Vec2 p2 = front->GetEnd();
    Vec2 along = p2 - p1;
    float len = Length(along);
    Vec2 d = len > 0.0f ? along * (1.0f / len) : along;
    Vec2 n = front->GetNormal();
    Vec2 mid = (p1 + p2) * 0.5f;
    Vec2 base1 = mid - d * kBeamHalfBase;
    Vec2 base2 = mid + d * kBeamHalfBase;
    Vec2 a1 = n - d * kBeamSpread;
    Vec2 a2 = n + d * kBeamSpread;
    // The length is cut to a whole number; at strength 0.4 it is 360.
    float length = static_cast<float>(static_cast<int>(kBeamLength * t));
    Vec2 far1 = base1 + a1 * length;
    Vec2 far2 = base2 + a2 * length;

    RefPtr<Poly> beam(new Poly());
    beam->AddPoint(base1.x, base1.y);
    beam->AddPoint(base2.x, base2.y);
    beam->AddPoint(far2.x, far2.y);
    beam->AddPoint(far1.x, far1.y);
    beam->Finish(true, true);
    const Vec2 corners[4] = {base1, base2, far2, far1};
    for (int i = 0; i < 4; ++i)
    {
        mBeamQuad[i][0] = DrawCoord(corners[i].x * 1.28f);
        mBeamQuad[i][1] = DrawCoord(corners[i].y * 1.28f);
    }
    Line side1(base1.x, base1.y, far1.x, far1.y);
    Line side2(base2.x, base2.y, far2.x, far2.y);
    // The beam counts as reaching off-screen when either far corner is outside the field and both
    // sides, stretched 50 more units, end outside.
    bool farOutside = IsOutsideField(far2) || IsOutsideField(far1);
    bool overreachOutside = IsOutsideField(base2 + a2 * (length + kBeamOverreach)) &&
                            IsOutsideField(base1 + a1 * (length + kBeamOverreach));
    Vec2 centre = GetPosition();

    for (MyBall* ball : FreeBalls())
    {
        Vec2 p = ball->GetPosition();
        float r = ball->GetRadius();
        bool sideTest = side1.InRange(p) && side2.InRange(p);
        bool fromOutside = false;
        // With mBeamOffscreen set, a ball outside the field in front of the paddle counts as
        // inside the sides once the beam reaches off-screen.
        if (!sideTest && mBeamOffscreen && IsOutsideField(p) && farOutside && overreachOutside &&
            Dot(p - centre, n) > 0.0f)
        {
            sideTest = true;
            fromOutside = true;
        }
        bool caught = false;
        if (sideTest)
        {
            int s1 = Sign(side1.SignedDistance(p - side1.GetNormal() * r));
            int s2 = Sign(side2.SignedDistance(p + side2.GetNormal() * r));
            // The ball is caught when its two radius-shifted points lie on different sides of the
            // two beam edges.
            caught = s1 != s2;
        }
        if (!caught)
        {
            Vec2 point;
            Vec2 normal;
            // Otherwise the polygon is tested against the ball grown by 1 unit.
            caught = beam->TestCircle(p.x, p.y, &point, &normal, r + 1.0f);
        }
        if (!caught)
            continue;
        float distance = Length(p - centre);
        // A ball caught from off-screen that lies past the full beam length, or past the current
        // length while fading, is first moved to the middle of the beam's far end.
        if (fromOutside && (distance > kBeamLength || (fading && distance > length)))
        {
            Vec2 edge = (far1 + far2) * 0.5f;
            ball->SetPosition(&edge);
        }
        HoldBall(ball, true);
    }
}

// Banks the points and shows them when there are any. A side of -1 chooses the back face, and a
// side of 0 chooses the face from the edge hit last. The flip is taken from the paddle's rotation
// at this moment.
void Paddle::ShowScoreText(int side)
{
    int total = mGameObj->BankPoints();
    if (total <= 0)
        return;
    bool hadText = mScoreText.GetImage() != nullptr;
    MakeScoreText(total);
    // Text already on screen restarts at age 10, past its fade-in; new text starts at 1.
    mScoreTextAge = mScoreTextAge > 0 ? 10 : 1;
    if (side < 0)
        mScoreTextBack = true;
    else if (side == 0)
    {
        int hit = LastHitEdgeIndex();
        int last = static_cast<int>(GetEdges().size()) - 1;
        // Edge 1 chooses the front face and the last edge the back. Any other edge keeps the
        // current face, or chooses the front when no text was shown.
        if (hit == 1)
            mScoreTextBack = false;
        else if (hit == last && hit >= 0)
            mScoreTextBack = true;
        else if (!hadText)
            mScoreTextBack = false;
    }
    mScoreTextFlipped = std::fabs(WrapAngle(GetRotation())) > 1.5707964f;
}

// Returns -1 when the last hit edge is not among the paddle's edges.
int Paddle::LastHitEdgeIndex() const
{
    const Line* hit = GetLastHitEdge();
    const std::vector<RefPtr<Line>>& edges = GetEdges();
    for (size_t i = 0; i < edges.size(); ++i)
    {
        if (edges[i].Get() == hit)
            return static_cast<int>(i);
    }
    return -1;
}

void Paddle::ScoreTextAgeStep()
{
    if (mScoreTextAge <= 0)
        return;
    int before = mScoreTextAge++;
    // The step that finds age 99 clears the text, so the last age drawn is 99.
    if (before > 98)
    {
        mScoreTextAge = 0;
        mScoreText.Release();
    }
}

}
