/*
 * Runs the orb's play logic and reads and writes its stream layouts. Update advances physics, the
 * shared game object and any shell, then steps the boss clock, the pop, the face, the revival and
 * the spawn, in that order. A hit either damages an intact shell or pops the orb. A pop makes the
 * orb non-collidable and starts the pop timer, which StepPop runs until the orb is hidden. Boss
 * orbs bring popped orbs of their respawn group back through StartRevive, whose timer StepRevive
 * runs until the orb is collidable again. Sync picks the legacy or the current layout by stream
 * version.
 */
#include "objects/WaterBall.h"

#include "ParticleSystem.h"
#include "PhysSync.h"
#include "common/ResourceIds.h"
#include "core/KeyAndBitHelpers.h"
#include "core/OakException.h"
#include "effects/BossParticle.h"
#include "graphics/AnimationInfo.h"
#include "graphics/Image.h"
#include "math/MersenneTwister.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

bool gOrbMarking = false;
bool gMinionHats = false;

namespace
{

constexpr int kBareRadius = 27;
// Indexed by shell kind. Entry 0 is the bare radius, which GetShellRadius also returns for any
// kind outside 1..6.
constexpr int kShellRadius[7] = {kBareRadius, 37, 37, 38, 32, 35, 39};
// Entry 0 (100) also scores a bare orb and any kind outside 1..6.
constexpr int kShellPoints[7] = {100, 200, 300, 400, 300, 500, 500};
// How long the hurt face lasts after a shell hit. Drawing picks the close-look picture while
// mHurtTimer is above 0.
constexpr int kHurtOnHit = 100;
// A new hop starts only when the running one has at most this much left.
constexpr int kHopRestartLeft = 4;
// In this mode value, PlayPopSound plays the plain hit sound with no bonus pitch.
constexpr int kTutorialMode = 4;
// A pop that is this far along may be revived.
constexpr float kRevivablePop = 31.0f;
// Updates after the revive delay during which the revived orb grows. StepRevive makes it
// collidable at delay plus this.
constexpr int kReviveGrowTime = 20;
constexpr int kSpawnShellSoundGap = 50;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// The developer's balls start this far from the orb.
constexpr float kDebugBallDistance = 150.0f;

// Shared by every orb. It holds at most one ball, because DebugBallKey clears the list before each
// push.
std::vector<RefPtr<MyBall>> gDebugBalls;

// Only kinds 1..6 have their own table entries; 0 and anything else count as bare.
bool IsShellKind(int kind)
{
    return kind >= 1 && kind <= 6;
}

// Carries an int in 16 bits. On write, the value is cut to its low 16 bits. On read, the result is
// always 0..65535.
void SyncU16(DataSync& sync, int& value)
{
    uint16_t v = static_cast<uint16_t>(value);
    sync.SyncShort(v);
    value = v;
}

// Timers count updates and are taken as whole updates (cells, revival
// turns); beyond this no level is played for long enough, and the count
// would no longer fit an int.
constexpr float kTimerLimit = 16777216.0f;

// Writes the value back even when writing, so the timer is unchanged then. A read value with
// magnitude above kTimerLimit throws, e.g. 2e7.
void SyncTimerFloat(DataSync& sync, FrameTime& timer, const char* what)
{
    float v = timer.Get();
    SyncFiniteFloat(sync, v, what);
    if (sync.IsReading() && std::fabs(v) > kTimerLimit)
        ThrowOakException("Orb: %s %g is out of range", what, static_cast<double>(v));
    timer.Assign(v);
}

}

const std::vector<RefPtr<MyBall>>& WaterBall::GetDebugBalls()
{
    return gDebugBalls;
}

// The material must exist before UpdateRadius, which reads its kind and health.
WaterBall::WaterBall() : mBossRespawnClock(0.0f, 23), mPopTimer(0.0f, 24), mReviveTimer(0.0f, 23)
{
    mClassType = kClassType;
    mGameObj = new GameObj(this);
    SetData(mGameObj);
    mSyncData = false;
    SetBouncy(1.0f);
    SetRolly(0.0f);
    // Before the orb has a level; a stream overwrites it.
    mFacing = RandomInt() % 2;
    mMaterial = new Material(this);
    mMaterial->SetType(kMaterialNone, true);
    UpdateRadius();
}

WaterBall::~WaterBall() = default;

// Kind 3 gives 38; kind 0 or 7 gives 27.
int WaterBall::GetShellRadius(int kind)
{
    return IsShellKind(kind) ? kShellRadius[kind] : kBareRadius;
}

int WaterBall::GetShellPoints(int kind)
{
    return IsShellKind(kind) ? kShellPoints[kind] : kShellPoints[0];
}

// The largest scale a stream may carry: the editor offers up to 10, and the
// radius it gives (a shell's radius times the scale) must stay inside the
// radius a peg may have, since the hop takes it as a whole number. The
// smallest is above 0: the drawing divides by the scale.
constexpr float kMaxReadScale = 16.0f;
// The smallest positive float.
const float kMinReadScale = std::nextafter(0.0f, 1.0f);

void WaterBall::UpdateRadius()
{
    int kind = mMaterial->GetType();
    int r = mMaterial->GetHealth() > 0 ? GetShellRadius(kind) : kBareRadius;
    SetRadius(static_cast<float>(r) * mScale);
}

int WaterBall::GetPoints() const
{
    return mMinion ? 0 : GetShellPoints(mMaterial->GetType());
}

// Kind and health both change the radius, so it is recomputed.
void WaterBall::SetMaterialType(int kind, bool fullHealth)
{
    mMaterial->SetType(kind, fullHealth);
    UpdateRadius();
}

bool WaterBall::HasIntactShell() const
{
    return mMaterial->GetType() != kMaterialNone && mMaterial->GetHealth() > 0;
}

// Remembers the update at which the orb was placed; Draw clears it once more than 20 updates have
// passed. Without a level it stays 0.
void WaterBall::SetPosition(const Vec2* position)
{
    Peg::SetPosition(position);
    mPlacedAtUpdate = mGameObj->GetLevel() != nullptr ? mGameObj->GetUpdateCount() : 0;
}

// The radius at the start of the hop, truncated to a whole number. DrawBasicHat lifts the hat from
// it during the hop's first half.
void WaterBall::StartHop()
{
    mHopTimer = kHopLength;
    mHopRadius = static_cast<int>(mRadius);
}

// ball may be null (TakeHit, explosions). With an intact shell, the orb shows its hurt face and
// the material takes the hit. The radius is recomputed because a broken shell shrinks it.
// Otherwise the orb pops: it stops colliding, its pop timer starts, the sound plays, the ball
// grows and points are awarded.
void WaterBall::Hit(PhysObj* ball)
{
    // Bosses always wear a hat; minions only while gMinionHats is set.
    bool wearsHat = mBoss || (mMinion && gMinionHats);
    if (HasIntactShell())
    {
        mHurtTimer = kHurtOnHit;
        mLookCooldown = 0;
        // A hop already running restarts only near its end, so quick repeated hits don't keep
        // resetting it. Clearing mHopLift makes DrawArtHat fall back to its resting lift.
        if (wearsHat && mHopTimer <= kHopRestartLeft)
        {
            StartHop();
            mHopLift = 0.0f;
        }
        if (mBoss)
            mGameObj->PlaySound(SOUND_ANGRYBOSS);
        mMaterial->TakeHit(ball);
        UpdateRadius();
        return;
    }
    mMaterial->SkipToLastFrames();
    SetCollidable(false);
    // Starts at 1 because StepPop and CanReviveFor treat 0 as not popping.
    mPopTimer.Assign(1.0f);
    if (wearsHat)
        StartHop();
    PlayPopSound();
    MyBall::GrowOnHit(ball, this);
    mGameObj->AwardPoints(ball);
}

// Popped bosses are not collidable, so only live bosses other than this one count.
bool WaterBall::OtherBossAlive() const
{
    if (mGameObj->GetLevel() == nullptr)
        return false;
    for (const RefPtr<PhysObj>& obj : mGameObj->GetObjectList())
    {
        if (obj.Get() == this || obj->GetClassType() != kClassType || !obj->IsCollidable())
            continue;
        if (static_cast<WaterBall*>(obj.Get())->mBoss)
            return true;
    }
    return false;
}

// The pitch is floor(min(sqrt(max(f, 0)), 2) × 7). For example, f = 0.5 gives sqrt 0.707, times 7
// is 4.95, so pitch 4; any f of 4 or more gives 14. Minions always use pitch 0.
void WaterBall::PlayPopSound()
{
    if (mBoss && OtherBossAlive())
    {
        mGameObj->PlaySound(SOUND_ANGRYBOSS2);
        return;
    }
    if (mGameObj->GetModeValue() == kTutorialMode)
    {
        mGameObj->PlaySound(SOUND_WATERBALLHIT);
        return;
    }
    float pitch = 0.0f;
    if (!mMinion)
    {
        float f = mGameObj->GetBonusFraction();
        pitch = std::floor(std::min(std::sqrt(std::max(f, 0.0f)), 2.0f) * 7.0f);
    }
    mGameObj->PlaySoundEx(SOUND_WATERBALLHIT, pitch);
}

// A popped orb ignores the hit; the hit carries no ball.
void WaterBall::TakeHit()
{
    if (IsCollidable())
        Hit(nullptr);
}

// While paths are simulated, guide pass 0 collides normally without a hit. Later passes mark the
// orb as on the guide path, clear the ball's contact for this step and refuse the collision. In
// real play, every collision is accepted, whether or not it hurts the orb.
bool WaterBall::AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity)
{
    (void)normal;
    (void)point;
    (void)velocity;
    if (gSimulatingPath)
    {
        if (gGuidePass == 0)
            return true;
        mOnGuidePath = true;
        if (other->GetClassType() == MyBall::kClassType)
            static_cast<MyBall*>(other)->ClearContactThisStep();
        return false;
    }
    // A boss takes hits from game balls only: bullets vanish against it.
    if (!mBoss || other->GetClassType() == MyBall::kClassType)
        Hit(other);
    return true;
}

void WaterBall::DestroyNow()
{
    // A revival in progress is cancelled. Before its delay the orb has not reappeared, so it
    // simply goes hidden. After the delay it must be collidable again, or the TakeHit calls below
    // would be ignored.
    if (mReviveTimer.Get() > 0.0f)
    {
        bool shown = mReviveTimer.Get() >= static_cast<float>(mReviveDelay);
        mReviveTimer.Assign(0.0f);
        if (!shown)
        {
            SetVisible(false);
            return;
        }
        SetCollidable(true);
    }
    if (!IsVisible())
        return;
    // An intact shell has its health cut to 1 and then takes an extra hit before the final one.
    if (HasIntactShell())
    {
        mMaterial->SetHealth(1);
        TakeHit();
    }
    TakeHit();
}

void WaterBall::Update()
{
    PhysObj::Update();
    mGameObj->Update();
    // Bare orbs never step a material.
    if (mMaterial->GetType() != kMaterialNone)
        mMaterial->Update();
    if (mBoss)
        StepBossRespawn();
    StepPop();
    StepFace();
    StepRevive();
    StepSpawn();
}

// Pop length in updates. Sets 0 and 1 allow 5 updates per cell of IMAGE_WATERBALL, e.g. 8 cells
// give 40. Later sets use the family pop animation's total time, or else 5 per cell. With no pop
// image the length is 5.
float WaterBall::PopLength() const
{
    if (gMaterialSet < 2)
    {
        int cells = IMAGE_WATERBALL != nullptr ? IMAGE_WATERBALL->mRows * IMAGE_WATERBALL->mCols : 1;
        return 5.0f * static_cast<float>(cells);
    }
    Image* pop = mBoss ? IMAGE_PC_BOSS_POP : (mMinion ? IMAGE_PC_ZOMBIE_POP : IMAGE_PC_WATERBALL_POP);
    if (pop == nullptr)
        return 5.0f;
    if (pop->mAnimInfo != nullptr)
        return static_cast<float>(pop->mAnimInfo->mTotalAnimTime);
    return 5.0f * static_cast<float>(pop->mRows * pop->mCols);
}

void WaterBall::StepPop()
{
    if (mPopTimer.Get() <= 0.0f)
        return;
    // Clearing the timer on the hide matters: CanReviveFor counts a hidden orb with a zero pop
    // timer as fully popped.
    if (mPopTimer.Advance() >= PopLength())
    {
        mPopTimer.Assign(0.0f);
        SetVisible(false);
    }
}

void WaterBall::StepRevive()
{
    if (mReviveTimer.Get() <= 0.0f)
        return;
    float t = mReviveTimer.Advance();
    // The regen sound plays only on the update where the timer equals the delay exactly.
    if (t == static_cast<float>(mReviveDelay))
        mGameObj->PlaySound(SOUND_MINIONREGEN);
    // For example, with delay 30 the orb becomes collidable again at 50.
    if (t >= static_cast<float>(mReviveDelay + kReviveGrowTime))
    {
        mReviveTimer.Assign(0.0f);
        SetCollidable(true);
    }
}

// A spawn counts from 1 up to mSpawnLength and then drops to 0, and it pauses while play is
// inactive. The shell sound plays when 20 updates remain, e.g. at 40 of 60.
void WaterBall::StepSpawn()
{
    if (mSpawnTime < 1 || !mGameObj->IsPlayActive())
        return;
    if (mSpawnTime < mSpawnLength)
        ++mSpawnTime;
    else
        mSpawnTime = 0;
    if (mSpawnLength == mSpawnTime + 20 && mMaterial->GetType() != kMaterialNone)
        mGameObj->PlaySound(SOUND_SPAWN_ORBSHELL, kSpawnShellSoundGap);
}

// One minion is revived each time the clock's whole part changes to a value where (value + offset)
// is divisible by the rate. With rate 300 and offset 100, that happens at 200, 500 and 800. A rate
// of 0 leaves revival to OnStartShot.
void WaterBall::StepBossRespawn()
{
    if (mBossRespawnRate <= 0 || !IsCollidable())
        return;
    int before = static_cast<int>(mBossRespawnClock.Get());
    int after = static_cast<int>(mBossRespawnClock.Advance());
    if (after != before && (after + mBossRespawnOffset) % mBossRespawnRate == 0)
        ReviveMinions(false);
}

void WaterBall::OnStartShot()
{
    // A watch still running when the shot starts gets locked.
    if (mWatchTimer > 0)
        mWatchLocked = true;
    // A vine shell that regrows changes the radius.
    if (IsCollidable() && mMaterial->RegrowIfVine())
        UpdateRadius();
    if (IsCollidable() && mBoss && mBossRespawnRate < 1)
        ReviveMinions(true);
}

// Candidates are popped non-boss orbs of this boss's respawn group. With all unset, one candidate
// is picked by the level's generator, so a replay picks the same one.
void WaterBall::ReviveMinions(bool all)
{
    if (!IsCollidable() || !mBoss || mGameObj->GetLevel() == nullptr || !mGameObj->IsLevelRunning())
        return;
    std::vector<WaterBall*> candidates;
    for (const RefPtr<PhysObj>& obj : mGameObj->GetObjectList())
    {
        // Only non-collidable orbs, i.e. popped or reviving ones, are considered.
        if (obj->GetClassType() != kClassType || obj->IsCollidable())
            continue;
        WaterBall* orb = static_cast<WaterBall*>(obj.Get());
        if (!orb->mBoss && orb->CanReviveFor(this))
            candidates.push_back(orb);
    }
    if (candidates.empty())
        return;
    if (all)
    {
        for (WaterBall* orb : candidates)
            ReviveMinion(this, orb);
        return;
    }
    ReviveMinion(this, candidates[mGameObj->NextRandom() % candidates.size()]);
}

// A null boss skips the group check, as StartRevive uses it. An orb is revivable when it is not
// already reviving and its pop has run at least kRevivablePop updates or has finished (hidden with
// a zero pop timer).
bool WaterBall::CanReviveFor(const WaterBall* boss) const
{
    if (mReviveTimer.Get() > 0.0f)
        return false;
    if (boss != nullptr && boss->mRespawnId != mRespawnId)
        return false;
    return mPopTimer.Get() >= kRevivablePop || (!IsVisible() && mPopTimer.Get() <= 0.0f);
}

void WaterBall::ReviveMinion(WaterBall* boss, WaterBall* orb)
{
    Vec2 d = orb->mCenter - boss->mCenter;
    // The delay is the distance divided by 10, clamped to 20..200. For example, 450 units give 45,
    // 100 gives 10 raised to 20, and 3000 gives 300 cut to 200.
    int delay = static_cast<int>(std::sqrt(Dot(d, d)) / 10.0f);
    delay = std::clamp(delay, 20, 200);
    if (!orb->StartRevive(delay))
        return;
    // The boss looks at the orb for 50 updates in mode 0; the particle is given the same delay.
    boss->mForcedLookTimer = 50;
    boss->mForcedLookPos = orb->mCenter;
    boss->mForcedLookMode = 0;
    boss->mLookCooldown = 0;
    boss->mGameObj->PlaySound(SOUND_BOSSREGEN);
    if (ParticleSystem* particles = boss->mGameObj->GetParticles())
        particles->AddParticle(new BossParticle(boss, orb, delay));
}

// The orb turns into a minion and so scores no points. It becomes visible but stays non-collidable
// until StepRevive ends. Any shell is reset and the radius recomputed.
bool WaterBall::StartRevive(int delay)
{
    if (!CanReviveFor(nullptr))
        return false;
    mPopTimer.Assign(0.0f);
    mReviveTimer.Assign(1.0f);
    mReviveDelay = delay;
    mMinion = true;
    SetVisible(true);
    if (mMaterial->GetType() != kMaterialNone)
        mMaterial->Reset();
    UpdateRadius();
    return true;
}

void WaterBall::LookAt(PhysObj* ball)
{
    mForcedLookTimer = 10;
    mForcedLookPos = ball->GetPosition();
    mForcedLookMode = 2;
    mCloseLook = false;
    mLookCooldown = 0;
}

// Only extends a look already running, holding it at 50 updates in guide mode.
void WaterBall::HoldGuideLook()
{
    if (mForcedLookTimer <= 0)
        return;
    mForcedLookTimer = 50;
    mForcedLookMode = 2;
}

void WaterBall::LookAtObject(PhysObj* obj)
{
    mForcedLookTimer = 30;
    mForcedLookPos = obj->GetPosition();
    mForcedLookMode = 1;
    mLookCooldown = 0;
}

void WaterBall::ResetLook()
{
    mLookIndex = -1;
    mLookTarget = -1;
    mLookCooldown = 50;
}

// Length 0 cancels the spawn. Spawn time starts at 1 because 0 means no spawn.
void WaterBall::StartSpawn(int length, bool glow, int fixed)
{
    if (length == 0)
    {
        mSpawnGlow = false;
        mSpawnTime = 0;
        mSpawnLength = 0;
        return;
    }
    // The jitter becomes part of the level's state: it comes from the
    // level's generator so that a replay spawns alike.
    if (!glow && fixed == 0 && mGameObj->GetLevel() != nullptr)
        length += static_cast<int>(mGameObj->NextRandom() % 20);
    mSpawnTime = 1;
    mSpawnLength = length;
    // Glowing spawns are cut to a multiple of 20. For example, 45 becomes 40, while a length below
    // 11 is raised, e.g. 7 becomes 20.
    if (glow && length % 20 != 0)
        mSpawnLength = length + (length < 11 ? 20 : 0) - length % 20;
    mSpawnGlow = glow;
}

bool WaterBall::IsSpawning() const
{
    return mSpawnTime > 0 && mMaterial->GetType() != kMaterialNone;
}

// Keys 9 and 10 clear the ball; with the list already empty, they set facing 0 or 1. Other keys
// place a ball 150 units out at angle pi - (j - 1) × pi/4, plus pi/8 for k above 10, with a unit
// velocity aimed at the orb. For example, k = 1 gives angle pi: the ball sits at (cx - 150, cy)
// moving (1, 0). k = 11 gives j = 2 and angle 7pi/8.
bool WaterBall::DebugBallKey(int key)
{
    int k = GetNumberKeyIndex(key, 1000);
    if (k < 1)
        return false;
    mLookCooldown = 0;
    if (k == 9 || k == 10)
    {
        mWatchTimer = 0;
        if (gDebugBalls.empty())
            mFacing = k == 9 ? 0 : 1;
        gDebugBalls.clear();
        return true;
    }
    int j = k > 10 ? k - 9 : k;
    float a = static_cast<float>(j - 1) * (-kTwoPi / 8.0f) + kPi;
    if (k > 10)
        a += kPi / 8.0f;
    RefPtr<MyBall> ball(new MyBall());
    GameObj::SetLevelOf(ball.Get(), mGameObj->GetLevel());
    Vec2 pos(mCenter.x + kDebugBallDistance * std::cos(a), mCenter.y - kDebugBallDistance * std::sin(a));
    ball->SetPosition(&pos);
    ball->SetVelocity(Vec2(-std::cos(a), std::sin(a)));
    gDebugBalls.clear();
    gDebugBalls.push_back(ball);
    return true;
}

void WaterBall::ClearDebugBalls()
{
    gDebugBalls.clear();
}

bool WaterBall::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    // The base, the game object and the material each get the key; any of them may claim it.
    bool handled = Peg::SyncProperty(key, text, toText);
    handled = mGameObj->SyncProperty(key, text, toText) || handled;
    if (mMaterial->SyncProp(key, text, toText))
    {
        // A new kind or health changes the shell's size.
        if (!toText)
            UpdateRadius();
        handled = true;
    }
    std::string name = key.ToStdString();
    // A scale read from text is clamped to 0.2..10 and resizes the orb.
    if (name == "Orb_Scale")
    {
        PropSync::SyncFloatRange(&mScale, text, toText, 0.2f, 10.0f);
        if (!toText)
            UpdateRadius();
        return true;
    }
    if (name == "Orb_Boss")
        PropSync::SyncBool(&mBoss, text, toText);
    // The stream holds the revival's rate and offset in 16 bits each.
    else if (name == "Orb_BossRespawnRate")
        PropSync::SyncIntRange(&mBossRespawnRate, text, toText, 0, 0xFFFF);
    else if (name == "Orb_BossRespawnOffset")
        PropSync::SyncIntRange(&mBossRespawnOffset, text, toText, 0, 0xFFFF);
    else if (name == "Orb_RespawnId")
        SyncStreamString(&mRespawnId, text, toText);
    else
        return handled;
    return true;
}

bool WaterBall::GetPropChoices(const LarkString& name, PropChoiceList* choices)
{
    if (name.ToStdString() != "Misc_Type")
        return PropSync::GetPropChoices(name, choices);
    // Labels 0..6 line up with the shell kinds of the radius and point tables.
    static const char* const kLabels[7] = {"Normal", "Wood", "Stone", "Steel", "Vine", "ThickVine", "Lava"};
    for (int i = 0; i < 7; ++i)
        AddPropChoiceInt(choices, i, LarkString(kLabels[i]));
    return true;
}

void WaterBall::Sync(DataSync& sync)
{
    // Streams of version 99 or lower use the old layout.
    if (sync.GetVersion() <= 99)
    {
        SyncLegacy(sync);
        return;
    }
    SyncCurrent(sync);
}

void WaterBall::SyncCurrent(DataSync& sync)
{
    // A read first restores the defaults, because a field whose presence bit is clear is not in
    // the stream.
    if (sync.IsReading())
    {
        mReviveTimer.Assign(0.0f);
        mRespawnId.clear();
        mReviveDelay = 0;
        mBossRespawnOffset = 0;
        mBossRespawnRate = 0;
        mPopTimer.Assign(0.0f);
        mIdleTimer = 0;
        mScale = 1.0f;
    }
    // Set false here and true in SyncLegacy, before Peg::Sync uses them.
    mSyncFactors = false;
    mSyncBounds = false;
    Peg::Sync(sync);
    mGameObj->Sync(sync);
    mMaterial->Sync(sync);

    // The presence bits are written and read in this fixed order, followed by only the fields
    // whose bits are set.
    bool hasIdle = mIdleTimer != 0;
    bool hasPop = mPopTimer.Get() != 0.0f;
    bool hasScale = mScale != 1.0f;
    bool hasRespawnId = !mRespawnId.empty();
    bool hasRevive = mReviveTimer.Get() != 0.0f;
    // A running spawn belongs to the level's play state (it decides when the
    // spawn sequence ends), so snapshots carry it; level files never do.
    bool hasSpawn = sync.IsWriting() && gInGameSnapshot && mSpawnTime > 0;
    sync.SyncBool(hasIdle);
    sync.SyncBool(hasPop);
    sync.SyncBool(mBoss);
    sync.SyncBool(hasScale);
    sync.SyncBool(mMinion);
    sync.SyncBool(hasRespawnId);
    sync.SyncBool(hasRevive);
    sync.SyncBool(hasSpawn);
    sync.AlignToByte();
    if (hasIdle)
        SyncU16(sync, mIdleTimer);
    if (hasPop)
        SyncTimerFloat(sync, mPopTimer, "orb pop timer");
    if (hasScale)
        SyncBoundedFloat(sync, mScale, kMinReadScale, kMaxReadScale, "orb scale");
    if (hasRespawnId)
        sync.SyncString(mRespawnId);
    if (hasRevive)
    {
        SyncTimerFloat(sync, mReviveTimer, "orb revival timer");
        SyncU16(sync, mReviveDelay);
    }
    if (hasSpawn)
        SyncSpawnState(sync);
    SyncFacing(sync);
    if (mBoss)
        SyncBossPart(sync);
    // The bounds are rebuilt after every read.
    if (sync.IsReading())
        UpdateBounds();
}

void WaterBall::SyncFacing(DataSync& sync)
{
    // Level files hold 0 or 1; a snapshot of the running game sets the
    // second bit when the face's look follows.
    constexpr uint8_t kFaceFollows = 2;
    // Writing sets bit 2 only in a running-game snapshot with a face not at rest. On read, a
    // snapshot byte of 3 gives facing 1 plus face state. Outside snapshots any nonzero byte is
    // facing 1 and no face state follows.
    bool hasFace = sync.IsWriting() && gInGameSnapshot && !IsFaceAtRest();
    uint8_t facing = static_cast<uint8_t>(mFacing | (hasFace ? kFaceFollows : 0));
    sync.SyncByte(facing);
    if (sync.IsReading())
    {
        if (gInGameSnapshot)
        {
            hasFace = (facing & kFaceFollows) != 0;
            facing = static_cast<uint8_t>(facing & ~kFaceFollows);
            if (!hasFace)
                ResetFace();
        }
        mFacing = facing != 0 ? 1 : 0;
    }
    if (hasFace)
        SyncFaceState(sync);
}

void WaterBall::SyncSpawnState(DataSync& sync)
{
    SyncU16(sync, mSpawnTime);
    SyncU16(sync, mSpawnLength);
    sync.SyncBool(mSpawnGlow);
    sync.AlignToByte();
    // A read spawn must satisfy 1 ≤ time ≤ length; 0 of 40 or 50 of 40 throws.
    if (sync.IsReading() && (mSpawnTime < 1 || mSpawnTime > mSpawnLength))
        ThrowOakException("Snapshot orb spawn %d of %d is out of range", mSpawnTime, mSpawnLength);
}

void WaterBall::SyncBossPart(DataSync& sync)
{
    // Version 101 or lower has no boss part, version 102 has only the rate, and later versions
    // have three presence bits and then the fields that are set.
    int version = sync.GetVersion();
    if (version <= 101)
        return;
    if (version == 102)
    {
        SyncU16(sync, mBossRespawnRate);
        return;
    }
    bool hasOffset = mBossRespawnOffset != 0;
    bool hasRate = mBossRespawnRate != 0;
    bool hasClock = mBossRespawnClock.Get() != 0.0f;
    sync.SyncBool(hasOffset);
    sync.SyncBool(hasRate);
    sync.SyncBool(hasClock);
    sync.AlignToByte();
    if (hasOffset)
        SyncU16(sync, mBossRespawnOffset);
    if (hasRate)
        SyncU16(sync, mBossRespawnRate);
    if (hasClock)
        SyncTimerFloat(sync, mBossRespawnClock, "boss revival clock");
}

// Below version 3 only the peg part exists. From version 13 the facing bit is used, from 15 the
// game object follows, and from 17 one more byte is skipped. Before version 24 the pop timer is a
// byte.
void WaterBall::SyncLegacy(DataSync& sync)
{
    int version = sync.GetVersion();
    mSyncFactors = true;
    mSyncBounds = true;
    Peg::Sync(sync);
    if (sync.IsReading())
        mPopTimer.Assign(0.0f);
    if (version <= 2)
        return;
    uint8_t kind = static_cast<uint8_t>(mMaterial->GetType());
    sync.SyncByte(kind);
    bool hasPop = mPopTimer.Get() != 0.0f;
    bool spare[3] = {false, false, false};
    bool facesRight = mFacing == 1;
    bool hasRotation = false;
    sync.SyncBool(hasPop);
    sync.SyncBool(spare[0]);
    sync.SyncBool(spare[1]);
    sync.SyncBool(facesRight);
    sync.SyncBool(spare[2]);
    sync.SyncBool(hasRotation);
    sync.AlignToByte();
    if (hasPop)
    {
        if (version >= 24)
            SyncTimerFloat(sync, mPopTimer, "orb pop timer");
        else
            mPopTimer.SyncByteBefore(sync);
    }
    // Each set spare bit is followed by one byte that is skipped.
    for (bool bit : spare)
    {
        uint8_t ignored = 0;
        if (bit)
            sync.SyncByte(ignored);
    }
    float rotation = 0.0f;
    if (hasRotation)
        SyncFiniteFloat(sync, rotation, "orb rotation");
    if (version >= 15)
        mGameObj->Sync(sync);
    if (version >= 17)
    {
        uint8_t ignored = 0;
        sync.SyncByte(ignored);
    }
    if (!sync.IsReading())
        return;
    // Only kinds below 3 are kept; e.g. kind 5 reads as bare.
    mMaterial->SetType(kind < 3 ? kind : static_cast<int>(kMaterialNone), true);
    UpdateRadius();
    SetRotation(rotation);
    if (version >= 13)
        mFacing = facesRight ? 1 : 0;
}

}
