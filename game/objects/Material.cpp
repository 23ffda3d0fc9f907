/*
 * Keeps the material state of a block or orb owner: its kind, its health, its responses to hits
 * with their sounds, and its break, shrink, regrowth and lava regeneration animations. TakeHit
 * lowers health according to kind and starts the break animation when health reaches zero. Update
 * advances the cycle, shrink, regeneration and frame timers in that order and moves mFrame along
 * the image's rows. Frame times come from global per-kind tables that LoadImageParams refills from
 * the image attributes of the current gMaterialSet. Sync streams the state behind a byte of flags,
 * so zero timers and fields take no bytes.
 */
#include "objects/Material.h"

#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "graphics/Image.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/ImageAttributes.h"
#include "common/RotatedImage.h"
#include "objects/MyBall.h"
#include "parse/AttributeMap.h"
#include "streams/DataSync.h"
#include "PhysObj.h"
#include "PhysSync.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

// These per-kind pace tables are indexed by kind, and LoadImageParams resets them to these values
// before reading attributes.
int gMaterialFrameTimeTable[kMaterialKindCount] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
int gMaterialShrinkFrameTimeTable[kMaterialKindCount] = {10, 10, 10, 10, 10, 10, 10, 10, 10};
int gOrbMaterialFrameTimeTable[kMaterialKindCount] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
float gOrbMaterialOffsetTable[kMaterialKindCount][2] = {};
int gMaterialSet = 3;

namespace
{

// These class types are compared with the owner's GetClassType to choose block or orb behaviour.
constexpr int kClassOrb = 101;
constexpr int kClassBlock = 102;
// Health used when no override is set, indexed by kind.
constexpr int kDefaultHealth[kMaterialKindCount] = {1, 1, 2, 3, 1, 2, 9, 1, 1};
// The stream holds health and the override in one byte each.
constexpr int kMaxHealthValue = 255;
constexpr int kShrinkDuration = 20;
// Lava regeneration delays, in updates. The first is used after a hit and after health reaches 5;
// the next is used between the other steps.
constexpr int kLavaRegenFirst = 500;
constexpr int kLavaRegenNext = 100;
// Ids of set s >= 3 lie 19 after those of set s - 1.
constexpr int kSetIdStride = 19;

bool IsVine(int kind)
{
    return kind == kMaterialVine || kind == kMaterialThickVine;
}

int SetOffset()
{
    // For example, set 5 shifts every set-3 id by 38, and sets below 3 use no shift.
    return gMaterialSet >= 3 ? kSetIdStride * (gMaterialSet - 3) : 0;
}

Image* ImageOfSet(int setThreeId)
{
    return GetImageById(setThreeId + SetOffset());
}

void ReadAttributeInt(const AttributeMap* attributes, const char* name, int& value)
{
    // The prior contents of value serve as the default, so an absent attribute leaves the table
    // entry unchanged.
    value = GetImageAttributeInt(attributes, name, value);
}

float AttributeFloat(const AttributeMap* attributes, const char* name)
{
    if (attributes == nullptr)
        return 0.0f;
    const std::string* text = attributes->Find(name);
    // A null map, an absent attribute or unparsable text all give 0.
    return text != nullptr ? static_cast<float>(std::atof(text->c_str())) : 0.0f;
}

// The drawing takes the timers as whole updates (animation cells).
void SyncTimer(DataSync& sync, FrameTime& timer, const char* what)
{
    timer.Sync(sync);
    if (!sync.IsReading())
        return;
    // Read values are checked so that a damaged stream cannot leave a non-finite or oversized
    // timer for the drawing.
    if (!std::isfinite(timer.Get()))
        ThrowOakException("Material: %s is not a finite number", what);
    if (std::fabs(timer.Get()) > kMaxSyncedUpdates)
        ThrowOakException("Material: %s %g is out of range", what, static_cast<double>(timer.Get()));
}

void SyncUnsignedByte(DataSync& sync, int& value)
{
    // Only the low eight bits are kept, so streamed values lie in 0..255.
    uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    sync.SyncByte(v);
    value = static_cast<int>(v);
}

}

// mGameObj may be null and is checked before every sound, while the owner's class type decides
// block or orb behaviour.
Material::Material(PhysObj* owner) : mGameObj(GameObj::FromPhysObj(owner)), mOwner(owner) {}

Material::~Material() = default;

int Material::GetDefaultHealth(int kind)
{
    // Kinds outside the table give 1 instead of reading past its end.
    if (kind < 0 || kind >= kMaterialKindCount)
        return 1;
    return kDefaultHealth[kind];
}

void Material::SetType(int kind, bool resetHealth)
{
    // The tables are indexed by kind: anything else would read past them.
    if (kind < 0 || kind >= kMaterialKindCount)
        kind = kMaterialNone;
    mKind = kind;
    if (resetHealth)
        mHealth = GetMaxHealth();
}

int Material::GetMaxHealth() const
{
    // An override of 0 means there is none. For example, override 0 uses kDefaultHealth, while
    // override 5 gives 5.
    return mHealthOverride > 0 ? mHealthOverride : GetDefaultHealth(mKind);
}

void Material::Reset()
{
    mHealth = GetMaxHealth();
    mFrameTimer.Assign(0.0f);
    mRegenTimer.Assign(0.0f);
    mShrinkTimer.Assign(0.0f);
    mFrame = 0;
    mVisible = true;
}

bool Material::IsBlockOwner() const
{
    return mOwner != nullptr && mOwner->GetClassType() == kClassBlock;
}

bool Material::IsOrbOwner() const
{
    return mOwner != nullptr && mOwner->GetClassType() == kClassOrb;
}

int Material::GetRowCount()
{
    Image* image = GetImage();
    return image != nullptr ? image->mRows : 0;
}

int Material::GetFrameTime() const
{
    // Orb owners use the orb table, and block owners use the shrink pace while the shrink timer is
    // running. Any other owner uses 4.
    if (IsOrbOwner())
        return gOrbMaterialFrameTimeTable[mKind];
    if (IsBlockOwner())
        return mShrinkTimer.Get() != 0.0f ? gMaterialShrinkFrameTimeTable[mKind] : gMaterialFrameTimeTable[mKind];
    return 4;
}

void Material::TakeHit(PhysObj* ball)
{
    // At zero health only a force field still reacts, with its sound; a broken material takes no
    // further damage.
    if (mHealth <= 0)
    {
        if (mKind == kMaterialForceField)
            ForceFieldHitSound();
        return;
    }
    switch (mKind)
    {
    case kMaterialPermanent:
        if (mGameObj != nullptr)
            mGameObj->PlaySound(SOUND_STEELHIT);
        break;
    case kMaterialForceField:
        ForceFieldHitSound();
        break;
    case kMaterialLava:
        LavaHit();
        break;
    default:
        DamageHit(ball);
        break;
    }
    // Health was above zero on entry, so zero here means this hit broke the material, and growth
    // and the break animation start once per break.
    if (mHealth == 0)
    {
        MyBall::GrowOnHit(ball, mOwner);
        StartBreakAnimation();
    }
}

void Material::DamageHit(PhysObj* ball)
{
    (void)ball;
    --mHealth;
    int rows = GetRowCount();
    // Each hit steps one row down the image strip, clamped to the last row. With no image rows,
    // the frame only grows.
    ++mFrame;
    if (rows > 0 && mFrame >= rows)
        mFrame = rows - 1;
    int sound = 0;
    // gap and pitch are passed to PlaySoundEx, and steel's last hit before breaking uses pitch
    // 2.0.
    int gap = 4;
    float pitch = 0.0f;
    bool broken = mHealth <= 0;
    switch (mKind)
    {
    case kMaterialWood:
        sound = SOUND_WOODBREAK;
        gap = 10;
        break;
    case kMaterialStone:
        sound = broken ? SOUND_STONEBREAK : SOUND_STONEHIT;
        gap = broken ? 10 : 4;
        break;
    case kMaterialSteel:
        sound = broken ? SOUND_STEELBREAK : SOUND_STEELHIT;
        gap = broken ? 10 : 4;
        if (!broken && mHealth == 1)
            pitch = 2.0f;
        break;
    case kMaterialVine:
    case kMaterialThickVine:
        sound = broken ? SOUND_VINEBREAK : SOUND_VINEHIT;
        gap = broken ? 10 : 4;
        break;
    default:
        // Kinds without damage sounds return silently after their health and frame have changed.
        return;
    }
    if (mGameObj != nullptr)
        mGameObj->PlaySoundEx(sound, pitch, gap);
}

void Material::LavaHit()
{
    // Lava steps down in bands: 7 or more drops to 5, 2 to 6 drops to 1, and 1 breaks it. For
    // example, health 9 goes to 5, then 1, then 0 over three hits. The first two bands restart
    // regeneration.
    if (mHealth >= 7)
    {
        mHealth = 5;
        mRegenTimer.Assign(kLavaRegenFirst);
        if (mGameObj != nullptr)
            mGameObj->PlaySound(SOUND_LAVAHIT1);
    }
    else if (mHealth >= 2)
    {
        mHealth = 1;
        mRegenTimer.Assign(kLavaRegenFirst);
        if (mGameObj != nullptr)
            mGameObj->PlaySound(SOUND_LAVAHIT2);
    }
    else
    {
        mHealth = 0;
        mRegenTimer.Assign(0.0f);
        // The break runs from row 3, and UpdateFrames hides lava on the step taken from row 7 or
        // beyond.
        mFrame = 3;
        if (mGameObj != nullptr)
            mGameObj->PlaySound(SOUND_LAVABREAK, 4);
    }
}

void Material::ForceFieldHitSound()
{
    if (mGameObj == nullptr)
        return;
    // A border emitter sounds like steel even when its health is zero; other force fields sound
    // only while health is above zero.
    if (BlockRect::IsBorderEmitter(mOwner))
        mGameObj->PlaySound(SOUND_STEELHIT);
    else if (mHealth > 0)
        mGameObj->PlaySound(SOUND_FORCEFIELDHIT);
}

void Material::StartBreakAnimation()
{
    // The shrink timer first, so that a vine's frames run at its shrink pace.
    if (IsVine(mKind) && IsBlockOwner())
        mShrinkTimer.Assign(kShrinkDuration);
    mFrameTimer.Assign(static_cast<float>(GetFrameTime()));
}

bool Material::RegrowIfVine()
{
    return IsVine(mKind) ? Regrow() : false;
}

bool Material::Regrow()
{
    int maxHealth = GetMaxHealth();
    // If health is already full, nothing changes and false reports that no regrowth happened.
    if (mHealth >= maxHealth)
        return false;
    if (mHealth == 0)
    {
        // A broken block restarts its shrink timer at 1 from the last row, and Update then counts
        // it up to kShrinkDuration while the frames run back.
        if (IsBlockOwner())
        {
            mShrinkTimer.Assign(1.0f);
            int rows = GetRowCount();
            if (rows > 0)
                mFrame = rows - 1;
        }
        if (mGameObj != nullptr)
            mGameObj->PlaySound(SOUND_VINEGROW);
    }
    mHealth = maxHealth;
    mFrameTimer.Assign(static_cast<float>(GetFrameTime()));
    int rows = GetRowCount();
    if (rows > 0 && mFrame >= rows)
        mFrame = rows - 1;
    mVisible = true;
    return true;
}

void Material::Update()
{
    // Without an image nothing advances, so the timers stay still for owners that are neither a
    // block nor an orb.
    if (GetImage() == nullptr)
        return;
    if (mKind == kMaterialLava || mKind == kMaterialForceField)
        mCycleTimer.Advance();
    // While the material is alive, a positive shrink timer counts up to kShrinkDuration and then
    // clears. Once broken, it counts down and hides the material when CountDown reports that it
    // has finished.
    if (mShrinkTimer.Get() > 0.0f)
    {
        if (mHealth > 0)
        {
            if (mShrinkTimer.Advance() >= kShrinkDuration)
                mShrinkTimer.Assign(0.0f);
        }
        else if (mShrinkTimer.CountDown())
        {
            mVisible = false;
        }
    }
    UpdateRegeneration();
    UpdateFrames();
}

void Material::UpdateRegeneration()
{
    // Only a running timer counts. When it finishes, health climbs one step if the material is
    // damaged but not broken, and no new delay is set for a broken or full material.
    if (mRegenTimer.Get() <= 0.0f || !mRegenTimer.CountDown())
        return;
    if (mHealth > 0 && mHealth < GetMaxHealth())
    {
        ++mHealth;
        // Starting from health 1 after a hit: 500 updates to reach 2, then 100 each to reach 3, 4
        // and 5, then 500 to reach 6, then 100 per step after that.
        mRegenTimer.Assign(mHealth == 5 ? kLavaRegenFirst : kLavaRegenNext);
    }
}

void Material::UpdateFrames()
{
    if (mFrameTimer.Get() <= 0.0f || !mFrameTimer.CountDown())
        return;
    int previous = mFrame;
    if (mHealth > 0)
    {
        // Regrowing: the strip runs back to the frame of the damage left.
        int target = GetMaxHealth() - mHealth;
        // The frame moves back one row per frame time until it reaches target, where it stops. For
        // example, with max 3 and health 3, target is 0, so the frames run from the last row back
        // to 0.
        --mFrame;
        if (previous > target)
            mFrameTimer.Assign(static_cast<float>(GetFrameTime()));
        else
            mFrame = target;
        return;
    }
    // Broken materials run their rows forward. Lava hides after row 7 and other kinds hide past
    // the last row, except that a vine that is still shrinking holds its last row until the shrink
    // timer hides it.
    ++mFrame;
    int rows = GetRowCount();
    if (mKind == kMaterialLava && previous >= 7)
        mVisible = false;
    else if (mFrame < rows)
        mFrameTimer.Assign(static_cast<float>(GetFrameTime()));
    else if (IsVine(mKind) && mShrinkTimer.Get() > 0.0f)
        mFrame = rows - 1;
    else
        mVisible = false;
}

bool Material::IsAnimating() const
{
    // Counts as animating while shrinking, or while a live material's frames run back; a broken
    // material's forward frames do not count.
    return mShrinkTimer.Get() > 0.0f || (mHealth > 0 && mFrameTimer.Get() > 0.0f);
}

void Material::SkipToLastFrames()
{
    // A running animation jumps to the second-to-last row, or to row 0 when there are fewer than
    // two rows.
    if (mFrameTimer.Get() > 0.0f)
        mFrame = std::max(0, GetRowCount() - 2);
}

Image* Material::GetImage()
{
    // A block draws its own image, while an orb picks one according to the material set.
    if (IsBlockOwner())
        return static_cast<BlockRect*>(mOwner)->GetImage();
    if (IsOrbOwner())
        return GetOrbImage();
    return nullptr;
}

Image* Material::GetOrbImage() const
{
    // Set 1 has its own images for four kinds. Sets 3 and up try the shifted id for wood through
    // lava and accept it only if it is wider than 1. Every other case falls back to the default
    // images, with wood for any kind not listed.
    if (gMaterialSet == 1)
    {
        switch (mKind)
        {
        case kMaterialWood:
            return IMAGE_VELD_BALL_WOODBLOCK;
        case kMaterialStone:
            return IMAGE_VELD_BALL_STONEBLOCK;
        case kMaterialSteel:
            return IMAGE_VELD_BALL_STEELBLOCK;
        case kMaterialThickVine:
            return IMAGE_VELD_BALL_VINETHICKBLOCK;
        default:
            break;
        }
    }
    else if (gMaterialSet >= 3 && mKind >= kMaterialWood && mKind <= kMaterialLava)
    {
        Image* image = ImageOfSet(IMAGE_PC_BALL_WOODBLOCK_ID + (mKind - kMaterialWood));
        if (image != nullptr && image->mWidth > 1)
            return image;
    }
    switch (mKind)
    {
    case kMaterialStone:
        return IMAGE_BALL_STONEBLOCK;
    case kMaterialSteel:
        return IMAGE_BALL_STEELBLOCK;
    case kMaterialVine:
        return IMAGE_BALL_VINEBLOCK;
    case kMaterialThickVine:
        return IMAGE_BALL_VINETHICKBLOCK;
    case kMaterialLava:
        return IMAGE_BALL_LAVABLOCK;
    default:
        return IMAGE_BALL_WOODBLOCK;
    }
}

void Material::ClearImageCache()
{
    mImageCache.clear();
}

bool Material::SyncProp(const LarkString& name, LarkString& text, bool toText)
{
    // Handles the two keys it owns and returns false for any other key.
    const std::string key = name.ToStdString();
    if (key == "Misc_Type")
    {
        if (toText)
        {
            int kind = mKind;
            PropSync::SyncInt(&kind, text, true);
            return true;
        }
        // -1 stays when the text is not a kind.
        int kind = -1;
        PropSync::SyncIntRange(&kind, text, false, 0, kMaterialKindCount - 1);
        if (kind >= 0)
        {
            // A new kind drops any health override and restores that kind's default health.
            mHealthOverride = 0;
            mKind = kind;
            mHealth = GetDefaultHealth(kind);
        }
        return true;
    }
    if (key == "Material_Health")
    {
        if (toText)
        {
            int health = GetMaxHealth();
            PropSync::SyncInt(&health, text, true);
            return true;
        }
        // Any health set here, 0 included, becomes the override. An override of 0 means none, so
        // GetMaxHealth then falls back to the kind's default while current health stays 0.
        int health = -1;
        PropSync::SyncIntRange(&health, text, false, 0, kMaxHealthValue);
        if (health >= 0)
        {
            mHealthOverride = health;
            mHealth = health;
        }
        return true;
    }
    return false;
}

void Material::Sync(DataSync& sync)
{
    // The flags are streamed first, and each says whether a field follows. On read they take the
    // stream's values, and any field whose flag is clear is left untouched.
    bool hasCycle = mCycleTimer.Get() != 0.0f;
    bool hasFrameTimer = mFrameTimer.Get() != 0.0f;
    bool hasFrame = mFrame != 0;
    bool hasRegen = mRegenTimer.Get() != 0.0f;
    bool hasShrink = mShrinkTimer.Get() != 0.0f;
    bool hasOverride = mHealthOverride != 0;
    sync.SyncBool(mVisible);
    sync.SyncBool(hasCycle);
    sync.SyncBool(hasFrameTimer);
    sync.SyncBool(hasFrame);
    sync.SyncBool(hasRegen);
    sync.SyncBool(hasShrink);
    sync.SyncBool(hasOverride);
    sync.AlignToByte();
    int kind = mKind;
    SyncUnsignedByte(sync, kind);
    // The byte cannot hold a negative kind, so only values past the table are refused.
    if (sync.IsReading() && kind >= kMaterialKindCount)
        ThrowOakException("Material: unknown kind %d", kind);
    mKind = kind;
    SyncUnsignedByte(sync, mHealth);
    if (hasCycle)
        SyncTimer(sync, mCycleTimer, "cycle timer");
    if (hasFrameTimer)
        SyncTimer(sync, mFrameTimer, "frame timer");
    if (hasFrame)
        SyncUnsignedByte(sync, mFrame);
    if (hasRegen)
        SyncTimer(sync, mRegenTimer, "regeneration timer");
    if (hasShrink)
        SyncTimer(sync, mShrinkTimer, "shrink timer");
    if (hasOverride)
        SyncUnsignedByte(sync, mHealthOverride);
}

void Material::LoadImageParams()
{
    // The tables are reset first, so kinds or sets without attributes keep the defaults.
    for (int kind = 0; kind < kMaterialKindCount; ++kind)
    {
        gMaterialFrameTimeTable[kind] = 4;
        gMaterialShrinkFrameTimeTable[kind] = 10;
        gOrbMaterialFrameTimeTable[kind] = 5;
        gOrbMaterialOffsetTable[kind][0] = 0.0f;
        gOrbMaterialOffsetTable[kind][1] = 0.0f;
    }
    int blockFirst;
    int orbFirst;
    if (gMaterialSet == 1)
    {
        blockFirst = IMAGE_VELD_BLOCK_WOOD_ID;
        orbFirst = IMAGE_VELD_BALL_WOODBLOCK_ID;
    }
    else if (gMaterialSet >= 3)
    {
        blockFirst = IMAGE_PC_BLOCK_WOOD_ID + SetOffset();
        orbFirst = IMAGE_PC_BALL_WOODBLOCK_ID + SetOffset();
    }
    else
    {
        // A set value that is neither 1 nor 3 or above reads no attributes and keeps the defaults.
        return;
    }
    // Six consecutive ids each: wood, stone, steel, vine, thick vine, lava.
    for (int i = 0; i < 6; ++i)
    {
        // i maps to consecutive kinds starting from wood, in the same order as the ids.
        int kind = kMaterialWood + i;
        const AttributeMap* block = GetImageAttributesById(blockFirst + i);
        ReadAttributeInt(block, "frametime", gMaterialFrameTimeTable[kind]);
        ReadAttributeInt(block, "shrinkframetime", gMaterialShrinkFrameTimeTable[kind]);
        const AttributeMap* orb = GetImageAttributesById(orbFirst + i);
        ReadAttributeInt(orb, "frametime", gOrbMaterialFrameTimeTable[kind]);
        // The offsets have no default value other than 0, which an absent attribute gives.
        gOrbMaterialOffsetTable[kind][0] = AttributeFloat(orb, "offx");
        gOrbMaterialOffsetTable[kind][1] = AttributeFloat(orb, "offy");
    }
}

}
