/*
 * Drives all layer groups of a level from one counter. A shot start or the automatic timer calls
 * Advance, which steps mCurrent through a loop or a back-and-forth cycle. Advance turns the step
 * into a layer index and asks every cycling group to move there over mMoveTime updates. Sync
 * writes presence bits for fields that differ from their reset values, then only those fields as
 * 16-bit values.
 */
#include "objects/ObjLayerMgr.h"
#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerGroup.h"
#include "core/OakException.h"
#include "streams/DataSync.h"

#include <cmath>
#include <cstdint>

namespace Lark
{

namespace
{

// The first stream version that holds the timer as a float.
constexpr int kTimerFloatSince = 104;

}

ObjLayerMgr::ObjLayerMgr(LevelInstance* level) : mTimer(0.0f, kTimerFloatSince), mLevel(level)
{
    Reset();
}

ObjLayerMgr::~ObjLayerMgr() = default;

void ObjLayerMgr::Reset()
{
    mCurrent = 0;
    mTimer.Assign(0.0f);
    mPeriod = 0;
    mLayerCount = 0;
    mMoveTime = kDefaultMoveTime;
    mPingPong = false;
}

void ObjLayerMgr::OnStartShot(bool skip)
{
    if (skip || mLayerCount < 2 || mPeriod != 0)
        return;
    Advance();
}

void ObjLayerMgr::Advance()
{
    int n = mLayerCount;
    if (n < 1)
        return;
    int target;
    if (mPingPong)
    {
        // Back and forth over 2n - 2 steps; with n = 3 the steps 0, 1, 2, 3 give layers 0, 1, 2,
        // 1. With n = 1 the step stays 0, and with n = 2 it simply alternates.
        mCurrent = mCurrent + 1 < 2 * n - 2 ? mCurrent + 1 : 0;
        target = mCurrent < n ? mCurrent : 2 * n - mCurrent - 2;
    }
    else
    {
        mCurrent = (mCurrent + 1) % n;
        target = mCurrent;
    }
    GoToLayer(target, mMoveTime);
}

void ObjLayerMgr::GoToLayer(int n, int updates)
{
    if (mLevel == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : mLevel->GetObjects())
    {
        ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj.Get());
        // Groups with cycling off keep their position.
        if (group != nullptr && group->GetCycle())
            group->GoToPosition(n, updates);
    }
}

void ObjLayerMgr::SetCurrentLayer(int n)
{
    mCurrent = n;
    if (mLevel == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : mLevel->GetObjects())
    {
        ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj.Get());
        if (group == nullptr)
            continue;
        // Unlike GoToLayer, every group follows, cycling or not, and jumps without a move.
        group->SelectPosition(n);
        group->ApplyCurrent();
    }
}

void ObjLayerMgr::EnableAutoCycle()
{
    if (mLayerCount < 2 || mPeriod != 0)
        return;
    mPeriod = 150;
    mTimer.Assign(120.0f);
    // This replaces any move length set before.
    mMoveTime = 50;
}

void ObjLayerMgr::RestartTimer()
{
    // The timer restarts at the move length, so with period 150 and moves of 50 the next switch
    // comes 100 updates later.
    if (mPeriod != 0)
        mTimer.Assign(static_cast<float>(mMoveTime));
}

void ObjLayerMgr::Update()
{
    if (mPeriod < 1)
        return;
    // Starting from 0, the timer reaches a period of 150 after 150 updates, then resets and
    // switches once.
    if (mTimer.Advance() < static_cast<float>(mPeriod))
        return;
    mTimer.Assign(0.0f);
    Advance();
}

void ObjLayerMgr::Sync(DataSync& sync)
{
    if (sync.IsReading())
        Reset();
    // Each bit is set only when its field differs from what Reset leaves.
    bool hasCurrent = mCurrent != 0;
    bool hasTimer = mTimer.Get() != 0.0f;
    bool hasPeriod = mPeriod != 0;
    bool hasCount = mLayerCount != 0;
    bool hasMoveTime = mMoveTime != kDefaultMoveTime;
    sync.SyncBool(hasCurrent);
    sync.SyncBool(hasTimer);
    sync.SyncBool(hasPeriod);
    sync.SyncBool(hasCount);
    sync.SyncBool(hasMoveTime);
    sync.SyncBool(mPingPong);
    sync.AlignToByte();
    auto syncShort = [&sync](bool present, int& value) {
        if (!present)
            return;
        uint16_t v = static_cast<uint16_t>(value);
        sync.SyncShort(v);
        value = v;
    };
    syncShort(hasCurrent, mCurrent);
    if (hasTimer)
    {
        mTimer.SyncShortBefore(sync);
        // A timer that is not finite is rejected.
        if (!std::isfinite(mTimer.Get()))
            ThrowOakException("ObjLayerMgr: the layer timer is not a finite number");
    }
    syncShort(hasPeriod, mPeriod);
    syncShort(hasCount, mLayerCount);
    syncShort(hasMoveTime, mMoveTime);
}

}
