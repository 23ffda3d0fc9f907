/*
 * A laser bullet: a small ball that flies in a straight line from its start position and is
 * removed from the level once its age passes its lifetime or it has left the 800 by 600 field
 * while still moving away. Its first accepted collision with any non-ball removes it and starts a
 * laser particle between it and what it hit. It is drawn as a red trail of line images spaced
 * along the path from start to now, which fades over the final 10 updates of its life. Age, start
 * and lifetime travel through DataSync; start and lifetime are synced only from version 110.
 */
#include "objects/Bullet.h"

#include "ParticleSystem.h"
#include "PhysSync.h"
#include "common/ResourceIds.h"
#include "effects/LaserParticle.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "objects/GameObj.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr float kScale = 1.28f;
// The trail covers the last 50 updates of the path.
constexpr int kTrailLength = 50;
constexpr int kFadeUpdates = 10;

}

Bullet::Bullet() : mAge(0.0f, 23)
{
    mClassType = kClassType;
    // The bullet creates its own GameObj and attaches it as its data, and bounds are updated after
    // the radius is set so they match the 6-unit ball.
    mGameObj = new GameObj(this);
    SetData(mGameObj);
    mSyncData = false;
    SetRadius(6.0f);
    UpdateBounds();
}

Bullet::~Bullet() = default;

void Bullet::Sync(DataSync& sync)
{
    Ball::Sync(sync);
    mAge.FrameTime::Sync(sync);
    if (sync.IsReading() && !std::isfinite(mAge.Get()))
        ThrowOakException("Bullet: age is not a finite number");
    // The trail is drawn from the age taken as whole updates.
    if (sync.IsReading() && std::fabs(mAge.Get()) > kMaxSyncedUpdates)
        ThrowOakException("Bullet: age %g is out of range", static_cast<double>(mAge.Get()));
    if (sync.GetVersion() >= 110)
    {
        SyncFiniteFloat(sync, mStartPos.x, "bullet start");
        SyncFiniteFloat(sync, mStartPos.y, "bullet start");
        // The lifetime is synced as a short, so only its low 16 bits survive: 70000 comes back as
        // 4464.
        uint32_t lifetime = static_cast<uint32_t>(mLifetime) & 0xFFFF;
        sync.SyncShort(lifetime);
        mLifetime = static_cast<int32_t>(lifetime);
    }
}

void Bullet::Update()
{
    UpdateBounds();
    mAge.Advance();
    // A lifetime of 0 or less never expires by age.
    bool expired = mLifetime > 0 && mAge.Get() > static_cast<float>(mLifetime);
    // A bullet outside the field counts as gone only while moving farther out, so one heading back
    // is kept.
    bool gone = (mMinX > 800.0f && mVelocity.x > 0.0f) || (mMinY > 600.0f && mVelocity.y > 0.0f) ||
                (mMaxX < 0.0f && mVelocity.x < 0.0f) || (mMaxY < 0.0f && mVelocity.y < 0.0f);
    if ((expired || gone) && mGameObj->GetLevel() != nullptr)
        mGameObj->RemoveFromLevel(this);
}

bool Bullet::AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity)
{
    (void)normal;
    (void)point;
    (void)velocity;
    // Collisions are switched off and the bullet leaves the level, and the true result accepts the
    // collision.
    SetCollidable(false);
    if (mGameObj->GetLevel() != nullptr)
        mGameObj->RemoveFromLevel(this);
    if (ParticleSystem* particles = mGameObj->GetParticles())
        particles->AddParticle(new LaserParticle(this, other));
    return true;
}

bool Bullet::CanCollideWith(PhysObj* other)
{
    return other->GetShapeKind() != kShapeBall;
}

int Bullet::GetTrailAlpha() const
{
    float age = mAge.Get();
    // Over the final 10 updates alpha falls linearly: with lifetime 100 and age 95 it is 5 * 255 /
    // 10, or 127; past the lifetime it turns negative and Draw skips the bullet.
    if (mLifetime > 0 && age > static_cast<float>(mLifetime - kFadeUpdates))
        return static_cast<int>((static_cast<float>(mLifetime) - age) * 255.0f / kFadeUpdates);
    return 255;
}

void Bullet::Draw(Graphics* g)
{
    Image* line = IMAGE_BULLETLINE;
    if (line == nullptr)
        return;
    int alpha = GetTrailAlpha();
    if (alpha <= 0)
        return;
    if (alpha < 255)
        g->SetColorizeImages(true);
    float age = mAge.Get();
    int halfW = line->mWidth / 2;
    int halfH = line->mHeight / 2;
    Color red(255, 0, 0, alpha);
    // One image is drawn for each whole update of the last 50, placed at e/age of the way from
    // start to now, which assumes a straight path; at age 60.5 the images run from e 10 through
    // 60. The loop runs only when age is above e, so the division never uses 0.
    for (int e = std::max(0, static_cast<int>(age) - kTrailLength); static_cast<float>(e) < age; ++e)
    {
        float t = static_cast<float>(e) / age;
        Vec2 p = mStartPos + (mPosition - mStartPos) * t;
        g->SetColor(red);
        // Play-field positions are multiplied by kScale and the image is centred; for example x
        // 100 lands at 128 minus half the image width.
        g->DrawImage(line, DrawCoord(p.x * kScale - static_cast<float>(halfW)),
                     DrawCoord(p.y * kScale - static_cast<float>(halfH)));
    }
    g->SetColor(red);
    g->DrawImage(line, DrawCoord(mPosition.x * kScale - static_cast<float>(halfW)),
                 DrawCoord(mPosition.y * kScale - static_cast<float>(halfH)));
    g->SetColorizeImages(false);
}

}
