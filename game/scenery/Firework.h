#pragma once
#include "SimpleParticle.h"
#include "common/SoundPlayParams.h"

#include <memory>

namespace Lark
{

class Graphics;
class SoundMgr;
class Spline2;

// One particle of a firework show on the 1024 x 768 screen: a rocket that
// rises along a curve from its start to its target and bursts there, a
// spark of a rocket's trail, or a spark of a burst. Rockets draw nothing
// themselves; their sparks glow additively.
class Firework : public SimpleParticle
{
public:
    enum Kind
    {
        kRocket = 0,
        kTrailSpark = 2,
        kBurstSpark = 3
    };
    enum Burst
    {
        kBurstSmiley = 0,
        kBurstPlain = 1,
        kBurstDouble = 2
    };
    static constexpr uint32_t kColors[4] = {0xFF6464, 0x64FF64, 0x6464FF, 0xFF9632};

    // A rocket; burst < 0 picks the burst at random. sounds (not owned) may
    // be null.
    Firework(int startX, int startY, int targetX, int targetY, SoundMgr* sounds, int burst);
    // A spark of the kind made from parent.
    static Firework* FireworkSpark(int kind, const Firework& parent);
    ~Firework() override;

    void DrawParticle(Graphics* g) override;
    bool UpdateParticle() override;
    void SpawnSpark(int kind);
    void Explode();
    void BurstSmiley();
    void BurstPlain();
    void BurstDouble();
    static void RandomizeBurstSpeed();
    static void ScaleByBurstSpeed(Firework& particle);
    // The burst of a roll r in 0..99: 10 % smiley, 15 % double, the rest plain.
    static int BurstForRoll(int roll);
    // The sound of the n-th explosion since start: every 15th sounds
    // different, and louder while no music plays.
    static SoundPlayParams MakeExplosionSound(int n, double musicVolume);
    // The path's point at parameter t (0..1).
    void GetPathPoint(float t, float& x, float& y) const;

    int mAlpha = 255;
    int mBurst = kBurstSmiley;
    float mTargetX = 0.0f;
    float mTargetY = 0.0f;
    std::unique_ptr<Spline2> mPath; // rockets only
    SoundMgr* mSounds = nullptr;    // not owned
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    int mKind = kRocket;

    // The speed factor of the burst being made.
    static float sBurstSpeed;
    // Explosions since start; every 15th sounds different.
    static int sExplosionCount;

private:
    Firework() = default;
    void AddSpark(Firework* spark);
};

}
