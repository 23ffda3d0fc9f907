/*
 * Models a fixed circle. Every setter keeps its box at centre plus or minus radius. SweepCircle
 * reports either an existing overlap, resolved at time 0, or the earliest time a moving circle
 * comes within the summed radii.
 */
#include "Peg.h"
#include "PhysSync.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

// Contacts are found this far short of touching, so that a resting circle
// is not caught overlapping by rounding.
constexpr float kSkin = 0.001f;

}

// The box is built from the default radius at once, so a new peg has a valid box.
Peg::Peg() : PhysObj(kShapePeg)
{
    UpdateBounds();
}

void Peg::Sync(DataSync& sync)
{
    PhysObj::Sync(sync);
    SyncFiniteFloat(sync, mCenter.x, "peg centre");
    SyncFiniteFloat(sync, mCenter.y, "peg centre");
    SyncBoundedFloat(sync, mRadius, 0.0f, kMaxRadius, "peg radius");
}

bool Peg::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    if (key.ToStdString() != "Dim_Radius")
        return PhysObj::SyncProperty(key, text, toText);
    // Only a radius the reader takes back (0 to kMaxRadius); any other
    // text leaves the radius as it is.
    PropSync::SyncFloatRange(&mRadius, text, toText, 0.0f, kMaxRadius);
    if (!toText)
        UpdateBounds();
    return true;
}

bool Peg::SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal)
{
    Vec2 w = *pos - mCenter;
    float reach = mRadius + radius;
    float ww = Dot(w, w);
    float inner = (reach - kSkin) * (reach - kSkin);
    // A circle already closer than the summed radii less kSkin is pushed out along the line of
    // centres; coincident centres use the +x direction.
    if (ww < inner)
    {
        float dist = std::sqrt(ww);
        Vec2 n(1.0f, 0.0f);
        if (dist == 0.0f)
            dist = 1.0f;
        else
            n = w * (1.0f / dist);
        *point = *pos + n * (reach - dist);
        *normal = n;
        *toi = 0.0f;
        return true;
    }
    float a = Dot(*vel, *vel);
    if (a == 0.0f)
        return false;
    float b = 2.0f * Dot(*vel, w);
    // The sweep runs against reach - kSkin, so the reported time falls just short of touching. ww
    // - inner is positive here because the overlap case has already returned.
    float disc = b * b - 4.0f * a * (ww - inner);
    if (disc < 0.0f)
        return false;
    float t = (-b - std::sqrt(disc)) / (2.0f * a);
    if (t < 0.0f || t > *toi)
        return false;
    *toi = t;
    // The normal comes from the starting offset w, not from the offset at the contact time.
    Vec2 n = w * (1.0f / std::sqrt(ww));
    *normal = n;
    *point = mCenter + n * reach;
    return true;
}

void Peg::SetPosition(const Vec2* position)
{
    mCenter = *position;
    UpdateBounds();
}

void Peg::UpdateBounds()
{
    mMinX = mCenter.x - mRadius;
    mMaxX = mCenter.x + mRadius;
    mMinY = mCenter.y - mRadius;
    mMaxY = mCenter.y + mRadius;
}

void Peg::SetRadius(float radius)
{
    mRadius = radius;
    UpdateBounds();
}

}
