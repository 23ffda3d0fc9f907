#pragma once

#include <cstdint>
#include <vector>

namespace Lark
{

struct PurgeEntry;

// Frees memory on demand: every image not drawn in the current frame that
// holds a picture, and every loaded sound that is not playing, is offered,
// and the offers are purged oldest first until bytesWanted bytes are freed.
// Runs under the application's critical section, which keeps the images
// and sounds alive meanwhile; the purge functions run with it held. Answers
// the bytes freed; 0 without an application.
uint32_t RunMemoryPurge(uint32_t bytesWanted);
// Sorts entries by ascending priority and purges them in that order until
// bytesWanted bytes are freed (0 purges nothing), under the application's
// critical section. Answers the bytes freed.
uint32_t PurgeSortedEntries(uint32_t bytesWanted, std::vector<PurgeEntry>& entries);
// An entry for every image of the application that may be purged.
void CollectImagePurgeEntries(std::vector<PurgeEntry>& entries);
// Passes a change of image or sound memory (bytes) to the application's
// accounting; nothing without an application.
void AddMemoryUsage(int32_t bytes);

}
