#pragma once
#include "common/FrameTime.h"
#include "core/RefCount.h"
#include "objects/LayerPosition.h"
#include "parse/PropSync.h"

#include <vector>

namespace Lark
{

class DataSync;
class LarkString;
class PhysObj;

// The stored positions of one object, one per layer of the level, and the
// running move from where the object stood to the position of a new layer.
// Hung on the object's game data; holds no reference to the object.
class ObjLayerGroup : public RefCount, public PropSync
{
public:
    // One position, captured from the object; cycle on.
    explicit ObjLayerGroup(PhysObj* obj);
    ~ObjLayerGroup() override;

    // Sets the object and applies the current position.
    void SetObject(PhysObj* obj);
    PhysObj* GetObject() const { return mObject; }

    void StoreCurrentPosition();
    // Grows the list to n, capturing each new entry; never shortens it.
    void SetPositionCount(int n);
    // Grows like SetPositionCount or cuts the list to n entries.
    void ResizePositions(int n);
    // indices are 1-based; the list becomes those entries in that order.
    // Nothing changes when one lies outside the list.
    void ReorderPositions(const std::vector<int>& indices);
    // Clamps n into the list.
    void SelectPosition(int n);
    // Starts a move of the given updates to entry n (a ball, or updates
    // below 1, jumps there). Entries outside the list are ignored.
    void GoToPosition(int n, int updates);
    void ApplyCurrent();
    void FinishTransition();
    void RecomputeFlags();

    // The current entry; (0, 0) and 0 when the list is empty.
    void GetCurrentPosition(float& x, float& y) const;
    float GetCurrentAngle() const;
    void SetEntryPosition(float x, float y);
    void SetEntryAngle(float angle);
    void OffsetAll(float dx, float dy);

    // Once per update, from the game data's update.
    void Update();

    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;
    void Sync(DataSync& sync);

    int GetCurrent() const { return mCurrent; }
    int GetPositionCount() const { return static_cast<int>(mPositions.size()); }
    const std::vector<LayerPosition>& GetPositions() const { return mPositions; }
    bool GetCycle() const { return mCycle; }
    void SetCycle(bool cycle) { mCycle = cycle; }
    // A move runs.
    bool IsMoving() const { return mMoveTime > 0; }
    int GetMoveTime() const { return mMoveTime; }
    float GetTransitionTimer() const { return mTimer.Get(); }

private:
    void SyncLegacy(DataSync& sync);
    void SyncPositionList(DataSync& sync, bool legacy);
    void AfterRead(bool recompute);
    void ClampCurrent();
    bool IsGroup() const;

    PhysObj* mObject;  // not owned
    int mCurrent = 0;
    std::vector<LayerPosition> mPositions;
    bool mCycle = true;
    bool mChanged = true;
    FrameTime mTimer;      // updates since the move started (1 at its start)
    int mMoveTime = 0;     // updates of the running move; 0: none
    LayerPosition mStart;  // where the running move started
};

}
