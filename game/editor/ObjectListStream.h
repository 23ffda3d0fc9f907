#pragma once
#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

class DataSync;
class PhysObj;

// The level editor's stream of a list of objects, used by the copy buffers
// (in memory and as files) and by duplicating: the save-version tag, then
// the objects in the level file's list form (a 32-bit count, then each
// object by the game's class-code factory, with the objects it refers to,
// such as a group's members).

// Restarts sync's memory writer (1024 bytes to begin with) and writes the
// objects into it.
void WriteObjectListStream(DataSync& sync, const std::vector<RefPtr<PhysObj>>& objects);

// Reads new objects from the bytes that source's writer holds (not copied),
// whatever factory is installed. Throws OakException for a damaged or
// newer stream, an empty entry or an object listed twice.
void ReadObjectListStream(const DataSync& source, std::vector<RefPtr<PhysObj>>& objects);

// The same over bytes in memory.
void ReadObjectListBytes(const void* data, int length, std::vector<RefPtr<PhysObj>>& objects);

}
