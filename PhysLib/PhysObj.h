#pragma once
#include "Vec2.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "parse/PropSync.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class Graphics;

class DataSync;
class Mover;
class PhysObjData;

// Fraction of a step one update moves (lowered by slow motion) and the
// gravity added to a ball's vertical velocity per step.
extern float gTimeStep;
// Deliberately fixed: 0.08, the game's one gravity.
extern float gGravity;
// The library's stream version and the behaviour version objects take when
// they are built; both 3 unless an older stream was read.
extern int gPhysLibVersion;
extern int gPhysObjVersion;

// The editor's properties place objects and mover paths at most this far
// from the origin (play-field units): far past any play field, and near
// enough that a position plus its mover's swing stays a finite number,
// which every level stream needs.
constexpr float kMaxEditedCoordinate = 1000000.0f;

enum PhysShapeKind
{
    kShapeLine = 1,
    kShapeBall = 2,
    kShapePeg = 3,
    kShapePoly = 4,
    kShapeGroup = 5
};

// The base of every shape of the collision library. Shared through RefPtr;
// the collision manager holds plain pointers and must be told before an
// object goes away.
class PhysObj : public RefCount, public PropSync
{
public:
    explicit PhysObj(int shapeKind);
    ~PhysObj() override;

    virtual void Sync(DataSync& sync);
    virtual int GetClassType() const { return mClassType; }
    virtual bool SyncProperty(const LarkString& key, LarkString& text, bool toText);
    virtual void Update();
    virtual void BeginStep();
    virtual void EndStep();
    virtual void MoveAndCollide(std::vector<PhysObj*>& candidates) { (void)candidates; }
    virtual bool CollideDynamic(PhysObj* other) { (void)other; return false; }
    virtual bool IsDynamic() const { return false; }
    virtual void ApplyMover();
    // Plain objects draw nothing; segments and polygons draw their lines,
    // the game's objects their pictures.
    virtual void Draw(Graphics* g) { (void)g; }
    virtual void PrecacheImages() {}
    virtual void MoveBy(const Vec2* offset);
    virtual void SetRotation(float radians) { (void)radians; }
    // Sweeps a circle moving by vel over one step. toi holds the latest time
    // still wanted and receives the contact time; point is the contact point
    // on the circle, normal points from this shape towards the circle.
    virtual bool SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal);
    virtual bool GetTimeOfImpact(PhysObj* mover, const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal);
    virtual Vec2 GetPosition() const = 0;
    virtual void SetPosition(const Vec2* position) = 0;
    virtual Vec2 GetCenter() const { return GetPosition(); }
    virtual Vec2 GetVelocity() const { return mStepPosition; }
    virtual float GetRotation() const { return 0.0f; }
    virtual float GetAngularVelocity() const { return mStepRotation; }
    virtual Vec2 GetRotationCenter() const { return GetCenter(); }
    virtual Vec2 GetVelocityAt(PhysObj* other, const Vec2* point, const Vec2* normal) const;
    virtual void SetMover(Mover* mover);
    virtual bool AcceptCollision(PhysObj* other, const Vec2* normal, const Vec2* point, const Vec2* velocity);
    virtual bool HandleCollision(PhysObj* other, const Vec2* normal, const Vec2* velocity);
    virtual bool CanCollideWith(PhysObj* other) { (void)other; return true; }

    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

    Mover* GetMover() const { return mMover.Get(); }
    void AnchorMover();

    int GetShapeKind() const { return mShapeKind; }
    int GetObjVersion() const { return mObjVersion; }
    float GetBouncy() const { return mBouncy; }
    float GetRolly() const { return mRolly; }
    void SetBouncy(float bouncy) { mBouncy = bouncy; }
    void SetRolly(float rolly) { mRolly = rolly; }
    bool IsCollidable() const { return mCollidable; }
    bool IsVisible() const { return mVisible; }
    void SetCollidable(bool on) { mCollidable = on; }
    void SetVisible(bool on) { mVisible = on; }
    int GetUserInt() const { return mUserInt; }
    void SetUserInt(int value) { mUserInt = value; }
    int GetEditorInt() const { return mEditorInt; }
    void SetEditorInt(int value) { mEditorInt = value; }
    const std::string& GetUserId() const { return mUserId; }
    void SetUserId(const std::string& id) { mUserId = id; }
    PhysObjData* GetData() const { return mData.Get(); }
    void SetData(PhysObjData* data);

    // The bounding box, read in place by the collision manager.
    float mMinX = 0.0f;
    float mMaxX = 0.0f;
    float mMinY = 0.0f;
    float mMaxY = 0.0f;

protected:
    // A text property that a stream stores as a string (at most 65535
    // bytes): a longer text leaves the value, so that every save can write it.
    static void SyncStreamString(std::string* value, LarkString& text, bool toText);

    int mShapeKind;
    int mClassType;
    bool mSyncData = true;
    bool mSyncFactors = true;
    bool mSyncBounds = true;

private:
    bool SyncMoverProperty(const LarkString& key, LarkString& text, bool toText);
    void SyncMover(DataSync& sync, bool hasMover);

    RefPtr<Mover> mMover;
    float mBouncy = 0.75f;
    float mRolly = 1.4f;
    bool mCollidable = true;
    bool mVisible = true;
    int mUserInt = 0;
    int mEditorInt = 0;
    RefPtr<PhysObjData> mData;
    std::string mUserId;
    float mStepRotation = 0.0f;
    Vec2 mStepPosition;
    int mObjVersion;
};

// Builds a physics object for a class-type code, or null for an unknown one.
using PhysObjFactoryFn = PhysObj* (*)(int classType);
// The library's own factory: 1 Line, 2 Ball, 3 Peg, 4 Poly.
PhysObj* CreatePhysLibObject(int classType);
extern PhysObjFactoryFn gPhysObjFactory;

}
