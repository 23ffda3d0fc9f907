/*
 * Builds the level-up medal. The kind picks the image and, in SetPath, the flight. Each update
 * runs Burst before the zoom particle's own update.
 */
#include "effects/ZoomParticleLevelUpMedal.h"

#include "ParticleSystem.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "effects/SparkleParticle.h"
#include "effects/ZoomParticleGoldPath.h"
#include "math/Spline2.h"

#include <cmath>

namespace Lark
{

namespace
{

Image* MedalImage(int kind)
{
    if (kind == 0)
        return IMAGE_LEVELUP_GOLDSTAR;
    if (kind == 1)
        return IMAGE_LEVELUP_SILVERSTAR;
    // Any kind other than 0 and 1 gets the check mark.
    return IMAGE_LEVELUP_CHECKMARK;
}

}

// The images are not owned, so the particle does not delete them.
ZoomParticleLevelUpMedal::ZoomParticleLevelUpMedal(int kind) : ZoomParticle(MedalImage(kind), false), mKind(kind)
{
}

void ZoomParticleLevelUpMedal::SetPath(float fromX, float fromY, float toX, float toY)
{
    mStartX = fromX;
    mStartY = fromY;
    mEndX = toX;
    mEndY = toY;
    mX = fromX;
    mY = fromY;
    mPath.reset();
    if (mKind >= 2)
    {
        mMoveDuration = 30;
        return;
    }
    if (mKind == 1)
    {
        mMoveDuration = 40;
        Spline2* spline = new Spline2();
        spline->AddPoint(fromX, fromY);
        // The silver curve bends through a point 300 to the left of the midpoint and 100 greater
        // in y.
        spline->AddPoint((fromX + toX) / 2.0f - 300.0f, (fromY + toY) / 2.0f + 100.0f);
        spline->AddPoint(toX, toY);
        spline->Solve();
        mPath.reset(spline);
        return;
    }
    mMoveDuration = 70;
    mPath.reset(new ZoomParticleGoldPath());
    // The gold path ignores `from`, so the medal starts at the path's own first point.
    const PathPoint p = mPath->GetPoint(0.0f);
    mX = p.first;
    mY = p.second;
}

void ZoomParticleLevelUpMedal::Burst()
{
    ParticleSystem* system = GetCurrentSystem();
    if (mKind != 0 || system == nullptr || mSparkleColors.empty())
        return;
    // Bursts only after arrival, for 19 updates from one past the move's end. Each of those
    // updates sends five sparkles from a ring of radius 40, flying outward at speeds from 1 to 4.
    if (mAge <= mMoveDuration || mAge >= mMoveDuration + 20)
        return;
    for (int i = 0; i < 5; ++i)
    {
        const float angle = RandomFloat(0.0f, 6.2831855f);
        const float speed = RandomFloat(1.0f, 4.0f);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        SparkleParticle* sparkle = MakeSparkle(mX + c * 40.0f, mY + s * 40.0f);
        sparkle->mVX = c * speed;
        sparkle->mVY = s * speed;
        system->AddParticleNear(sparkle, this, false);
    }
}

bool ZoomParticleLevelUpMedal::UpdateParticle()
{
    Burst();
    ZoomParticle::UpdateParticle();
    return true;
}

}
