/*
 * Reads and writes the collision library's stream pieces through DataSync. It handles factory-form
 * references built by the installed object and data factories, the library's version record, and
 * float reads that throw on a non-finite or out-of-range value. SyncPhysLibVersion writes or reads
 * the version globals that new objects take, so a reader holds a PhysVersionScope around it to get
 * the earlier values back. The bounded reads run the finite check first, so a NaN is reported as
 * not finite rather than out of range.
 */
#include "PhysSync.h"
#include "PhysObj.h"
#include "PhysObjData.h"
#include "core/OakException.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

// The version this library writes; a stream above it makes SyncPhysLibVersion return false.
constexpr int kLibVersion = 3;

PhysObj* MakePhysObj(int code)
{
    // Null when no factory is installed, which DataSync then reports as an unknown factory type.
    return gPhysObjFactory != nullptr ? gPhysObjFactory(code) : nullptr;
}

PhysObjData* MakePhysObjData(int code)
{
    return gPhysObjDataFactory != nullptr ? gPhysObjDataFactory(code) : nullptr;
}

template<class T>
void SyncFactoryRef(DataSync& sync, RefPtr<T>& object, T* (*make)(int))
{
    // DataSync raises "DataSync: Unknown factory type" when make gives null.
    sync.SyncRefCount(object, make);
}

}

void SyncPhysObjRef(DataSync& sync, RefPtr<PhysObj>& object)
{
    SyncFactoryRef<PhysObj>(sync, object, MakePhysObj);
}

void SyncPhysObjDataRef(DataSync& sync, RefPtr<PhysObjData>& data)
{
    SyncFactoryRef<PhysObjData>(sync, data, MakePhysObjData);
}

bool SyncPhysLibVersion(DataSync& sync)
{
    // A write records kLibVersion whatever an earlier read left in the global.
    if (sync.IsWriting())
        gPhysLibVersion = kLibVersion;
    sync.SyncLong(gPhysLibVersion);
    // A newer stream returns false with gPhysLibVersion already set to the stream's value.
    if (gPhysLibVersion > kLibVersion)
        return false;
    // An older stream has no object version field: a version-2 stream builds objects of version 2.
    if (gPhysLibVersion < kLibVersion)
    {
        gPhysObjVersion = gPhysLibVersion;
        return true;
    }
    sync.SyncLong(gPhysObjVersion);
    return true;
}

PhysVersionScope::PhysVersionScope() : mLibVersion(gPhysLibVersion), mObjVersion(gPhysObjVersion) {}

PhysVersionScope::~PhysVersionScope()
{
    gPhysLibVersion = mLibVersion;
    gPhysObjVersion = mObjVersion;
}

void SyncFiniteFloat(DataSync& sync, float& value, const char* what)
{
    sync.SyncFloat(value);
    if (sync.IsReading() && !std::isfinite(value))
        ThrowOakException("PhysLib: %s is not a finite number", what);
}

void SyncBoundedFloat(DataSync& sync, float& value, float limit, const char* what)
{
    // A symmetric range: limit 1000 accepts -1000 through 1000.
    SyncBoundedFloat(sync, value, -limit, limit, what);
}

void SyncBoundedFloat(DataSync& sync, float& value, float minimum, float maximum, const char* what)
{
    SyncFiniteFloat(sync, value, what);
    if (sync.IsReading() && (value < minimum || value > maximum))
        ThrowOakException("PhysLib: %s %g is out of range", what, static_cast<double>(value));
}

}
