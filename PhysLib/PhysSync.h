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

// A float that must be finite when read (positions, velocities, radii,
// mover values); a damaged stream throws naming the field.
void SyncFiniteFloat(DataSync& sync, float& value, const char* what);

}
