/*
 * Runs one level's play: the ordered object list, with its balls and paddle also held apart, the
 * collision manager, the layer manager, a private random generator and the shot and score
 * counters. Update steps every object once per call in list order, with removals deferred until
 * the step ends, and then checks the shot's end. Snapshots write the level stream and the play
 * fields. Reading goes into a fresh instance whose content is then taken over, so a failed read
 * leaves this level as it was. A spare paddle stands in whenever the level holds none.
 */
#include "levels/LevelInstance.h"
#include "CollisionMgr.h"
#include "MyApp.h"
#include "PhysObj.h"
#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/SystemUtil.h"
#include "levels/LevelInfo.h"
#include "math/MersenneTwister.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/GameObjInterface.h"
#include "objects/MyBall.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/SyncSaveVersion.h"

#include <algorithm>
#include <utility>

namespace Lark
{

bool gSuppressSounds = false;
// Set only while SyncNetState syncs; it makes the play fields carry the file path.
bool gNetworkSnapshot = false;
// Takes the update's time step while a shot is in play.
float gBossParticleTimeStep = 1.0f;

// The idle cue's clock (LevelInstanceShots.cpp): the first level made in a
// run starts it, so no cue sounds in the first minutes.
extern uint32_t gLastCueTimeMs;
extern bool gCueClockStarted;

namespace
{

// Used in place of a zero seed word, as SetRandomState explains.
constexpr uint32_t kZeroSeedZ = 0x1F123BB5u;
constexpr uint32_t kZeroSeedW = 0x159A55E5u;
// A snapshot whose play state byte is above this is rejected.
constexpr int kMaxPlayState = LevelInstance::kShotOver;

// Sets a flag for a scope, clearing it again also on an exception.
class FlagScope
{
public:
    // The old value is restored rather than cleared, so nested scopes keep the outer value.
    FlagScope(bool& flag, bool value) : mFlag(flag), mOld(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

void SyncU16(DataSync& sync, int& value)
{
    // Only 16 bits travel, so 70000 is written as 4464.
    uint16_t v = static_cast<uint16_t>(value);
    sync.SyncShort(v);
    value = v;
}

// A count of updates, which each update raises by one: a snapshot may not
// start it below 0 nor so near the int range's end that the count would
// pass it (2^30 updates are some two hundred days of play).
void SyncUpdateCount(DataSync& sync, int& value, const char* what)
{
    sync.SyncLong(value);
    if (sync.IsReading() && (value < 0 || value > (1 << 30)))
        ThrowOakException("Snapshot %s %d is out of range", what, value);
}

// A snapshot's path names a level file: relative, under "levels/", without
// a way out of that folder, and of bounded length.
bool IsSafeLevelPath(const std::string& path)
{
    // An empty path names no file and passes.
    if (path.empty())
        return true;
    if (path.size() > LevelInstance::kMaxSnapshotPath || path.compare(0, 7, "levels/") != 0)
        return false;
    // Backslashes and embedded NULs are refused, and HasParentStep must find no parent step.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    if (HasParentStep(path))
        return false;
    return true;
}

}

LevelInstance::LevelInstance(GameLogic* logic) : mLogic(logic)
{
    // Seeds the random generator from the global one.
    Construct(true);
}

LevelInstance::LevelInstance(GameLogic* logic, bool seedFromGlobal) : mLogic(logic)
{
    Construct(seedFromGlobal);
}

void LevelInstance::Construct(bool seedFromGlobal)
{
    if (mLogic != nullptr)
        mBoard = mLogic->GetBoard();
    mApp = gLarkApp;
    // The board's application takes precedence over the global one.
    if (mBoard != nullptr && mBoard->GetApp() != nullptr)
        mApp = mBoard->GetApp();
    if (!gCueClockStarted)
    {
        gCueClockStarted = true;
        gLastCueTimeMs = GetTicksMs();
    }
    mCollisionMgr.reset(new CollisionMgr());
    // With seedFromGlobal false, the seed words keep their initial values, and a zero word is
    // replaced just below.
    if (seedFromGlobal)
    {
        mRandomZ = static_cast<uint32_t>(RandomInt());
        mRandomW = static_cast<uint32_t>(RandomInt());
    }
    if (mRandomZ == 0)
        mRandomZ = kZeroSeedZ;
    if (mRandomW == 0)
        mRandomW = kZeroSeedW;
    // A spare paddle of radius 200 at (400, 300) belongs to this level and stands in while no
    // paddle object is present.
    mSparePaddle = new Paddle();
    mSparePaddle->SetRadius(200, true);
    Vec2 centre(400.0f, 300.0f);
    mSparePaddle->SetPosition(&centre);
    GameObj::SetLevelOf(mSparePaddle.Get(), this);
    mLevelInfo = new LevelInfo();
    mLayerMgr.reset(new ObjLayerMgr(this));
    // Clear needs the collision and layer managers, so it runs last.
    Clear();
}

LevelInstance::~LevelInstance()
{
    // The broad phase holds plain pointers; it goes before the objects.
    mCollisionMgr.reset();
    // Objects that live on (held by particles, say) no longer reach for a
    // level that is gone.
    for (RefPtr<PhysObj>& obj : mObjects)
        GameObj::SetLevelOf(obj.Get(), nullptr);
    for (RefPtr<PhysObj>& ball : mBalls)
        GameObj::SetLevelOf(ball.Get(), nullptr);
    if (mPaddle)
        GameObj::SetLevelOf(mPaddle.Get(), nullptr);
}

// The update count, random state, file path, effects flag and level info are left as they are.
void LevelInstance::Clear()
{
    mImmediateRemoval = true;
    mBallCeiling = 50.0f;
    mShotEndCountdown = 0;
    mBonusTarget = 0;
    mDoOverCount = 0;
    mDoOverPending = false;
    mRefunds = 0;
    mShotsTaken = 0;
    mPopCount = 0;
    mLevelVersion = 0;
    mScore = 0;
    mBonusMeter = 0;
    mChainTotal = 0;
    mUpdatesInPlay = 0;
    mPlayState = kWaitingForShot;
    mFirstResultShown = false;
    mSecondResultShown = false;
    mLevelEndReported = false;
    mRefundGiven = false;
    mBossOrbPresent = false;
    mBulletPresent = false;
    mOrbRemaining = false;
    mDoOverUsed = false;
    mResultsSuppressed = false;
    mChainPending = false;
    mSpawnSequenceRunning = false;
    mActivePowerups = 0;
    mChainStep = 100;
    mBalls.clear();
    mObjects.clear();
    mPendingRemovals.clear();
    mPowerupList.clear();
    mCollisionMgr->Clear();
    mLayerMgr->Reset();
    mPaddle = mSparePaddle;
}

void LevelInstance::AddObject(PhysObj* obj)
{
    AddObjectAt(obj, mObjects.size());
}

void LevelInstance::AddObjectAt(PhysObj* obj, size_t index)
{
    // An index past the end appends.
    index = std::min(index, mObjects.size());
    mObjects.insert(mObjects.begin() + static_cast<std::ptrdiff_t>(index), RefPtr<PhysObj>(obj));
    // An added paddle becomes the current one, and a ball is also listed in mBalls.
    if (obj->GetClassType() == Paddle::kClassType)
        mPaddle = static_cast<Paddle*>(obj);
    else if (obj->GetClassType() == MyBall::kClassType)
        mBalls.push_back(RefPtr<PhysObj>(obj));
    GameObj::SetLevelOf(obj, this);
    mCollisionMgr->AddObject(obj);
}

void LevelInstance::QueueRemoveObject(PhysObj* obj)
{
    // Outside a step a removal is immediate. During StepObjects it waits in mPendingRemovals.
    if (mImmediateRemoval)
        RemoveObjectNow(obj);
    else
        mPendingRemovals.push_back(RefPtr<PhysObj>(obj));
}

// Only the first match is removed.
void LevelInstance::RemoveFromList(std::vector<RefPtr<PhysObj>>& list, PhysObj* obj)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->Get() == obj)
        {
            list.erase(it);
            return;
        }
    }
}

void LevelInstance::RemoveObjectNow(PhysObj* obj)
{
    // Kept alive until every list has let go.
    RefPtr<PhysObj> hold(obj);
    mCollisionMgr->RemoveObject(obj);
    RemoveFromList(mObjects, obj);
    if (obj->GetClassType() == MyBall::kClassType)
    {
        // A ball leaving by the side emits the cue event.
        if (static_cast<MyBall*>(obj)->IsSideExit())
            EmitCueEvent();
        RemoveFromList(mBalls, obj);
    }
    // Losing the current paddle picks the first other paddle, or the spare, and removes every
    // ball. That removal is queued or immediate, as above.
    if (obj == mPaddle.Get())
    {
        FindPaddle();
        RemoveAllBalls();
    }
}

void LevelInstance::FlushRemovals()
{
    // Removing may queue more (a removed paddle takes the balls along).
    while (!mPendingRemovals.empty())
    {
        std::vector<RefPtr<PhysObj>> pending;
        // Swapping first lets removals queued meanwhile land in a fresh list for the next round.
        pending.swap(mPendingRemovals);
        for (RefPtr<PhysObj>& obj : pending)
            RemoveObjectNow(obj.Get());
    }
}

void LevelInstance::RemoveAllBalls()
{
    std::vector<RefPtr<PhysObj>> balls;
    // mBalls is emptied first, so each ball's removal finds nothing left there to erase.
    balls.swap(mBalls);
    for (RefPtr<PhysObj>& ball : balls)
        QueueRemoveObject(ball.Get());
    if (mPaddle)
        mPaddle->ClearHeldBalls();
}

bool LevelInstance::MoveObjectToEnd(PhysObj* obj, bool toEnd)
{
    size_t index = FindObjectNode(obj);
    // Returns false when obj is not listed. A toEnd of false moves the object to the front.
    if (index == mObjects.size())
        return false;
    RefPtr<PhysObj> hold = mObjects[index];
    mObjects.erase(mObjects.begin() + static_cast<std::ptrdiff_t>(index));
    if (toEnd)
        mObjects.push_back(hold);
    else
        mObjects.insert(mObjects.begin(), hold);
    return true;
}

size_t LevelInstance::FindObjectNode(PhysObj* obj) const
{
    for (size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i].Get() == obj)
            return i;
    return mObjects.size();
}

void LevelInstance::FindPaddle()
{
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (obj->GetClassType() == Paddle::kClassType)
        {
            mPaddle = static_cast<Paddle*>(obj.Get());
            return;
        }
    }
    // The first paddle in list order wins. With none, the spare takes over.
    mPaddle = mSparePaddle;
}

bool LevelInstance::AllBallsHeld() const
{
    // A hidden ball counts as held, and having no balls at all also counts as all held.
    for (const RefPtr<PhysObj>& ball : mBalls)
        if (!static_cast<MyBall*>(ball.Get())->IsHidden())
            return false;
    return true;
}

bool LevelInstance::AnyBallInFlight() const
{
    return !AllBallsHeld();
}

bool LevelInstance::IsWaitingForShot() const
{
    return mPlayState == kWaitingForShot && mBalls.empty();
}

bool LevelInstance::HasMovingObjects() const
{
    for (const RefPtr<PhysObj>& obj : mObjects)
    {
        if (obj->GetMover() != nullptr)
            return true;
        ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj.Get());
        // A layer group with more than one position also moves.
        if (group != nullptr && group->GetPositionCount() > 1)
            return true;
    }
    return false;
}

bool LevelInstance::IsIdle() const
{
    return !mBulletPresent && mBalls.empty();
}

bool LevelInstance::IsBallLeavingSideways() const
{
    for (const RefPtr<PhysObj>& obj : mBalls)
    {
        MyBall* ball = static_cast<MyBall*>(obj.Get());
        if (ball->IsHidden())
            continue;
        Vec2 v = ball->GetVelocity();
        // A ball is leaving when it lies wholly right of x 810 moving right, or wholly left of x
        // -10 moving left.
        if (ball->mMinX > 810.0f && v.x > 0.0f)
            return true;
        if (ball->mMaxX < -10.0f && v.x < 0.0f)
            return true;
    }
    return false;
}

bool LevelInstance::HasActionFor(int action) const
{
    if (mPaddle && mPaddle->UsesAction(action))
        return true;
    // Only the first ball's triggers are asked.
    return !mBalls.empty() && static_cast<MyBall*>(mBalls.front().Get())->HasTriggerFor(action);
}

bool LevelInstance::IsPhysicsRunning() const
{
    return mPlayState == kShotInPlay || mPlayState == kShotOver;
}

void LevelInstance::Update()
{
    // mInUpdate is restored even if a step throws.
    FlagScope inUpdate(mInUpdate, true);
    ++mUpdateCount;
    mTimeScale = 1.0f;
    if (mPlayState == kShotInPlay)
        ++mUpdatesInPlay;
    if (mSpawnSequenceRunning)
        LookAtStartingFlights();
    StepObjects();
    // The shot end checks run after the objects, so they see this update's results.
    CheckShotEnd();
    StepShotEnd();
    CheckSpawnSequenceEnd();
}

void LevelInstance::StepObjects()
{
    try
    {
        // Objects step in the order a reader of the level's stream lists
        // them, the paddle last, so that a restored snapshot or a peer's copy
        // of the level steps as this one does; a shot's balls were added
        // behind the paddle since the last step.
        if (mPaddle && !mObjects.empty() && mObjects.back().Get() != mPaddle.Get())
            MoveObjectToEnd(mPaddle.Get(), true);
        // The paddle's slow motion sets the time step of this update.
        if (mPaddle)
            mPaddle->SlowMotionStep();
        mLayerMgr->Update();
        // The time step that the slow motion set is kept in mTimeScale, where GetFastForwardSteps
        // reads it.
        mTimeScale = gTimeStep;
        if (mPlayState == kShotInPlay)
            gBossParticleTimeStep = gTimeStep;
        mImmediateRemoval = false;
        // Objects added during the step are stepped too; removals wait.
        if (IsPhysicsRunning())
            for (size_t i = 0; i < mObjects.size(); ++i)
                mObjects[i]->BeginStep();
        // Both flags are rebuilt from the objects seen in this step.
        mBulletPresent = false;
        mOrbRemaining = false;
        for (size_t i = 0; i < mObjects.size(); ++i)
        {
            PhysObj* obj = mObjects[i].Get();
            if (obj->GetClassType() == Bullet::kClassType)
                mBulletPresent = true;
            else if (obj->GetClassType() == WaterBall::kClassType && obj->IsCollidable())
                mOrbRemaining = true;
            obj->Update();
        }
        if (IsPhysicsRunning())
        {
            for (size_t i = 0; i < mObjects.size(); ++i)
                mObjects[i]->EndStep();
            // Removals are flushed before the collision update, so that update no longer sees
            // removed objects. They are flushed again after it, for removals that update queued or
            // for when physics is stopped.
            FlushRemovals();
            mCollisionMgr->Update();
        }
        FlushRemovals();
    }
    catch (...)
    {
        // On an exception, removal is made immediate again and the time step reset before
        // rethrowing.
        mImmediateRemoval = true;
        gTimeStep = 1.0f;
        throw;
    }
    mImmediateRemoval = true;
    // gTimeStep goes back to 1 after every step, so slow motion only affects the update that set
    // it.
    gTimeStep = 1.0f;
}

void LevelInstance::Draw(Graphics* g)
{
    // The underlay is drawn first, then the objects, then the water balls' shared pass over all of
    // them, and the paddle's guide on top.
    if (mPaddle)
        mPaddle->DrawUnderlay(g);
    for (size_t i = 0; i < mObjects.size(); ++i)
        mObjects[i]->Draw(g);
    for (size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i]->GetClassType() == WaterBall::kClassType)
            static_cast<WaterBall*>(mObjects[i].Get())->DrawSharedPass();
    if (mPaddle && mPaddle->IsVisible())
        mPaddle->DrawGuide(g);
}

void LevelInstance::DrawOverlays(Graphics* g)
{
    // Block images are rebuilt before the overlays when the board's thumbnail size has changed.
    if (mBoard != nullptr && mBoard->IsThumbnailSizeChanged())
        RefreshBlockImages();
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        // Only objects that implement GameObjInterface draw an overlay.
        GameObjInterface* game = dynamic_cast<GameObjInterface*>(mObjects[i].Get());
        if (game != nullptr)
            game->DrawOverlay(g);
    }
}

void LevelInstance::RefreshGraphics()
{
    // Unlike RefreshBlockImages, this also drops the water balls' cached frames.
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (obj->GetClassType() == BlockRect::kClassType)
            static_cast<BlockRect*>(obj.Get())->RebuildImage();
        else if (obj->GetClassType() == WaterBall::kClassType)
            static_cast<WaterBall*>(obj.Get())->DropCachedFrame();
    }
}

void LevelInstance::RefreshBlockImages()
{
    for (RefPtr<PhysObj>& obj : mObjects)
        if (obj->GetClassType() == BlockRect::kClassType)
            static_cast<BlockRect*>(obj.Get())->RebuildImage();
}

void LevelInstance::ForgetBlockThumbnails()
{
    for (RefPtr<PhysObj>& obj : mObjects)
        if (obj->GetClassType() == BlockRect::kClassType)
            static_cast<BlockRect*>(obj.Get())->ForgetThumbnailImages();
}

uint32_t LevelInstance::NextRandom()
{
    // Uses two 16-bit multiply-with-carry words: the low half times a multiplier plus the high
    // half as carry. From z = w = 1 the first result is (36969 << 16) + 18000 = 2422818384. The
    // state is synced, so a restored level draws the same numbers.
    mRandomZ = 36969u * (mRandomZ & 0xFFFFu) + (mRandomZ >> 16);
    mRandomW = 18000u * (mRandomW & 0xFFFFu) + (mRandomW >> 16);
    return (mRandomZ << 16) + mRandomW;
}

void LevelInstance::SetRandomState(uint32_t z, uint32_t w)
{
    // A zero word would stay zero for ever.
    mRandomZ = z != 0 ? z : kZeroSeedZ;
    mRandomW = w != 0 ? w : kZeroSeedW;
}

void LevelInstance::GetRandomState(uint32_t& z, uint32_t& w) const
{
    z = mRandomZ;
    w = mRandomW;
}

void LevelInstance::ApplyPaddlePowerups()
{
    if (mPaddle)
        mPaddle->ApplyPowerups();
}

void LevelInstance::StartLayerCycling()
{
    mLayerMgr->EnableAutoCycle();
}

int LevelInstance::GetFastForwardSteps() const
{
    // Ten steps while no shot is in play or every ball is held, and one step during live play.
    if (mPlayState != kShotInPlay || AllBallsHeld())
        return 10;
    if (mLogic == nullptr || !mLogic->IsReplayPlayback())
        return 1;
    // Replays run 4 / mTimeScale steps, clamped to 1..100. A time scale of 0.25 gives 16, a zero
    // scale gives 100 and NaN gives 1.
    float steps = 4.0f / mTimeScale;
    if (!(steps >= 1.0f))
        return 1;
    return steps > 100.0f ? 100 : static_cast<int>(steps);
}

void LevelInstance::SyncNetState(DataSync& sync)
{
    FlagScope network(gNetworkSnapshot, true);
    SyncPlayState(sync);
}

void LevelInstance::SyncPlayState(DataSync& sync)
{
    if (sync.IsWriting())
    {
        SyncLevelStream(sync);
        SyncPlayFields(sync);
        return;
    }
    // A damaged snapshot must not leave a half-read level behind.
    RefPtr<LevelInstance> fresh(new LevelInstance(mLogic, false));
    // The file path, chain step and powerup list travel only in some snapshots, so the fresh
    // instance starts with this level's values.
    fresh->mFilePath = mFilePath;
    fresh->mChainStep = mChainStep;
    fresh->mPowerupList = mPowerupList;
    fresh->SyncLevelStream(sync);
    fresh->SyncPlayFields(sync);
    // Reached only when both reads succeeded. On a throw the fresh instance is released and this
    // level is untouched.
    AdoptContentOf(*fresh);
}

void LevelInstance::SyncPlayFields(DataSync& sync)
{
    sync.SyncBool(mDoOverUsed);
    sync.SyncBool(mEffects);
    sync.SyncBool(mRefundGiven);
    sync.SyncBool(mFirstResultShown);
    sync.SyncBool(mSecondResultShown);
    sync.SyncBool(mBossOrbPresent);
    sync.SyncBool(mLevelEndReported);
    sync.SyncBool(mChainPending);
    sync.AlignToByte();

    int count = static_cast<int>(mBalls.size());
    sync.SyncLong(count);
    // The product is taken in 64 bits, so a huge count cannot overflow the check.
    if (sync.IsReading())
    {
        // Each entry takes at least its four-byte id.
        if (count < 0 || static_cast<int64_t>(count) * 4 > sync.GetReader()->GetBytesLeft())
            ThrowOakException("Snapshot ball count %d is out of range", count);
        mBalls.clear();
    }
    for (int i = 0; i < count; ++i)
    {
        RefPtr<MyBall> ball;
        if (sync.IsWriting())
            ball = static_cast<MyBall*>(mBalls[i].Get());
        sync.SyncRefCount(ball);
        if (sync.IsReading())
        {
            if (!ball)
                ThrowOakException("Snapshot lists an empty ball");
            mBalls.push_back(RefPtr<PhysObj>(ball.Get()));
        }
    }

    // The countdown, shots, refunds and pops travel as 16 bits each.
    SyncU16(sync, mShotEndCountdown);
    sync.SyncLong(mActivePowerups);
    SyncU16(sync, mShotsTaken);
    SyncU16(sync, mRefunds);
    SyncU16(sync, mPopCount);
    sync.SyncLong(mScore);
    sync.SyncLong(mBonusMeter);
    sync.SyncLong(mChainTotal);
    sync.SyncLong(mBonusTarget);
    uint8_t state = static_cast<uint8_t>(mPlayState);
    sync.SyncByte(state);
    if (sync.IsReading() && state > kMaxPlayState)
        ThrowOakException("Snapshot play state %d is out of range", state);
    mPlayState = state;
    SyncUpdateCount(sync, mUpdatesInPlay, "updates in play");
    SyncUpdateCount(sync, mUpdateCount, "update count");
    sync.SyncLong(mRandomZ);
    sync.SyncLong(mRandomW);

    // The writer decides each optional section and announces it with a flag, and a reader takes
    // the flags from the stream. The path goes only into network snapshots, and the chain step
    // only while a chain is pending. The powerup list goes only when CountActivePowerups of the
    // mask exceeds 1.
    bool hasPath = sync.IsWriting() && gNetworkSnapshot;
    bool hasChainStep = sync.IsWriting() && mChainPending;
    bool hasPowerupList = sync.IsWriting() && !mPowerupList.empty() && CountActivePowerups(mActivePowerups) > 1;
    sync.SyncBool(hasPath);
    sync.SyncBool(hasChainStep);
    sync.SyncBool(hasPowerupList);
    // Returning blocks and spawning orbs are in the snapshot; whether their
    // sequence still runs goes with them.
    sync.SyncBool(mSpawnSequenceRunning);
    sync.AlignToByte();
    if (hasPath)
    {
        sync.SyncString(mFilePath);
        if (sync.IsReading() && !IsSafeLevelPath(mFilePath))
            ThrowOakException("Snapshot names an invalid level path");
    }
    if (hasChainStep)
        sync.SyncLong(mChainStep);
    if (hasPowerupList)
        sync.SyncVector(mPowerupList);
}

void LevelInstance::AdoptContentOf(LevelInstance& other)
{
    // The broad phase knows nothing of its level: it moves along with the
    // objects it holds.
    std::swap(mCollisionMgr, other.mCollisionMgr);
    std::swap(mObjects, other.mObjects);
    std::swap(mBalls, other.mBalls);
    std::swap(mPaddle, other.mPaddle);
    // Removals queued for the old objects no longer apply.
    mPendingRemovals.clear();
    mBallCeiling = other.mBallCeiling;
    mBonusTarget = other.mBonusTarget;
    mFirstResultShown = other.mFirstResultShown;
    mSecondResultShown = other.mSecondResultShown;
    mLevelEndReported = other.mLevelEndReported;
    mShotEndCountdown = other.mShotEndCountdown;
    mRefundGiven = other.mRefundGiven;
    mBossOrbPresent = other.mBossOrbPresent;
    mDoOverUsed = other.mDoOverUsed;
    mEffects = other.mEffects;
    mChainPending = other.mChainPending;
    mSpawnSequenceRunning = other.mSpawnSequenceRunning;
    mChainStep = other.mChainStep;
    mActivePowerups = other.mActivePowerups;
    mFilePath = other.mFilePath;
    mLevelVersion = other.mLevelVersion;
    mRefunds = other.mRefunds;
    mShotsTaken = other.mShotsTaken;
    mPopCount = other.mPopCount;
    mPowerupList = other.mPowerupList;
    mScore = other.mScore;
    mBonusMeter = other.mBonusMeter;
    mChainTotal = other.mChainTotal;
    mUpdatesInPlay = other.mUpdatesInPlay;
    mPlayState = other.mPlayState;
    mUpdateCount = other.mUpdateCount;
    mRandomZ = other.mRandomZ;
    mRandomW = other.mRandomW;
    // Only the par and the boss flag of the level info are taken over.
    mLevelInfo->SetPar(other.mLevelInfo->GetPar());
    mLevelInfo->SetBoss(other.mLevelInfo->IsBoss());
    // A paddle taken over that is the other level's spare is replaced by this level's own spare.
    if (mPaddle.Get() == other.mSparePaddle.Get())
        mPaddle = mSparePaddle;
    // Every adopted object now points back at this level.
    for (RefPtr<PhysObj>& obj : mObjects)
        GameObj::SetLevelOf(obj.Get(), this);
    for (RefPtr<PhysObj>& ball : mBalls)
        GameObj::SetLevelOf(ball.Get(), this);
    GameObj::SetLevelOf(mPaddle.Get(), this);
    // The layer state moves across by writing the other manager into a memory stream at the
    // current save version and reading it into this level's manager.
    DataSync layers;
    layers.SetWriterMemory(32);
    layers.SetVersion(kSaveVersion);
    other.mLayerMgr->Sync(layers);
    DataSync read;
    read.SetReaderFromSync(layers);
    read.SetVersion(kSaveVersion);
    mLayerMgr->Sync(read);
}

}
