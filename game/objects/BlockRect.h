#pragma once
#include "Poly.h"
#include "core/RefCountWrap.h"
#include "core/RefPtr.h"
#include "objects/GameObjInterface.h"

#include <string>

namespace Lark
{

class GameObj;
class Image;
class Material;
class MemoryImage;

// Set while the level tests how much the guide line covers (pass 1 or 2;
// 0 otherwise): blocks then let simulated balls through.
extern int gGuidePass;
// The developer's collision display: 0 pictures, 1 pictures and outlines,
// 2 outlines only.
extern int gCollisionDisplayMode;

// A straight bar of material: a four-cornered polygon of a length (the
// property "Dim_Radius", play-field units) and a thickness fixed by its
// material. Balls bounce off it and damage its Material; a broken block
// plays its break animation and vanishes; vines regrow at each shot start.
// The Border power-up's blocks (border flag, force field) switch off under
// hits and come back at the next shot. It draws its material's strip cut
// from a composed picture shared through the board's image cache.
class BlockRect : public Poly, public GameObjInterface
{
public:
    static constexpr int kClassType = 102;
    static constexpr int kMinLength = 2;
    static constexpr int kMaxLength = 1000;

    BlockRect();
    ~BlockRect() override;

    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    bool GetPropChoices(const LarkString& name, PropChoiceList* choices) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void PrecacheImages() override;
    void SetRotation(float radians) override;
    bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity) override;
    bool HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity) override;

    void TakeHit() override;
    void DestroyNow() override;
    void DrawShadow(Graphics* g) override { (void)g; }
    void DrawOverlay(Graphics* g) override;
    void OnStartShot() override;

    // Clamped to 2..1000; the shape is rebuilt only when asked.
    void SetRadius(int length, bool rebuild);
    int GetLength() const { return mLength; }
    void SetMaterialType(int kind, bool rebuild, bool resetHealth);
    int GetMaterialType() const;
    Material* GetMaterial() const { return mMaterial.Get(); }
    GameObj* GetGameObj() const { return mGameObj; }
    void SetInfiniteUp(bool on);
    bool IsInfiniteUp() const { return mInfiniteUp; }
    void SetBorder(bool on) { mBorder = on; }
    // A border block's health: 3 with Boost, else 1.
    void RechargeBorder();
    bool IsBorder() const { return mBorder; }
    void SetNudge(bool on) { mNudge = on; }
    void SetSpawnDelay(int updates) { mSpawnDelay = updates; }
    int GetSpawnDelay() const { return mSpawnDelay; }
    void SetSpawnOrder(int order) { mSpawnOrder = order; }
    int GetSpawnOrder() const { return mSpawnOrder; }
    bool HasSpawnOrder() const;
    // Points per break: 10 for wood, stone, steel and lava, else 0.
    int GetBreakScoreFactor() const;
    // A border block shorter than 50 (a post at a corner).
    static bool IsBorderEmitter(const PhysObj* obj);
    // Not turned in this or the previous update: rotated copies may be
    // cached.
    bool IsSettled() const;
    void RebuildShape();

    // The composed picture (block pictures): built on demand, shared
    // through the board's image cache under GetImageKey.
    Image* GetImage();
    std::string GetImageKey() const;
    void BuildImage();
    void DropImage();
    bool FindCachedImage();
    void StoreImage(MemoryImage* picture);
    void RebuildImage();
    void ForgetThumbnailImages();
    int GetLeftCapWidth() const { return mLeftCapWidth; }
    int GetRightCapWidth() const { return mRightCapWidth; }

    // A hit by a ball (or none): damages the material, scores a break and
    // weakens the border. Nothing while a guide path is predicted.
    void Hit(PhysObj* ball);

private:
    void SyncLegacy(DataSync& sync);
    void WeakenBorder();
    bool IsFadingOut() const;
    int GetHealth() const;
    void SetHealth(int health);

    bool BuildFirstSetImage();
    bool BuildScaledSetImage();
    bool BuildBeamImage();
    void BuildDefaultImage();
    MemoryImage* ComposeImage(Image* source, int cut1, int cut2, int hpad);
    void DrawDecorations(MemoryImage* picture, int leftPad, int rightPad, bool scaledSet);

    GameObj* mGameObj;  // owned through the PhysObj data reference
    RefPtr<RefCountWrap<MemoryImage>> mPicture;
    bool mInfiniteUp = false;
    bool mBorder = false;
    int mLeftCapWidth = 0;
    RefPtr<Material> mMaterial;
    bool mNudge = true;
    int mRightCapWidth = 0;
    int mLastTurn = 0;
    int mLength = 0;
    int mSpawnDelay = 0;
    int mSpawnOrder = 1;
};

}
