/*
 * Moves a point from the boss's starting position toward the orb's current position, advancing one
 * time step of progress per update. The particle image is drawn in screen space, rotated along its
 * motion.
 */
#include "effects/BossParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "math/LazyTransform.h"

#include <cmath>

namespace Lark
{

BossParticle::BossParticle(PhysObj* source, PhysObj* target, int duration)
    : mDuration(duration), mSource(source), mTarget(target)
{
    const Vec2 p = source->GetPosition();
    mStartX = mX = p.x;
    mStartY = mY = p.y;
    mLife = 0;
}

bool BossParticle::UpdateParticle()
{
    // The stream ends on the update where progress reaches the duration; a duration of 40 with
    // progress 10 places it a quarter of the way.
    mProgress += gBossParticleTimeStep;
    if (mProgress >= static_cast<float>(mDuration))
        return false;
    const Vec2 target = mTarget->GetPosition();
    const float f = mProgress / static_cast<float>(mDuration);
    const float x = mStartX + (target.x - mStartX) * f;
    const float y = mStartY + (target.y - mStartY) * f;
    mVX = x - mX;
    mVY = y - mY;
    mX = x;
    mY = y;
    return true;
}

void BossParticle::DrawParticle(Graphics* g)
{
    Image* image = IMAGE_BOSS_PARTICLE;
    if (image == nullptr)
        return;
    g->SetColorizeImages(true);
    g->SetColor(Color::ColorFromInt(0xFF0000));
    LazyTransform t;
    t.RotateRad(std::atan2(-mVY, mVX));
    g->DrawImageTransform(image, t, Scale800To1024X(mX), Scale800To1024Y(mY));
    g->SetColorizeImages(false);
}

}
