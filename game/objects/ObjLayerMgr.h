#pragma once
#include "common/VersionedFrameTime.h"

namespace Lark
{

class DataSync;
class LevelInstance;

// Switches a level from one layer of object positions to the next: at
// every shot start, or on its own timer once automatic cycling is on, in a
// loop or back and forth. One per loaded level.
class ObjLayerMgr
{
public:
    // level is not owned.
    explicit ObjLayerMgr(LevelInstance* level);
    virtual ~ObjLayerMgr();

    void Reset();
    // One step per shot unless skipped, a period is set or there are fewer
    // than two layers.
    void OnStartShot(bool skip);
    void Advance();
    // Every cycling group of the level moves to entry n over updates.
    void GoToLayer(int n, int updates);
    // Every group jumps to entry n (the editor).
    void SetCurrentLayer(int n);
    // Period 150, first switch 30 updates later, moves of 50.
    void EnableAutoCycle();
    // After a level load.
    void RestartTimer();
    void Update();
    void Sync(DataSync& sync);

    int GetCurrent() const { return mCurrent; }
    int GetLayerCount() const { return mLayerCount; }
    void SetLayerCount(int count) { mLayerCount = count; }
    bool IsPingPong() const { return mPingPong; }
    void SetPingPong(bool on) { mPingPong = on; }
    int GetMoveTime() const { return mMoveTime; }
    void SetMoveTime(int updates) { mMoveTime = updates; }
    int GetPeriod() const { return mPeriod; }
    void SetPeriod(int updates) { mPeriod = updates; }
    float GetTimer() const { return mTimer.Get(); }

private:
    static constexpr int kDefaultMoveTime = 20;

    int mCurrent = 0;   // the layer, or the step of the back-and-forth cycle
    VersionedFrameTime mTimer;  // updates since the last automatic switch
    int mLayerCount = 0;
    bool mPingPong = false;
    int mMoveTime = kDefaultMoveTime;
    int mPeriod = 0;    // 0: no automatic switching
    LevelInstance* mLevel;  // not owned
};

}
