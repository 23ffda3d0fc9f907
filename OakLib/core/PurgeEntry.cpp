/*
 * Runs a memory purge: entries are sorted by priority, then their purge functions are called in
 * that order until enough bytes are freed.
 */
#include "core/PurgeEntry.h"

#include <algorithm>

namespace Lark
{

uint32_t PurgeEntriesInOrder(uint32_t bytesWanted, std::vector<PurgeEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const PurgeEntry& a, const PurgeEntry& b) { return a.mPriority < b.mPriority; });
    // The sort happens even for a wish of 0, so the caller's vector is left in priority order in
    // every case.
    if (bytesWanted == 0)
        return 0;
    uint64_t freed = 0;
    for (const PurgeEntry& entry : entries)
    {
        if (entry.mFunction == nullptr)
            continue;
        const int32_t bytes = entry.mFunction(entry.mObject);
        if (bytes > 0)
            freed += uint32_t(bytes);
        if (freed >= bytesWanted)
            break;
    }
    // freed is 64-bit, so summing many int32 answers cannot overflow, and the result is clamped to
    // UINT32_MAX.
    return freed > UINT32_MAX ? UINT32_MAX : uint32_t(freed);
}

}
