#pragma once

namespace Lark
{

class DataSync;
class PhysObj;

// One stored position of an object in a layer: its base position (a
// mover's anchor, else the object's position; play-field units) and its
// rotation (radians). The flags say which parts the group moves; they are
// derived from the whole list (ObjLayerGroup::RecomputeFlags).
struct LayerPosition
{
    bool mHasPosition = false;
    bool mHasRotation = false;
    float mX = 0.0f;
    float mY = 0.0f;
    float mAngle = 0.0f;

    // Takes the object's base position and rotation; flags unchanged.
    void Capture(const PhysObj* obj);
    // Sets the parts whose flags are set.
    void ApplyTo(PhysObj* obj) const;
    // This position at weight x, start at 1 - x; the angle turns the short
    // way.
    void ApplyBlend(PhysObj* obj, const LayerPosition& start, float x) const;
    // The parts whose flags are clear are taken from the object.
    void FillUnset(const PhysObj* obj);
    void Sync(DataSync& sync);
    // Streams of version 99 and older.
    void SyncLegacy(DataSync& sync);
};

// The base position of an object: its mover's anchor when it has a mover.
void GetBasePosition(const PhysObj* obj, float& x, float& y);
// Moves the mover's anchor and re-applies the mover, else moves the object.
void SetBasePosition(PhysObj* obj, float x, float y);

}
