#include "levels/LevelInstance.h"
#include "CollisionMgr.h"
#include "PhysObj.h"
#include "math/MersenneTwister.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "play/GameLogic.h"

#include <algorithm>

namespace Lark
{

bool gSuppressSounds = false;

namespace
{

constexpr int kClassGameBall = 100;
constexpr int kClassPaddle = 103;
constexpr uint32_t kZeroSeedZ = 0x1F123BB5u;
constexpr uint32_t kZeroSeedW = 0x159A55E5u;

// Clears a flag when the update ends, also on an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

}

LevelInstance::LevelInstance(GameLogic* logic)
    : mCollisionMgr(new CollisionMgr())
    , mLogic(logic)
{
    if (logic != nullptr)
        mBoard = logic->GetBoard();
    mRandomZ = static_cast<uint32_t>(RandomInt());
    mRandomW = static_cast<uint32_t>(RandomInt());
    if (mRandomZ == 0)
        mRandomZ = kZeroSeedZ;
    if (mRandomW == 0)
        mRandomW = kZeroSeedW;
    mSparePaddle = new Paddle();
    mSparePaddle->SetRadius(200, true);
    Vec2 centre(400.0f, 300.0f);
    mSparePaddle->SetPosition(&centre);
    GameObj::SetLevelOf(mSparePaddle.Get(), this);
    mLayerMgr.reset(new ObjLayerMgr(this));
    Clear();
}

LevelInstance::~LevelInstance()
{
    // The broad phase holds plain pointers; it goes before the objects.
    mCollisionMgr.reset();
}

void LevelInstance::Clear()
{
    mImmediateRemoval = true;
    mBallCeiling = 50.0f;
    mPlayState = kWaitingForShot;
    mActivePowerups = 0;
    mBalls.clear();
    mObjects.clear();
    mPendingRemovals.clear();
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
    index = std::min(index, mObjects.size());
    mObjects.insert(mObjects.begin() + static_cast<std::ptrdiff_t>(index), RefPtr<PhysObj>(obj));
    if (obj->GetClassType() == kClassPaddle)
        mPaddle = static_cast<Paddle*>(obj);
    else if (obj->GetClassType() == kClassGameBall)
        mBalls.push_back(RefPtr<PhysObj>(obj));
    GameObj::SetLevelOf(obj, this);
    mCollisionMgr->AddObject(obj);
}

void LevelInstance::QueueRemoveObject(PhysObj* obj)
{
    if (mImmediateRemoval)
        RemoveObjectNow(obj);
    else
        mPendingRemovals.push_back(RefPtr<PhysObj>(obj));
}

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
    if (obj->GetClassType() == kClassGameBall)
        RemoveFromList(mBalls, obj);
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
        pending.swap(mPendingRemovals);
        for (RefPtr<PhysObj>& obj : pending)
            RemoveObjectNow(obj.Get());
    }
}

void LevelInstance::RemoveAllBalls()
{
    std::vector<RefPtr<PhysObj>> balls;
    balls.swap(mBalls);
    for (RefPtr<PhysObj>& ball : balls)
        QueueRemoveObject(ball.Get());
}

void LevelInstance::FindPaddle()
{
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (obj->GetClassType() == kClassPaddle)
        {
            mPaddle = static_cast<Paddle*>(obj.Get());
            return;
        }
    }
    mPaddle = mSparePaddle;
}

bool LevelInstance::IsPhysicsRunning() const
{
    return mPlayState == kShotInPlay || mPlayState == kShotOver;
}

void LevelInstance::Update()
{
    FlagScope inUpdate(mInUpdate);
    ++mUpdateCount;
    mTimeScale = 1.0f;
    StepObjects();
}

void LevelInstance::StepObjects()
{
    // The paddle's slow motion sets the time step of this update.
    if (mPaddle)
        mPaddle->SlowMotionStep();
    mLayerMgr->Update();
    mTimeScale = gTimeStep;
    mImmediateRemoval = false;
    try
    {
        // Objects added during the step are stepped too; removals wait.
        if (IsPhysicsRunning())
            for (size_t i = 0; i < mObjects.size(); ++i)
                mObjects[i]->BeginStep();
        for (size_t i = 0; i < mObjects.size(); ++i)
            mObjects[i]->Update();
        if (IsPhysicsRunning())
        {
            for (size_t i = 0; i < mObjects.size(); ++i)
                mObjects[i]->EndStep();
            FlushRemovals();
            mCollisionMgr->Update();
        }
        FlushRemovals();
    }
    catch (...)
    {
        mImmediateRemoval = true;
        gTimeStep = 1.0f;
        throw;
    }
    mImmediateRemoval = true;
    gTimeStep = 1.0f;
}

uint32_t LevelInstance::NextRandom()
{
    mRandomZ = 36969u * (mRandomZ & 0xFFFFu) + (mRandomZ >> 16);
    mRandomW = 18000u * (mRandomW & 0xFFFFu) + (mRandomW >> 16);
    return (mRandomZ << 16) + mRandomW;
}

void LevelInstance::SetRandomState(uint32_t z, uint32_t w)
{
    mRandomZ = z;
    mRandomW = w;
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

}
