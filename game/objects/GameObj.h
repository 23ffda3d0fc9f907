#pragma once
#include "PhysObjData.h"
#include "common/PowerupBits.h"
#include "Vec2.h"
#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

class Board;
class DataSync;
class GameLogic;
class Graphics;
class ImageMgr;
class LarkString;
class LevelInstance;
class ObjLayerGroup;
class ParticleSystem;
class PhysObj;
class SoundMgr;
struct SoundPlayParams;

// Set while the level predicts ball paths: no sounds play meanwhile.
extern bool gSimulatingPath;
// Semitones that sounds with a delay of at most 19 take while it is not 0
// (set around a ball's explosion).
extern float gSoundPitchOverride;

// The game data of every game object, hung on its PhysObj. Besides its own
// state (fade in and out, the layer group of key-framed positions, the
// drawing offset) it is the object's one door into the game: the level that
// holds it and, through the level, the game mode, the board and its sound
// player. The game classes write it themselves inside their own Sync.
class GameObj : public PhysObjData
{
public:
    // owner carries this data; not counted (the owner holds the data).
    explicit GameObj(PhysObj* owner);
    ~GameObj() override;

    void Sync(DataSync& sync) override;
    int GetClassType() const override { return 0; }
    // The layer group's properties; false without a layer group.
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText);

    static GameObj* FromPhysObj(const PhysObj* obj);
    static void SetLevelOf(PhysObj* obj, LevelInstance* level);
    // Gives obj (spawned by this object) this object's level.
    void ShareLevel(PhysObj* obj) const;
    // Never creates one.
    static ObjLayerGroup* GetObjLayerGroup(const PhysObj* obj);
    ObjLayerGroup* GetLayerGroup() const { return mLayerGroup.Get(); }
    ObjLayerGroup* GetOrCreateObjLayerGroup();
    static ObjLayerGroup* GetOrCreateObjLayerGroupOf(PhysObj* obj);
    // The layer group's step, then the fade's. Game classes call it from
    // their Update.
    void Update();

    // Fades; lengths and counters in updates.
    void StartFadeIn(int length);
    // Only while a fade-in runs, or on a visible object without a fade.
    void StartFadeOut(int length);
    void UpdateFade();
    void FinishFade();
    bool IsFading() const { return mFadeCounter > 0; }
    bool IsFadingIn() const { return mFadingIn; }
    int GetFadeCounter() const { return mFadeCounter; }
    int GetFadeLength() const { return mFadeLength; }
    // 0..255.
    int GetFadeAlpha() const;
    // Colourises images in white at the fade's alpha while it is below 255.
    void ApplyFadeColor(Graphics* g) const;

    // Drawing between updates (while the board interpolates): an object is
    // drawn between its previous and current positions, a ball ahead along
    // its velocity. End undoes the translation once.
    void BeginDrawOffset(Graphics* g);
    void BeginBallDrawOffset(Graphics* g, const Vec2& velocity);
    void EndDrawOffset(Graphics* g);

    PhysObj* GetOwner() const { return mOwner; }
    LevelInstance* GetLevel() const { return mLevel; }
    void SetLevel(LevelInstance* level) { mLevel = level; }
    // Set by a legacy reader for retired kinds; the level drops such objects.
    bool IsObsolete() const { return mObsolete; }
    void SetObsolete(bool obsolete) { mObsolete = obsolete; }

    // The level and the game. Those that need a level must not be called
    // on an object outside one; the plain queries answer a neutral value.
    void AddToLevel(PhysObj* obj);
    void RemoveFromLevel(PhysObj* obj);
    std::vector<RefPtr<PhysObj>>& GetObjectList() const;
    std::vector<RefPtr<PhysObj>>& GetBallList() const;
    int GetUpdateCount() const;
    float GetReferenceHeight() const;
    PowerupBits GetPowerupBits() const;
    bool HasMultiBall() const;
    bool HasBoost() const;
    bool IsLevelRunning() const;
    unsigned NextRandom();
    GameLogic* GetGameLogic() const;
    Board* GetBoard() const;
    int GetControlScheme() const;
    // The profile's mouse-speed setting (0..4), the paddle's sensitivity.
    int GetProfileSetting() const;
    bool GetLevelFlag() const;
    // Screen units (1024 x 768).
    void GetMousePosition(int& x, int& y) const;
    void CountPowerupUse(int bit);
    void NoteHitEvent(bool big);
    bool IsPlayActive() const;
    SoundMgr* GetSoundMgr() const;
    bool IsSlowedPlayback() const;
    void StartBoardTimer(int milliseconds);

    // What balls, blocks and the paddle reach of the board, the level and
    // the paddle (GameObjEffects.cpp). Null or neutral without them.
    ParticleSystem* GetParticles() const;
    ImageMgr* GetBoardImageCache() const;
    // The paddle's slow motion at that strength (a TimeStep to reach) for
    // the given updates (30 when not above 0).
    void PaddleEffect(float strength, int updates);
    // The same at strength 0.2, or stops it when updates is not above 0.
    void PaddleEffectFor(int updates);
    // The paddle's horizontal extent and the off-screen grace of balls;
    // true while balls must be kept in play.
    bool GetPaddleSpan(float& left, float& right, int& margin) const;
    // Whether bit is the power-up of the action input expected (1 or 2)
    // among the level's active power-ups.
    bool IsPowerupFirst(int expected, int bit) const;
    // The level scores the owner being hit or destroyed by ball (or none).
    void AwardPoints(PhysObj* ball);
    // The level's chain bonus banked into its score; the bonus, 0 without one.
    int BankPoints();
    // What orbs read of the level and the game mode (GameObjOrbValues.cpp):
    // the mode's number (4 the tutorial; 0 without a level) and how full
    // the bonus meter is (0 without scoring).
    int GetModeValue() const;
    float GetBonusFraction() const;
    // The sound started within the last within updates.
    bool IsSoundPlaying(int soundId, int within) const;

    // Sounds by SOUND_ id; silent while paths are predicted or sounds are
    // suppressed. A negative repeat gap becomes 4.
    void PlaySound(const SoundPlayParams& params);
    void PlaySound(int soundId, int repeatGap = -1);
    void PlaySoundDelayed(int soundId, int delay, int repeatGap = -1);
    void PlaySoundEx(int soundId, float pitch, int repeatGap = -1);

private:
    void SyncLegacy(DataSync& sync);
    void SyncFade(DataSync& sync, bool hasFade);
    void SyncLayerGroup(DataSync& sync, bool hasLayerGroup);

    bool mFadingIn = false;
    int mFadeCounter = 0; // 0: no fade runs
    int mFadeLength = 10;
    bool mObsolete = false;
    RefPtr<ObjLayerGroup> mLayerGroup;
    LevelInstance* mLevel = nullptr;
    PhysObj* mOwner;
    Vec2 mDrawOffset;
    bool mDrawOffsetApplied = false;
};

}
