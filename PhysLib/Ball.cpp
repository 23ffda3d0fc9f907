/*
 * Moves a ball through one time step. Update adds gravity to the velocity and rebuilds the
 * bounding box. MoveAndCollide then walks the step contact by contact: it asks the candidates for
 * a contact, lets both sides veto it, applies the response and continues with the remaining time,
 * up to kMaxContacts contacts. CollideDynamic separates two overlapping balls and exchanges their
 * velocity along the line between their centres. Sync and SyncProperty read and write position,
 * velocity and radius with range checks.
 */
#include "Ball.h"
#include "PhysSync.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

// A gap left in CollideDynamic, so balls that are just touching do not count as overlapping.
constexpr float kSkin = 0.001f;
constexpr int kMaxContacts = 10;

}

Ball::Ball() : PhysObj(kShapeBall)
{
    UpdateBounds();
}

void Ball::Sync(DataSync& sync)
{
    PhysObj::Sync(sync);
    SyncFiniteFloat(sync, mPosition.x, "ball position");
    SyncFiniteFloat(sync, mPosition.y, "ball position");
    SyncFiniteFloat(sync, mVelocity.x, "ball velocity");
    SyncFiniteFloat(sync, mVelocity.y, "ball velocity");
    SyncBoundedFloat(sync, mRadius, 0.0f, kMaxRadius, "ball radius");
}

bool Ball::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    if (key.ToStdString() != "Dim_Radius")
        return PhysObj::SyncProperty(key, text, toText);
    // Only a radius the reader takes back (0 to kMaxRadius); any other
    // text leaves the radius as it is.
    PropSync::SyncFloatRange(&mRadius, text, toText, 0.0f, kMaxRadius);
    // The radius changes only when text is read, so the box is rebuilt only then.
    if (!toText)
        UpdateBounds();
    return true;
}

void Ball::Update()
{
    // Gravity is applied before the box is rebuilt, so the box uses the new velocity.
    mVelocity.y += gGravity * gTimeStep;
    UpdateBounds();
}

void Ball::SetPosition(const Vec2* position)
{
    mPosition = *position;
    UpdateBounds();
}

void Ball::UpdateBounds()
{
    mMinX = mPosition.x - mRadius;
    mMaxX = mPosition.x + mRadius;
    mMinY = mPosition.y - mRadius;
    mMaxY = mPosition.y + mRadius;
    // The box spans the circle where the step starts and where it ends. For example, at (0,0) with
    // radius 10 and velocity (-3,4), x runs from -13 to 10 and y from -10 to 14.
    if (mVelocity.x < 0.0f)
        mMinX += mVelocity.x;
    else
        mMaxX += mVelocity.x;
    if (mVelocity.y < 0.0f)
        mMinY += mVelocity.y;
    else
        mMaxY += mVelocity.y;
}

void Ball::Advance(float t)
{
    mPosition = mPosition + mVelocity * t;
}

bool Ball::OnContactLimit(float)
{
    return true;
}

PhysObj* Ball::FindEarliestContact(std::vector<PhysObj*>& candidates, float* toi, Vec2* point, Vec2* normal)
{
    PhysObj* hit = nullptr;
    for (PhysObj* c : candidates)
    {
        // The candidate is skipped unless both sides allow the pair.
        if (!c->IsCollidable() || !CanCollideWith(c) || !c->CanCollideWith(this))
            continue;
        // The same toi, point and normal are passed to every candidate. The result is the last
        // candidate whose GetTimeOfImpact returned true, with the outputs as that call left them.
        if (c->GetTimeOfImpact(this, &mPosition, &mVelocity, mRadius, toi, point, normal))
            hit = c;
    }
    return hit;
}

void Ball::MoveAndCollide(std::vector<PhysObj*>& candidates)
{
    float t = gTimeStep;
    if (candidates.empty() || !IsCollidable())
    {
        Advance(t);
        return;
    }
    for (int n = 0;; ++n)
    {
        float toi = t;
        Vec2 point, normal;
        PhysObj* hit = FindEarliestContact(candidates, &toi, &point, &normal);
        if (hit == nullptr)
            break;
        Vec2 v = hit->GetVelocityAt(this, &point, &normal);
        // If either side vetoes, the ball moves straight through the remaining time, ignoring this
        // contact.
        if (!AcceptCollision(hit, &normal, &point, &v) || !hit->AcceptCollision(this, &normal, &point, &v))
        {
            Advance(t);
            return;
        }
        mPosition = point;
        // The hit object's handler goes first. The ball's own response runs only if that handler
        // returns false.
        if (!hit->HandleCollision(this, &normal, &v))
            HandleCollision(hit, &normal, &v);
        // The remaining time shrinks by the time of impact, for example 1.0 - 0.4 = 0.6. The next
        // search starts toi at that remainder.
        t -= toi;
        // n counts from 0, so the check fires after the tenth contact.
        if (n >= kMaxContacts - 1)
        {
            if (!OnContactLimit(t))
                Advance(t);
            return;
        }
    }
    Advance(t);
}

bool Ball::HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity)
{
    const Vec2& n = *normal;
    Vec2 r = mVelocity - *velocity;
    float d = Dot(r, n);
    // A relative velocity that is not moving into the surface is left unchanged.
    if (d >= 0.0f)
        return true;
    // If the normal has a y component and the other object's GetRolly value exceeds the approach
    // speed, the normal part is removed and the ball slides. Otherwise the normal part is
    // reflected and the whole result is scaled by GetBouncy. For example, with r = (0,-5) and n =
    // (0,1), a rolly of 6 gives (0,0), and otherwise the result is (0,5) times bouncy.
    if (n.y != 0.0f && other->GetRolly() > -d)
        r = r - n * d;
    else
        r = (r - n * (2.0f * d)) * other->GetBouncy();
    mVelocity = r + *velocity;
    return true;
}

bool Ball::CollideDynamic(PhysObj* other)
{
    if (other->GetShapeKind() != kShapeBall || !IsCollidable() || !other->IsCollidable())
        return false;
    if (!other->CanCollideWith(this) || !CanCollideWith(other))
        return false;
    Ball* b = static_cast<Ball*>(other);
    float reach = mRadius + b->mRadius;
    Vec2 d = mPosition - b->mPosition;
    float dd = Dot(d, d);
    // The comparison uses squared lengths, so the square root is taken only for balls that
    // overlap. With radii 10 and 10, they count as overlapping at a distance of 19.999 or less.
    if (dd > (reach - kSkin) * (reach - kSkin))
        return false;
    // Coincident centres have no direction: push apart along x.
    float dist = std::sqrt(dd);
    Vec2 n(1.0f, 0.0f);
    if (dist == 0.0f)
        dist = 1.0f;
    else
        n = d * (1.0f / dist);
    // Each ball moves by half the overlap. At a distance of 16, each moves 2 and they end 20
    // apart.
    float h = (reach - dist) * 0.5f;
    mPosition = mPosition + n * h;
    b->mPosition = b->mPosition - n * h;
    // The factor 2 * 0.5 is 1, so the two balls swap their velocity components along n. For
    // example, with velocities (-2,0) and (0,0) and n = (1,0), they end at (0,0) and (-2,0).
    float j = Dot(b->mVelocity - mVelocity, n) * 2.0f * 0.5f;
    mVelocity = mVelocity + n * j;
    b->mVelocity = b->mVelocity - n * j;
    return true;
}

}
