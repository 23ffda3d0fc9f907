/*
 * The player's ball: Ball physics plus a GameObj that MyBall creates, holds and sets as its data,
 * which carries fades, power-up bits, sounds, particles and the level. It is held hidden until
 * Launch, which derives its speed from the height above a speed cap. Each free update runs the
 * physics, then the armed-trigger countdown, the firework trail, the height cap and the off-screen
 * check, in that order. Action presses and releases set off the laser ring, the explosion or a
 * firework, and hits grow a katamari ball. Sync writes one of two stream layouts, chosen by
 * version.
 */
#include "objects/MyBall.h"

#include "Emitter.h"
#include "ParticleSystem.h"
#include "common/PowerupBits.h"
#include "common/PowerupPrecedence.h"
#include "common/ResourceIds.h"
#include "common/GameHelpers.h"
#include "effects/BonusBallParticle.h"
#include "effects/ExplosionParticle.h"
#include "effects/ParticleEmitters.h"
#include "files/SystemUtil.h"
#include "graphics/DrawCoord.h"
#include "math/Interpolation.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/GameObjInterface.h"
#include "objects/WaterBall.h"
#include "scenery/Firework.h"
#include "PhysSync.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

// Compared with GetClassType to tell paddle contacts apart.
constexpr int kClassPaddle = 103;
constexpr float kBaseRadius = 9.0f;
constexpr float kKatamariRadius = 15.0f;
constexpr float kKatamariBoostRadius = 40.0f;
// A cap at or above this counts as unset, and GetLaunchSpeedSquared then uses the reference
// height.
constexpr float kUnsetCap = 1000.0f;
// Updates an armed trigger waits before firing by itself.
constexpr int kArmedCountdown = 3000;
constexpr uint32_t kPaddleGateMs = 500;
constexpr float kScale = 1.28f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kBulletLifetime = 30;
constexpr float kBulletSpeed = 5.0f;

float Length(const Vec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The same direction at the given speed; a zero vector stays zero.
Vec2 WithSpeed(const Vec2& v, float speed)
{
    float length = Length(v);
    if (length == 0.0f)
        return v;
    return v * (speed / length);
}

// Masks the counter to its low 16 bits before writing, so 70000 is written as 4464; a value read
// back lies in 0..65535.
void SyncUnsignedShort(DataSync& sync, int32_t& value)
{
    uint32_t v = static_cast<uint32_t>(value) & 0xFFFF;
    sync.SyncShort(v);
    value = static_cast<int32_t>(v);
}

}

// The GameObj must exist before ResetRadius, which asks it about boost.
MyBall::MyBall()
{
    mClassType = kClassType;
    mGameObj = new GameObj(this);
    SetData(mGameObj.Get());
    mSyncData = false;
    SetBouncy(1.0f);
    SetRolly(0.0f);
    ResetRadius();
}

MyBall::~MyBall() = default;

// Each power-up flag is taken from the bits, and the radius follows katamari. Fireworks turn on
// only when the bits equal kPowerupBoost exactly, and are never turned off here.
void MyBall::ApplyLevelPowerups()
{
    int bits = mGameObj->GetPowerupBits();
    mKatamari = (bits & kPowerupKatamariBall) != 0;
    ResetRadius();
    mLaser = (bits & kPowerupLaserBall) != 0;
    mExplosive = (bits & kPowerupExplosiveBall) != 0;
    if (bits == kPowerupBoost)
        mFireworks = true;
}

void MyBall::SetKatamari(bool on)
{
    mKatamari = on;
    ResetRadius();
}

// The radius is 9 normally, 15 for katamari, and 40 for katamari with boost; the bounds are
// refreshed to match.
void MyBall::ResetRadius()
{
    float radius = kBaseRadius;
    if (mKatamari)
        radius = mGameObj->HasBoost() ? kKatamariBoostRadius : kKatamariRadius;
    SetRadius(radius);
    UpdateBounds();
}

// A held ball is hidden, not collidable and stopped; Update and MoveAndCollide skip it.
void MyBall::Hold()
{
    mHeld = true;
    mHidden = true;
    SetCollidable(false);
    SetVelocity(0.0f, 0.0f);
}

// The speed is the root of GetLaunchSpeedSquared, or 0 when that is negative. An unfixed cap is
// reset to unset. The ball moves one velocity step at once, and mHasTouched is cleared so
// CapHeight waits for the first contact.
void MyBall::Launch(const Vec2& direction)
{
    mHeld = false;
    mHidden = false;
    SetCollidable(true);
    mHasTouched = false;
    float squared = GetLaunchSpeedSquared();
    float speed = squared < 0.0f ? 0.0f : std::sqrt(squared);
    if (!mSpeedCapFixed)
        mSpeedCap = kUnsetCap;
    SetVelocity(direction * speed);
    Vec2 p = mPosition + mVelocity;
    SetPosition(&p);
}

// Uses the energy rule v² = 2g(y − cap). A cap above 100 is replaced by 20, so an unset cap with a
// reference height of 150 also gives 20. The result is negative when the ball sits above the cap.
float MyBall::GetLaunchSpeedSquared() const
{
    float cap = mSpeedCap;
    if (cap >= kUnsetCap)
        cap = mGameObj->GetReferenceHeight();
    if (cap > 100.0f)
        cap = 20.0f;
    return (mPosition.y - cap) * 2.0f * gGravity;
}

void MyBall::SetSpeedCap(float cap)
{
    mSpeedCap = cap;
    mSpeedCapFixed = true;
}

// Has no effect once SetSpeedCap has fixed the cap.
void MyBall::SetSpeedCapFromFraction(float fraction)
{
    if (!mSpeedCapFixed)
        mSpeedCap = InterpolateFloatF(fraction, 50.0f, -100.0f, 1.0f);
}

// Lengths below 1 become 30 updates.
void MyBall::StartFadeIn(int length)
{
    mGameObj->StartFadeIn(length < 1 ? 30 : length);
}

void MyBall::StartFade(int length)
{
    mGameObj->StartFadeOut(length < 1 ? 30 : length);
}

void MyBall::FinishFade()
{
    mGameObj->FinishFade();
}

// Assigns the field directly and reports whether it changed.
bool MyBall::SetPositionIfChanged(float x, float y)
{
    if (mPosition.x == x && mPosition.y == y)
        return false;
    mPosition = Vec2(x, y);
    return true;
}

bool MyBall::SetVelocityIfChanged(float x, float y)
{
    if (mVelocity.x == x && mVelocity.y == y)
        return false;
    mVelocity = Vec2(x, y);
    return true;
}

bool MyBall::IsFadingOut() const
{
    return mGameObj->IsFading() && !mGameObj->IsFadingIn();
}

// The GameObj keeps updating while the ball is held, so fades still run; everything else waits for
// release.
void MyBall::Update()
{
    mGameObj->Update();
    if (mHeld)
        return;
    Ball::Update();
    StepCountdown();
    EmitFireworkTrail();
    CapHeight();
    CheckOffScreen();
}

// While counting, each update renews the paddle slow motion. A trigger fires only on the step from
// 1 to 0, so an armed 3000 fires on its 3000th update. Laser takes precedence over explosive.
void MyBall::StepCountdown()
{
    if (mTriggerCountdown < 1)
        return;
    // The paddle's slow motion, renewed while the countdown runs.
    mGameObj->PaddleEffect(0.25f, 0);
    int32_t before = mTriggerCountdown--;
    if (before != 1)
        return;
    if (mLaser)
        FireBulletRing();
    else if (mExplosive)
        Explode();
}

// Adds one sparkle per update at the scaled position, drifting up to 0.5 each way.
void MyBall::EmitFireworkTrail()
{
    if (!mFireworks || !IsVisible() || IsFadingOut())
        return;
    ParticleSystem* particles = mGameObj->GetParticles();
    if (particles == nullptr)
        return;
    BonusBallParticle* sparkle = new BonusBallParticle(mPosition.x * kScale, mPosition.y * kScale, false);
    sparkle->mVX = RandomFloat(-0.5f, 0.5f);
    sparkle->mVY = RandomFloat(-0.5f, 0.5f);
    particles->AddParticle(sparkle);
}

// Acts only after the first contact. Nothing happens while the ball is more than 20 above the line
// h. Past that, when the squared speed exceeds the energy e needed to reach h by more than 0.1,
// speed is cut by 10% but not below √e. With an unset cap, h is −40, and at y 100 that gives e =
// 280g.
void MyBall::CapHeight()
{
    if (!mHasTouched)
        return;
    // The cap line lies at least 40 units above the field's top edge.
    float h = std::fmin(mSpeedCap - 10.0f, -40.0f);
    if (mPosition.y < h - 20.0f)
        return;
    float e = (mPosition.y - h) * 2.0f * gGravity;
    float s = Dot(mVelocity, mVelocity);
    if (s < e + 0.1f)
        return;
    mVelocity = mVelocity * 0.9f;
    if (Dot(mVelocity, mVelocity) < e)
        mVelocity = WithSpeed(mVelocity, std::sqrt(e));
}

// A paddle span, when GetPaddleSpan reports one, may rewrite left, right and grace and keeps the
// ball. Otherwise only laser (150) or explosive (100) balls are kept, while their box stays at
// least the margin inside the top and bottom and within the margin past either side.
bool MyBall::QueryKeepOffScreen(float& left, float& right, int& grace)
{
    if (mGameObj->GetPaddleSpan(left, right, grace))
        return true;
    float margin;
    if (mLaser)
        margin = 150.0f;
    else if (mExplosive)
        margin = 100.0f;
    else
        return false;
    // A power-up ball just off the side may still be triggered.
    return mMinY - margin >= 0.0f && mMaxY + margin <= 600.0f && mMaxX + margin >= 0.0f && mMinX - margin <= 800.0f;
}

// A ball counts as out when it is below 600 and falling, or past a side, moving outward and beyond
// the span's edge. A side exit is marked above y 560 at horizontal speed 7 or more. Coming back in
// clears the count and the mark. With grace 10, the tenth out update in a row removes the ball
// unless it is kept, and after 30 or more out updates the side mark is dropped.
void MyBall::CheckOffScreen()
{
    float left = 0.0f;
    float right = 800.0f;
    int grace = 10;
    bool keep = QueryKeepOffScreen(left, right, grace);
    const Vec2& p = mPosition;
    const Vec2& v = mVelocity;
    bool out = false;
    if (p.y - mRadius > 600.0f && v.y > 0.0f)
    {
        out = true;
    }
    else if ((p.x + mRadius < 0.0f && v.x <= 0.0f && p.x < left) || (p.x - mRadius > 800.0f && v.x >= 0.0f && p.x > right))
    {
        out = true;
        mSideExit = p.y < 560.0f && std::fabs(v.x) >= 7.0f;
    }
    if (!out)
    {
        mOffScreenCount = 0;
        mSideExit = false;
        return;
    }
    int32_t before = mOffScreenCount;
    mOffScreenCount = before + 1;
    if (mOffScreenCount < grace || keep)
        return;
    if (before >= 30)
        mSideExit = false;
    if (mGameObj->GetLevel() != nullptr)
        mGameObj->RemoveFromLevel(this);
}

// The per-step contact flags are cleared even for a held ball.
void MyBall::MoveAndCollide(std::vector<PhysObj*>& candidates)
{
    mContactThisStep = false;
    mPathPaddleContact = false;
    if (mHeld)
        return;
    Ball::MoveAndCollide(candidates);
}

bool MyBall::AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity)
{
    (void)normal;
    (void)velocity;
    mContactThisStep = true;
    mHasTouched = true;
    if (!gSimulatingPath)
    {
        if (other->GetClassType() != kClassPaddle)
        {
            mPaddleGateMs = 0;
            mPaddleGateOpen = true;
        }
        RegulateSpeed(0.5f);
    }
    else if (other->GetClassType() == kClassPaddle)
    {
        mPathPaddleContact = true;
        mPathPaddleContactPos = *point;
    }
    else if (other->GetShapeKind() == kShapePeg)
    {
        mPathOrbContact = true;
        if (gOrbMarking && other->GetClassType() == WaterBall::kClassType)
            static_cast<WaterBall*>(other)->LookAt(this);
    }
    return true;
}

// Leaves speed alone when the target is negative or the squares differ by less than 2. Otherwise
// it steps toward the target without passing it: speed 10 against a target of 9.8 gives 9.8.
void MyBall::RegulateSpeed(float step)
{
    float target = GetLaunchSpeedSquared();
    if (target < 0.0f)
        return;
    float squared = Dot(mVelocity, mVelocity);
    if (std::fabs(squared - target) < 2.0f)
        return;
    float speed = std::sqrt(squared);
    float targetSpeed = std::sqrt(target);
    float next = speed > targetSpeed ? std::fmax(speed - step, targetSpeed) : std::fmin(speed + step, targetSpeed);
    mVelocity = WithSpeed(mVelocity, next);
}

bool MyBall::CanCollideWith(PhysObj* other)
{
    return other->GetShapeKind() != kShapeBall;
}

// Any positive advance clears the stuck count.
void MyBall::Advance(float t)
{
    Ball::Advance(t);
    if (t > 0.0f)
        mStuckCount = 0;
}

// Counts calls where the whole time step still remains; the first five of a run return true, and
// the sixth and later return false.
bool MyBall::OnContactLimit(float remaining)
{
    if (remaining != gTimeStep)
        return true;
    int32_t before = mStuckCount++;
    return before <= 4;
}

// Ignored while hidden or fading out. With bullet time the trigger is armed, and re-armed, at
// 3000; without it, it fires at once unless a countdown is pending. A firework goes off only when
// no power-up is counted active.
void MyBall::OnActionPress(int action)
{
    if (!IsVisible() || IsFadingOut())
        return;
    int bits = mGameObj->GetPowerupBits();
    bool bulletTime = (bits & kPowerupBulletTime) != 0;
    if (mLaser && mGameObj->IsPowerupFirst(action, kPowerupLaserBall))
    {
        if (bulletTime)
            mTriggerCountdown = kArmedCountdown;
        else if (mTriggerCountdown == 0)
            FireBulletRing();
    }
    else if (mExplosive && mGameObj->IsPowerupFirst(action, kPowerupExplosiveBall))
    {
        if (bulletTime)
            mTriggerCountdown = kArmedCountdown;
        else if (mTriggerCountdown == 0)
            Explode();
    }
    else if (mFireworks && CountActivePowerups(bits) == 0)
    {
        LaunchFirework();
    }
}

// Releasing while armed fires at once instead of waiting for the countdown.
void MyBall::OnActionRelease(int action)
{
    if (mTriggerCountdown <= 0)
        return;
    if (mLaser && mGameObj->IsPowerupFirst(action, kPowerupLaserBall))
        FireBulletRing();
    else if (mExplosive && mGameObj->IsPowerupFirst(action, kPowerupExplosiveBall))
        Explode();
}

bool MyBall::HasTriggerFor(int action) const
{
    return (mLaser && mGameObj->IsPowerupFirst(action, kPowerupLaserBall)) ||
           (mExplosive && mGameObj->IsPowerupFirst(action, kPowerupExplosiveBall));
}

// The blast radius is the ball's radius plus 50, or plus 90 with boost, so radius 9 gives 59 and
// an emitter size of 1.0. The box test is followed by a still-circle sweep, and only
// GameObjInterface objects the sweep meets are destroyed. The pitch override holds only for the
// blast's sound.
void MyBall::Explode()
{
    mGameObj->PaddleEffect(0.05f, 0);
    bool boost = mGameObj->HasBoost();
    gSoundPitchOverride = boost ? -12.0f : -5.0f;
    mGameObj->PlaySound(SOUND_EXPLODE, -1);
    float radius = mRadius + (boost ? 90.0f : 50.0f);
    if (ParticleSystem* particles = mGameObj->GetParticles())
    {
        particles->AddParticle(new ExplosionParticle(mPosition, DrawCoord(radius)));
        if (gExplosionEmitter != nullptr)
        {
            Emitter* emitter = new Emitter(gExplosionEmitter);
            emitter->mX = mPosition.x * kScale;
            emitter->mY = mPosition.y * kScale;
            emitter->mSizeFactor = 1.0f + (radius - 59.0f) * 0.0025f;
            particles->AddParticle(emitter);
        }
    }
    mExplosive = false;
    mTriggerCountdown = 0;

    // The blast's box and each object's in whole units, pinned as drawing
    // coordinates are: a saved game may place anything far out.
    int x0 = DrawCoord(mPosition.x - radius);
    int y0 = DrawCoord(mPosition.y - radius);
    int x1 = x0 + DrawCoord(2.0f * radius);
    int y1 = y0 + DrawCoord(2.0f * radius);
    const Vec2 still(0.0f, 0.0f);
    // A copy: destroying objects must not disturb the walk.
    std::vector<RefPtr<PhysObj>> objects = mGameObj->GetObjectList();
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (obj.Get() == this)
            continue;
        int ox0 = DrawCoord(obj->mMinX);
        int oy0 = DrawCoord(obj->mMinY);
        int ox1 = ox0 + DrawCoord(obj->mMaxX - obj->mMinX);
        int oy1 = oy0 + DrawCoord(obj->mMaxY - obj->mMinY);
        if (!(x1 > ox0 && y1 > oy0 && x0 < ox1 && y0 < oy1))
            continue;
        float toi = 1.0f;
        Vec2 point;
        Vec2 normal;
        if (!obj->SweepCircle(&mPosition, &still, radius, &toi, &point, &normal))
            continue;
        if (GameObjInterface* target = dynamic_cast<GameObjInterface*>(obj.Get()))
            target->DestroyNow();
    }
    gSoundPitchOverride = 0.0f;
    mGameObj->StartBoardTimer(0);
    mGameObj->CountPowerupUse(kPowerupExplosiveBall);
}

// Sends 8 bullets, or 16 with boost, evenly spaced (45° apart for 8) at speed 5. Each starts 2
// units outside the ball's surface. The y component is negated, so an angle of 90° gives velocity
// (0, −5). An armed countdown is cleared and its paddle effect ended.
void MyBall::FireBulletRing()
{
    mGameObj->PlaySound(SOUND_LASERBALL, -1);
    int count = mGameObj->HasBoost() ? 16 : 8;
    mLaser = false;
    if (mTriggerCountdown > 0)
    {
        mGameObj->PaddleEffectFor(0);
        mTriggerCountdown = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        float a = static_cast<float>(i) * kTwoPi / static_cast<float>(count);
        float c = std::cos(a);
        float s = std::sin(a);
        RefPtr<Bullet> bullet(new Bullet());
        bullet->mStartPos = mPosition;
        bullet->mLifetime = kBulletLifetime;
        bullet->SetVelocity(kBulletSpeed * c, -kBulletSpeed * s);
        Vec2 p(mPosition.x + c * (mRadius + 2.0f), mPosition.y - s * (mRadius + 2.0f));
        bullet->SetPosition(&p);
        // A ball outside a level (a file being checked) fires into nothing.
        if (mGameObj->GetLevel() != nullptr)
            mGameObj->AddToLevel(bullet.Get());
    }
    mGameObj->StartBoardTimer(0);
    mGameObj->CountPowerupUse(kPowerupLaserBall);
}

// Launches from the scaled position, aimed one unit up.
void MyBall::LaunchFirework()
{
    ParticleSystem* particles = mGameObj->GetParticles();
    if (particles == nullptr)
        return;
    int x = DrawCoord(mPosition.x * kScale);
    float y = mPosition.y * kScale;
    particles->AddParticle(new Firework(x, DrawCoord(y), x, DrawCoord(y - 1.0f),
                                        mGameObj->GetSoundMgr(), -1));
}

// Static: grows only a MyBall that has katamari.
void MyBall::GrowOnHit(PhysObj* ball, PhysObj* hitObject)
{
    if (ball == nullptr || ball->GetClassType() != kClassType)
        return;
    MyBall* mine = static_cast<MyBall*>(ball);
    if (mine->mKatamari)
        mine->Grow(hitObject);
}

// The step is 2, or 1 for a block shorter than 50. From radius 70, 90 and 110 it shrinks to 0.5,
// 0.25 and 0.1 of that, so radius 95 hitting a long block gains 0.5.
void MyBall::Grow(PhysObj* hitObject)
{
    float g = 2.0f;
    if (hitObject != nullptr && hitObject->GetClassType() == BlockRect::kClassType &&
        static_cast<BlockRect*>(hitObject)->GetLength() < 50)
        g = 1.0f;
    if (mRadius >= 110.0f)
        g *= 0.1f;
    else if (mRadius >= 90.0f)
        g *= 0.25f;
    else if (mRadius >= 70.0f)
        g *= 0.5f;
    // Held at the largest radius a stream may carry, so that every save,
    // rewind and duel message of the ball reads back.
    mRadius = std::fmin(mRadius + g, kMaxRadius);
    UpdateBounds();
}

// Passes at most once per 500 ms unless a non-paddle contact opened the gate. The unsigned
// subtraction still works across a tick wrap. For example, the last pass at 1000 fails at 1300 and
// passes at 1600.
bool MyBall::CheckPaddleHitGate()
{
    uint32_t now = GetTicksMs();
    // The tick count starts at 0 with the program, so an open gate is a
    // flag of its own rather than a time of 0.
    if (!mPaddleGateOpen && now - mPaddleGateMs < kPaddleGateMs)
        return false;
    mPaddleGateMs = now;
    mPaddleGateOpen = false;
    return true;
}

// A read starts with the countdown and stuck count cleared. From version 100, presence bits
// precede the 16-bit counters, so zero counters cost no bytes. The bit order must match between
// writing and reading. Version 113 adds the stuck count and fireworks.
void MyBall::Sync(DataSync& sync)
{
    if (sync.IsReading())
    {
        mTriggerCountdown = 0;
        mStuckCount = 0;
    }
    int version = sync.GetVersion();
    if (version <= 99)
    {
        SyncLegacy(sync);
        return;
    }
    mSyncFactors = false;
    mSyncBounds = false;
    Ball::Sync(sync);
    mGameObj->Sync(sync);
    bool hasCountdown = mTriggerCountdown > 0;
    // When reading, these locals are overwritten by the stream before they are used.
    bool hasOffScreen = mOffScreenCount > 0;
    bool hasStuck = mStuckCount > 0;
    sync.SyncBool(mExplosive);
    sync.SyncBool(mKatamari);
    sync.SyncBool(mLaser);
    sync.SyncBool(mHidden);
    sync.SyncBool(mHeld);
    sync.SyncBool(hasCountdown);
    sync.SyncBool(mHasTouched);
    sync.SyncBool(hasOffScreen);
    sync.AlignToByte();
    if (version >= 113)
    {
        sync.SyncBool(hasStuck);
        sync.SyncBool(mFireworks);
        sync.AlignToByte();
    }
    if (hasCountdown)
        SyncUnsignedShort(sync, mTriggerCountdown);
    if (hasOffScreen)
        SyncUnsignedShort(sync, mOffScreenCount);
    else if (sync.IsReading())
        mOffScreenCount = 0;
    if (version >= 113 && hasStuck)
        SyncUnsignedShort(sync, mStuckCount);
    // The cap goes through SyncFiniteFloat under the name "ball speed cap".
    SyncFiniteFloat(sync, mSpeedCap, "ball speed cap");
    if (sync.IsReading())
        UpdateBounds();
}

// Most fields are read into locals and dropped. Only hidden, explosive, katamari and, from version
// 15, the GameObj are kept, and a read resets the radius from katamari.
void MyBall::SyncLegacy(DataSync& sync)
{
    // The old form carries the factors and the box.
    mSyncFactors = true;
    mSyncBounds = true;
    Ball::Sync(sync);
    int version = sync.GetVersion();
    if (version >= 9)
    {
        uint32_t byte = 0;
        int32_t word = 0;
        sync.SyncByte(byte);
        sync.SyncLong(word);
    }
    if (version >= 12)
    {
        uint32_t ignored = 0;
        bool bit = false;
        bool hasPair = false;
        sync.SyncShort(ignored);
        sync.SyncBool(bit);
        sync.SyncBool(hasPair);
        sync.SyncBool(mHidden);
        sync.SyncBool(mExplosive);
        sync.SyncBool(mKatamari);
        sync.AlignToByte();
        if (hasPair)
        {
            float a = 0.0f;
            float b = 0.0f;
            sync.SyncFloat(a);
            sync.SyncFloat(b);
        }
    }
    if (version >= 15)
        mGameObj->Sync(sync);
    if (sync.IsReading())
        ResetRadius();
}

}
