#pragma once
#include <cstdint>
#include <vector>

namespace Lark
{

// One offer to a memory purge: an object whose data can be rebuilt, the
// order it goes in (lower priorities are purged first; images and sounds
// use the update number of their last use, so the oldest goes first) and
// the function that frees what it can of it and answers the bytes freed.
struct PurgeEntry
{
    using PurgeFunction = int32_t (*)(void* object);

    int32_t mPriority = 0;
    void* mObject = nullptr;         // not owned
    PurgeFunction mFunction = nullptr;

    PurgeEntry() = default;
    PurgeEntry(int32_t priority, void* object, PurgeFunction function)
        : mPriority(priority), mObject(object), mFunction(function)
    {
    }
};

// Sorts the entries by ascending priority (equal priorities in no set
// order), then purges them in that order until the bytes freed reach
// bytesWanted; the entry that reaches it is the last one purged. A wish of
// 0 bytes purges nothing. Answers the bytes freed (negative answers of a
// purge function count as 0). The caller holds whatever lock keeps the
// objects alive while this runs.
uint32_t PurgeEntriesInOrder(uint32_t bytesWanted, std::vector<PurgeEntry>& entries);

}
