#pragma once
#include <functional>
#include <string>

namespace Lark
{

class DataSync;

// A stored object's format: the one Sync function that both reads and
// writes it (see DataSync).
using SyncFunction = std::function<void(DataSync&)>;

// Whole-file storage of one object through the application's file
// operations (AppFileHooks.h), so that demo recording and playback see it.

// Runs sync in write mode and stores what it wrote as the whole file. False
// when the object refuses to be stored (an OakException) or the file cannot
// be written; the old file is then kept.
bool WriteSyncToFile(const std::string& path, const SyncFunction& sync);

// Reads the whole file and runs sync in read mode over it. False when the
// file is missing, empty or damaged (sync threw an OakException); the object
// then holds whatever was read before the damage, and the caller clears it.
bool ReadSyncFromFile(const std::string& path, const SyncFunction& sync);

}
