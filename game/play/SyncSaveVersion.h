#pragma once
#include "PhysSync.h"

namespace Lark
{

class DataSync;

// The version of level files, the editor's copy buffers and rewind
// snapshots that this game writes.
constexpr int kSaveVersion = 113;
// The newest version read: earlier builds of this game wrote 114, whose
// layout is 113's, so their levels and copy buffers still load.
constexpr int kNewestSaveVersion = 114;

// The save stream's header, only when the stream carries no version yet: the
// stream version (1 to kNewestSaveVersion), then, from version 2 on, the physics library's
// version record. Throws "Invalid save version: %d" or "Invalid PhysLib
// version: %d" on reading. Afterwards the physics object version is the
// current one again, unless a snapshot of the running game is being
// synced (gInGameSnapshot): its objects keep the version the snapshot
// carries.
void SyncSaveVersion(DataSync& sync);

// Raised for the life of a snapshot of the running game being saved or
// restored (the rewind, a replay's start, a duel's level state): sets
// gInGameSnapshot, and keeps the physics versions that a snapshot read
// brings to the objects it builds, giving back the ones in effect before
// when it ends.
class InGameSnapshotScope
{
public:
    InGameSnapshotScope();
    ~InGameSnapshotScope();
    InGameSnapshotScope(const InGameSnapshotScope&) = delete;
    InGameSnapshotScope& operator=(const InGameSnapshotScope&) = delete;

private:
    bool mOld;
    PhysVersionScope mVersions;
};

}
