/*
 * Implements the rectangular block of the play field. Its Material holds the kind, health and
 * image, and its GameObj holds update counts, fading, the level and scoring. The shape is rebuilt
 * from the length, the kind and the border and infinite-up flags. Ball contacts bounce or roll
 * and, outside path simulation, damage the block. A hit on a border block weakens every border
 * block, and border posts shorter than kBorderEmitterLength switch off rather than vanish. Sync
 * reads and writes the current stream layout, and SyncLegacy reads level files of version 99 and
 * below.
 */
#include "objects/BlockRect.h"

#include "Ball.h"
#include "Line.h"
#include "PhysDraw.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Lark
{

// In path simulation, a value of 0 accepts all collisions as usual. Any other value rejects them,
// except that a value of 2 accepts a ball landing downward on a vine.
int gGuidePass = 0;
// A value of 0 draws the material only, 1 draws the material plus the collision edges, and 2 draws
// the edges only.
int gCollisionDisplayMode = 0;

namespace
{

constexpr float kScale = 1.28f;
// Border blocks shorter than this are emitter posts.
constexpr int kBorderEmitterLength = 50;
constexpr int kBorderFadeOut = 30;
constexpr int kBorderFadeIn = 15;
constexpr float kNudgeSpeed = 0.2f;
// The distance added to one end of an infinite-up block.
constexpr float kInfiniteReach = 500.0f;

// Kinds of the old level files by their index: wood, stone, steel, vine,
// thick vine, force field, lava.
constexpr int kLegacyKinds[] = {kMaterialWood, kMaterialStone, kMaterialSteel, kMaterialVine,
                                kMaterialThickVine, kMaterialForceField, kMaterialLava};

bool IsVine(int kind)
{
    return kind == kMaterialVine || kind == kMaterialThickVine;
}

void SyncUnsignedShort(DataSync& sync, int& value)
{
    // The value is masked to 16 bits before writing, so a read always yields 0..65535.
    uint32_t v = static_cast<uint32_t>(value) & 0xFFFF;
    sync.SyncShort(v);
    value = static_cast<int>(v);
}

void SyncUnsignedByte(DataSync& sync, int& value)
{
    uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    sync.SyncByte(v);
    value = static_cast<int>(v);
}

// An old timer: a byte, short or long before version 23, a float from it.
void SkipLegacyTimer(DataSync& sync, int bytes)
{
    // The value is only read past and discarded; its width depends on the stream version.
    if (sync.GetVersion() >= 23)
    {
        float f = 0.0f;
        sync.SyncFloat(f);
        return;
    }
    uint32_t v = 0;
    if (bytes == 1)
        sync.SyncByte(v);
    else if (bytes == 2)
        sync.SyncShort(v);
    else
        sync.SyncLong(v);
}

}

BlockRect::BlockRect()
{
    mClassType = kClassType;
    mGameObj = new GameObj(this);
    SetData(mGameObj);
    mSyncData = false;
    mMaterial = new Material(this);
    // A new block is wood at full health, fully bouncy and not rolling.
    mMaterial->SetType(kMaterialWood, true);
    SetBouncy(1.0f);
    SetRolly(0.0f);
}

BlockRect::~BlockRect() = default;

int BlockRect::GetMaterialType() const
{
    return mMaterial->GetType();
}

int BlockRect::GetHealth() const
{
    return mMaterial->GetHealth();
}

void BlockRect::SetHealth(int health)
{
    mMaterial->SetHealth(health);
}

void BlockRect::SetRadius(int length, bool rebuild)
{
    length = std::clamp(length, kMinLength, kMaxLength);
    // An unchanged length keeps the cached image. rebuild false lets a caller set several
    // properties before one RebuildShape.
    if (length == mLength)
        return;
    DropImage();
    mLength = length;
    if (rebuild)
        RebuildShape();
}

void BlockRect::SetMaterialType(int kind, bool rebuild, bool resetHealth)
{
    if (kind == mMaterial->GetType())
        return;
    DropImage();
    mMaterial->SetType(kind, resetHealth);
    if (rebuild)
        RebuildShape();
}

void BlockRect::SetInfiniteUp(bool on)
{
    if (on == mInfiniteUp)
        return;
    mInfiniteUp = on;
    RebuildShape();
}

bool BlockRect::HasSpawnOrder() const
{
    // Border blocks never have a spawn order, and 0 means none.
    return !mBorder && mSpawnOrder > 0;
}

int BlockRect::GetBreakScoreFactor() const
{
    switch (GetMaterialType())
    {
    case kMaterialWood:
    case kMaterialStone:
    case kMaterialSteel:
    case kMaterialLava:
        // Vines, force fields and permanent blocks score nothing for breaking.
        return 10;
    default:
        return 0;
    }
}

bool BlockRect::IsBorderEmitter(const PhysObj* obj)
{
    if (obj == nullptr || obj->GetClassType() != kClassType)
        return false;
    const BlockRect* block = static_cast<const BlockRect*>(obj);
    return block->mBorder && block->mLength < kBorderEmitterLength;
}

bool BlockRect::IsSettled() const
{
    // A block counts as settled once more than one update has passed since its last rotation.
    return mGameObj->GetUpdateCount() > mLastTurn + 1;
}

void BlockRect::RebuildShape()
{
    float d = static_cast<float>(mLength) * 0.5f;
    float left = -d;
    float right = d;
    int kind = GetMaterialType();
    // This is the half-thickness: 1 for a vine, 2 for a thick vine, and 6 otherwise.
    float t = kind == kMaterialVine ? 1.0f : kind == kMaterialThickVine ? 2.0f : 6.0f;
    if (mBorder)
        t = mLength < kBorderEmitterLength ? static_cast<float>(mLength / 2) : 1.0f;
    if (mInfiniteUp)
    {
        // The sign of the wrapped rotation picks which end is stretched by kInfiniteReach.
        if (WrapAngle(GetRotation()) > 0.0f)
            right = d + kInfiniteReach;
        else
            left = -kInfiniteReach - d;
    }
    ClearPoints();
    AddPoint(left, -t);
    AddPoint(left, t);
    AddPoint(right, t);
    AddPoint(right, -t);
    Finish(true, false);
}

void BlockRect::SetRotation(float radians)
{
    Poly::SetRotation(radians);
    // Recording the update of each turn feeds IsSettled.
    mLastTurn = mGameObj->GetUpdateCount();
}

bool BlockRect::AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity)
{
    (void)point;
    (void)velocity;
    // Outside path simulation, and in simulation with guide pass 0, every contact is accepted.
    if (!gSimulatingPath || gGuidePass == 0)
        return true;
    if (other != nullptr && other->GetClassType() == MyBall::kClassType)
        static_cast<MyBall*>(other)->ClearContactThisStep();
    // On guide pass 2, only a ball moving with positive y velocity onto a nearly horizontal vine
    // surface (|normal.y| > 0.98) is accepted.
    return gGuidePass == 2 && IsVine(GetMaterialType()) && std::fabs(normal->y) > 0.98f &&
           other->GetVelocity().y > 0.0f;
}

bool BlockRect::HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity)
{
    if (other->GetShapeKind() != kShapeBall)
        return false;
    Ball* ball = static_cast<Ball*>(other);
    const Vec2& n = *normal;
    const Vec2& s = *velocity;
    // r is the ball's velocity relative to the block's surface, and a is its speed along the
    // normal. A non-negative a means the two are separating, so the velocity is left alone.
    Vec2 r = ball->GetVelocity() - s;
    float a = Dot(r, n);
    if (a >= 0.0f)
        return true;
    Vec2 out;
    // When the rolly value exceeds the approach speed on a surface with a vertical component, the
    // normal part is removed and the ball slides without a hit.
    if (n.y != 0.0f && GetRolly() > -a)
    {
        out = r - n * a;
    }
    else
    {
        Hit(ball);
        // For example, r = (1, 3) and n = (0, -1) give a = -3 and out = (1, -3), scaled by the
        // bouncy value.
        out = (r - n * (2.0f * a)) * GetBouncy();
    }
    Vec2 v = out + s;
    // Keeps a ball from bouncing straight up and down on a flat top.
    if (mNudge && std::fabs(v.x) < kNudgeSpeed && std::fabs(n.x) < 0.01f && n.y < 0.0f)
        v.x = v.x < 0.0f ? -kNudgeSpeed : kNudgeSpeed;
    ball->SetVelocity(v);
    return true;
}

bool BlockRect::IsFadingOut() const
{
    return mGameObj->IsFading() && !mGameObj->IsFadingIn();
}

void BlockRect::Hit(PhysObj* ball)
{
    // Simulated paths never damage blocks.
    if (gSimulatingPath)
        return;
    mMaterial->TakeHit(ball);
    if (GetHealth() <= 0)
    {
        SetCollidable(false);
        mGameObj->AwardPoints(ball);
    }
    // Any hit on a live border block weakens the whole border, this block included.
    if (mBorder && !IsFadingOut())
        WeakenBorder();
}

void BlockRect::TakeHit()
{
    if (GetHealth() > 0)
        Hit(nullptr);
}

void BlockRect::WeakenBorder()
{
    // A post's hits never spread to the other border blocks.
    if (IsBorderEmitter(this) || mGameObj->GetLevel() == nullptr)
        return;
    // A copy: fading and rebuilding never change the list, but the walk
    // must not depend on that.
    std::vector<RefPtr<PhysObj>> objects = mGameObj->GetObjectList();
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (obj->GetClassType() != kClassType)
            continue;
        BlockRect* block = static_cast<BlockRect*>(obj.Get());
        if (!block->mBorder || block->IsFadingOut() || block->GetHealth() <= 0)
            continue;
        if (block->GetHealth() == 1)
        {
            // The switch-off sound is delayed 3 updates in slowed playback and 10 otherwise, once
            // for each block that starts fading.
            int delay = mGameObj->IsSlowedPlayback() ? 3 : 10;
            mGameObj->PlaySoundDelayed(SOUND_FORCEFIELDTURNOFF, delay);
            block->mGameObj->StartFadeOut(kBorderFadeOut);
        }
        else
        {
            // Blocks with more than 1 health lose one and redraw, since their image depends on
            // health.
            block->SetHealth(block->GetHealth() - 1);
            block->RebuildImage();
        }
    }
}

void BlockRect::DestroyNow()
{
    bool emitter = IsBorderEmitter(this);
    // An emitter is switched off even when already at 0 health. Other dead blocks are left alone.
    if (GetHealth() <= 0 && !emitter)
        return;
    int health = GetHealth();
    // Forcing health to 1 makes the single TakeHit break the block through the normal Hit path,
    // with points awarded.
    SetHealth(1);
    TakeHit();
    if (emitter)
    {
        // 10 and above marks an emitter that is switching off; its drawing
        // uses the health modulo 10.
        SetHealth(health % 10 + 10);
        mGameObj->StartFadeOut(kBorderFadeOut);
    }
}

void BlockRect::OnStartShot()
{
    // At each shot, border blocks fade back in and regain health.
    if (mBorder)
    {
        mGameObj->StartFadeIn(kBorderFadeIn);
        RechargeBorder();
        return;
    }
    mMaterial->RegrowIfVine();
    if (GetHealth() > 0)
    {
        // Only blocks still alive become visible and collidable again.
        SetCollidable(true);
        SetVisible(true);
    }
}

void BlockRect::RechargeBorder()
{
    if (mGameObj->HasBoost())
    {
        if (GetHealth() != 3)
        {
            // With a boost, the border holds 3 health, and the image is rebuilt only when the
            // value changes.
            SetHealth(3);
            RebuildImage();
        }
    }
    else
    {
        SetHealth(1);
    }
}

void BlockRect::Update()
{
    Poly::Update();
    mGameObj->Update();
    // An invisible border block skips its material update, so it stays hidden until OnStartShot
    // fades it back in.
    if (!mBorder || IsVisible())
    {
        mMaterial->Update();
        SetVisible(mMaterial->IsVisible());
    }
    if (mBorder && !IsVisible())
    {
        // A switched-off post (health 10 and up) becomes non-collidable like any other border
        // block. A post at 9 or less is shown again at 0 health.
        if (IsBorderEmitter(this) && GetHealth() <= 9)
        {
            // A switched-off post stays in view.
            SetVisible(true);
            SetHealth(0);
        }
        else
        {
            SetCollidable(false);
        }
    }
    // The spawn delay counts down only while play is active. Draw skips the block until it reaches
    // 0.
    if (mSpawnDelay > 0 && mGameObj->IsPlayActive())
        --mSpawnDelay;
}

void BlockRect::Draw(Graphics* g)
{
    if ((!IsVisible() && !gShowHiddenObjects) || mSpawnDelay > 0)
        return;
    mGameObj->BeginDrawOffset(g);
    if (g->mIs3D)
        DrawShadow(g);
    if (gCollisionDisplayMode != 2)
        mMaterial->Draw(g);
    if (gCollisionDisplayMode == 1 || gCollisionDisplayMode == 2)
    {
        g->SetColor(Color::ColorFromInt(0xFF8888));
        for (const RefPtr<Line>& edge : GetEdges())
        {
            Vec2 a = edge->GetStart();
            Vec2 b = edge->GetEnd();
            // Edges are in play-field units and are scaled by kScale to design pixels.
            g->DrawLine(DrawCoord(a.x * kScale), DrawCoord(a.y * kScale),
                        DrawCoord(b.x * kScale), DrawCoord(b.y * kScale));
        }
    }
    mGameObj->EndDrawOffset(g);
}

void BlockRect::DrawOverlay(Graphics* g)
{
    mMaterial->DrawIntact(g);
}

void BlockRect::PrecacheImages()
{
    // A boosted force field can show health 1 to 3, so an image is built for each. The current
    // image is then dropped so that the final GetImage builds the one for the real health.
    if (GetMaterialType() == kMaterialForceField && mGameObj->HasBoost())
    {
        int health = GetHealth();
        for (int h = 1; h <= 3; ++h)
        {
            SetHealth(h);
            DropImage();
            GetImage();
        }
        SetHealth(health);
        DropImage();
    }
    GetImage();
}

bool BlockRect::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    const std::string name = key.ToStdString();
    bool handled = true;
    if (name == "Dim_Radius")
    {
        int length = mLength;
        // Edited lengths pass through SetRadius, which clamps them.
        PropSync::SyncInt(&length, text, toText);
        if (!toText)
            SetRadius(length, true);
    }
    else if (name == "Misc_Type")
    {
        // Only the cached image is dropped here. The material reads the kind itself when it sees
        // the key below.
        if (!toText)
            DropImage();
    }
    else if (name == "Block_InfiniteUp")
    {
        PropSync::SyncBool(&mInfiniteUp, text, toText);
        if (!toText)
            RebuildShape();
    }
    else if (name == "Block_SpawnOrder")
    {
        // The stream holds it in one byte.
        PropSync::SyncIntRange(&mSpawnOrder, text, toText, 0, 0xFF);
    }
    else
    {
        handled = Poly::SyncProperty(key, text, toText);
    }
    // The game object and the material see every key, even one already handled. A key counts as
    // handled when any of the three takes it.
    if (mGameObj->SyncProperty(key, text, toText))
        handled = true;
    if (mMaterial->SyncProp(key, text, toText))
        handled = true;
    return handled;
}

bool BlockRect::GetPropChoices(const LarkString& name, PropChoiceList* choices)
{
    if (name.ToStdString() != "Misc_Type")
        return PropSync::GetPropChoices(name, choices);
    static const char* const kLabels[] = {"Wood", "Stone", "Steel", "Vine", "ThickVine", "Lava", "ForceField",
                                          "Permanent"};
    for (int kind = kMaterialWood; kind <= kMaterialPermanent; ++kind)
        AddPropChoiceInt(choices, kind, LarkString(kLabels[kind - 1]));
    return true;
}

void BlockRect::Sync(DataSync& sync)
{
    if (sync.GetVersion() <= 99)
    {
        SyncLegacy(sync);
        return;
    }
    int kindBefore = GetMaterialType();
    int lengthBefore = mLength;
    mSyncFactors = false;
    mSyncBounds = false;
    Poly::Sync(sync);
    mGameObj->Sync(sync);
    mMaterial->Sync(sync);
    // The spawn order is stored only when it differs from 1, its default.
    bool hasSpawnOrder = mSpawnOrder != 1;
    // A block hidden for its return flight stays hidden across a snapshot:
    // the wait is part of the level's play state. Level files never hold it.
    bool hasSpawnDelay = sync.IsWriting() && gInGameSnapshot && mSpawnDelay > 0;
    sync.SyncBool(mBorder);
    sync.SyncBool(mNudge);
    sync.SyncBool(mInfiniteUp);
    sync.SyncBool(hasSpawnOrder);
    sync.SyncBool(hasSpawnDelay);
    sync.AlignToByte();
    // The length takes 16 bits, written after the flag bits and the byte alignment.
    SyncUnsignedShort(sync, mLength);
    if (hasSpawnOrder)
        SyncUnsignedByte(sync, mSpawnOrder);
    else if (sync.IsReading())
        mSpawnOrder = 1;
    if (hasSpawnDelay)
        SyncUnsignedShort(sync, mSpawnDelay);
    if (!sync.IsReading())
        return;
    // Values read from the stream are clamped to the valid range before the shape is rebuilt, and
    // the image is dropped only if the kind or length changed.
    mLength = std::clamp(mLength, kMinLength, kMaxLength);
    RebuildShape();
    if (GetMaterialType() != kindBefore || mLength != lengthBefore)
        DropImage();
}

void BlockRect::SyncLegacy(DataSync& sync)
{
    Poly::Sync(sync);
    // The seven old flag bits mark which optional fields follow. Bits 4 and 6 carry no field here.
    bool bits[7] = {};
    for (bool& b : bits)
        sync.SyncBool(b);
    sync.AlignToByte();
    uint32_t ignored = 0;
    if (bits[0])
        SkipLegacyTimer(sync, 1);
    if (bits[1])
        sync.SyncByte(ignored);
    if (bits[2])
        SkipLegacyTimer(sync, 1);
    if (bits[3])
        SkipLegacyTimer(sync, 2);
    if (bits[5])
    {
        std::string text;
        sync.SyncString(text);
    }
    int length = mLength;
    SyncUnsignedShort(sync, length);
    int oldKind = 0;
    SyncUnsignedByte(sync, oldKind);
    sync.SyncByte(ignored);
    if (sync.GetVersion() >= 8)
        SkipLegacyTimer(sync, 4);
    if (sync.GetVersion() >= 15)
        mGameObj->Sync(sync);
    if (!sync.IsReading())
        return;
    SetRadius(length, false);
    // Old kinds 0 to 6 map through kLegacyKinds with health reset. Any other index marks the block
    // as obsolete.
    if (oldKind < 7)
        SetMaterialType(kLegacyKinds[oldKind], false, true);
    else
        mGameObj->SetObsolete(true);
    // The radius and kind were set without a rebuild, so one rebuild here covers both.
    RebuildShape();
}

}
