// The orb's face: a small state machine per update that idles, turns to the
// balls that come near, looks close or far, winces while hurt, and in the
// PC art family moves its eyes across a 3 x 3 grid on the way to a far
// look direction.
#include "objects/WaterBall.h"

#include "PhysSync.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "graphics/Image.h"
#include "math/MersenneTwister.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Every angle below is in radians; kPi and kTwoPi are single-precision pi and two pi.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadToDeg = 180.0f / 3.1415927f;
// Balls within this distance are watched; a watched ball this close is a
// close look.
constexpr float kWatchRange = 200.0f;
constexpr float kCloseRange = 100.0f;
// Updates a watch lasts once a visible ball comes within kWatchRange; while it runs, the search
// reaches much farther and the course test is skipped.
constexpr int kWatchTime = 100;
// Least number of updates a close look keeps the face hurt when the shell is not intact; a longer
// hurt already running is kept.
constexpr int kCloseHurt = 35;
// The course test: the ball must pass within the orb's radius plus this
// much within this many steps.
constexpr float kCourseMargin = 50.0f;
constexpr float kCourseSteps = 100.0f;
// Rest cells of the PC family's idle face, by facing.
constexpr int kRestCellRight = 21;
constexpr int kRestCellLeft = 26;
// Look cells assumed for the PC family when its close-look sheet is not loaded.
constexpr int kPcLookCount = 32;
// Hat cell for each eye cell, indexed (row + 1) * 3 + (col + 1) over the 3 x 3 eye grid that
// StepEyes walks.
constexpr int kHatCellForEye[9] = {28, 24, 20, 30, 24, 18, 4, 8, 12};
// A face's timers and cells read from a snapshot stay within these.
constexpr int kMaxFaceTimer = 10000;
constexpr int kMaxLookCell = 255;
constexpr int kEyeCells = 9;
// Eye points lie on a circle of radius 2 or at the rest point, so 4 bounds every coordinate with
// room to spare.
constexpr float kMaxEyeGrid = 4.0f;

// A small signed number of the face, checked against its range on reading.
void SyncFaceInt(DataSync& sync, int& value, int low, int high, const char* what)
{
    // The value travels as a 16-bit short. On reading, the range check comes before the store, so
    // the field is only assigned a value that has passed it.
    int16_t v = static_cast<int16_t>(value);
    sync.SyncShort(v);
    if (sync.IsReading() && (v < low || v > high))
        ThrowOakException("Snapshot orb %s %d is out of range", what, static_cast<int>(v));
    value = v;
}

void SyncFacePoint(DataSync& sync, Vec2& point, float limit, const char* what)
{
    SyncBoundedFloat(sync, point.x, limit, what);
    SyncBoundedFloat(sync, point.y, limit, what);
}

// Cells of a sprite sheet as rows times columns, at least 1 so the result can serve as a modulus;
// for example 4 rows of 8 give 32. A missing image gives the fallback.
int CellCount(const Image* image, int fallback)
{
    if (image == nullptr)
        return fallback;
    return std::max(1, image->mRows * image->mCols);
}

// Distance from the orb's centre to the ball's surface.
float SurfaceDistance(const Vec2& orb, const PhysObj* ball)
{
    // Negative once the ball overlaps the orb's centre; the ball is cast to MyBall, so every
    // candidate passed here must be one.
    Vec2 d = ball->GetPosition() - orb;
    return std::sqrt(Dot(d, d)) - static_cast<const MyBall*>(ball)->GetRadius();
}

// Moves index up to steps cells towards target the short way round n cells,
// stopping on the target.
int TurnTowards(int index, int target, int steps, int n)
{
    // Each pass picks the shorter way round; a tie goes forward. With n = 32, index 30, target 2
    // and 2 steps: forward is ((2 - 30) % 32 + 32) % 32 = 4, which is at most 28, so the index
    // goes 31 and then 0.
    for (int i = 0; i < steps && index != target; ++i)
    {
        int forward = ((target - index) % n + n) % n;
        index = forward <= n - forward ? (index + 1) % n : (index + n - 1) % n;
    }
    return index;
}

}

// The y difference is flipped, so d is in degrees with up positive. A target level to the left
// gives d = 180 and cell 0; above gives cell n/4; to the right gives n/2; below gives 3n/4. With n
// = 32, a point straight above is floor(0.5 + 90 * 32 / 360) = 8. The final modulus turns d = -180
// (cell n) into 0.
int WaterBall::LookCellFor(float ox, float oy, float tx, float ty, int n)
{
    float d = std::atan2(oy - ty, tx - ox) * kRadToDeg;
    int cell = static_cast<int>(std::floor(0.5f + (180.0f - d) * static_cast<float>(n) / 360.0f));
    return ((cell % n) + n) % n;
}

// Eight sectors of pi/4, shifted by pi/8 so each look is centred on its direction. A ball level to
// the left gives g = 7pi/8 and cell 2; level to the right gives g = 15pi/8, past the last sector,
// and cell 6; a ball with smaller y gives 4 and one with larger y gives 0.
int WaterBall::BasicLookIndex(float ox, float oy, float bx, float by)
{
    float g = std::atan2(by - oy, ox - bx) + kPi - kPi / 8.0f;
    if (g < 0.0f)
        return 6;
    static const int kCells[7] = {5, 4, 3, 2, 1, 0, 7};
    for (int i = 0; i < 7; ++i)
    {
        if (g < static_cast<float>(i + 1) * (kPi / 4.0f))
            return kCells[i];
    }
    return 6;
}

int WaterBall::HatCellForEye(int eyeCell)
{
    // An eye cell outside the grid shows the same hat cell as the centre eye cell.
    return eyeCell >= 0 && eyeCell < 9 ? kHatCellForEye[eyeCell] : 24;
}

// Chosen in order: a two-cell hat shows only the facing; then popping, the eye walk, a valid look
// cell, and finally the rest cell for the facing, which for facing left is 29 here.
int WaterBall::GetHatCell(const Image* hat) const
{
    if (hat != nullptr && hat->mRows * hat->mCols == 2)
        return mFacing;
    if (mPopTimer.Get() > 0.0f)
        return 8;
    if (mEyeCell >= 0)
        return HatCellForEye(mEyeCell);
    if (mLookIndex >= 0 && mLookIndex < LookCount())
        return mLookIndex;
    return mFacing == 1 ? kRestCellRight : 29;
}

int WaterBall::LookCount() const
{
    // Material set 1 uses the Veld look sheet; every other set uses the PC sheet.
    if (gMaterialSet == 1)
        return CellCount(IMAGE_VELD_WATERBALL_LOOK_CLOSE, 8);
    return CellCount(IMAGE_PC_WATERBALL_LOOK_CLOSE, kPcLookCount);
}

// The returned pointer is either the static debug list, which the next call refills, or the
// level's own ball list; null means no level and no debug balls.
const std::vector<RefPtr<PhysObj>>* WaterBall::GetCandidates() const
{
    // The developer's balls as physics objects; refreshed at every call.
    static std::vector<RefPtr<PhysObj>> debugList;
    const std::vector<RefPtr<MyBall>>& debugBalls = GetDebugBalls();
    debugList.assign(debugBalls.begin(), debugBalls.end());
    if (!debugList.empty())
        return &debugList;
    if (mGameObj->GetLevel() == nullptr)
        return nullptr;
    return &mGameObj->GetBallList();
}

bool WaterBall::IsFaceAtRest() const
{
    // Compares every field ResetFace clears except mHopLift; the facing and the idle timer are not
    // part of it.
    return mLookIndex == -1 && mLookTarget == -1 && mEyeCell == -1 && mEyeDelay == 0 && !mEyeToRest &&
           mEyeFrom.x == 0.0f && mEyeFrom.y == 0.0f && mEyeTo.x == 0.0f && mEyeTo.y == 0.0f &&
           mEyeStep.x == 0.0f && mEyeStep.y == 0.0f && mLookCooldown == 0 && mWatchTimer == 0 &&
           !mWatchLocked && mHurtTimer == 0 && !mCloseLook && mForcedLookTimer == 0 && mForcedLookMode == 0 &&
           mForcedLookPos.x == 0.0f && mForcedLookPos.y == 0.0f && mHopTimer == 0 && mHopRadius == 0;
}

void WaterBall::ResetFace()
{
    mLookIndex = -1;
    mLookTarget = -1;
    mEyeCell = -1;
    mEyeDelay = 0;
    mEyeToRest = false;
    mEyeFrom = Vec2();
    mEyeTo = Vec2();
    mEyeStep = Vec2();
    mLookCooldown = 0;
    mWatchTimer = 0;
    mWatchLocked = false;
    mHurtTimer = 0;
    mCloseLook = false;
    mForcedLookTimer = 0;
    mForcedLookMode = 0;
    mForcedLookPos = Vec2();
    mHopTimer = 0;
    mHopRadius = 0;
    mHopLift = 0.0f;
}

// The order here is the snapshot layout; reading and writing run the same sequence, so any change
// alters the format for both. The bools are aligned to a byte before the floats; the facing, the
// idle timer and mHopLift are not written here.
void WaterBall::SyncFaceState(DataSync& sync)
{
    SyncFaceInt(sync, mLookIndex, -1, kMaxLookCell, "look cell");
    SyncFaceInt(sync, mLookTarget, -1, kMaxLookCell, "look target");
    SyncFaceInt(sync, mEyeCell, -1, kEyeCells - 1, "eye cell");
    SyncFaceInt(sync, mEyeDelay, 0, kMaxFaceTimer, "eye delay");
    SyncFaceInt(sync, mLookCooldown, 0, kMaxFaceTimer, "look cooldown");
    SyncFaceInt(sync, mWatchTimer, 0, kMaxFaceTimer, "watch timer");
    SyncFaceInt(sync, mHurtTimer, 0, kMaxFaceTimer, "hurt timer");
    SyncFaceInt(sync, mForcedLookTimer, 0, kMaxFaceTimer, "forced look timer");
    SyncFaceInt(sync, mForcedLookMode, 0, 2, "forced look mode");
    SyncFaceInt(sync, mHopTimer, 0, kHopLength, "hop timer");
    SyncFaceInt(sync, mHopRadius, 0, kMaxFaceTimer, "hop radius");
    sync.SyncBool(mEyeToRest);
    sync.SyncBool(mWatchLocked);
    sync.SyncBool(mCloseLook);
    sync.AlignToByte();
    SyncFacePoint(sync, mEyeFrom, kMaxEyeGrid, "eye position");
    SyncFacePoint(sync, mEyeTo, kMaxEyeGrid, "eye target");
    SyncFacePoint(sync, mEyeStep, kMaxEyeGrid, "eye step");
    SyncFacePoint(sync, mForcedLookPos, kMaxSyncedUpdates, "forced look point");
}

// Kept apart from the face's own fields, so replaying the level's generator reproduces the idle
// timers.
unsigned WaterBall::NextFaceRandom()
{
    // Idle timers end up in the level's state, so they come from the
    // level's generator; an orb outside a level has no state to repeat.
    if (mGameObj->GetLevel() != nullptr)
        return mGameObj->NextRandom();
    return static_cast<unsigned>(RandomInt());
}

void WaterBall::StepFace()
{
    // An invisible orb freezes all its face timers.
    if (!IsVisible())
        return;
    // The watch, the hurt and the hop count down before the family step, so that step sees the
    // values for this update; the watch ending also unlocks it, and the hop ending drops the lift.
    if (mWatchTimer > 0 && --mWatchTimer == 0)
        mWatchLocked = false;
    if (mHurtTimer > 0)
        --mHurtTimer;
    if (mHopTimer > 0 && --mHopTimer == 0)
        mHopLift = 0.0f;
    // A boss in material set 1 and any set below 1 use the basic face; sets above 1 use the art
    // face.
    if (gMaterialSet == 1 && !mBoss)
        StepFaceSet1();
    else if (gMaterialSet <= 1)
        StepFaceBasic();
    else
        StepFaceArt();
}

void WaterBall::StepFaceBasic()
{
    if (mIdleTimer != 0)
        --mIdleTimer;
    else
        mIdleTimer = static_cast<int>(NextFaceRandom() % 600) + 100;
    // Centre-to-centre squared distance, strictly under 200 squared; the ball's radius is not
    // taken off here.
    const PhysObj* nearest = nullptr;
    float best = kWatchRange * kWatchRange;
    if (mGameObj->GetLevel() != nullptr)
    {
        for (const RefPtr<PhysObj>& ball : mGameObj->GetBallList())
        {
            Vec2 d = ball->GetPosition() - mCenter;
            float dd = Dot(d, d);
            if (dd < best)
            {
                best = dd;
                nearest = ball.Get();
            }
        }
    }
    if (nearest != nullptr)
    {
        Vec2 p = nearest->GetPosition();
        mLookIndex = BasicLookIndex(mCenter.x, mCenter.y, p.x, p.y);
        return;
    }
    // With no ball near, a look that ended on one side turns the facing to that side: cells 1 to 3
    // face left, 5 to 7 face right, and 0 or 4 keep the facing.
    if (mLookIndex < 0)
        return;
    if (mLookIndex >= 1 && mLookIndex <= 3)
        mFacing = 0;
    else if (mLookIndex >= 5 && mLookIndex <= 7)
        mFacing = 1;
    mLookIndex = -1;
}

bool WaterBall::PassesCourseTest(MyBall* ball)
{
    Vec2 pos = ball->GetPosition();
    Vec2 vel = ball->GetVelocity();
    float toi = kCourseSteps;
    Vec2 point;
    Vec2 normal;
    // The sweep tests against the orb's own radius, so the radius is widened by kCourseMargin for
    // the call and put back at once; the time of impact starts at kCourseSteps.
    float radius = mRadius;
    mRadius = radius + kCourseMargin;
    bool hit = Peg::SweepCircle(&pos, &vel, ball->GetRadius(), &toi, &point, &normal);
    mRadius = radius;
    return hit;
}

void WaterBall::NoteCloseLook(float distance)
{
    // Recomputed on every call, so a ball that moves away clears the close look at once; the hurt
    // is only ever extended.
    mCloseLook = distance < kCloseRange;
    if (mCloseLook && !HasIntactShell())
        mHurtTimer = std::max(mHurtTimer, kCloseHurt);
}

bool WaterBall::CanSeeBall(MyBall* ball, float distance)
{
    bool hidden = ball->IsHidden();
    // A hidden ball skips the course test and never starts the watch, but still counts for the
    // close look.
    if (mWatchTimer < 1 && !hidden && !PassesCourseTest(ball))
        return false;
    if (distance < kWatchRange && !hidden)
        mWatchTimer = kWatchTime;
    NoteCloseLook(distance);
    return true;
}

void WaterBall::StepFaceSet1()
{
    int n = LookCount();
    // Eye cells 1 and 2 serve here as a two-stage turn. Facing right with the ball behind: cell 2
    // waits 4 updates, becomes 1 and waits 4 more, then the next update ends the turn with the
    // facing set to left. Facing left runs through cell 1 and then 2 the same way.
    if (mEyeCell >= 0)
    {
        if (mEyeDelay > 0)
        {
            --mEyeDelay;
            return;
        }
        bool ended = false;
        if (mFacing == 1)
        {
            ended = mEyeCell != 2;
            mEyeCell = 1;
            if (ended)
                mFacing = 0;
        }
        else
        {
            ended = mEyeCell != 1;
            mEyeCell = 2;
            if (ended)
                mFacing = 1;
        }
        if (ended)
            mEyeCell = -1;
        else
            mEyeDelay = 4;
        return;
    }
    bool hasTarget = FindLookTargetSet1();
    if (!hasTarget)
    {
        if (mLookIndex < 0)
            return;
        // The face heads back to the rest cell on its nearer side: with n = 8, cells 0, 1 and 7 go
        // to 0, and cells 2 to 6 go to 3. Without a target the turn runs only on even updates, at
        // half speed.
        mLookTarget = (mLookIndex < n / 4 || mLookIndex > 3 * n / 4) ? 0 : n / 2 - 1;
        if (mGameObj->GetUpdateCount() % 2 != 0)
            return;
    }
    // A new look starts from the rest cell of the current facing and turns two cells per update.
    if (mLookIndex < 0)
        mLookIndex = mFacing == 1 ? n / 2 - 1 : 0;
    else if (mLookIndex == mLookTarget)
    {
        // Reaching the rest cell with no target ends the look: cell 0 faces left, the other rest
        // cell faces right.
        if (!hasTarget)
        {
            mFacing = mLookIndex != 0 ? 1 : 0;
            mLookIndex = -1;
        }
    }
    else
        mLookIndex = TurnTowards(mLookIndex, mLookTarget, 2, n);
}

bool WaterBall::FindLookTargetSet1()
{
    const std::vector<RefPtr<PhysObj>>* candidates = GetCandidates();
    if (candidates == nullptr)
        return false;
    // The nearest ball by surface distance strictly under the limit wins: 200 until a watch
    // starts, then practically any distance.
    float limit = mWatchTimer < 1 ? kWatchRange : 100000.0f;
    MyBall* best = nullptr;
    float bestDistance = limit;
    for (const RefPtr<PhysObj>& ball : *candidates)
    {
        float d = SurfaceDistance(mCenter, ball.Get());
        if (d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<MyBall*>(ball.Get());
        }
    }
    if (best == nullptr)
        return false;
    bool hidden = best->IsHidden();
    if (mWatchTimer < 1 && !hidden && !PassesCourseTest(best))
        return false;
    if (bestDistance < kWatchRange && !hidden)
        mWatchTimer = kWatchTime;
    Vec2 p = best->GetPosition();
    // A ball behind the face, while no look is under way, starts the eye turn instead of a look,
    // and no target is reported.
    if (mLookIndex == -1 && ((p.x < mCenter.x && mFacing == 1) || (p.x > mCenter.x && mFacing == 0)))
    {
        mEyeDelay = 4;
        mEyeCell = mFacing == 1 ? 2 : 1;
        return false;
    }
    mLookTarget = LookCellFor(mCenter.x, mCenter.y, p.x, p.y, LookCount());
    NoteCloseLook(bestDistance);
    return true;
}

bool WaterBall::FindLookTarget()
{
    // While the cooldown runs, no search is done at all.
    if (mLookCooldown > 0)
    {
        --mLookCooldown;
        return false;
    }
    const std::vector<RefPtr<PhysObj>>* candidates = GetCandidates();
    // Search reach: 200 without a watch, 100 while the watch is locked, otherwise practically
    // unlimited.
    float limit = mWatchTimer < 1 ? kWatchRange : (mWatchLocked ? kCloseRange : 100000.0f);
    MyBall* best = nullptr;
    float bestDistance = limit;
    if (candidates != nullptr)
    {
        for (const RefPtr<PhysObj>& obj : *candidates)
        {
            MyBall* ball = static_cast<MyBall*>(obj.Get());
            float d = SurfaceDistance(mCenter, ball);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = ball;
            }
            else if (best == nullptr && !ball->IsHidden() && std::fabs(ball->GetVelocity().x) < 0.5f &&
                     ball->mMaxX >= mMinX && ball->mMinX <= mMaxX &&
                     ball->GetPosition().y + ball->GetRadius() <= mCenter.y - mRadius)
            {
                // A ball falling straight onto the orb is watched from afar.
                best = ball;
                // 199 puts the falling ball just inside kWatchRange, so it starts a watch; a later
                // ball strictly nearer than 199 still replaces it.
                bestDistance = 199.0f;
                mWatchTimer = kWatchTime;
            }
        }
    }
    Vec2 target;
    if (mForcedLookTimer < 1)
    {
        if (best == nullptr)
        {
            // No ball found, but a watch is still running mid-look with nothing to search or the
            // watch locked: the current target is kept, the watch is cut to at most 30 updates and
            // a running hurt follows it.
            bool keepLooking = (candidates == nullptr || candidates->empty() || mWatchLocked) && mWatchTimer > 0 &&
                               mLookIndex >= 0 && mLookTarget >= 0;
            if (!keepLooking)
                return false;
            mWatchTimer = std::min(mWatchTimer, 30);
            if (mHurtTimer > 0)
                mHurtTimer = mWatchTimer;
            return true;
        }
        if (!CanSeeBall(best, bestDistance))
            return false;
        target = best->GetPosition();
    }
    else
    {
        // During a forced look the point replaces the ball as the target; the ball only refreshes
        // the watch and the close look.
        if (best != nullptr)
            CanSeeBall(best, bestDistance);
        target = mForcedLookPos;
        // More than 5 updates left and a mode other than 2 give a close, hurt look for at least
        // this update.
        if (mForcedLookTimer > 5 && mForcedLookMode != 2)
        {
            mCloseLook = true;
            mHurtTimer = std::max(mHurtTimer, 1);
        }
        --mForcedLookTimer;
        if (best != nullptr && bestDistance < kWatchRange)
            mWatchTimer = kWatchTime;
    }
    mLookTarget = LookCellFor(mCenter.x, mCenter.y, target.x, target.y, LookCount());
    return true;
}

void WaterBall::StepFaceArt()
{
    int n = LookCount();
    // Counts down and, on reaching zero, is reloaded with 200 to 1399 updates from NextFaceRandom.
    if (mIdleTimer != 0)
        --mIdleTimer;
    else
        mIdleTimer = static_cast<int>(NextFaceRandom() % 1200) + 200;
    // An eye walk under way runs alone until it ends.
    if (mEyeCell >= 0)
    {
        StepEyes(false, false);
        return;
    }
    bool hasTarget = FindLookTarget();
    if (!hasTarget)
    {
        if (mLookIndex < 0)
            return;
        // Returning to rest tries an eye walk first; when StepEyes declines it, the look cell
        // turns back to the facing's rest cell.
        if (StepEyes(false, true))
            return;
        mLookTarget = mFacing == 1 ? kRestCellRight : kRestCellLeft;
    }
    bool fromRest = false;
    if (mLookIndex < 0)
    {
        mLookIndex = mFacing == 1 ? kRestCellRight : kRestCellLeft;
        fromRest = true;
    }
    int d = mLookTarget - mLookIndex;
    if (d == 0)
    {
        if (!hasTarget)
            ResetLook();
        return;
    }
    // Shorter way round: with n = 32, d = 30 gives 2.
    int s = std::abs(d) < n / 2 ? std::abs(d) : n - std::abs(d);
    // Gaps of 5 or more cells are crossed by moving the eyes over the grid rather than by turning.
    if (s >= 5)
    {
        StepEyes(fromRest, false);
        return;
    }
    // Turns half the gap towards a target and 0.9 of it on the way back, clamped to 1 to 5: a gap
    // of 4 turns 2 cells towards a target and 3 on the way back, and a gap of 1 still turns 1.
    s = static_cast<int>(static_cast<float>(s) * (hasTarget ? 0.5f : 0.9f));
    s = std::clamp(s, 1, 5);
    mLookIndex = TurnTowards(mLookIndex, mLookTarget, s, n);
}

bool WaterBall::StepEyes(bool fromRest, bool toRest)
{
    bool running = mEyeCell >= 0;
    int col;
    int row;
    if (!running)
    {
        mEyeToRest = toRest;
        // Look cells map onto a circle of radius 2, cell 0 at angle pi and going round by 2pi/32
        // per cell; fromRest starts instead at the rest point beside the facing.
        float angle = static_cast<float>(mLookIndex) * (-kTwoPi / 32.0f) + kPi;
        Vec2 start = fromRest ? Vec2(mFacing == 1 ? 0.95f : -0.95f, -1.05f)
                              : Vec2(2.0f * std::cos(angle), 2.0f * std::sin(angle));
        if (toRest)
        {
            // Target cells 8 to 24 face right on rest; when the start already has y below -1, no
            // walk is made and false is returned.
            mFacing = (mLookTarget >= 8 && mLookTarget <= 24) ? 1 : 0;
            mEyeTo = Vec2(mFacing == 1 ? 0.95f : -0.95f, -1.05f);
            if (start.y < -1.0f)
                return false;
        }
        else
        {
            float b = static_cast<float>(mLookTarget) * (-kTwoPi / 32.0f) + kPi;
            mEyeTo = Vec2(2.0f * std::cos(b), 2.0f * std::sin(b));
        }
        Vec2 d = mEyeTo - start;
        float len = std::sqrt(Dot(d, d));
        mEyeStep = len > 0.0f ? d * (1.0f / len) : Vec2(0.0f, 0.0f);
        mEyeDelay = 0;
        // The start cell is rounded towards the direction of travel and then clamped to the grid.
        col = static_cast<int>(mEyeStep.x > 0.0f ? std::ceil(start.x) : std::floor(start.x));
        row = static_cast<int>(mEyeStep.y > 0.0f ? std::ceil(start.y) : std::floor(start.y));
    }
    else
    {
        if (mEyeDelay > 0)
        {
            --mEyeDelay;
            return true;
        }
        col = static_cast<int>(mEyeFrom.x);
        row = static_cast<int>(mEyeFrom.y);
        // Each later step moves one column and one row at most, while the target is still at least
        // 0.99 away. Moving right from (-2, 0) to (2, 0), the column goes -1, 0 and then 1 with 3
        // updates between steps, and the next call finds the same cell and ends the walk.
        if (mEyeStep.x > 0.0f && mEyeTo.x - static_cast<float>(col) >= 0.99f)
            ++col;
        else if (mEyeStep.x < 0.0f && static_cast<float>(col) - mEyeTo.x >= 0.99f)
            --col;
        if (mEyeStep.y > 0.0f && mEyeTo.y - static_cast<float>(row) >= 0.99f)
            ++row;
        else if (mEyeStep.y < 0.0f && static_cast<float>(row) - mEyeTo.y >= 0.99f)
            --row;
    }
    col = std::clamp(col, -1, 1);
    row = std::clamp(row, -1, 1);
    // mEyeFrom holds the current grid cell, which the next step starts from.
    mEyeFrom = Vec2(static_cast<float>(col), static_cast<float>(row));
    int cell = (row + 1) * 3 + (col + 1);
    // A step that lands on the same cell ends the walk: the look either lands on the target cell
    // or the face returns to rest.
    if (running && cell == mEyeCell)
    {
        mEyeCell = -1;
        if (mEyeToRest)
            ResetLook();
        else
            mLookIndex = mLookTarget;
        return true;
    }
    mEyeCell = cell;
    mEyeDelay = 3;
    return true;
}

}
