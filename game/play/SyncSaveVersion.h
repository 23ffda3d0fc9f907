#pragma once

namespace Lark
{

class DataSync;

// The version of saved games and level files that this game writes.
constexpr int kSaveVersion = 114;

// Set while a rewind snapshot is written or read: the physics objects keep
// the object version of the stream they belong to.
extern bool gRewindSnapshotSync;

// The save stream's header, only when the stream carries no version yet: the
// stream version (1 to 114), then, from version 2 on, the physics library's
// version record. Throws "Invalid save version: %d" or "Invalid PhysLib
// version: %d" on reading. Afterwards the physics object version is the
// current one again, unless a rewind snapshot is being synced.
void SyncSaveVersion(DataSync& sync);

}
