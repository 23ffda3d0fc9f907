/*
 * Animates a firework show as particles. A rocket follows a three-knot spline from its start to
 * its target over mLife updates and leaves one trail spark behind per update; at the end it
 * explodes into burst sparks in one of three patterns and is removed. Every new spark goes through
 * AddSpark into the current particle system. Explode first sets the shared sBurstSpeed, and then
 * the burst methods read it, so all sparks of one burst share one speed factor. sExplosionCount
 * counts explosions across all rockets and picks the sound.
 */
#include "scenery/Firework.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "common/SoundMgr.h"
#include "common/SoundPlayParams.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/Spline2.h"
#include "ParticleRandom.h"
#include "math/MersenneTwister.h"
#include "ParticleSystem.h"

#include <cmath>

namespace Lark
{

float Firework::sBurstSpeed = 1.0f;
int Firework::sExplosionCount = 0;

namespace
{

constexpr float kTwoPi = 6.2831855f;

uint32_t RandomFireworkColor()
{
    // Picks one of the four kColors entries, indexed by ParticleRandBelow(4).
    return Firework::kColors[ParticleRandBelow(4)];
}

int RandomInt31()
{
    // Masking off the sign bit keeps the result non-negative, so the "% 50" in FireworkSpark
    // yields 0..49 and never a negative channel.
    return static_cast<int>(GetParticleRandom().NextInt() & 0x7FFFFFFF);
}

}

// Worked rolls: 7 gives smiley, 20 gives double, 60 gives plain.
int Firework::BurstForRoll(int roll)
{
    if (roll < 10)
        return kBurstSmiley;
    if (roll < 25)
        return kBurstDouble;
    return kBurstPlain;
}

Firework::Firework(int startX, int startY, int targetX, int targetY, SoundMgr* sounds, int burst)
{
    mKind = kRocket;
    mAlpha = 255;
    mSize = 10.0f;
    mSounds = sounds;
    // A negative burst draws a roll for BurstForRoll; any other value is stored as given.
    mBurst = burst < 0 ? BurstForRoll(ParticleRandBelow(100)) : burst;
    mColor = RandomFireworkColor();
    mStartX = mX = static_cast<float>(startX);
    mStartY = mY = static_cast<float>(startY);
    mTargetX = static_cast<float>(targetX);
    mTargetY = static_cast<float>(targetY);
    const float sx = mStartX, sy = mStartY, tx = mTargetX, ty = mTargetY;
    // The middle knot lies half-way up, a quarter of the way across: half
    // of the way from the start to the midpoint, so the rocket rises
    // steeply and bends over towards its target.
    const float midX = (sx + tx) / 2;
    mPath = std::make_unique<Spline2>();
    mPath->AddPoint(sx, sy);
    mPath->AddPoint(InterpolateFloatF(0.5f, midX, sx, 1.0f), (sy + ty) / 2);
    mPath->AddPoint(tx, ty);
    mPath->Solve();
    // The rocket's life is 0.3 updates per pixel of straight-line distance. For example, (500,700)
    // to (500,200) is 500 pixels, giving 150 updates. The floor of 10 keeps mLife above 1, so
    // UpdateParticle's divisor mLife - 1 is positive.
    const float distance = std::sqrt((tx - sx) * (tx - sx) + (ty - sy) * (ty - sy));
    const float life = 0.3f * distance;
    mLife = life < 10.0f ? 10 : static_cast<int>(life);
}

Firework* Firework::FireworkSpark(int kind, const Firework& parent)
{
    // Sparks come from the private default constructor, so mPath stays empty. They take their
    // other fields from the parent, and the caller hands the raw pointer to AddSpark.
    Firework* spark = new Firework();
    spark->mSounds = parent.mSounds;
    spark->mBurst = kBurstSmiley;
    spark->mKind = kind;
    if (kind == kTrailSpark)
    {
        spark->mX = parent.mX + RandomFloat(-2.0f, 2.0f);
        spark->mY = parent.mY + parent.mSize * 0.5f;
        spark->mVX = 0.0f;
        spark->mVY = RandomFloat(0.1f, 0.0f);
        // Uses the rocket's remaining updates, clamped to 40..50. A rocket with 100 left gives 50,
        // and one with 5 left gives 40.
        int life = parent.mLife - parent.mAge;
        spark->mLife = life < 40 ? 40 : (life > 50 ? 50 : life);
        // Packs 0xRRGGBB with red 200..249, green 100..149 and blue 0..49.
        const int red = 200 + RandomInt31() % 50;
        const int green = 100 + RandomInt31() % 50;
        const int blue = RandomInt31() % 50;
        spark->mColor = static_cast<uint32_t>((red << 16) | (green << 8) | blue);
        spark->mAlpha = 180;
        spark->mSize = 10.0f;
    }
    else
    {
        const float angle = RandomFloat(0.0f, kTwoPi);
        // Takes the cube root of a uniform value. Since 0.17^3 = 0.004913, speeds fall in 0..0.17,
        // weighted toward the top, so more sparks fly near the burst's rim than near its centre.
        const float speed = std::pow(RandomFloat(0.0f, 0.004913f), 0.33333334f);
        spark->mVX = speed * std::cos(angle);
        spark->mVY = speed * std::sin(angle);
        // Starts one step ahead of the rocket along its last movement (set by UpdateParticle).
        spark->mX = parent.mX + parent.mVX;
        spark->mY = parent.mY + parent.mVY;
        spark->mColor = parent.mColor;
        spark->mAlpha = 255;
        spark->mSize = 15.0f;
        spark->mLife = 0;
    }
    return spark;
}

Firework::~Firework() = default;

void Firework::GetPathPoint(float t, float& x, float& y) const
{
    PathPoint point = mPath->GetPoint(t);
    x = point.first;
    y = point.second;
}

void Firework::AddSpark(Firework* spark)
{
    // Holds the spark in a RefPtr for the duration of the call. With no current particle system,
    // nothing adds it.
    RefPtr<Firework> hold = spark;
    ParticleSystem* system = ParticleBase::GetCurrentSystem();
    if (system != nullptr)
        system->AddParticle(spark);
}

void Firework::SpawnSpark(int kind)
{
    AddSpark(FireworkSpark(kind, *this));
}

bool Firework::UpdateParticle()
{
    // Removes any kind of particle that leaves x -100..1124 or y 0..768.
    if (mX < -100.0f || mX > 1124.0f || mY > 768.0f || mY < 0.0f)
        return false;
    if (mKind == kTrailSpark)
    {
        mX += mVX;
        mY += mVY;
    }
    else if (mKind == kRocket)
    {
        const float oldX = mX, oldY = mY;
        // For example, with mLife 150, t is 0 at age 0 and 1 at age 149, the last update, which is
        // the one that explodes.
        const float t = mLife > 1 ? static_cast<float>(mAge) / static_cast<float>(mLife - 1) : 1.0f;
        GetPathPoint(t, mX, mY);
        // Keeps the last step as velocity, because burst sparks start from mX + mVX.
        mVX = mX - oldX;
        mVY = mY - oldY;
        if (mAge < mLife - 1)
        {
            SpawnSpark(kTrailSpark);
            return true;
        }
        // Exploding returns false, so the rocket is removed and never reaches the alpha fade
        // below.
        Explode();
        return false;
    }
    else if (mKind == kBurstSpark)
    {
        // Applies gravity, then moves ten times the velocity. Drag takes 0.0005 per update off the
        // speed along its direction. Below that speed the spark stops, so drag never reverses it.
        mVY += 0.0009999999f;
        mX += mVX * 10.0f;
        mY += mVY * 10.0f;
        const float speed = std::sqrt(mVX * mVX + mVY * mVY);
        if (speed > 0.0005f)
        {
            mVX -= mVX / speed * 0.00005f * 10.0f;
            mVY -= mVY / speed * 0.00005f * 10.0f;
        }
        else
            mVX = mVY = 0.0f;
    }
    // Every spark fades by 2 alpha per update. A burst spark starting at 255 lasts about 128
    // updates, and a trail spark starting at 180 lasts 90.
    const int before = mAlpha;
    mAlpha -= 2;
    if (before <= 2)
        return false;
    if (mKind == kBurstSpark)
    {
        // Shrinks by 0.1 per update, so a size of 15 alone would last about 150 updates; the fade
        // usually ends the spark first.
        mSize -= 0.099999994f;
        if (mSize <= 0.0f)
            return false;
    }
    return true;
}

void Firework::DrawParticle(Graphics* g)
{
    if (mKind == kRocket)
        return;
    Image* blur = IMAGE_PARTICLE_BLUR;
    if (blur == nullptr || blur->GetWidth() <= 0)
        return;
    g->SetColorizeImages(true);
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    g->SetColor(Color::ColorFromIntAlpha(mColor & 0xFFFFFF, mAlpha < 0 ? 0 : mAlpha));
    LazyTransform transform;
    // Scales the blur image so its width equals mSize pixels. For example, a 64-pixel-wide image
    // at size 15 scales by about 0.23.
    transform.ScaleUniform(mSize / static_cast<float>(blur->GetWidth()));
    g->DrawImageTransformF(blur, transform, mX, mY);
    // Restores normal mode and colorizing so later drawing is unaffected.
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColorizeImages(false);
}

void Firework::Explode()
{
    // The count is raised before choosing the sound, so the 15th, 30th and so on get the other
    // sound.
    const int n = ++sExplosionCount;
    if (mSounds != nullptr)
        mSounds->Play(MakeExplosionSound(n, gLarkApp != nullptr ? gLarkApp->GetMusicVolume() : 0.0));
    // Chosen before the burst so that every spark of this explosion, including both rings of a
    // double, shares one factor.
    RandomizeBurstSpeed();
    if (mBurst == kBurstDouble)
        BurstDouble();
    else if (mBurst == kBurstSmiley)
        BurstSmiley();
    else
        BurstPlain();
}

SoundPlayParams Firework::MakeExplosionSound(int n, double musicVolume)
{
    // For example, n = 15 gives EXPLODE2 and n = 16 gives EXPLODE1. Volume is 0.75 when the music
    // volume is positive, otherwise 1.0.
    SoundPlayParams params(n % 15 == 0 ? SOUND_FIREWORKEXPLODE2 : SOUND_FIREWORKEXPLODE1, 10);
    params.mVolume = musicVolume > 0.0 ? 0.75f : 1.0f;
    return params;
}

void Firework::RandomizeBurstSpeed()
{
    sBurstSpeed = RandomFloat(0.5f, 1.5f);
}

void Firework::ScaleByBurstSpeed(Firework& particle)
{
    particle.mVX *= sBurstSpeed;
    particle.mVY *= sBurstSpeed;
}

void Firework::BurstPlain()
{
    for (int i = 0; i < 200; ++i)
    {
        Firework* spark = FireworkSpark(kBurstSpark, *this);
        ScaleByBurstSpeed(*spark);
        AddSpark(spark);
    }
}

void Firework::BurstDouble()
{
    BurstPlain();
    // Makes up to five tries for a color other than the first ring's. If all five repeat it, the
    // second ring keeps the same color.
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t color = RandomFireworkColor();
        if (color != mColor)
        {
            mColor = color;
            break;
        }
    }
    if (mSounds != nullptr)
    {
        SoundPlayParams params(SOUND_FIREWORKEXPLODE1, 100);
        params.mDelay = 30;
        params.mVolume = 0.75f;
        mSounds->Play(params);
    }
    // The second ring has 100 sparks at 0.8 of the burst speed, each starting at age -30, with its
    // own sound delayed by 30.
    for (int i = 0; i < 100; ++i)
    {
        Firework* spark = FireworkSpark(kBurstSpark, *this);
        ScaleByBurstSpeed(*spark);
        spark->mVX *= 0.8f;
        spark->mVY *= 0.8f;
        spark->mAge = -30;
        AddSpark(spark);
    }
}

void Firework::BurstSmiley()
{
    const float x = mX;
    const float y = mY;
    // Speeds are multiplied by sBurstSpeed here rather than through ScaleByBurstSpeed, because
    // position and velocity are overwritten after FireworkSpark.
    auto add = [this](float px, float py, float vx, float vy) {
        Firework* spark = FireworkSpark(kBurstSpark, *this);
        spark->mX = px;
        spark->mY = py;
        spark->mVX = vx * sBurstSpeed;
        spark->mVY = vy * sBurstSpeed;
        AddSpark(spark);
    };
    // The face outline is 100 sparks on a circle of radius 40 around the rocket, each moving
    // straight outward at 0.15..0.2.
    for (int i = 0; i < 100; ++i)
    {
        const float a = i * kTwoPi / 100;
        const float speed = RandomFloat(0.15f, 0.2f);
        add(x + 40 * std::cos(a), y - 40 * std::sin(a), std::cos(a) * speed, -std::sin(a) * speed);
    }
    const float eyeX[2] = {x + 0.606602f, x - 0.606602f};
    const float driftX[2] = {0.70710677f, -0.70710677f};
    const float eyeY = y - 10.606602f;
    // Each eye is 10 sparks on a circle of radius 5, spreading at 0.01 while drifting diagonally
    // up and outward at 45 degrees.
    for (int j = 0; j < 10; ++j)
    {
        const float a = j * kTwoPi / 10;
        for (int eye = 0; eye < 2; ++eye)
        {
            const float drift = RandomFloat(0.13f, 0.18f);
            add(eyeX[eye] + 5 * std::cos(a), eyeY - 5 * std::sin(a), 0.01f * std::cos(a) + driftX[eye] * drift,
                -0.01f * std::sin(a) - 0.70710677f * drift);
        }
    }
    // The mouth is 50 sparks on an arc of an ellipse 5 wide and 3 tall, below a point 7 above the
    // centre. Each moves outward along its offset, normalized to a speed of 0.13..0.18.
    for (int j = 0; j < 50; ++j)
    {
        const float a = InterpolateFloat(j, -2.7488937f, -0.39269924f, 50);
        const float dx = 5 * std::cos(a);
        const float dy = -3 * std::sin(a);
        const float length = std::sqrt(dx * dx + dy * dy);
        const float speed = RandomFloat(0.13f, 0.18f);
        add(x + dx, y + dy - 7, dx / length * speed, dy / length * speed);
    }
}

}
