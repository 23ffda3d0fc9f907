#pragma once
#include "common/FrameTime.h"
#include "core/RefCount.h"
#include "parse/PropSync.h"

#include <memory>
#include <vector>

namespace Lark
{

class DataSync;
class GameObj;
class Graphics;
class Image;
class LazyTransform;
class PhysObj;
class Rect;
class RotatedImage;

// The substance of a block or an orb's shell (the property "Misc_Type").
enum MaterialKind
{
    kMaterialNone = 0,
    kMaterialWood = 1,
    kMaterialStone = 2,
    kMaterialSteel = 3,
    kMaterialVine = 4,
    kMaterialThickVine = 5,
    kMaterialLava = 6,
    kMaterialForceField = 7,
    kMaterialPermanent = 8
};

constexpr int kMaterialKindCount = 9;

// Updates per frame of a block's strip, of a shrinking vine block's strip
// and of an orb shell's strip, and the drawing offset of orb shells, by
// kind; read from the manifest's image attributes (LoadImageParams).
extern int gMaterialFrameTimeTable[kMaterialKindCount];
extern int gMaterialShrinkFrameTimeTable[kMaterialKindCount];
extern int gOrbMaterialFrameTimeTable[kMaterialKindCount];
extern float gOrbMaterialOffsetTable[kMaterialKindCount][2];
// The art set of block and shell pictures, 0..4 (3 at start). Sets 1 and 3
// and above have their own images; set s >= 3 takes the set-3 image id
// plus 19 x (s - 3).
extern int gMaterialSet;

// The breakable body of one game object (a block or an orb), which owns it
// through a counted reference. It keeps the object's health, answers a
// ball's hit with the kind's damage, sound and break animation, runs the
// animation of its picture strip (whose rows are the frames), regenerates
// lava, regrows vines at each shot start, draws the current frame at the
// owner's position and saves its state inside the owner's record.
class Material : public RefCount, public PropSync
{
public:
    // owner is not counted; its GameObj must already hang on it.
    explicit Material(PhysObj* owner);
    ~Material() override;

    void SetType(int kind, bool resetHealth);
    int GetType() const { return mKind; }
    void SetHealth(int health) { mHealth = health; }
    int GetHealth() const { return mHealth; }
    int GetMaxHealth() const;
    static int GetDefaultHealth(int kind);
    void Reset();

    // One hit by a ball (or null: explosions and other hits without one).
    void TakeHit(PhysObj* ball);
    bool RegrowIfVine();
    // Back to full health; true when anything changed.
    bool Regrow();
    // One game update of the timers and the animation.
    void Update();
    bool IsAnimating() const;
    void SkipToLastFrames();

    bool IsVisible() const { return mVisible; }
    int GetFrame() const { return mFrame; }
    float GetFrameTimer() const { return mFrameTimer.Get(); }
    float GetShrinkTimer() const { return mShrinkTimer.Get(); }
    float GetRegenTimer() const { return mRegenTimer.Get(); }
    float GetCycleTimer() const { return mCycleTimer.Get(); }
    int GetHealthOverride() const { return mHealthOverride; }

    // The picture strip: a block's composed picture, an orb's shell image;
    // null for other owners or when there is none.
    Image* GetImage();
    // Updates per frame of the strip now.
    int GetFrameTime() const;

    void Draw(Graphics* g);
    // Cell 0 (lava: cell 8 when the strip has it) without cache or fade.
    void DrawIntact(Graphics* g);
    void ClearImageCache();

    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;
    void Sync(DataSync& sync);

    // Reloads the four tables for the current art set from the manifest's
    // image attributes ("frametime", "shrinkframetime", "offx", "offy").
    static void LoadImageParams();

private:
    bool IsBlockOwner() const;
    bool IsOrbOwner() const;
    int GetRowCount();
    void DamageHit(PhysObj* ball);
    void LavaHit();
    void ForceFieldHitSound();
    void StartBreakAnimation();
    void UpdateRegeneration();
    void UpdateFrames();
    Image* GetOrbImage() const;

    void DrawPlain(Graphics* g, Image* image, LazyTransform& t);
    void DrawLava(Graphics* g, Image* image, LazyTransform& t);
    void DrawForceField(Graphics* g, Image* image, LazyTransform& t);
    void DrawEmitter(Graphics* g);
    void DrawShrinking(Graphics* g, Image* image, LazyTransform& t);
    void DrawCell(Graphics* g, Image* image, LazyTransform& t, const Rect& cell, float x, float y, int cacheSlot);
    void ApplyRotation(Graphics* g, LazyTransform& t);
    void GetDrawPosition(float& x, float& y) const;

    FrameTime mCycleTimer;
    FrameTime mFrameTimer;
    int mFrame = 0;
    GameObj* mGameObj;
    FrameTime mRegenTimer;
    int mHealth = 1;
    PhysObj* mOwner;
    std::vector<std::unique_ptr<RotatedImage>> mImageCache;
    FrameTime mShrinkTimer;
    int mHealthOverride = 0;
    int mKind = kMaterialNone;
    bool mVisible = true;
};

}
