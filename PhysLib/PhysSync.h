#pragma once
#include "core/RefPtr.h"

namespace Lark
{

class DataSync;
class PhysObj;
class PhysObjData;

// References in factory form: int32 -2 for null, the id of an object
// already in the stream, or -1, the class-type byte and the object's Sync.
// An unknown type code throws "DataSync: Unknown factory type".
void SyncPhysObjRef(DataSync& sync, RefPtr<PhysObj>& object);
void SyncPhysObjDataRef(DataSync& sync, RefPtr<PhysObjData>& data);

// The library's version record. False when the stream is newer than the
// library; an older stream sets gPhysObjVersion to its version.
bool SyncPhysLibVersion(DataSync& sync);

// Holds gPhysLibVersion and gPhysObjVersion for the life of a read whose
// version record may change them: the objects built during the read take
// the stream's versions, and the ones in effect before come back when the
// scope ends, also when the read throws.
class PhysVersionScope
{
public:
    PhysVersionScope();
    ~PhysVersionScope();
    PhysVersionScope(const PhysVersionScope&) = delete;
    PhysVersionScope& operator=(const PhysVersionScope&) = delete;

private:
    int mLibVersion;
    int mObjVersion;
};

// A float that must be finite when read (positions, velocities, radii,
// mover values); a damaged stream throws naming the field.
void SyncFiniteFloat(DataSync& sync, float& value, const char* what);

// Times counted in updates (timers, ages) are at most this far from 0:
// 2^24 updates, over 46 hours of play at 100 a second, which no level runs
// for; the count stays exact in a float and far inside an int.
constexpr float kMaxSyncedUpdates = 16777216.0f;

// The same for a size, speed or time that the game later takes as a whole
// number: a value read farther from 0 than limit throws naming the field
// ("PhysLib: <what> <value> is out of range").
void SyncBoundedFloat(DataSync& sync, float& value, float limit, const char* what);
// The same with a range of its own: a value read below minimum or above
// maximum throws.
void SyncBoundedFloat(DataSync& sync, float& value, float minimum, float maximum, const char* what);

}
