/*
 * Syncs the save version once per stream, accepting 1..kNewestSaveVersion. From version 2 on it
 * also checks the PhysLib version, resetting the global on refusal. InGameSnapshotScope sets
 * gInGameSnapshot for its lifetime and then restores the previous value.
 */
#include "play/SyncSaveVersion.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

namespace Lark
{

namespace
{

constexpr int kCurrentPhysObjVersion = 3;

}

void SyncSaveVersion(DataSync& sync)
{
    // A stream whose version is already set returns at once, so repeated calls do nothing.
    if (sync.GetVersion() != 0)
        return;
    if (!sync.SyncVersion(kSaveVersion, 1, kNewestSaveVersion))
        ThrowOakException("Invalid save version: %d", sync.GetVersion());
    if (sync.GetVersion() >= 2 && !SyncPhysLibVersion(sync))
    {
        // A refused stream must not leave its version for the next reader.
        int refused = gPhysLibVersion;
        gPhysLibVersion = kCurrentPhysObjVersion;
        ThrowOakException("Invalid PhysLib version: %d", refused);
    }
    // Inside an in-game snapshot the current gPhysObjVersion is left alone.
    if (!gInGameSnapshot)
        gPhysObjVersion = kCurrentPhysObjVersion;
}

InGameSnapshotScope::InGameSnapshotScope() : mOld(gInGameSnapshot)
{
    gInGameSnapshot = true;
}

InGameSnapshotScope::~InGameSnapshotScope()
{
    gInGameSnapshot = mOld;
}

}
