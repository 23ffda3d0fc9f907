// The paddle's held balls and its contacts: placing, launching and catching
// balls, the answers to the collision manager (the end correction of a
// turning paddle, contact acceptance and handling, the surface velocity),
// the contact sounds, the action buttons and the fly-in of new balls.
#include "objects/Paddle.h"

#include "Line.h"
#include "ParticleSystem.h"
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "common/SoundPlayParams.h"
#include "common/GameHelpers.h"
#include "effects/BonusBallParticle.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "objects/ObjLayerGroup.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr float kPi = 3.1415927f;
// The fly-in lasts this many updates: FlyInStep counts mFlyInTimer down from it, and
// GetFlyInPosition divides by it to get the progress.
constexpr int kFlyInUpdates = 40;
// Updates of the new balls' fade, which starts when the fly-in ends or when MakeShotBalls makes
// balls with no fly-in running; FlyInStep counts it down.
constexpr int kNewBallFade = 20;
constexpr int kBallFadeIn = 10;
// The smallest stream form of one held-ball record: a bit byte, the ball
// reference, the segment and the place along it.
constexpr int kMinRecordBytes = 1 + 4 + 1 + 4;

float Length(const Vec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// (-ny, nx): along a segment whose normal is n.
Vec2 Tangent(const Vec2& n)
{
    return Vec2(-n.y, n.x);
}

// A seat or place with an infinite or NaN coordinate fails this test, so PlaceHeldBall leaves the
// ball where it is or falls back to the seat.
bool IsFinite(const Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}

// A null edge gives -1, so callers that compare with 1 or the last index never take a missing edge
// for a long side.
int Paddle::SegmentIndex(const Line* edge) const
{
    return edge != nullptr ? IndexOfEdge(edge) : -1;
}

// The new record goes on the last segment, which is the front. A pulled ball is marked kJustCaught
// so that its next placement measures its distance from the seat. All records are spread again, so
// earlier balls move along the front to make room.
void Paddle::HoldBall(MyBall* ball, bool pulled)
{
    if (ball == nullptr)
        return;
    ball->Hold();
    StickyBall record;
    record.mBall = ball;
    record.mSegment = static_cast<int>(GetEdges().size()) - 1;
    record.mAlong = 0.5f;
    if (pulled)
    {
        record.mPullTangent = 0.0f;
        record.mPullNormal = StickyBall::kJustCaught;
    }
    mHeldBalls.push_back(record);
    SpreadHeldBalls();
    mBallLayoutDirty = true;
}

// The records sit 0.2 apart, centred on 0.5. For example, five balls get 0.1, 0.3, 0.5, 0.7 and
// 0.9. The spacing ignores each record's segment.
void Paddle::SpreadHeldBalls()
{
    // Two balls at 0.4 and 0.6, three at 0.3, 0.5 and 0.7, ...
    float n = static_cast<float>(mHeldBalls.size());
    float along = 0.5f - 0.1f * (n - 1.0f);
    for (StickyBall& record : mHeldBalls)
    {
        record.mAlong = along;
        along += 0.2f;
    }
}

// Moves every record onto the first record's segment and spreads them, but only when they sit on
// different segments. A lone ball, or balls already sharing a segment, keep their measured mAlong.
void Paddle::GatherHeldBalls()
{
    if (mHeldBalls.size() < 2)
        return;
    int segment = mHeldBalls.front().mSegment;
    bool same = std::all_of(mHeldBalls.begin(), mHeldBalls.end(),
                            [segment](const StickyBall& r) { return r.mSegment == segment; });
    if (same)
        return;
    for (StickyBall& record : mHeldBalls)
        record.mSegment = segment;
    SpreadHeldBalls();
}

void Paddle::LayoutHeldBalls(bool force)
{
    if (!mBallLayoutDirty && !force)
        return;
    // The flag is cleared before the records are placed, so one call settles the layout until
    // something dirties it again.
    mBallLayoutDirty = false;
    for (StickyBall& record : mHeldBalls)
        PlaceHeldBall(record);
}

// mPullNormal selects the mode. kResting sits the ball on its seat. kJustCaught measures the
// ball's offset and leaves it in place. Any other value pulls the ball in as the tractor beam
// runs.
void Paddle::PlaceHeldBall(StickyBall& record)
{
    const auto& edges = GetEdges();
    if (!record.mBall || record.mSegment < 0 || record.mSegment >= static_cast<int>(edges.size()))
        return;
    const Line* edge = edges[record.mSegment].Get();
    MyBall* ball = record.mBall.Get();
    Vec2 p1 = edge->GetStart();
    Vec2 p2 = edge->GetEnd();
    Vec2 n = edge->GetNormal();
    // The seat is the point at mAlong along the segment, raised by the ball's radius along the
    // normal. For example, p1 (-50,-8), p2 (50,-8), mAlong 0.3, n (0,-1) and radius 10 give
    // (-20,-18).
    Vec2 seat = p1 + (p2 - p1) * record.mAlong + n * ball->GetRadius();
    // A paddle or a ball far out at the edge of the float range gives no
    // seat; the ball stays where it is rather than at an infinite place
    // that no saved game could hold.
    if (!IsFinite(seat))
        return;
    // The position before seating is kept so a just-caught ball can be put back and measured from.
    Vec2 previous = ball->GetPosition();
    ball->SetPosition(&seat);
    if (record.mPullNormal == StickyBall::kResting)
        return;
    if (record.mPullNormal == StickyBall::kJustCaught)
    {
        // Just caught: measure how far the ball still is from its seat.
        record.mPullStart = mBeamTimer;
        Vec2 d = previous - seat;
        // With boost the offset is stored as a distance and an angle from the normal. The angle is
        // negative when the offset lies on the tangent's positive side. Overwriting mPullNormal
        // takes the record out of the kJustCaught state.
        if (mBoost)
        {
            float distance = Length(d);
            record.mSwingDistance = distance;
            record.mPullNormal = 1.0f;
            // A ball caught right on its seat has no direction to swing from.
            float c = distance > 0.0f ? std::clamp(Dot(n, d) / distance, -1.0f, 1.0f) : 1.0f;
            record.mSwingAngle = std::acos(c);
            if (Dot(Tangent(n), d) > 0.0f)
                record.mSwingAngle = -record.mSwingAngle;
        }
        else
        {
            // Without boost the offset is split into a sideways part and a part along the normal,
            // and the two parts close separately.
            record.mPullTangent = Dot(Tangent(n), d);
            record.mPullNormal = Dot(n, d);
        }
        // The ball goes back to where it was caught; later placements move it towards the seat.
        ball->SetPosition(&previous);
        return;
    }
    // Being pulled in: the sideways offset closes within 15 updates of the
    // catch, the distance during the second half of the beam.
    int elapsed = mBeamTimer - record.mPullStart;
    float f1 = 1.0f;
    if (elapsed > 0)
    {
        // span is 15 updates, cut short by the beam's end. For example, with duration 50 and a
        // catch at 10, f1 at timer 17 is 1 - 7/15 ≈ 0.53. If the catch comes at or after the
        // beam's end, span is 0 and f1 is 0.
        int span = std::min(record.mPullStart + 15, mBeamDuration) - record.mPullStart;
        f1 = span > 0 ? std::clamp(1.0f - static_cast<float>(elapsed) / static_cast<float>(span), 0.0f, 1.0f) : 0.0f;
    }
    // The distance starts closing at the later of the catch and half the beam. With duration 50
    // and a catch at 10, k is 25, and at timer 40 f2 is 1 - 15/25 = 0.4.
    int k = std::max(record.mPullStart, mBeamDuration / 2);
    float f2 = 1.0f;
    if (mBeamTimer - k > 0 && mBeamDuration - k > 0)
        f2 = std::clamp(1.0f - static_cast<float>(mBeamTimer - k) / static_cast<float>(mBeamDuration - k), 0.0f, 1.0f);
    Vec2 place;
    if (mBoost)
    {
        // With boost the ball swings round the seat: the angle and the distance both shrink with
        // f2, so it reaches the seat when f2 reaches 0.
        float b = f2 * record.mSwingAngle + GetRotation() + kPi / 2.0f;
        place = seat + Vec2(std::cos(b), -std::sin(b)) * (record.mSwingDistance * f2);
    }
    else
    {
        // When both f1 and f2 reach 0, the place equals the seat.
        place = seat + Tangent(n) * (record.mPullTangent * f1) + n * (record.mPullNormal * f2);
    }
    if (!IsFinite(place))
        place = seat;
    ball->SetPosition(&place);
}

bool Paddle::LaunchHeldBalls(bool clear)
{
    // Nothing is launched while the fly-in runs; HasBallsReady uses the same test.
    if (mHeldBalls.empty() || mFlyInTimer > 0)
        return false;
    mGameObj->PlaySound(SOUND_BALLFIRE);
    const auto& edges = GetEdges();
    for (StickyBall& record : mHeldBalls)
    {
        // Each ball leaves along the normal of the segment it sits on. Records with no ball or a
        // bad segment are skipped.
        if (record.mBall && record.mSegment >= 0 && record.mSegment < static_cast<int>(edges.size()))
            record.mBall->Launch(edges[record.mSegment]->GetNormal());
    }
    if (clear)
    {
        mHeldBalls.clear();
        // The guide fades only when a path was drawn.
        if (!mGuidePath.empty())
            StartGuideFade();
    }
    return true;
}

bool Paddle::HasBallsReady() const
{
    return !mHeldBalls.empty() && mFlyInTimer < 1;
}

bool Paddle::TakeAction(int action)
{
    // The order matters. While balls are held and no beam runs, every action other than the main
    // one is swallowed. The main action launches the balls. Otherwise the action goes to a
    // power-up.
    bool held = !mHeldBalls.empty();
    if (action != 1 && held && mBeamTimer == 0)
        return true;
    if (held && action == 1 && mBeamTimer <= 0)
    {
        // The action counts as taken even if the fly-in stops the launch.
        LaunchHeldBalls(true);
        return true;
    }
    // A power-up fires only for the action that IsPowerupFirst ties to it.
    if (mTractorBeam && mGameObj->IsPowerupFirst(action, kPowerupTractorBeam))
    {
        FireTractorBeam();
        return true;
    }
    if (mGrowPaddle && mGameObj->IsPowerupFirst(action, kPowerupGrowPaddle))
    {
        TriggerGrowPaddle();
        return true;
    }
    return false;
}

void Paddle::ClearHeldBalls()
{
    mHeldBalls.clear();
}

int Paddle::StickyCatchWidth() const
{
    // The base width is 60, or 125 with boost. It grows by 30 for each 150 units (250 with boost)
    // the radius exceeds the base radius, truncated, and is capped at radius - 10. For example,
    // radius 200 over base 125 without boost gives 60 + 75/150*30 = 75.
    float c = mBoost ? 125.0f : 60.0f;
    int extra = mRadius - mBaseRadius;
    if (extra > 0)
        c = static_cast<float>(static_cast<int>(c + static_cast<float>(extra) / (mBoost ? 250.0f : 150.0f) * 30.0f));
    return std::min(static_cast<int>(c), mRadius - 10);
}

bool Paddle::TryStickBall(MyBall* ball, const Vec2& contact)
{
    // The last hit edge comes from the collision that is being accepted, so this is only
    // meaningful during AcceptCollision.
    Line* edge = GetLastHitEdge();
    if (!mSticky || edge == nullptr || ball == nullptr)
        return false;
    int segment = SegmentIndex(edge);
    int last = static_cast<int>(GetEdges().size()) - 1;
    // Only the long sides catch; the ends never do.
    if (segment != 1 && segment != last)
        return false;
    Vec2 n = edge->GetNormal();
    // foot is the contact projected onto the side's line. It is caught only within half the catch
    // width of the side's middle, and that half is integer-halved: 75 gives 37.
    Vec2 foot = contact - n * edge->SignedDistance(contact);
    Vec2 p1 = edge->GetStart();
    Vec2 p2 = edge->GetEnd();
    Vec2 middle = (p1 + p2) * 0.5f;
    if (Length(foot - middle) > static_cast<float>(StickyCatchWidth() / 2))
        return false;
    float span = Length(p2 - p1);
    ball->Hold();
    StickyBall record;
    record.mBall = ball;
    record.mSegment = segment;
    // mAlong is the foot's distance from the start over the side's length. A zero-length side
    // falls back to the middle.
    record.mAlong = span > 0.0f ? Length(foot - p1) / span : 0.5f;
    mHeldBalls.push_back(record);
    // If earlier balls sit on the other long side, they all move to the first record's side and
    // are respread. The forced layout then seats the ball at once.
    GatherHeldBalls();
    LayoutHeldBalls(true);
    mGameObj->PlaySound(SOUND_STICKY);
    return true;
}

bool Paddle::GetTimeOfImpact(PhysObj* mover, const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point,
                             Vec2* normal)
{
    if (!PhysObj::GetTimeOfImpact(mover, pos, vel, radius, toi, point, normal))
        return false;
    const std::vector<Vec2>& local = GetPoints();
    const auto& edges = GetEdges();
    // The correction applies only to a ball already touching at the start of the step (toi ≤ 0),
    // in object version 3 or later, while the paddle turned this update. In every other case the
    // base answer stands.
    if (edges.size() < 4 || local.size() < 4 || GetObjVersion() < 3 || *toi > 0.0f || mover == nullptr ||
        mover->GetClassType() != MyBall::kClassType || mTurnStep == 0.0f)
        return true;
    // The four sides as they stood before this update's turn.
    float a = GetRotation() - mTurnStep;
    float c = std::cos(a);
    float s = std::sin(a);
    Vec2 corners[4];
    for (int k = 0; k < 4; ++k)
    {
        const Vec2& p = local[k];
        corners[k] = GetPosition() + Vec2(p.x * c + p.y * s, -p.x * s + p.y * c);
    }
    float d[4];
    for (int k = 0; k < 4; ++k)
    {
        Line side(corners[k].x, corners[k].y, corners[(k + 1) % 4].x, corners[(k + 1) % 4].y);
        d[k] = side.SignedDistance(*pos);
    }
    // A larger distance from side 1 than from side 3 puts the ball nearer the front. Likewise, a
    // larger distance from end 2 than from end 0 puts it nearer end 0.
    bool nearFront = std::fabs(d[1]) > std::fabs(d[3]);
    bool nearFirstEnd = std::fabs(d[2]) > std::fabs(d[0]);
    // Only where the long side swings towards the ball.
    bool swingsIn = (mTurnStep < 0.0f && nearFront == nearFirstEnd) || (mTurnStep > 0.0f && nearFront != nearFirstEnd);
    if (!swingsIn)
        return true;
    // The signed distance to whichever end the ball is nearer; beyond half the radius past that
    // end, no correction is made.
    float endDistance = std::fabs(d[0]) < std::fabs(d[2]) ? d[0] : d[2];
    if (endDistance > radius / 2.0f)
        return true;
    Line* side = edges[nearFront ? 3 : 1].Get();
    Vec2 n = side->GetNormal();
    *point = *pos + n * (radius - side->SignedDistance(*pos));
    *normal = n;
    SetLastHitEdge(side);
    return true;
}

bool Paddle::AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity)
{
    // During the guide's path simulation, and for anything that is not a ball, the collision is
    // accepted with no score text, catch or sound.
    if (gSimulatingPath || other == nullptr || other->GetClassType() != MyBall::kClassType)
        return true;
    MyBall* ball = static_cast<MyBall*>(other);
    // The chain bonus of the shot so far is collected at every paddle hit.
    ShowScoreText(0);
    // A caught ball refuses the bounce, because it is now held.
    if (TryStickBall(ball, *point))
        return false;
    PlayBounceSound(ball, *normal, *velocity);
    return true;
}

bool Paddle::HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity)
{
    if (other == nullptr || other->GetClassType() != MyBall::kClassType)
        return false;
    MyBall* ball = static_cast<MyBall*>(other);
    Vec2 before = ball->GetVelocity();
    // The qualified call runs the Ball class's own bounce. gain is the change in squared speed.
    // For example, speed 3 → 4 gives 7: this ends slow motion under bullet time, but is not above
    // 9, the bar for a hard hit.
    ball->Ball::HandleCollision(this, normal, velocity);
    Vec2 after = ball->GetVelocity();
    float gain = Dot(after, after) - Dot(before, before);
    if (gain > 4.0f && mBulletTime)
        mSlowMotion = 0;
    mGameObj->NoteHitEvent(gain > 9.0f);
    return true;
}

Vec2 Paddle::GetVelocityAt(PhysObj* other, const Vec2* point, const Vec2* normal) const
{
    Vec2 v = GetVelocity();
    if (gSimulatingPath)
        return v;
    const auto& edges = GetEdges();
    Line* hit = GetLastHitEdge();
    // While growing, the pushing end adds 5 units along its normal. A long-side hit is pushed by
    // the end nearer the ball, measured from the ball's position, or from the contact point when
    // there is no ball.
    if (mGrowingOut && edges.size() >= 4 && hit != nullptr && GetObjVersion() >= 3)
    {
        int segment = SegmentIndex(hit);
        const Line* pushing = hit;
        if (segment == 1 || segment == static_cast<int>(edges.size()) - 1)
        {
            // A long side: the end nearer the ball pushes it.
            Vec2 at = other != nullptr ? other->GetPosition() : *point;
            float d0 = std::fabs(edges[0]->SignedDistance(at));
            float d2 = std::fabs(edges[2]->SignedDistance(at));
            pushing = d0 <= d2 ? edges[0].Get() : edges[2].Get();
        }
        v = v + pushing->GetNormal() * 5.0f;
    }
    float w = mAngularSpeed;
    if (w != 0.0f)
    {
        Vec2 c = GetPosition();
        // Adds the turning surface's speed at the point. For example, w 0.1 at 100 units right of
        // the centre adds (0,-10).
        v = v + Vec2(w * (point->y - c.y), -w * (point->x - c.x));
    }
    // The paddle pushes, never pulls.
    if (Dot(v, *normal) < 0.0f)
        return Vec2(0.0f, 0.0f);
    return v;
}

void Paddle::PlayBounceSound(MyBall* ball, const Vec2& normal, const Vec2& surface)
{
    // The ball's paddle-hit gate can hold back any sound.
    if (!ball->CheckPaddleHitGate())
        return;
    Vec2 v = ball->GetVelocity();
    Vec2 w = v - surface;
    float approach = Dot(w, normal);
    bool bonk = false;
    if (approach < 0.0f)
    {
        // The relative velocity is mirrored about the normal, scaled by bounciness and given back
        // the surface velocity. A change of direction past cos 0.99 (about 8 degrees) counts as a
        // bonk.
        Vec2 out = surface + (w - normal * (2.0f * approach)) * GetBouncy();
        float lengths = Length(out) * Length(v);
        if (lengths > 0.0f && Dot(out, v) / lengths <= 0.99f)
            bonk = true;
    }
    if (bonk)
    {
        // The pitch is 12 lower for balls of radius over 12, and another 12 lower in slow motion.
        float pitch = ball->GetRadius() > 12.0f ? -12.0f : 0.0f;
        if (mSlowMotion > 0)
            pitch -= 12.0f;
        mGameObj->PlaySoundEx(SOUND_PADDLEBONK, pitch, 0);
        return;
    }
    int segment = SegmentIndex(GetLastHitEdge());
    int last = static_cast<int>(GetEdges().size()) - 1;
    bool longSide = segment == 1 || segment == last;
    // A glancing hit slides when it is on a long side within mRadius/2 - 40 of the centre (60 for
    // radius 200); otherwise it is a foul tip.
    bool slide = longSide && Length(ball->GetPosition() - GetPosition()) < static_cast<float>(mRadius) / 2.0f - 40.0f;
    // Held inside the int range for any time step, however small.
    int gap = gTimeStep < 1.0f ? static_cast<int>(std::clamp(5.0f / gTimeStep, 5.0f, 1000.0f)) : 5;
    if (mGameObj->IsSlowedPlayback())
        gap *= 4;
    mGameObj->PlaySound(slide ? SOUND_PADDLESLIDER : SOUND_FOULTIP, gap);
}

void Paddle::StartFlyIn(const Vec2& origin)
{
    mFlyInOrigin = origin;
    mFlyInTimer = kFlyInUpdates;
    mNewBallFade = 0;
    // Held balls end their own fade; the fly-in and the fade that follows it show them instead.
    for (StickyBall& record : mHeldBalls)
    {
        if (record.mBall)
            record.mBall->FinishFade();
    }
}

void Paddle::FlyInStep()
{
    if (mNewBallFade > 0)
        --mNewBallFade;
    if (mFlyInTimer <= 0)
        return;
    // The load sound plays two updates into the fly-in, unless the fly sound is already playing.
    // It is quieter when the vine or orb-shell sounds are playing.
    if (mFlyInTimer == kFlyInUpdates - 2 && !mGameObj->IsSoundPlaying(SOUND_BONUSBALL_FLY, 50))
    {
        bool busy = mGameObj->IsSoundPlaying(SOUND_VINEGROW, 50) || mGameObj->IsSoundPlaying(SOUND_SPAWN_ORBSHELL, 50);
        SoundPlayParams request(SOUND_BALLLOAD, -1);
        request.mVolume = busy ? 0.3f : 0.7f;
        mGameObj->PlaySound(request);
    }
    if (--mFlyInTimer == 0)
        mNewBallFade = kNewBallFade;
}

Vec2 Paddle::GetFlyInPosition(const StickyBall& record) const
{
    if (!record.mBall)
        return mFlyInOrigin;
    // t runs linearly from 0 to 1 over the fly-in; for example, timer 30 gives 0.25.
    float t = 1.0f - static_cast<float>(mFlyInTimer) / static_cast<float>(kFlyInUpdates);
    Vec2 target = record.mBall->GetPosition();
    if (ObjLayerGroup* group = mGameObj->GetLayerGroup())
    {
        float gx = 0.0f;
        float gy = 0.0f;
        group->GetCurrentPosition(gx, gy);
        // The ball's position is shifted by the layer group's offset from the paddle, so the ball
        // flies to where it will be drawn.
        target = target + (Vec2(gx, gy) - GetPosition());
    }
    return mFlyInOrigin + (target - mFlyInOrigin) * t;
}

void Paddle::SpawnFlyInParticles()
{
    ParticleSystem* particles = mGameObj->GetParticles();
    if (mFlyInTimer < 1 || particles == nullptr)
        return;
    for (const StickyBall& record : mHeldBalls)
    {
        // Four sparkles per held ball each update, with random drift within ±0.5.
        Vec2 p = GetFlyInPosition(record) * 1.28f;
        for (int i = 0; i < 4; ++i)
        {
            BonusBallParticle* sparkle = new BonusBallParticle(p.x, p.y, false);
            sparkle->mVX = RandomFloat(-0.5f, 0.5f);
            sparkle->mVY = RandomFloat(-0.5f, 0.5f);
            particles->AddParticle(sparkle);
        }
    }
}

void Paddle::MakeShotBalls()
{
    // One ball, two with multi-ball, three with multi-ball and boost.
    int count = 1;
    if (mMultiBall)
        count = mBoost ? 3 : 2;
    for (int i = 0; i < count; ++i)
    {
        RefPtr<MyBall> ball(new MyBall());
        // The cap is passed on only when it is below the 1000 default.
        if (mBallSpeedCap < 1000.0f)
            ball->SetSpeedCap(mBallSpeedCap);
        mGameObj->ShareLevel(ball.Get());
        ball->ApplyLevelPowerups();
        if (mGameObj->GetLevel() != nullptr)
            mGameObj->AddToLevel(ball.Get());
        HoldBall(ball.Get(), false);
        // Balls made during a fly-in skip their own fade-in; otherwise they fade in over 10
        // updates and start the new-ball fade.
        if (mFlyInTimer <= 0)
        {
            ball->StartFadeIn(kBallFadeIn);
            mNewBallFade = kNewBallFade;
        }
    }
}

void Paddle::SyncHeldBalls(DataSync& sync)
{
    int32_t count = static_cast<int32_t>(mHeldBalls.size());
    sync.SyncLong(count);
    if (sync.IsWriting())
    {
        for (StickyBall& record : mHeldBalls)
            record.Sync(sync);
        return;
    }
    mHeldBalls.clear();
    // Each record takes at least kMinRecordBytes, so a count of 5 needs 50 bytes left. A negative
    // count, or no reader with any positive count, throws. The 64-bit product cannot overflow.
    int left = sync.GetReader() != nullptr ? sync.GetReader()->GetBytesLeft() : 0;
    if (count < 0 || static_cast<int64_t>(count) * kMinRecordBytes > left)
        ThrowOakException("Paddle: %d held balls where the stream holds fewer", count);
    for (int32_t i = 0; i < count; ++i)
    {
        StickyBall record;
        // Records are read in stream order, which keeps the insertion order of the held balls.
        record.Sync(sync);
        mHeldBalls.push_back(record);
    }
}

}
