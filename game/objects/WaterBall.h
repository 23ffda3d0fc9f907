#pragma once
#include "Peg.h"
#include "common/VersionedFrameTime.h"
#include "core/RefPtr.h"
#include "objects/GameObjInterface.h"

#include <string>
#include <vector>

namespace Lark
{

class GameObj;
class Image;
class Material;
class MyBall;

// Set while the waiting balls' paths are predicted: an orb that a simulated
// ball touches turns to look at it, so every orb on the guide shows it.
extern bool gOrbMarking;
// The profile's option, copied by the level at each shot start: while set,
// minions wear hats.
extern bool gMinionHats;

// The orb: the round fixed target that the balls pop. It may wear a shell
// of a material (wood .. lava) that must break before the orb pops, and its
// collision radius follows the shell. Boss orbs hop when hit and bring
// popped orbs of their group back as minions (worth no points). Orbs spawn
// with an animation and watch the balls with animated faces. Positions are
// play-field units; times are updates.
class WaterBall : public Peg, public GameObjInterface
{
public:
    static constexpr int kClassType = 101;
    // Hat hop length, updates.
    static constexpr int kHopLength = 35;

    WaterBall();
    ~WaterBall() override;

    // PhysObj
    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    bool GetPropChoices(const LarkString& name, PropChoiceList* choices) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void PrecacheImages() override {}
    void SetPosition(const Vec2* position) override;
    bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity) override;

    // GameObjInterface
    void TakeHit() override;
    void DestroyNow() override;
    void DrawShadow(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void OnStartShot() override;

    // Radius by shell (27 bare; 37, 37, 38, 32, 35, 39 for kinds 1..6)
    // times the scale.
    void UpdateRadius();
    static int GetShellRadius(int kind);
    // Points of a pop: 0 for a minion, else by shell kind.
    int GetPoints() const;
    static int GetShellPoints(int kind);
    void SetMaterialType(int kind, bool fullHealth);

    // A hit by a ball (or by nothing: explosions, TakeHit).
    void Hit(PhysObj* ball);
    // The guide's simulated ball touched the orb.
    void LookAt(PhysObj* ball);
    // The guide starts to fade: an orb still looking keeps looking a while.
    void HoldGuideLook();
    void LookAtObject(PhysObj* obj);
    // Spawn animation; length 0 cancels it. Without glow and without a
    // fixed length a jitter of 0..19 updates from the level's generator is
    // added.
    void StartSpawn(int length, bool glow, int fixed);
    bool IsSpawning() const;
    // The orb whose spawn glows brings the level's blocks back.
    bool IsBringingBlocks() const { return mSpawnGlow && mSpawnTime > 0; }
    void DropCachedFrame() { mEyeCell = -1; }
    // Developer key: a ball of the developer list approaching from one of
    // eight directions; '9' and '0' clear it.
    bool DebugBallKey(int key);
    static void ClearDebugBalls();
    // The developer's balls, watched in place of the level's while any.
    static const std::vector<RefPtr<MyBall>>& GetDebugBalls();
    void DrawSharedPass() {}
    int GetReviveDelay() const { return mReviveDelay; }
    void ResetLook();

    // Revival of popped orbs of the boss's group (all, or one picked by the
    // level's generator).
    void ReviveMinions(bool all);
    bool CanReviveFor(const WaterBall* boss) const;
    static void ReviveMinion(WaterBall* boss, WaterBall* orb);
    bool StartRevive(int delay);

    // One face step (from Update).
    void StepFace();

    // Look cell of the direction from (ox, oy) to (tx, ty) among n cells:
    // cell 0 looks left, n/4 up, n/2 right.
    static int LookCellFor(float ox, float oy, float tx, float ty, int n);
    // Set 0's eight directions (nearest ball within 200 to its left gives 2).
    static int BasicLookIndex(float ox, float oy, float bx, float by);
    // Cell of the PC family's hat for the face shown now.
    int GetHatCell(const Image* hat) const;
    static int HatCellForEye(int eyeCell);

    Material* GetMaterial() const { return mMaterial.Get(); }
    GameObj* GetGameObj() const { return mGameObj; }
    bool IsBoss() const { return mBoss; }
    void SetBoss(bool boss) { mBoss = boss; }
    bool IsMinion() const { return mMinion; }
    float GetScale() const { return mScale; }
    const std::string& GetRespawnId() const { return mRespawnId; }
    void SetRespawnId(const std::string& id) { mRespawnId = id; }
    int GetBossRespawnRate() const { return mBossRespawnRate; }
    int GetHopTimer() const { return mHopTimer; }
    float GetPopTimer() const { return mPopTimer.Get(); }
    float GetReviveTimer() const { return mReviveTimer.Get(); }
    int GetLookIndex() const { return mLookIndex; }
    int GetLookTarget() const { return mLookTarget; }
    int GetFacing() const { return mFacing; }
    void SetFacing(int facing) { mFacing = facing; }
    int GetEyeCell() const { return mEyeCell; }
    int GetIdleTimer() const { return mIdleTimer; }
    int GetWatchTimer() const { return mWatchTimer; }
    int GetHurtTimer() const { return mHurtTimer; }
    bool IsCloseLook() const { return mCloseLook; }
    int GetSpawnTime() const { return mSpawnTime; }
    int GetSpawnLength() const { return mSpawnLength; }
    bool IsOnGuidePath() const { return mOnGuidePath; }
    int GetForcedLookTimer() const { return mForcedLookTimer; }
    int GetLookCooldown() const { return mLookCooldown; }

private:
    bool HasIntactShell() const;
    void StartHop();
    void PlayPopSound();
    bool OtherBossAlive() const;
    void StepBossRespawn();
    void StepPop();
    void StepRevive();
    void StepSpawn();
    float PopLength() const;
    void SyncCurrent(DataSync& sync);
    void SyncBossPart(DataSync& sync);
    void SyncSpawnState(DataSync& sync);
    void SyncLegacy(DataSync& sync);
    // The facing byte, and in a snapshot of the running game the look that
    // follows it when the face is not at rest.
    void SyncFacing(DataSync& sync);

    // Faces (WaterBallFace.cpp).
    bool IsFaceAtRest() const;
    void ResetFace();
    // What the face looks at, how its eyes move and its timers: in play it
    // decides when the face turns to its other side, so a snapshot of the
    // running game carries it.
    void SyncFaceState(DataSync& sync);
    const std::vector<RefPtr<PhysObj>>* GetCandidates() const;
    void StepFaceBasic();
    void StepFaceSet1();
    void StepFaceArt();
    bool FindLookTargetSet1();
    bool FindLookTarget();
    bool CanSeeBall(MyBall* ball, float distance);
    bool PassesCourseTest(MyBall* ball);
    void NoteCloseLook(float distance);
    bool StepEyes(bool fromRest, bool toRest);
    unsigned NextFaceRandom();

    // Drawing (WaterBallDraw.cpp).
    void DrawBasic(Graphics* g);
    void DrawArtSet(Graphics* g);
    bool BeginFrame(Graphics* g, float& scale, bool& pushed);
    void EndFrame(Graphics* g, bool pushed);
    void DrawCell(Graphics* g, Image* image, float x, float y, int cell);
    void DrawCellWithGlow(Graphics* g, Image* image, float x, float y, int cell);
    void DrawBasicHat(Graphics* g, float x, float y, float scale);
    void DrawArtHat(Graphics* g, float x, float y);
    Image* FamilyImage(int offset) const;
    int LookCount() const;

    int mHopTimer = 0;
    float mHopLift = 0.0f;
    int mHopRadius = 0;
    int mIdleTimer = 0;
    VersionedFrameTime mBossRespawnClock;
    int mBossRespawnOffset = 0;
    int mBossRespawnRate = 0;   // 0: revive at each shot start
    bool mCloseLook = false;
    int mLookIndex = -1;        // face direction cell; -1: not looking
    int mLookTarget = -1;
    int mFacing = 0;            // 0 or 1: the side the idle face looks to
    GameObj* mGameObj;          // owned through the PhysObj data reference
    bool mBoss = false;
    int mPlacedAtUpdate = 0;
    int mWatchTimer = 0;
    bool mWatchLocked = false;
    RefPtr<Material> mMaterial;
    VersionedFrameTime mPopTimer;
    VersionedFrameTime mReviveTimer;
    std::string mRespawnId;
    int mReviveDelay = 0;
    float mScale = 1.0f;
    bool mSpawnGlow = false;
    int mSpawnTime = 0;
    int mSpawnLength = 10;
    int mHurtTimer = 0;
    int mLookCooldown = 0;
    Vec2 mEyeFrom;
    Vec2 mEyeTo;
    Vec2 mEyeStep;
    bool mEyeToRest = false;
    int mEyeDelay = 0;
    int mEyeCell = -1;          // eye grid cell 0..8 (set 1: turn cell); -1 none
    int mForcedLookTimer = 0;
    Vec2 mForcedLookPos;
    int mForcedLookMode = 0;    // 0 boss reviving, 1 an effect, 2 the guide
    bool mMinion = false;
    bool mOnGuidePath = false;
};

}
