#pragma once
#include "common/PowerupBits.h"
#include "common/PowerupPrecedence.h"
#include "common/WrappedImage.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class Board;
class CollisionMgr;
class GameLogic;
class Graphics;
class LarkAppBase;
class LevelInfo;
class MemoryImage;
class ObjLayerMgr;
class Paddle;
class PhysObj;

// Set while no sound may play (the developer's fast run, the level-won
// destruction).
extern bool gSuppressSounds;
// Set while a snapshot for the network duel is written or read: it then
// carries the level's file path.
extern bool gNetworkSnapshot;
// The time step of the boss particles, set while a shot is in play.
extern float gBossParticleTimeStep;

// One level in memory: its physics objects in drawing order, the paddle and
// the game balls in play, the layer groups' manager, the broad phase, the
// level's own random generator and the counters of its shots. A game mode
// owns one, loads a level file into it and drives it once per game update;
// the editor, thumbnails and the file readers use one without a mode.
//
// The level is split over several files: LevelInstance.cpp (objects,
// updates, drawing, the snapshot), LevelInstanceFile.cpp (the level file),
// LevelInstanceShots.cpp (shots and scoring) and LevelInstancePowerups.cpp
// (power-ups, the do-over, the spawn sequence and the keys).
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
    // Longest file path a snapshot may carry.
    static constexpr size_t kMaxSnapshotPath = 256;

    // logic may be null (editor, thumbnails, file readers).
    explicit LevelInstance(GameLogic* logic);
    ~LevelInstance() override;
    LevelInstance(const LevelInstance&) = delete;
    LevelInstance& operator=(const LevelInstance&) = delete;

    // ---- Objects (LevelInstance.cpp)
    // Empties the level; the generator, the update counter, the time scale,
    // the level definition and the file path stay.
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
    // Moves the object's entry to the end (drawn last) or the start of the
    // list; false when it is not listed.
    bool MoveObjectToEnd(PhysObj* obj, bool toEnd);
    // The index of the first entry holding obj, or the list's size.
    size_t FindObjectNode(PhysObj* obj) const;
    // The first paddle of the object list, else the spare paddle.
    void FindPaddle();
    // Every ball is held on the paddle (true for none).
    bool AllBallsHeld() const;
    bool IsWaitingForShot() const;
    bool HasMovingObjects() const;
    bool IsIdle() const;
    bool IsBallLeavingSideways() const;
    bool HasActionFor(int action) const;

    // One level update: layer switches, every object's step and update,
    // queued removals, the collisions while a shot runs, then the shot-end
    // and spawn-sequence checks.
    void Update();
    void Draw(Graphics* g);
    void DrawOverlays(Graphics* g);
    void RefreshGraphics();
    void RefreshBlockImages();
    void ForgetBlockThumbnails();
    void ApplyPaddlePowerups();
    void StartLayerCycling();

    // Marsaglia's multiply-with-carry pair; part of the play state.
    uint32_t NextRandom();
    void SetRandomState(uint32_t z, uint32_t w);
    void GetRandomState(uint32_t& z, uint32_t& w) const;
    // Updates per frame the level allows while the game fast-forwards.
    int GetFastForwardSteps() const;

    // The level stream followed by the play state. A read goes into a fresh
    // level first and replaces this level's content only when it succeeded.
    void SyncPlayState(DataSync& sync);
    // The same with the network flag raised: the path travels too.
    void SyncNetState(DataSync& sync);
    // Takes over the objects, the paddle, the layers and the play state of
    // other (a level read whole into a fresh instance), which gets this
    // level's old objects; the level editor's undo.
    void AdoptContentOf(LevelInstance& other);

    // ---- The level file (LevelInstanceFile.cpp)
    void SyncLevelStream(DataSync& sync);
    // Loads "levels/..." into this level; false with the error text set.
    bool Load(const std::string& path);
    // Reads from memory, as Load does from a file.
    bool LoadFromMemory(const void* data, int length, const std::string& path);
    static RefPtr<LevelInfo> ReadLevelInfo(const std::string& path);
    static RefPtr<LevelInstance> LoadNew(const std::string& path);

    // ---- Shots and scoring (LevelInstanceShots.cpp)
    void StartShot();
    void LaunchShot();
    void ApplyActionInput(int input);
    void ApplyActionRelease(int input);
    void MouseDeltaToRotate(int dx, int dy);
    void CheckShotEnd();
    void StepShotEnd();
    bool ShowClearResult();
    void EndShot(bool complete);
    void MarkComplete() { mPlayState = kLevelFinished; }
    void SetInPlay() { mPlayState = kShotInPlay; }
    bool IsLevelEndReported() const { return mLevelEndReported; }
    void RefundShot();
    void AddScore(int points);
    int GetBonusBallPoints() const;
    void ComputeBonusTarget();
    // An orb popped or a block broken.
    void OnObjectScored(PhysObj* obj);
    // A ball came back to the paddle; the new chain total, 0 when nothing.
    int CollectChainBonus();
    void ShowPointsText(PhysObj* obj, int points);
    void UpdateBossState();
    void OnBossOrbDestroyed();
    bool EmitCueEvent();
    // The other machine's end of the shot; false when its values are
    // impossible (nothing changes then).
    bool ApplyRemoteShotEnd(int score, bool levelOver, bool refundGiven);
    bool RecordProfileResult(bool save);
    // The bonus meter over the bonus-ball points (0 without points).
    float GetBonusFraction() const;

    // ---- Power-ups, do-over, spawn sequence, keys (LevelInstancePowerups.cpp)
    bool AllowsPowerups() const { return !mBossOrbPresent; }
    void SetPowerups(PowerupBits bits);
    void ApplyPowerups();
    void SetBorder(bool on);
    bool ShowDoOverDialog();
    void CloseDoOverDialog(bool declined);
    void ResolveDoOver(bool declined);
    MemoryImage* GetDoOverImage(int index) const;
    void DrawDoOverText(Graphics* g);
    void StartSpawnSequence(bool immediate);
    void CancelSpawnSequence();
    void CheckSpawnSequenceEnd();
    // The orb that brings the blocks back looks at each as its flight starts.
    void LookAtStartingFlights();
    bool IsSpawnSequenceRunning() const { return mSpawnSequenceRunning; }
    bool KeyChar(int key);
    void DestroyAllObjects(bool keepPaddle);
    bool ForwardDebugBallKey(int key);
    void SettleAfterRestore();
    // After a snapshot was restored for replay playback: what the picture
    // needs beyond the snapshot (the guide's path) is worked out again.
    void PrepareReplayStart() { SettleAfterRestore(); }
    void ForceFirstShotClear();
    int TestGuideCoverage();

    // ---- State
    std::vector<RefPtr<PhysObj>>& GetObjects() { return mObjects; }
    std::vector<RefPtr<PhysObj>>& GetBalls() { return mBalls; }
    Paddle* GetPaddle() const { return mPaddle.Get(); }
    Paddle* GetSparePaddle() const { return mSparePaddle.Get(); }
    ObjLayerMgr* GetLayerMgr() const { return mLayerMgr.get(); }
    CollisionMgr* GetCollisionMgr() const { return mCollisionMgr.get(); }
    GameLogic* GetGameLogic() const { return mLogic; }
    Board* GetBoard() const { return mBoard; }
    LevelInfo* GetLevelInfo() const { return mLevelInfo.Get(); }
    int GetUpdateCount() const { return mUpdateCount; }
    int GetUpdatesInPlay() const { return mUpdatesInPlay; }
    PowerupBits GetActivePowerups() const { return mActivePowerups; }
    void SetActivePowerups(PowerupBits bits) { mActivePowerups = bits; }
    const std::vector<int>& GetPowerupList() const { return mPowerupList; }
    int GetPlayState() const { return mPlayState; }
    void SetPlayState(int state) { mPlayState = state; }
    float GetTimeScale() const { return mTimeScale; }
    float GetBallCeiling() const { return mBallCeiling; }
    void SetBallCeiling(float y) { mBallCeiling = y; }
    bool IsInUpdate() const { return mInUpdate; }
    const LarkString& GetErrorText() const { return mErrorText; }
    const std::string& GetFilePath() const { return mFilePath; }
    void SetFilePath(const std::string& path) { mFilePath = path; }
    int GetLevelVersion() const { return mLevelVersion; }
    int GetScore() const { return mScore; }
    int GetShotsTaken() const { return mShotsTaken; }
    int GetRefunds() const { return mRefunds; }
    bool IsRefundGiven() const { return mRefundGiven; }
    int GetBonusMeter() const { return mBonusMeter; }
    int GetBonusTarget() const { return mBonusTarget; }
    void SetBonusTarget(int points) { mBonusTarget = points; }
    int GetChainTotal() const { return mChainTotal; }
    int GetChainStep() const { return mChainStep; }
    int GetPopCount() const { return mPopCount; }
    void SetPopCount(int count) { mPopCount = count; }
    int GetShotEndCountdown() const { return mShotEndCountdown; }
    bool IsOrbRemaining() const { return mOrbRemaining; }
    bool IsBulletPresent() const { return mBulletPresent; }
    bool IsBossOrbPresent() const { return mBossOrbPresent; }
    bool IsDoOverUsed() const { return mDoOverUsed; }
    bool IsDoOverPending() const { return mDoOverPending; }
    int GetDoOverCount() const { return mDoOverCount; }
    DataSync& GetDoOverSnapshot() { return mDoOverSnapshot; }
    bool AreResultsSuppressed() const { return mResultsSuppressed; }
    void SetEffects(bool on) { mEffects = on; }
    void SetFirstShotResults(bool on) { mFirstShotResults = on; }
    // The power-up hints stay away from this level, and a hint that opens
    // anyway pauses it once a shot was taken; off in a new level.
    bool HasNoHints() const { return mNoHints; }
    void SetNoHints(bool on) { mNoHints = on; }

private:
    // seedFromGlobal false leaves the generator at the zero-seed words (a
    // level that is about to read its state from a snapshot).
    LevelInstance(GameLogic* logic, bool seedFromGlobal);
    void Construct(bool seedFromGlobal);
    void StepObjects();
    bool IsPhysicsRunning() const;
    void RemoveFromList(std::vector<RefPtr<PhysObj>>& list, PhysObj* obj);
    void SyncPlayFields(DataSync& sync);
    void SyncLegacyStream(DataSync& sync);
    void SyncObjectList(DataSync& sync);
    void RegisterLoadedObjects();
    void AfterLoad();
    bool ReadBuffer(const std::string& path, Buffer& buffer) const;
    bool LoadFromSync(DataSync& sync, const std::string& path);
    bool AnyBallInFlight() const;
    void MakeBorderBlocks();
    int SpawnBlocksFrom(PhysObj* focus, bool& anyBlock);
    bool HandleDeveloperKey(int key, int typed);

    bool mEffects = true;
    bool mFirstShotResults = true;
    bool mNoHints = false;
    bool mImmediateRemoval = true;
    LarkAppBase* mApp = nullptr;  // not owned
    std::vector<RefPtr<PhysObj>> mBalls;
    float mBallCeiling = 50.0f;
    Board* mBoard = nullptr;      // not owned
    int mBonusTarget = 0;
    std::unique_ptr<CollisionMgr> mCollisionMgr;
    int mUpdateCount = 0;
    RefPtr<Paddle> mSparePaddle;
    bool mFirstResultShown = false;
    bool mSecondResultShown = false;
    bool mLevelEndReported = false;
    DataSync mDoOverSnapshot;
    int mDoOverCount = 0;
    bool mDoOverPending = false;  // the do-over question waits for its answer
    WrappedImageRef mDoOverImages[2];  // before and after the shot
    int mShotEndCountdown = 0;
    GameLogic* mLogic;            // not owned; the owner
    bool mRefundGiven = false;
    bool mBossOrbPresent = false;
    bool mBulletPresent = false;
    bool mOrbRemaining = false;
    bool mDoOverUsed = false;
    bool mInUpdate = false;
    float mTimeScale = 1.0f;
    bool mResultsSuppressed = false;
    int mChainStep = 100;
    bool mChainPending = false;
    PowerupBits mActivePowerups = 0;
    RefPtr<LevelInfo> mLevelInfo;
    LarkString mErrorText;
    std::string mFilePath;
    int mLevelVersion = 0;
    bool mSpawnSequenceRunning = false;
    int mRefunds = 0;
    int mShotsTaken = 0;
    int mPopCount = 0;
    std::unique_ptr<ObjLayerMgr> mLayerMgr;
    std::vector<RefPtr<PhysObj>> mObjects;
    RefPtr<Paddle> mPaddle;
    uint32_t mRandomZ = 0;
    uint32_t mRandomW = 0;
    std::vector<RefPtr<PhysObj>> mPendingRemovals;
    std::vector<int> mPowerupList;
    int mScore = 0;
    int mBonusMeter = 0;
    int mChainTotal = 0;
    int mUpdatesInPlay = 0;
    int mPlayState = kWaitingForShot;
};

}
