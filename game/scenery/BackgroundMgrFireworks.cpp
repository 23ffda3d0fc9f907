/*
 * Launches background rockets and the opening burst of a level-up celebration. LaunchFirework
 * picks a rocket path inside the firework ranges read from the background file, prefers steep
 * paths that differ from the previous one, and adds the rocket to the back particle system.
 * StartCelebrationBurst puts a burst at the screen centre. Both reset mFramesSinceFirework and set
 * mFramesUntilFirework: 25 to 99 after a rocket, 170 after a burst.
 */
#include "scenery/BackgroundMgr.h"
#include "scenery/Firework.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "effects/ParticleEmitters.h"
#include "effects/SparkleParticle.h"
#include "Emitter.h"
#include "math/Interpolation.h"
#include "ParticleRandom.h"
#include "math/MersenneTwister.h"
#include "ParticleSystem.h"
#include "play/Board.h"
#include "play/GameLogic.h"

#include <cmath>

namespace Lark
{

namespace
{

int RandomInt31()
{
    // The top bit is masked off so the % below never gives a negative remainder.
    return static_cast<int>(GetParticleRandom().NextInt() & 0x7FFFFFFF);
}

}

void BackgroundMgr::LaunchFirework()
{
    // In relax mode nothing launches and no next launch is scheduled.
    if (mRelax)
        return;
    mFramesUntilFirework = 25 + RandomInt31() % 75;
    float bestScore = 0.0f;
    float bestSX = 0, bestSY = 0, bestTX = 0, bestTY = 0, bestAngle = 0;
    bool haveBest = false;
    for (int candidate = 0; candidate < 25; ++candidate)
    {
        // Target x lies in X1..X2 inclusive and falls back to X1 when the range is reversed.
        // Target y lies in Y1..Y2 with Y2 itself excluded, and is Y1 when the range is empty.
        int n = mFireworkX2 - mFireworkX1 + 1;
        if (mFireworkX2 < mFireworkX1)
            n = 1;
        const float tx = static_cast<float>(n >= 2 ? mFireworkX1 + RandomInt31() % n : mFireworkX1);
        int m = mFireworkY2 - mFireworkY1;
        if (m <= 0)
            m = 1;
        const float ty = static_cast<float>(mFireworkY1 + RandomInt31() % m);
        float sx = static_cast<float>(mFireworkStartX1);
        // With a start range, the start x follows the target's position across the target range;
        // otherwise all rockets start at FireworkStartX1.
        if (mFireworkStartX1 < mFireworkStartX2)
            sx = InterpolateFloatF((tx - mFireworkX1) / static_cast<float>(n), static_cast<float>(mFireworkStartX1),
                                   static_cast<float>(mFireworkStartX2), 1.0f);
        const float sy = static_cast<float>(mFireworkStartY);
        // A vertical path gets a huge slope, so it always wins. For example, start (512,500) and
        // target (600,100) give a slope of 400/88, about 4.5, and an angle of about -77.6 degrees.
        const float slope = tx == sx ? 1e20f : std::fabs((ty - sy) / (tx - sx));
        const float angle = std::atan2(ty - sy, tx - sx) * 180.0f / 3.1415927f;
        // A line almost parallel to the last one is as good as rejected.
        const float score = std::fabs(angle - mLastFireworkAngle) <= 5.0f ? slope * 1e-10f : slope;
        if (!haveBest || score > bestScore)
        {
            haveBest = true;
            bestScore = score;
            bestSX = sx;
            bestSY = sy;
            bestTX = tx;
            bestTY = ty;
            bestAngle = angle;
        }
        // 1.7320509 is tan 60 degrees: any path steeper than 60 degrees is accepted at once.
        if (score >= 1.7320509f)
            break;
    }
    // The first candidate that is steep enough wins, else the best seen.
    SoundMgr* sounds = mLogic != nullptr && mLogic->GetBoard() != nullptr ? mLogic->GetBoard()->GetSoundMgr() : nullptr;
    const int burst = IsBossMission() ? Firework::kBurstSmiley : -1;
    RefPtr<Firework> rocket = new Firework(static_cast<int>(bestSX), static_cast<int>(bestSY), static_cast<int>(bestTX),
                                           static_cast<int>(bestTY), sounds, burst);
    mBackSystem->AddParticle(rocket.Get());
    mFramesSinceFirework = 0;
    mLastFireworkAngle = bestAngle;
}

void BackgroundMgr::StartCelebrationBurst()
{
    Board* board = mLogic != nullptr ? mLogic->GetBoard() : nullptr;
    // With 3D acceleration, a single emitter goes to the board's particles at 1.5 times size.
    // Otherwise, software sparkles go to the front system.
    if (gLarkApp != nullptr && gLarkApp->Is3DAccelerated() && gFlashGordonEmitter != nullptr && board != nullptr &&
        board->GetParticles() != nullptr)
    {
        RefPtr<Emitter> emitter = new Emitter(gFlashGordonEmitter);
        emitter->mX = 512.0f;
        emitter->mY = 384.0f;
        emitter->mSizeFactor = 1.5f;
        board->GetParticles()->AddParticle(emitter.Get());
    }
    else
    {
        static const uint32_t kRingColors[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
        for (int ring = 0; ring < 5; ++ring)
        {
            for (int i = 0; i < 50; ++i)
            {
                RefPtr<SparkleParticle> sparkle = new SparkleParticle(512.0f, 384.0f);
                sparkle->mRainbow = false;
                sparkle->mColor = kRingColors[ParticleRandBelow(6)];
                sparkle->mLife = 50;
                sparkle->mCelDivisor = 4;
                sparkle->mCelOffset = 2;
                // Each ring starts 10 frames after the one before it, by beginning at a negative
                // age. The 50 sparkles of a ring are spread evenly around the circle at speed 10
                // with a jitter of ±2.5. y is negated because screen y grows downward.
                sparkle->mAge = -10 * ring;
                const float a = i * 2 * 3.1415927f / 50;
                sparkle->mVX = 10 * std::cos(a) + RandomFloat(-2.5f, 2.5f);
                sparkle->mVY = RandomFloat(-2.5f, 2.5f) - 10 * std::sin(a);
                mFrontSystem->AddParticle(sparkle.Get());
            }
        }
    }
    mFramesSinceFirework = 0;
    mFramesUntilFirework = 170;
}

}
