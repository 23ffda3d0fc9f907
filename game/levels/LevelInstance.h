#pragma once
#include "common/PowerupBits.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lark
{

class Board;
class CollisionMgr;
class GameLogic;
class ObjLayerMgr;
class Paddle;
class PhysObj;

// Set while no sound may play (the developer's fast run).
extern bool gSuppressSounds;

// One level in memory: its physics objects in drawing order, the paddle and
// the game balls in play, the layer groups' manager, the broad phase and
// the level's own random generator. A game mode owns one and drives it once
// per game update; the editor and the file readers use one without a mode.
class LevelInstance : public RefCount
{
public:
    // Play states.
    enum
    {
        kWaitingForShot = 0,
        kShotInPlay = 1,
        kLevelFinished = 2,
        kShotOver = 3
    };

    // logic may be null (editor, thumbnails, file readers).
    explicit LevelInstance(GameLogic* logic);
    ~LevelInstance() override;

    // Empties the level; the generator, the update counter and the time
    // scale stay.
    void Clear();

    // Appends the object (drawing order), takes a reference, makes a paddle
    // the level's paddle and a game ball one of its balls, tells its game
    // data its level and registers it with the broad phase.
    void AddObject(PhysObj* obj);
    void AddObjectAt(PhysObj* obj, size_t index);
    // At once, or after the object step while one runs.
    void QueueRemoveObject(PhysObj* obj);
    void RemoveObjectNow(PhysObj* obj);
    void FlushRemovals();
    void RemoveAllBalls();
    // The first paddle of the object list, else the spare paddle.
    void FindPaddle();

    // One level update: layer switches, every object's step and update,
    // queued removals, and the collisions while a shot runs.
    void Update();

    // Marsaglia's multiply-with-carry pair; part of the play state.
    uint32_t NextRandom();
    void SetRandomState(uint32_t z, uint32_t w);
    void GetRandomState(uint32_t& z, uint32_t& w) const;

    void ApplyPaddlePowerups();
    void StartLayerCycling();

    std::vector<RefPtr<PhysObj>>& GetObjects() { return mObjects; }
    std::vector<RefPtr<PhysObj>>& GetBalls() { return mBalls; }
    Paddle* GetPaddle() const { return mPaddle.Get(); }
    ObjLayerMgr* GetLayerMgr() const { return mLayerMgr.get(); }
    CollisionMgr* GetCollisionMgr() const { return mCollisionMgr.get(); }
    GameLogic* GetGameLogic() const { return mLogic; }
    Board* GetBoard() const { return mBoard; }
    int GetUpdateCount() const { return mUpdateCount; }
    // The power-up bits of the current shot.
    PowerupBits GetActivePowerups() const { return mActivePowerups; }
    void SetActivePowerups(PowerupBits bits) { mActivePowerups = bits; }
    int GetPlayState() const { return mPlayState; }
    void SetPlayState(int state) { mPlayState = state; }
    // The frame-time step of the running update (1.0 normally).
    float GetTimeScale() const { return mTimeScale; }
    // The highest y (smaller is higher) launched balls may rise to.
    float GetBallCeiling() const { return mBallCeiling; }
    void SetBallCeiling(float y) { mBallCeiling = y; }
    bool IsInUpdate() const { return mInUpdate; }

private:
    void StepObjects();
    bool IsPhysicsRunning() const;
    void RemoveFromList(std::vector<RefPtr<PhysObj>>& list, PhysObj* obj);

    bool mImmediateRemoval = true;
    std::vector<RefPtr<PhysObj>> mBalls;
    float mBallCeiling = 50.0f;
    Board* mBoard = nullptr;      // not owned
    std::unique_ptr<CollisionMgr> mCollisionMgr;
    int mUpdateCount = 0;
    RefPtr<Paddle> mSparePaddle;
    GameLogic* mLogic;            // not owned; the owner
    bool mInUpdate = false;
    float mTimeScale = 1.0f;
    PowerupBits mActivePowerups = 0;
    std::unique_ptr<ObjLayerMgr> mLayerMgr;
    std::vector<RefPtr<PhysObj>> mObjects;
    RefPtr<Paddle> mPaddle;
    uint32_t mRandomZ = 0;
    uint32_t mRandomW = 0;
    std::vector<RefPtr<PhysObj>> mPendingRemovals;
    int mPlayState = kWaitingForShot;
};

}
